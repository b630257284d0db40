#include "UpdatesPageFixture.h"

#include "controls/VelquorDownloadButton.h"
#include "controls/VelquorHelpAlert.h"
#include "controls/VelquorTableView.h"
#include "core/VelquorDatabaseConstants.h"
#include "platform/StandardLocations.h"
#include "standin/DemoCatalogue.h"
#include "updates/VelquorMyUpdatesTableRowView.h"
#include "updates/VelquorUpdatesConstants.h"

#include <QLabel>
#include <QScopeGuard>

#include <thread>

using namespace updatestest;

TEST_F(UpdatesPageFixture, TheNotEnoughSpaceSheetShowsOnceAndItsEndReadsTheCardsAgain)
{
    answerAlerts = false;
    page->reloadSDCard(false);
    ASSERT_TRUE(waitUntil([&] { return page->devices().size() == 1; }));
    // Asked twice from the extraction queue while the first sheet is still up.
    std::thread worker([&] {
        page->openSDMemory();
        page->openSDMemory();
    });
    worker.join();
    ASSERT_TRUE(waitUntil([&] { return !shownAlerts.isEmpty(); }));
    waitUntil([] { return false; }, 200);
    ASSERT_EQ(shownAlerts.size(), 1);
    ASSERT_EQ(page->velquorCapacityAlert(), shownAlerts.first().data());
    EXPECT_EQ(shownAlerts.first()->messageTextField()->text(), text("UpdateHint14"));
    EXPECT_EQ(shownAlerts.first()->okButton()->text(), text("Update21"));

    // Closed with its close box: the sheet is forgotten and the card list read again.
    setCardFolders({"SDCARD", "SPARE"});
    shownAlerts.first()->done(VelquorAlert::CloseReturnCode);
    EXPECT_EQ(page->velquorCapacityAlert(), nullptr);
    EXPECT_TRUE(waitUntil([&] { return page->devices().size() == 2; }));

    // Another one may come up now.
    page->openSDMemory();
    ASSERT_TRUE(waitUntil([&] { return shownAlerts.size() == 2; }));
    shownAlerts.last()->done(VelquorAlert::OKReturnCode);
    EXPECT_EQ(page->velquorCapacityAlert(), nullptr);
}

TEST_F(UpdatesPageFixture, AVehicleKeptFromItsInstallationTellsWhyOnceWhileTheSheetIsUp)
{
    answerAlerts = false;
    // An update-all on a locked card, without its extractor: every vehicle asks from the extraction queue.
    std::thread worker([&] {
        for (const char *vehicle : {"BENZ", "FORD", "AUDI"})
            page->openInstallObstacle(QString::fromLatin1(vehicle), VelquorInstallObstacle::CardWriteProtected);
        page->openInstallObstacle(QStringLiteral("KIA"), VelquorInstallObstacle::ExtractorMissing);
    });
    worker.join();
    ASSERT_TRUE(waitUntil([&] { return !shownAlerts.isEmpty(); }));
    waitUntil([] { return false; }, 200);
    ASSERT_EQ(shownAlerts.size(), 1);
    EXPECT_EQ(shownAlerts.first()->messageTextField()->text(), text("UpdateHint18"));
    EXPECT_EQ(shownAlerts.first()->okButton()->text(), text("Update21"));

    // Sheets take their turns: the other cause's comes once the first has ended.
    shownAlerts.first()->done(VelquorAlert::OKReturnCode);
    ASSERT_TRUE(waitUntil([&] { return shownAlerts.size() == 2; }));
    EXPECT_EQ(shownAlerts.last()->messageTextField()->text(), text("UpdateHint19"));

    // The first cause has been told and its sheet ended: a vehicle kept for it now says so again.
    page->openInstallObstacle(QStringLiteral("BMW"), VelquorInstallObstacle::CardWriteProtected);
    shownAlerts.last()->done(VelquorAlert::OKReturnCode);
    ASSERT_TRUE(waitUntil([&] { return shownAlerts.size() == 3; }));
    EXPECT_EQ(shownAlerts.last()->messageTextField()->text(), text("UpdateHint18"));
    shownAlerts.last()->done(VelquorAlert::OKReturnCode);
    waitUntil([] { return false; }, 200);
    EXPECT_EQ(shownAlerts.size(), 3);
}

TEST_F(UpdatesPageFixture, HelpShowsTheCardPictureUntilItIsClosed)
{
    page->helpAction(); // the hook closes it; until then the call does not return
    ASSERT_EQ(shownAlerts.size(), 1);
    EXPECT_TRUE(shownAlerts.first().isNull()) << "the help window belongs to the page's call and is gone";
}

TEST_F(UpdatesPageFixture, ADamagedDatabaseIsSetAsideWithOneSheetAndAPressThenInstalls)
{
    QTemporaryDir served;
    QString error;
    ASSERT_TRUE(standin::makeDemoArchives(served.path(), standin::demoArchives(), &error)) << error.toStdString();
    server.setFileRoot(served.path());
    installOnCard("Scan", "V3.20");

    // The file was damaged while the application was not running.
    const QDir documents(StandardLocations::documentsDirectory());
    const QString path = documents.filePath(QString::fromLatin1(VelquorDatabase::FileName));
    const QByteArray garbage(8192, '\x5a');
    for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(path + suffix);
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(garbage), garbage.size());
    }
    const auto removeAside = qScopeGuard([&] {
        for (const QString &name : documents.entryList({QStringLiteral("Velquor.db.damaged-*")}, QDir::Files))
            QFile::remove(documents.filePath(name));
        QFile file(path);
        if (file.open(QIODevice::ReadOnly) && file.read(garbage.size()) == garbage)
            QFile::remove(path); // left as it was: the next case needs a database there
    });

    QStringList messages;
    VelquorAlert::setPresentationHook([&](VelquorAlert *alert) {
        messages.append(alert->messageTextField()->text());
        alert->done(VelquorAlert::OKReturnCode);
    });

    loadProducts();
    ASSERT_TRUE(waitUntil([&] { return page->devices().size() == 1; }));
    choose(page->serialNumberComboBox(), kProDevice);
    ASSERT_TRUE(waitUntil([&] { return deliveries.load() == 1 && page->tableView()->numberOfRows() > 0; }, 10000));
    const QStringList aside = documents.entryList({QStringLiteral("Velquor.db.damaged-*")}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    ASSERT_TRUE(waitUntil([&] { return !messages.isEmpty(); }));
    EXPECT_EQ(messages, QStringList{text("UpdateHint17").arg(documents.filePath(aside.first()))});

    // A press on the first row downloads and installs it, and its records are kept.
    auto *row = qobject_cast<VelquorMyUpdatesTableRowView *>(page->tableView()->rowViewAtRow(0));
    ASSERT_NE(row, nullptr);
    const QString vehicle = manager().familyModels().first().first()->vehicle();
    page->downloadAction(row->downloadButton());
    ASSERT_TRUE(waitUntil(
        [&] {
            const VelquorDownloadModelList records = database().getModelWithVehicle(vehicle);
            return !records.isEmpty() && std::all_of(records.begin(), records.end(), [](const auto &record) {
                return record->state() == VelquorDownloadStateInstalled;
            });
        },
        30000))
        << vehicle.toStdString();
    EXPECT_FALSE(database().getAllDataWithVehicleForInstall(vehicle).isEmpty());

    // Told once, and set aside once.
    waitUntil([] { return false; }, 200);
    EXPECT_EQ(messages.size(), 1);
    EXPECT_EQ(documents.entryList({QStringLiteral("Velquor.db.damaged-*")}, QDir::Files), aside);
}
