/*
 * Judges the card and the database after a sweep journey, after the restart that follows it
 * (afterRecovery) and after one more press (afterFinish). rememberPristineCard has to run on the
 * card before the journey, because expectedFolder and untouchedProblems compare against that
 * snapshot. Each check returns readable problem lines, and an empty list means nothing was found.
 * The expected folder of a vehicle is rebuilt from the database records: archives the card came
 * with and archives fetched from a URL. cardFileSystem unmounts the card to run fsck on its image
 * and then mounts it again at the same place.
 */
#include "SweepChecks.h"
#include "SweepStage.h"

#include "support/TestArchives.h"

#include "core/VelquorDownloadDataBaseManager.h"
#include "standin/DemoCard.h"
#include "standin/DemoCatalogue.h"
#include "standin/DemoService.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <SQLiteCpp/SQLiteCpp.h>

namespace {

// The serial expectedFolder opens the database for.
const QString kDevice = QStringLiteral("VQ9A00123456");

// The card folder of a software, relative to the card ("Vehicles/Europe/BENZ").
QString folderOf(const QString &software)
{
    // Takes the first package of any device whose software matches regardless of letter case;
    // backslashes become slashes so the result matches the keys filesBelow gives. Empty when no
    // package names it, which wholenessProblems takes as a reason to skip the row.
    for (const standin::DemoDevice &device : standin::demoDevices()) {
        for (const standin::DemoPackage &package : standin::demoUpdateList(device.serialId)) {
            if (package.software.compare(software, Qt::CaseInsensitive) == 0) {
                QString path = package.sdPath;
                return path.replace(u'\\', u'/');
            }
        }
    }
    return {};
}

std::optional<standin::DemoArchive> archiveAt(const QString &url)
{
    const QString relative = url.mid(url.indexOf(QLatin1String("files/")));
    for (const standin::DemoArchive &archive : standin::demoArchives()) {
        if (archive.path == relative || archive.partPaths.contains(relative))
            return archive;
    }
    return std::nullopt;
}

// "BENZ | V12.35 | ENGLISH/GERMAN" -> vehicle and version.
QPair<QString, QString> vehicleAndVersion(const QString &row)
{
    // value() gives an empty text for a missing cell, so a row without " | " yields the whole row
    // and an empty version.
    const QStringList cells = row.split(QStringLiteral(" | "));
    return {cells.value(0).trimmed(), cells.value(1).trimmed()};
}

QString describeDifference(const QMap<QString, QByteArray> &expected, const QMap<QString, QByteArray> &actual)
{
    // Only the first four differences are named, followed by ", ..." when there are more; since
    // QMap keeps its keys sorted, they come in alphabetical order of path.
    QStringList differences;
    for (auto it = expected.begin(); it != expected.end(); ++it) {
        if (!actual.contains(it.key()))
            differences.append(it.key() + QStringLiteral(" missing"));
        else if (actual.value(it.key()) != it.value())
            differences.append(it.key() + QStringLiteral(" differs"));
    }
    for (auto it = actual.begin(); it != actual.end(); ++it) {
        if (!expected.contains(it.key()))
            differences.append(it.key() + QStringLiteral(" extra"));
    }
    return differences.mid(0, 4).join(QStringLiteral(", ")) + (differences.size() > 4 ? QStringLiteral(", ...") : "");
}

} // namespace

QList<SweepJourney> sweepJourneys()
{
    // Each journey gives a name, the vehicles it touches, and the versions expected afterwards; an
    // empty version means the vehicle should no longer be listed, since a missing key also reads
    // as empty in afterRecovery.
    return {{QStringLiteral("update"), {QStringLiteral("BENZ")}, {{QStringLiteral("BENZ"), QStringLiteral("V12.35")}}},
            {QStringLiteral("new"), {QStringLiteral("ADAS")}, {{QStringLiteral("ADAS"), QStringLiteral("V1.05")}}},
            {QStringLiteral("uninstall"),
             {QStringLiteral("BENZ"), QStringLiteral("HONDA")},
             {{QStringLiteral("BENZ"), QString()}, {QStringLiteral("HONDA"), QString()}}}};
}

void SweepChecks::rememberPristineCard()
{
    // A snapshot of every regular file on the card, path to content.
    m_pristine = TestArchives::filesBelow(m_stage.cardPath());
}

QStringList SweepChecks::databaseProblems() const
{
    try {
        // Any exception, such as a missing file or one that is not a database, becomes a problem
        // line; integrity_check answers exactly "ok" when it finds nothing.
        SQLite::Database database(m_stage.databasePath().toStdString(), SQLite::OPEN_READWRITE);
        const std::string answer = database.execAndGet("PRAGMA integrity_check").getString();
        if (answer != "ok")
            return {QStringLiteral("database integrity: %1").arg(QString::fromStdString(answer))};
    } catch (const std::exception &error) {
        return {QStringLiteral("database unreadable: %1").arg(QString::fromUtf8(error.what()))};
    }
    return {};
}

QStringList SweepChecks::markersLeft() const
{
    QStringList found;
    QDirIterator it(m_stage.cardPath(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString name = QFileInfo(it.next()).fileName();
        if (name.startsWith(QLatin1String("VELQUOR.UNF"), Qt::CaseInsensitive) ||
            name.startsWith(QLatin1String(".velquor-unfinished"), Qt::CaseInsensitive) ||
            name.contains(QLatin1String("velquor"), Qt::CaseInsensitive))
            found.append(QDir(m_stage.cardPath()).relativeFilePath(it.filePath()));
    }
    return found.isEmpty() ? QStringList() : QStringList{QStringLiteral("marker left: ") + found.join(u',')};
}

QMap<QString, QByteArray> SweepChecks::expectedFolder(const QString &vehicle) const
{
    // The database is opened for kDevice and the demo account before its install records are read.
    VelquorDownloadDataBaseManager database(m_stage.databasePath());
    database.creatDBWithSerialNumber(kDevice, QString::fromLatin1(standin::demoAccountName));
    const QString folder = folderOf(vehicle);
    // The last section of the folder, for example "Vehicles/Europe/BENZ" gives "BENZ"; archive
    // entry paths start with it and a slash, which is cut off below.
    const QString top = folder.section(u'/', -1);
    // Records without an address are those of the card as it came: its own archives.
    QList<standin::DemoArchive> archives;
    bool cameWithCard = false;
    QList<standin::DemoArchive> fetched;
    for (const auto &record : database.getAllDataWithVehicleForInstall(vehicle)) {
        if (record->url().isEmpty()) {
            cameWithCard = true;
        } else if (const auto archive = archiveAt(record->url())) {
            fetched.append(*archive);
        }
    }
    // The card's own archives go in first and the fetched ones after, so for the same path the
    // content of a fetched archive wins in the insert loop.
    if (cameWithCard) {
        for (const standin::DemoPackage &package : standin::demoCardPackages()) {
            if (package.software == vehicle)
                archives += standin::demoArchivesOf(package);
        }
    }
    archives += fetched;
    // A data package brings the whole folder; an update without one lies over what the card held.
    const QString dataFile = top + QStringLiteral("/DIAG/%1.BIN").arg(vehicle);
    const bool whole = std::any_of(archives.begin(), archives.end(), [&](const standin::DemoArchive &archive) {
        return std::any_of(archive.entries.begin(), archive.entries.end(),
                           [&](const standin::DemoArchiveEntry &entry) { return entry.path == dataFile; });
    });
    QMap<QString, QByteArray> expected = whole ? QMap<QString, QByteArray>() : TestArchives::below(m_pristine, folder);
    for (const standin::DemoArchive &archive : archives) {
        for (const standin::DemoArchiveEntry &entry : archive.entries)
            expected.insert(entry.path.mid(top.size() + 1), entry.content);
    }
    return expected;
}

QStringList SweepChecks::wholenessProblems(const QStringList &softwareRows) const
{
    QStringList problems;
    // The card is read once per call and split by folder for each row.
    const QMap<QString, QByteArray> card = TestArchives::filesBelow(m_stage.cardPath());
    for (const QString &row : softwareRows) {
        const auto [vehicle, version] = vehicleAndVersion(row);
        const QString folder = folderOf(vehicle);
        if (folder.isEmpty())
            continue;
        const QMap<QString, QByteArray> actual = TestArchives::below(card, folder);
        // VERSION.TXT must equal the listed version byte for byte; a missing or empty file is
        // shown as "none".
        const QByteArray onCard = actual.value(QStringLiteral("VERSION.TXT"));
        if (onCard != version.toUtf8())
            problems.append(QStringLiteral("%1 listed at %2, the card holds %3")
                                .arg(vehicle, version, onCard.isEmpty() ? QStringLiteral("none") : QString(onCard)));
        const QMap<QString, QByteArray> expected = expectedFolder(vehicle);
        // Plain map equality: an extra file counts as much as a missing or a changed one.
        if (actual != expected)
            problems.append(QStringLiteral("%1 not whole: %2").arg(vehicle, describeDifference(expected, actual)));
    }
    return problems;
}

QStringList SweepChecks::untouchedProblems(const SweepJourney &journey) const
{
    // Touched folders are cut from both snapshots, the slash keeping sibling folders in;
    // everything that is left must be identical, byte for byte.
    QMap<QString, QByteArray> before = m_pristine;
    QMap<QString, QByteArray> now = TestArchives::filesBelow(m_stage.cardPath());
    for (const QString &vehicle : journey.touched) {
        const QString prefix = folderOf(vehicle) + u'/';
        before.removeIf([&](const auto &it) { return it.key().startsWith(prefix); });
        now.removeIf([&](const auto &it) { return it.key().startsWith(prefix); });
    }
    if (before == now)
        return {};
    return {QStringLiteral("untouched files changed: ") + describeDifference(before, now)};
}

QStringList SweepChecks::afterRecovery(const SweepJourney &journey, const DriverRun &journeyRun,
                                       const DriverRun &recovery)
{
    QStringList problems;
    // Recorded, but the checks go on.
    if (journeyRun.timedOut || journeyRun.status == 3)
        problems.append(QStringLiteral("the journey neither ended nor failed: ") +
                        journeyRun.said(QStringLiteral("ROW")).join(u','));
    // A restart that failed ends the checks here: the card state it left is not judged.
    if (recovery.status != 0)
        return problems << QStringLiteral("the restart could not be worked: ") +
                               recovery.said(QStringLiteral("PROBLEM")).join(u';') +
                               (recovery.timedOut ? QStringLiteral(" (timed out)") : QString());
    problems += databaseProblems();
    problems += markersLeft();
    // The SOFTWARE lines of the restart are the list it shows; for a vehicle listed twice, the
    // last row wins in the map.
    const QStringList rows = recovery.said(QStringLiteral("SOFTWARE"));
    problems += wholenessProblems(rows);
    problems += untouchedProblems(journey);
    QMap<QString, QString> listed;
    for (const QString &row : rows)
        listed.insert(vehicleAndVersion(row).first, vehicleAndVersion(row).second);
    // A touched vehicle whose folder still has entries must be listed; a missing or empty folder
    // is fine.
    for (const QString &vehicle : journey.touched) {
        const QString folder = QDir(m_stage.cardPath()).filePath(folderOf(vehicle));
        if (!listed.contains(vehicle) && QFileInfo::exists(folder) && !QDir(folder).isEmpty())
            problems.append(QStringLiteral("%1 left on the card without being listed").arg(vehicle));
    }
    // What the screen called done is done.
    if (journeyRun.status == 0) {
        // Only when the journey run ended with status 0; for an uninstall journey this passes only
        // when the vehicle is not listed at all.
        for (auto it = journey.versionAfter.begin(); it != journey.versionAfter.end(); ++it) {
            if (listed.value(it.key()) != it.value())
                problems.append(
                    QStringLiteral("shown as done, but %1 is listed at \"%2\"").arg(it.key(), listed.value(it.key())));
        }
    }
    return problems;
}

QStringList SweepChecks::afterFinish(const SweepJourney &journey, const DriverRun &finish)
{
    QStringList problems;
    // Recorded, but the checks go on.
    if (finish.status != 0)
        problems.append(
            QStringLiteral("the press after the restart ended with status %1: %2")
                .arg(finish.status)
                .arg((finish.said(QStringLiteral("ROW")) + finish.said(QStringLiteral("PROBLEM"))).join(u';')));
    const QStringList rows = finish.said(QStringLiteral("SOFTWARE"));
    problems += databaseProblems();
    problems += markersLeft();
    problems += wholenessProblems(rows);
    problems += untouchedProblems(journey);
    for (const QString &vehicle : journey.touched) {
        // Each touched vehicle must appear in some SOFTWARE row after the press, whatever its
        // version.
        const bool listed = std::any_of(rows.begin(), rows.end(),
                                        [&](const QString &row) { return vehicleAndVersion(row).first == vehicle; });
        if (!listed)
            problems.append(QStringLiteral("%1 not installed after the press").arg(vehicle));
    }
    return problems;
}

QStringList SweepChecks::cardFileSystem()
{
    // The card is unmounted first so fsck reads an image that has been written out; when that
    // fails, nothing else is checked. The report is collapsed to single spaces and cut to 300
    // characters.
    FatCard &card = m_stage.card();
    QString report;
    QStringList problems;
    if (!card.unmount())
        return {QStringLiteral("the card could not be unmounted")};
    if (!card.fsckClean(&report))
        problems.append(QStringLiteral("fsck.fat: ") + report.simplified().left(300));
    if (!card.remount())
        problems.append(QStringLiteral("the card could not be mounted again"));
    return problems;
}
