#include "core/VelquorCardWriteProbe.h"
#include "support/TestArchives.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// The probe writes where the package's folder will go, or the nearest folder above it that exists,
// and leaves nothing there: not even what an earlier probe cut short by a kill left behind.
TEST(CardWriteProbe, ProbesTheNearestFolderAndLeavesNoProbeFileBehind)
{
    QTemporaryDir card;
    ASSERT_TRUE(card.isValid());
    const QString parent = card.filePath(QStringLiteral("Vehicles/Europe"));
    ASSERT_TRUE(QDir().mkpath(parent));
    ASSERT_TRUE(TestArchives::writeFile(parent + QLatin1Char('/') + VelquorCardWriteProbe::probeName(), ""));

    EXPECT_EQ(VelquorCardWriteProbe::probe(parent + QStringLiteral("/BENZ/DATA"), card.path()), 0);
    EXPECT_TRUE(QDir(parent).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
    EXPECT_TRUE(QDir(card.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());

    // A folder outside the card is never probed.
    EXPECT_NE(VelquorCardWriteProbe::probe(card.filePath(QStringLiteral("../elsewhere")), card.path()), 0);
}
