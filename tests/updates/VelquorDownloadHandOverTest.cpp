/*
 * Tests how the download manager handles a press on a shown update row, from storing records
 * through fetching archives to handing the vehicle to extraction. Each case serves archives from
 * the local test server, sets the manager's shown groups, builds the command and hand-over objects
 * with makeHandOver, and then drives them with presses, update-all, pauses or replans. Results are
 * read from three places: the database rows, the requests the server logged (HEAD for the size
 * probe, GET for the transfer), and the row updates the recording page received. Failure cases
 * inject server faults, refused database writes or a small disk, and then check that a later press
 * recovers.
 */
#include "DownloadWorkFixture.h"

#include "core/VelquorDatabaseConstants.h"
#include "platform/DispatchQueue.h"
#include "platform/StandardLocations.h"
#include "platform/UserDefaults.h"
#include "support/RefusedWrites.h"
#include "support/SmallDisk.h"

#include <QScopeGuard>

#include <algorithm>
#include <latch>
#include <string>
#include <vector>

namespace {

// Adds one helper to the shared download fixture: a database row built as a press would store it,
// for cases that seed the tables directly instead of pressing.
class DownloadHandOverTest : public DownloadWorkFixture
{
protected:
    // A stored row of the vehicle's English package at `entry`, as a press stores it.
    VelquorDownloadModelPtr storedRow(const QString &vehicle, const QString &entry)
    {
        // The entry becomes both the row's file path and, joined to the server's base URL, its
        // address. The row is for the English package of version V1.00 under Vehicles/Europe.
        auto row = offered(vehicle, QStringLiteral("V1.00"), QStringLiteral("English"),
                           QStringLiteral("Vehicles/Europe/") + vehicle, entry);
        row->setVehicle(vehicle);
        // The vid is the vehicle name, as the first case checks on rows a real press stores.
        row->setVid(vehicle);
        row->setUrl(server.baseUrl() + entry);
        // The cache archive path is derived from the URL, the same way the first case checks for
        // pressed rows. Because of this, the manager finds a seeded row's partial or finished
        // archive where it looks for it.
        row->setZipPath(tool().get7ZResourcePath(row->url()));
        return row;
    }
};

// The shown group offers only the two language rows. The press must add the vehicle's data package
// by itself. Each archive then gets its own size probe and transfer, and the vehicle goes to
// extraction once all three are in the cache.
TEST_F(DownloadHandOverTest, APressOnANewVehicleMeasuresItsArchivesDownloadsThemAndHandsItToExtraction)
{
    const QString dataPath = QStringLiteral("files/BENZ/BENZ_V12.35.zip");
    const QString englishPath = QStringLiteral("files/BENZ/BENZ_V12.35_EN.zip");
    const QString germanPath = QStringLiteral("files/BENZ/BENZ_V12.35_DE.zip");
    // The byte counts are odd and all different (307217, 20483 and 30725 bytes). A length stored
    // on the wrong row, or a sum that is off, therefore shows in the assertions below.
    serve(dataPath, 300 * 1024 + 17, 1);
    serve(englishPath, 20 * 1024 + 3, 2);
    serve(germanPath, 30 * 1024 + 5, 3);
    const QString sdPath = QStringLiteral("Vehicles/Europe/BENZ");
    manager->setFamilyModels({group(
        QStringLiteral("BENZ"),
        {offered(QStringLiteral("BENZ"), QStringLiteral("V12.35"), QStringLiteral("English"), sdPath, englishPath),
         offered(QStringLiteral("BENZ"), QStringLiteral("V12.35"), QStringLiteral("German"), sdPath, germanPath)})});
    // Built after the shown groups are set, so the commands index into these groups by row tag.
    makeHandOver();

    // Presses that mean nothing: a row extracting or installed, a row that is no longer shown.
    commands->downloadAction(0, VelquorDownloadStateExtracting);
    commands->downloadAction(0, VelquorDownloadStateInstalled);
    commands->downloadAction(1, VelquorDownloadStateNone);
    // None of these three presses stores anything: the extracting and installed states are
    // ignored, and tag 1 names no shown group.
    EXPECT_TRUE(database().getAllCacheData().isEmpty());

    // Storing happens within the press, because the entries are read right after it. The expected
    // lists here and below are in sorted order: '.' sorts before '_', so the data package comes
    // first, then DE, then EN.
    press(0);
    // One waiting record per archive: the data package (named without its language) and both languages.
    EXPECT_EQ(storedEntries(QStringLiteral("BENZ")), (QStringList{dataPath, germanPath, englishPath}));
    for (const auto &row : database().getModelWithVehicle(QStringLiteral("BENZ"))) {
        EXPECT_EQ(row->zipPath(), tool().get7ZResourcePath(row->url()));
        EXPECT_TRUE(row->zipPath().endsWith(QLatin1String(".7z")));
        EXPECT_EQ(row->vid(), QStringLiteral("BENZ"));
    }
    // The first update the page gets for the row is the waiting state, sent before any size is
    // known.
    ASSERT_FALSE(page->rowUpdates.isEmpty());
    EXPECT_EQ(page->rowUpdates.first().second.state, VelquorDownloadStateWaiting);

    ASSERT_TRUE(waitUntil([&] { return wasDecompressed(QStringLiteral("BENZ")); }, 20000));
    // Worked example: total = 307217 + 20483 + 30725 = 358425 bytes. The data row's ratio is then
    // 307217 / 358425, about 0.857, and the three ratios add up to 1.
    const quint64 total = served[dataPath].size() + served[englishPath].size() + served[germanPath].size();
    double ratios = 0;
    const auto rows = database().getModelWithVehicle(QStringLiteral("BENZ"));
    ASSERT_EQ(rows.size(), 3);
    for (const auto &row : rows) {
        // Strips the server's base URL to get back the entry key that served[] and requests() use.
        const QString relative = row->url().mid(server.baseUrl().size());
        EXPECT_EQ(row->state(), VelquorDownloadStateWaitingInstall);
        EXPECT_EQ(row->expectedContentLength(), quint64(served[relative].size()));
        EXPECT_EQ(row->totalFileSize(), total);
        EXPECT_FLOAT_EQ(row->ratio(), float(served[relative].size()) / float(total));
        ratios += row->ratio();
        EXPECT_EQ(fileContent(row->zipPath()), served[relative]) << qPrintable(relative);
        // Exactly one size probe and one transfer per archive. No archive was measured or fetched
        // twice.
        EXPECT_EQ(requests(relative, QStringLiteral("HEAD")), 1);
        EXPECT_EQ(requests(relative, QStringLiteral("GET")), 1);
        // The server logs a path's requests in order, so the first one must be the probe. The
        // probe asks for the identity encoding, so the length it reads is the file's own byte
        // count, not the length of a compressed response.
        const auto head = server.requestsTo(u'/' + relative).front();
        EXPECT_EQ(head.method, QStringLiteral("HEAD"));
        EXPECT_EQ(head.headers.value(QStringLiteral("accept-encoding")), QStringLiteral("identity"));
    }
    EXPECT_NEAR(ratios, 1.0, 1e-5);

    const auto shown = page->lastRowUpdate(QStringLiteral("BENZ"));
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(shown->state, VelquorDownloadStateWaitingInstall);
    EXPECT_EQ(shown->totalFileSize.value_or(0), total);
    // A downloading update was shown somewhere along the way, even though the last update reads
    // waiting-install.
    EXPECT_TRUE(std::any_of(page->rowUpdates.begin(), page->rowUpdates.end(),
                            [](const auto &update) { return update.second.state == VelquorDownloadStateDownloading; }));
    EXPECT_EQ(shownState(0), VelquorDownloadStateWaitingInstall);
    EXPECT_EQ(decompressedVehicles(), QStringList{QStringLiteral("BENZ")});

    // A press on the downloaded row installs it again; with an archive gone from the cache the
    // vehicle counts as not downloaded instead, and the press after that fetches it anew.
    press(0);
    // A press on a vehicle whose archives are all cached hands it to extraction again without any
    // request. That makes two hand-overs.
    EXPECT_EQ(decompressedVehicles().size(), 2);
    // Removes one cached archive, so the next press finds the vehicle incomplete.
    ASSERT_TRUE(QFile::remove(rows.first()->zipPath()));
    press(0);
    EXPECT_EQ(decompressedVehicles().size(), 2);
    // That press makes no hand-over. It marks every row failed instead, and the row on the page
    // shows failed too.
    EXPECT_TRUE(allRowsIn(QStringLiteral("BENZ"), VelquorDownloadStateFailed));
    EXPECT_EQ(shownState(0), VelquorDownloadStateFailed);
    // The press on the failed row fetches again. The data package now has a second GET, and the
    // archive is rewritten with the served bytes.
    press(0);
    ASSERT_TRUE(waitUntil([&] { return decompressedVehicles().size() == 3; }, 20000));
    EXPECT_EQ(fileContent(rows.first()->zipPath()), served[rows.first()->url().mid(server.baseUrl().size())]);
    EXPECT_EQ(requests(dataPath, QStringLiteral("GET")), 2);
}

// TOYOTA is offered as three part archives plus its language archive, joined by ';' in one file
// path. BENZ rows carry an append beside their language archive. The whole TOYOTA archive and the
// BENZ full package are served too, so that any request for them would be logged.
TEST_F(DownloadHandOverTest, ASplitVehicleAndAnAppendOverTheCardsPackageFetchOnlyWhatIsNeeded)
{
    QStringList toyotaEntries;
    QByteArray joined;
    for (int part = 1; part <= 3; ++part) {
        toyotaEntries << QStringLiteral("files/TOYOTA/TOYOTA_V20.10_%1_part.zip").arg(part);
        // Each part is 90 KiB plus its number of bytes (92161, 92162 and 92163). joined collects
        // their bytes in order to compare with the rebuilt archive.
        joined += serve(toyotaEntries.last(), 90 * 1024 + part, 10 + part);
    }
    toyotaEntries << QStringLiteral("files/TOYOTA/TOYOTA_V20.10_EN.zip");
    serve(toyotaEntries.last(), 12 * 1024, 14);
    serve(QStringLiteral("files/TOYOTA/TOYOTA_V20.10.zip"), 1024, 15);

    // The card holds BENZ V12.30 in English, which the V12.35 append applies to.
    putOnCard(QStringLiteral("Vehicles/Europe/BENZ/VERSION.TXT"), "V12.30");
    putOnCard(QStringLiteral("Vehicles/Europe/BENZ/english.cfg"), "LANGUAGE=English\r\n");
    // The table is keyed by the upper-cased card path and holds V12.30, the version on the card.
    // With this, the BENZ rows count as having an append.
    page->appendVersionTable.insert(QStringLiteral("VEHICLES/EUROPE/BENZ"), QStringLiteral("V12.30"));
    const QString append = QStringLiteral("files/BENZ/BENZ_V12.35_APPEND.zip");
    for (const char *name : {"files/BENZ/BENZ_V12.35.zip", "files/BENZ/BENZ_V12.35_EN.zip",
                             "files/BENZ/BENZ_V12.35_DE.zip", "files/BENZ/BENZ_V12.35_APPEND.zip"})
        serve(QString::fromLatin1(name), 16 * 1024, qHash(QByteArray(name)));
    const QString sdPath = QStringLiteral("Vehicles/Europe/BENZ");
    manager->setFamilyModels(
        {group(QStringLiteral("TOYOTA"),
               {offered(QStringLiteral("TOYOTA"), QStringLiteral("V20.10"), QStringLiteral("English"),
                        QStringLiteral("Vehicles/Asia/TOYOTA"), toyotaEntries.join(u';'))}),
         group(QStringLiteral("BENZ"),
               {offered(QStringLiteral("BENZ"), QStringLiteral("V12.35"), QStringLiteral("English"), sdPath,
                        QStringLiteral("files/BENZ/BENZ_V12.35_EN.zip;") + append),
                offered(QStringLiteral("BENZ"), QStringLiteral("V12.35"), QStringLiteral("German"), sdPath,
                        QStringLiteral("files/BENZ/BENZ_V12.35_DE.zip;") + append)})});
    makeHandOver();
    // Family 1 is BENZ and family 0 is TOYOTA, following the order given to setFamilyModels.
    EXPECT_TRUE(commands->getHasAppend(manager->familyModels().at(1).first()->model()));
    EXPECT_FALSE(commands->getHasAppend(manager->familyModels().at(0).first()->model()));

    press(0);
    press(1);
    QStringList sortedToyota = toyotaEntries;
    sortedToyota.sort();
    // All three parts and the language archive are stored as waiting records of TOYOTA.
    EXPECT_EQ(storedEntries(QStringLiteral("TOYOTA")), sortedToyota);
    // The append over the card's package, and the language the card lacks.
    EXPECT_EQ(storedEntries(QStringLiteral("BENZ")),
              (QStringList{append, QStringLiteral("files/BENZ/BENZ_V12.35_DE.zip")}));

    ASSERT_TRUE(waitUntil(
        [&] { return wasDecompressed(QStringLiteral("TOYOTA")) && wasDecompressed(QStringLiteral("BENZ")); }, 20000));
    for (const QString &entry : toyotaEntries)
        EXPECT_EQ(requests(entry, QStringLiteral("GET")), 1) << qPrintable(entry);
    // No request at all, not even a size probe, goes to the archives the plan left out: the whole
    // TOYOTA package, the BENZ full package, and the English file the card already has.
    for (const char *name :
         {"files/TOYOTA/TOYOTA_V20.10.zip", "files/BENZ/BENZ_V12.35.zip", "files/BENZ/BENZ_V12.35_EN.zip"}) {
        EXPECT_EQ(requests(QString::fromLatin1(name), QStringLiteral("GET")), 0) << name;
        EXPECT_EQ(requests(QString::fromLatin1(name), QStringLiteral("HEAD")), 0) << name;
    }
    EXPECT_EQ(requests(append, QStringLiteral("GET")), 1);

    // The parts became one archive beside the language archive.
    EXPECT_EQ(fileContent(tool().getUpdateDirectory() + QStringLiteral("/TOYOTA_V20.10.7z")), joined);
    EXPECT_EQ(fileContent(tool().getUpdateDirectory() + QStringLiteral("/TOYOTA_V20.10_EN.7z")),
              served[toyotaEntries.last()]);
    // After the join, TOYOTA has two rows: one for the joined archive and one for the language
    // archive.
    EXPECT_EQ(database().getModelWithVehicle(QStringLiteral("TOYOTA")).size(), 2);
    EXPECT_TRUE(allRowsIn(QStringLiteral("TOYOTA"), VelquorDownloadStateWaitingInstall));
    EXPECT_EQ(fileContent(tool().getUpdateDirectory() + QStringLiteral("/BENZ_V12.35_APPEND.7z")), served[append]);
}

// The plan first takes the append and the German archive against V12.30 on the card. Then the
// card's copy is removed and replanVehicle runs. The new plan must be the whole version, it must
// reuse the German archive already fetched, and it must drop the append archive.
TEST_F(DownloadHandOverTest, AnUpdateWhoseVersionLeftTheCardIsPlannedAgainAroundTheArchivesItStillNeeds)
{
    // BENZ V12.30 in English is on the card: its V12.35 comes as an append and the German file.
    putOnCard(QStringLiteral("Vehicles/Europe/BENZ/VERSION.TXT"), "V12.30");
    putOnCard(QStringLiteral("Vehicles/Europe/BENZ/english.cfg"), "LANGUAGE=English\r\n");
    page->appendVersionTable.insert(QStringLiteral("VEHICLES/EUROPE/BENZ"), QStringLiteral("V12.30"));
    const QString data = QStringLiteral("files/BENZ/BENZ_V12.35.zip");
    const QString english = QStringLiteral("files/BENZ/BENZ_V12.35_EN.zip");
    const QString german = QStringLiteral("files/BENZ/BENZ_V12.35_DE.zip");
    const QString append = QStringLiteral("files/BENZ/BENZ_V12.35_APPEND.zip");
    for (const QString &entry : {data, english, german, append})
        serve(entry, 16 * 1024, qHash(entry));
    const QString sdPath = QStringLiteral("Vehicles/Europe/BENZ");
    manager->setFamilyModels(
        {group(QStringLiteral("BENZ"), {offered(QStringLiteral("BENZ"), QStringLiteral("V12.35"),
                                                QStringLiteral("English"), sdPath, english + u';' + append),
                                        offered(QStringLiteral("BENZ"), QStringLiteral("V12.35"),
                                                QStringLiteral("German"), sdPath, german + u';' + append)})});
    makeHandOver();
    press(0);
    ASSERT_TRUE(waitUntil([&] { return wasDecompressed(QStringLiteral("BENZ")); }, 20000));
    EXPECT_EQ(storedEntries(QStringLiteral("BENZ")), (QStringList{append, german}));
    const QString appendArchive = tool().getUpdateDirectory() + QStringLiteral("/BENZ_V12.35_APPEND.7z");
    ASSERT_TRUE(QFileInfo::exists(appendArchive));

    // The installed version goes before the update is unpacked (a failure, a quit, an uninstall): the
    // installer asks for a new plan against the card as it is now.
    ASSERT_TRUE(QDir(card.filePath(sdPath)).removeRecursively());
    // Called after the card folder is gone, so the new plan sees no installed version to append
    // to.
    commands->replanVehicle(QStringLiteral("BENZ"));

    // The whole version, with both languages; the German archive kept, the append's gone.
    QStringList whole{data, english, german};
    whole.sort();
    // The append entry is replaced by the full data package and the English archive, and German
    // stays.
    EXPECT_EQ(storedEntries(QStringLiteral("BENZ")), whole);
    // The append's cached archive is deleted, since the new plan no longer holds it.
    EXPECT_FALSE(QFileInfo::exists(appendArchive));
    ASSERT_TRUE(waitUntil([&] { return decompressedVehicles().size() == 2; }, 20000));
    EXPECT_TRUE(allRowsIn(QStringLiteral("BENZ"), VelquorDownloadStateWaitingInstall));
    // German still has only its one GET: the new plan used its cached archive. The data package
    // and English are fetched once each.
    EXPECT_EQ(requests(german, QStringLiteral("GET")), 1);
    EXPECT_EQ(requests(data, QStringLiteral("GET")), 1);
    EXPECT_EQ(requests(english, QStringLiteral("GET")), 1);
    EXPECT_EQ(fileContent(tool().getUpdateDirectory() + QStringLiteral("/BENZ_V12.35.7z")), served[data]);
}

// The data package is 3 MiB, served at 512 KiB/s, so its transfer takes about six seconds. That
// leaves time to pause it part way through.
TEST_F(DownloadHandOverTest, PressesPauseAndResumeAndADroppedConnectionResumesWhereItStopped)
{
    const QString dataPath = QStringLiteral("files/OPEL/OPEL_V2.00.zip");
    const QString englishPath = QStringLiteral("files/OPEL/OPEL_V2.00_EN.zip");
    serve(dataPath, 3 * 1024 * 1024, 21);
    serve(englishPath, 8 * 1024, 22);
    standin::Fault slow;
    slow.kind = standin::Fault::Kind::Throttle;
    slow.bytesPerSecond = 512 * 1024;
    server.setFault(u'/' + dataPath, slow);
    manager->setFamilyModels({group(QStringLiteral("OPEL"),
                                    {offered(QStringLiteral("OPEL"), QStringLiteral("V2.00"), QStringLiteral("English"),
                                             QStringLiteral("Vehicles/Europe/OPEL"), englishPath)})});
    makeHandOver();

    press(0);
    const QString dataUrl = server.baseUrl() + dataPath;
    // Waits until more than 200 KiB have arrived and the row shows downloading, so the pause finds
    // a transfer that has started.
    ASSERT_TRUE(waitUntil(
        [&] {
            const auto row = database().getModelWithUrl(dataUrl);
            return row && row->tmpFileSize() > 200 * 1024 && shownState(0) == VelquorDownloadStateDownloading;
        },
        15000));

    // The second press on the same row pauses it.
    press(0);
    // The row shows the pause at once; the bytes the pause kept follow once the transfer has stopped
    // on the download queue.
    EXPECT_EQ(database().getModelWithUrl(dataUrl)->state(), VelquorDownloadStatePaused);
    // The database state and the list of running transfers change before press returns. The page
    // update and the byte count follow after the download queue has run.
    EXPECT_TRUE(manager->dataTaskVehicles().isEmpty());
    manager->queue().sync([] {});
    EXPECT_EQ(shownState(0), VelquorDownloadStatePaused);
    const auto rows = database().getModelWithVehicle(QStringLiteral("OPEL"));
    const auto data = database().getModelWithUrl(dataUrl);
    EXPECT_EQ(data->state(), VelquorDownloadStatePaused);
    // The byte count recorded at the pause equals the size of the partial file on disk, which is
    // what a resume builds on.
    EXPECT_EQ(data->tmpFileSize(),
              quint64(QFileInfo(VelquorDownloadManager::partialPathForArchive(data->zipPath())).size()));
    quint64 received = 0;
    for (const auto &row : rows)
        received += row->tmpFileSize();
    const auto paused = page->lastRowUpdate(QStringLiteral("OPEL"));
    ASSERT_TRUE(paused.has_value());
    EXPECT_EQ(paused->state, VelquorDownloadStatePaused);
    EXPECT_GT(paused->progress, 0);
    // Shown progress is above zero and at most the bytes received over the vehicle's total, with
    // 1e-6 allowed for float rounding.
    EXPECT_LE(paused->progress, double(received) / double(rows.last()->totalFileSize()) + 1e-6);
    EXPECT_EQ(manager->familyModels().at(0).first()->model()->totalFileSize(), rows.first()->totalFileSize());
    // Before the resume, only the one interrupted GET exists.
    EXPECT_EQ(getsTo(dataPath).size(), 1);

    // Resumed, the transfer is cut once more on the way and picks up again.
    server.clearFaults();
    // On the resumed transfer, the connection is cut once after 300 KiB.
    standin::Fault drop;
    drop.kind = standin::Fault::Kind::DropAfter;
    drop.bytes = 300 * 1024;
    drop.times = 1;
    server.setFault(u'/' + dataPath, drop);
    press(0);
    ASSERT_TRUE(waitUntil([&] { return wasDecompressed(QStringLiteral("OPEL")); }, 20000));
    const auto gets = getsTo(dataPath);
    ASSERT_GE(gets.size(), 3);
    // The resume asks for the range starting at the byte count kept by the pause, so nothing
    // already on disk is fetched again.
    EXPECT_EQ(gets[1].headers.value(QStringLiteral("range")), QStringLiteral("bytes=%1-").arg(data->tmpFileSize()));
    EXPECT_FALSE(gets.last().headers.value(QStringLiteral("range")).isEmpty());
    // After the cut, the last request again asks for a range and gets a partial-content reply. The
    // finished archive still matches the served file byte for byte.
    EXPECT_EQ(gets.last().status, 206);
    EXPECT_EQ(fileContent(data->zipPath()), served[dataPath]);
    EXPECT_TRUE(allRowsIn(QStringLiteral("OPEL"), VelquorDownloadStateWaitingInstall));
}

// One size probe, the German archive's, gets a 404 once. The whole vehicle fails before any
// transfer starts.
TEST_F(DownloadHandOverTest, OneFailedSizeProbeFailsTheVehicleAndTheNextPressStartsAfresh)
{
    const QStringList entries{QStringLiteral("files/AUDI/AUDI_V1.00.zip"),
                              QStringLiteral("files/AUDI/AUDI_V1.00_EN.zip"),
                              QStringLiteral("files/AUDI/AUDI_V1.00_DE.zip")};
    for (int i = 0; i < entries.size(); ++i)
        serve(entries[i], 40 * 1024 + i, 30 + i);
    standin::Fault missing;
    missing.kind = standin::Fault::Kind::Status;
    missing.status = 404;
    missing.times = 1;
    server.setFault(u'/' + entries[2], missing);
    const QString sdPath = QStringLiteral("Vehicles/Europe/AUDI");
    manager->setFamilyModels({group(
        QStringLiteral("AUDI"),
        {offered(QStringLiteral("AUDI"), QStringLiteral("V1.00"), QStringLiteral("English"), sdPath, entries[1]),
         offered(QStringLiteral("AUDI"), QStringLiteral("V1.00"), QStringLiteral("German"), sdPath, entries[2])})});
    makeHandOver();

    press(0);
    ASSERT_TRUE(waitUntil(
        [&] {
            // Waits for every row to be failed and the probe queue to be empty, so no probe is
            // still pending.
            return allRowsIn(QStringLiteral("AUDI"), VelquorDownloadStateFailed) &&
                   manager->needDownloadData().isEmpty();
        },
        15000));
    for (const auto &row : database().getModelWithVehicle(QStringLiteral("AUDI"))) {
        // No size from the other probes survives the failure: ratio and total stay zero on every
        // row.
        EXPECT_EQ(row->ratio(), 0.0f);
        EXPECT_EQ(row->totalFileSize(), 0u);
    }
    for (const QString &entry : entries)
        EXPECT_EQ(requests(entry, QStringLiteral("GET")), 0) << qPrintable(entry);
    EXPECT_EQ(page->lastRowUpdate(QStringLiteral("AUDI"))->state, VelquorDownloadStateFailed);
    EXPECT_EQ(shownState(0), VelquorDownloadStateFailed);
    EXPECT_TRUE(manager->dataTaskVehicles().isEmpty());
    EXPECT_FALSE(wasDecompressed(QStringLiteral("AUDI")));

    // With a failed row the refresh only rebuilds the card state.
    commands->refreshAction();
    // With a failed row present, the refresh rebuilds the card state once and asks for no new
    // update list.
    EXPECT_EQ(page->reloadSDCardCalls.load(), 1);
    EXPECT_EQ(page->updateListRequests.load(), 0);

    // The press starts again from nothing: the three records are stored anew.
    press(0);
    EXPECT_EQ(database().getModelWithVehicle(QStringLiteral("AUDI")).size(), 3);
    ASSERT_TRUE(waitUntil([&] { return wasDecompressed(QStringLiteral("AUDI")); }, 20000));
    for (const QString &entry : entries) {
        const auto gets = getsTo(entry);
        ASSERT_EQ(gets.size(), 1) << qPrintable(entry);
        EXPECT_TRUE(gets.first().headers.value(QStringLiteral("range")).isEmpty());
        // Every archive is measured again, including the two that answered the first time, and
        // each is fetched in one GET without a range.
        EXPECT_EQ(requests(entry, QStringLiteral("HEAD")), 2);
    }
    EXPECT_TRUE(allRowsIn(QStringLiteral("AUDI"), VelquorDownloadStateWaitingInstall));
}

// The KIA data package's size probe stalls for two seconds once. This leaves time to queue SEAT
// behind KIA and to pause KIA while its probe is still in flight.
TEST_F(DownloadHandOverTest, APauseDuringTheProbeStandsAndOneRunnerProbesEachVehicleOnce)
{
    const QStringList kia{QStringLiteral("files/KIA/KIA_V1.00.zip"), QStringLiteral("files/KIA/KIA_V1.00_EN.zip")};
    const QStringList seat{QStringLiteral("files/SEAT/SEAT_V1.00.zip"), QStringLiteral("files/SEAT/SEAT_V1.00_EN.zip")};
    for (int i = 0; i < 2; ++i) {
        serve(kia[i], 50 * 1024 + i, 40 + i);
        serve(seat[i], 60 * 1024 + i, 50 + i);
    }
    standin::Fault stall;
    stall.kind = standin::Fault::Kind::Stall;
    stall.stallMs = 2000;
    stall.times = 1;
    server.setFault(u'/' + kia[0], stall);
    manager->setFamilyModels({group(QStringLiteral("KIA"),
                                    {offered(QStringLiteral("KIA"), QStringLiteral("V1.00"), QStringLiteral("English"),
                                             QStringLiteral("Vehicles/Asia/KIA"), kia[1])}),
                              group(QStringLiteral("SEAT"),
                                    {offered(QStringLiteral("SEAT"), QStringLiteral("V1.00"), QStringLiteral("English"),
                                             QStringLiteral("Vehicles/Europe/SEAT"), seat[1])})});
    makeHandOver();

    press(0);
    // Waits until the KIA probe has reached the server, so the pause below lands during the probe.
    ASSERT_TRUE(waitUntil([&] { return requests(kia[0], QStringLiteral("HEAD")) == 1; }, 5000));
    // While KIA is measured: SEAT is queued behind it, and KIA is paused.
    press(1);
    // Both vehicles are in the probe queue: KIA in its probe, and SEAT waiting behind it.
    EXPECT_EQ(manager->needDownloadData().size(), 2);
    // The second press on KIA pauses it in the middle of its probe.
    press(0);
    EXPECT_TRUE(allRowsIn(QStringLiteral("KIA"), VelquorDownloadStatePaused));

    ASSERT_TRUE(waitUntil(
        [&] { return wasDecompressed(QStringLiteral("SEAT")) && manager->needDownloadData().isEmpty(); }, 20000));
    // The probe finished and recorded its sizes, but KIA stays paused and no transfer for it was
    // started.
    EXPECT_TRUE(allRowsIn(QStringLiteral("KIA"), VelquorDownloadStatePaused));
    double ratios = 0;
    for (const auto &row : database().getModelWithVehicle(QStringLiteral("KIA"))) {
        EXPECT_GT(row->expectedContentLength(), 0u);
        ratios += row->ratio();
    }
    EXPECT_NEAR(ratios, 1.0, 1e-5);
    EXPECT_EQ(page->lastRowUpdate(QStringLiteral("KIA"))->state, VelquorDownloadStatePaused);
    EXPECT_FALSE(manager->dataTaskVehicles().contains(QStringLiteral("KIA")));
    // One runner measured each archive once. Pausing KIA did not lead to a second probe.
    for (const QString &entry : kia + seat)
        EXPECT_EQ(requests(entry, QStringLiteral("HEAD")), 1) << qPrintable(entry);
    for (const QString &entry : kia)
        EXPECT_EQ(requests(entry, QStringLiteral("GET")), 0) << qPrintable(entry);

    // The resume fetches KIA without a new probe, since its sizes are already recorded.
    press(0);
    ASSERT_TRUE(waitUntil([&] { return wasDecompressed(QStringLiteral("KIA")); }, 20000));
    for (const QString &entry : kia) {
        EXPECT_EQ(requests(entry, QStringLiteral("GET")), 1) << qPrintable(entry);
        EXPECT_EQ(requests(entry, QStringLiteral("HEAD")), 1) << qPrintable(entry);
    }
}

// Each vehicle's single row is seeded as fully received, in one of the four states past
// downloading. The rows are then queued for the size probe as update-all would queue them.
TEST_F(DownloadHandOverTest, AVehicleThatFinishedDownloadingIsNeitherMeasuredAgainNorPausedByALateCommand)
{
    // Queued for its size probe by a second update-all, each vehicle finished before the runner
    // reached it: downloaded, unpacking, ready to install or installed.
    const QList<QPair<QString, qint64>> finished{{QStringLiteral("AUDI"), VelquorDownloadStateDownloaded},
                                                 {QStringLiteral("FORD"), VelquorDownloadStateExtracting},
                                                 {QStringLiteral("OPEL"), VelquorDownloadStateWaitingInstall},
                                                 {QStringLiteral("SEAT"), VelquorDownloadStateInstalled}};
    QStringList entries;
    for (const auto &[vehicle, state] : finished) {
        const QString entry = QStringLiteral("files/%1/%1_V1.00.zip").arg(vehicle);
        // The vehicle's state value is passed as the third argument, so each vehicle gets
        // different bytes.
        const QByteArray bytes = serve(entry, 40 * 1024, quint32(state));
        entries.append(entry);
        auto row = storedRow(vehicle, entry);
        row->setExpectedContentLength(bytes.size());
        row->setTmpFileSize(bytes.size());
        row->setTotalFileSize(bytes.size());
        // Ratio and progress are at 1, and the received, expected and total sizes all equal the
        // archive's size.
        row->setRatio(1);
        row->setProgress(1);
        row->setState(state);
        database().insertModel(row);
    }
    makeHandOver();

    for (const auto &entry : finished)
        handOver->addDownloadTask(entry.first, database().getModelWithVehicle(entry.first));
    handOver->startDownloadVehicle();
    // Waits until the probe queue has let go of every vehicle.
    ASSERT_TRUE(waitUntil([&] { return manager->needDownloadData().isEmpty(); }, 10000));
    // A pause that raced the end of the download (a press read the rows still downloading).
    for (const auto &entry : finished)
        manager->pauseDownloadTask(database().getModelWithVehicle(entry.first).first());
    // Waits for both queues, so any state change the late pauses queued is written before the rows
    // are read.
    manager->queue().sync([] {});
    manager->filesQueue().sync([] {});

    // Each vehicle keeps its state and its full byte count: it was neither measured again nor
    // paused.
    for (const auto &[vehicle, state] : finished) {
        EXPECT_TRUE(allRowsIn(vehicle, state)) << qPrintable(vehicle);
        const auto rows = database().getModelWithVehicle(vehicle);
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(rows.first()->tmpFileSize(), 40u * 1024u) << qPrintable(vehicle);
    }
    // Not one request was made for these archives.
    for (const QString &entry : entries) {
        EXPECT_EQ(requests(entry, QStringLiteral("HEAD")), 0) << qPrintable(entry);
        EXPECT_EQ(requests(entry, QStringLiteral("GET")), 0) << qPrintable(entry);
    }
    EXPECT_TRUE(manager->dataTaskVehicles().isEmpty());
}

// There is one transfer slot, taken by TATA's slow download. KIA, SEAT and OPEL are resumed into
// the waiting line behind it. The test checks that update-all keeps the line's order and rows, and
// that a pause and resume during update-all's probe move SEAT to the end.
TEST_F(DownloadHandOverTest, WaitingVehiclesKeepTheirPlaceInLineThroughUpdateAllAndAResumeSendsOneToTheBack)
{
    // One slot, held by a long download; three vehicles wait for it, measured and handed over.
    UserDefaults::standard().setInteger(QString::fromLatin1(VelquorDownload::MaxConcurrentCountKey), 1);
    // The page is constructed from *manager, so it is reset before the manager is replaced. The
    // manager is made after the one-slot limit is set.
    page.reset();
    manager = std::make_unique<VelquorDownloadManager>();
    manager->setStartDelays(10, 10);
    page = std::make_unique<RecordingPageServices>(*manager);
    // A probe queue owned by the test, so the test can wait for it or block it.
    auto probeQueue = std::make_shared<DispatchQueue>(QStringLiteral("probe-test"));
    manager->setGetContentQueue(probeQueue);
    // Seeded rows claim 1000 of 2000 bytes per archive (ratio 0.5). received sets how much of that
    // has arrived.
    const auto store = [this](const QString &vehicle, const QString &entry, qint64 state, quint64 received) {
        auto row = storedRow(vehicle, entry);
        row->setExpectedContentLength(1000);
        row->setTotalFileSize(2000);
        row->setRatio(0.5f);
        row->setTmpFileSize(received);
        row->setState(state);
        database().insertModel(row);
    };
    const QString blocking = QStringLiteral("files/TATA/TATA_V1.00.zip");
    serve(blocking, 4 * 1024 * 1024, 60);
    standin::Fault slow;
    slow.kind = standin::Fault::Kind::Throttle;
    slow.bytesPerSecond = 64 * 1024;
    // 4 MiB at 64 KiB/s takes about 64 seconds, so TATA holds the only slot for the rest of the
    // test.
    server.setFault(u'/' + blocking, slow);
    store(QStringLiteral("TATA"), blocking, VelquorDownloadStateWaiting, 0);
    // SEAT stopped half way: its first archive is complete, its second paused.
    store(QStringLiteral("SEAT"), QStringLiteral("files/SEAT/SEAT_V1.00.zip"), VelquorDownloadStateDownloaded, 1000);
    // 300 of SEAT's 1000 bytes for this archive are kept, to be resumed from.
    store(QStringLiteral("SEAT"), QStringLiteral("files/SEAT/SEAT_V1.00_EN.zip"), VelquorDownloadStatePaused, 300);
    for (const char *vehicle : {"KIA", "OPEL"}) {
        const QString name = QString::fromLatin1(vehicle);
        store(name, QStringLiteral("files/%1/%1_V1.00.zip").arg(name), VelquorDownloadStatePaused, 200);
        store(name, QStringLiteral("files/%1/%1_V1.00_EN.zip").arg(name), VelquorDownloadStatePaused, 0);
    }
    VelquorDownloadModelList shown;
    for (const char *vehicle : {"KIA", "SEAT", "OPEL"})
        shown.append(offered(QString::fromLatin1(vehicle), QStringLiteral("V1.00"), QStringLiteral("English"),
                             QStringLiteral("Vehicles/Europe/") + QString::fromLatin1(vehicle),
                             QStringLiteral("files/%1/%1_V1.00_EN.zip").arg(QString::fromLatin1(vehicle))));
    // Only the three waiting vehicles are shown, at tags 0, 1 and 2. TATA is started directly
    // instead.
    manager->setFamilyModels({group(QStringLiteral("KIA"), {shown[0]}), group(QStringLiteral("SEAT"), {shown[1]}),
                              group(QStringLiteral("OPEL"), {shown[2]})});
    makeHandOver();
    // TATA is started first and must be downloading before the others are resumed, so that they
    // can only wait.
    manager->startDownloadTask(database().getModelWithVehicle(QStringLiteral("TATA")).first());
    ASSERT_TRUE(waitUntil([&] { return allRowsIn(QStringLiteral("TATA"), VelquorDownloadStateDownloading); }, 10000));
    // Resumed one after another, they wait in that order.
    for (int tag = 0; tag < 3; ++tag)
        press(tag);

    // Each waiting vehicle in the order of its earliest stamp, and what its rows read.
    const auto line = [] {
        // Stamps are sorted by time, then by vehicle. Keeping only each vehicle's first stamp
        // places it by its earliest waiting row. Example: (3,KIA) (5,KIA) (5,SEAT) (7,OPEL) gives
        // KIA, SEAT, OPEL.
        QList<QPair<quint64, QString>> stamps;
        for (const auto &row : database().getAllWaitingData())
            stamps.append({row->lastStateTime(), row->vehicle()});
        std::sort(stamps.begin(), stamps.end());
        std::vector<std::string> order;
        for (const auto &stamp : std::as_const(stamps)) {
            if (std::find(order.begin(), order.end(), stamp.second.toStdString()) == order.end())
                order.push_back(stamp.second.toStdString());
        }
        return order;
    };
    // Snapshots a vehicle's rows as URL, state and stamp, so that any rewrite of a row, even one
    // that only renews its stamp, shows up as a difference.
    const auto rowsOf = [](const QString &vehicle) {
        std::vector<std::string> rows;
        for (const auto &row : database().getModelWithVehicle(vehicle))
            rows.push_back(QStringLiteral("%1 state %2 at %3")
                               .arg(row->url())
                               .arg(row->state())
                               .arg(row->lastStateTime())
                               .toStdString());
        return rows;
    };
    using Line = std::vector<std::string>;
    // Resumed in tag order, they wait in that order.
    ASSERT_EQ(line(), (Line{"KIA", "SEAT", "OPEL"}));
    const auto kia = rowsOf(QStringLiteral("KIA"));
    const auto seat = rowsOf(QStringLiteral("SEAT"));
    const auto opel = rowsOf(QStringLiteral("OPEL"));

    // Update-all, twice, queues them for their probe again: they keep their rows and their place.
    for (int run = 0; run < 2; ++run) {
        // Each update-all queues the three vehicles for a probe. After the queue empties, their
        // rows, including the stamps, are unchanged.
        commands->updateAllAction();
        ASSERT_TRUE(waitUntil([&] { return manager->needDownloadData().isEmpty(); }, 10000));
        probeQueue->sync([] {});
        EXPECT_EQ(rowsOf(QStringLiteral("KIA")), kia);
        EXPECT_EQ(rowsOf(QStringLiteral("SEAT")), seat);
        EXPECT_EQ(rowsOf(QStringLiteral("OPEL")), opel);
        EXPECT_EQ(line(), (Line{"KIA", "SEAT", "OPEL"}));
    }

    // Paused and resumed while update-all has it queued for its probe, SEAT waits again, now last.
    const auto gate = std::make_shared<std::latch>(1);
    // The latch blocks the probe queue until count_down, so the next update-all's three vehicles
    // stay queued for their probe.
    probeQueue->async([gate] { gate->wait(); });
    // If an assertion returns early, the guard releases the latch, so the queue's thread is not
    // left blocked. try_wait keeps it from counting down a latch that is already at zero.
    const auto openGate = qScopeGuard([gate] {
        if (!gate->try_wait())
            gate->count_down();
    });
    commands->updateAllAction();
    ASSERT_EQ(manager->needDownloadData().size(), 3);
    // The first press on SEAT pauses it while it is queued for the probe. The second press resumes
    // it.
    press(1);
    EXPECT_EQ(database().getModelWithVehicle(QStringLiteral("SEAT")).last()->state(), VelquorDownloadStatePaused);
    press(1);
    gate->count_down();
    ASSERT_TRUE(waitUntil([&] { return manager->needDownloadData().isEmpty(); }, 10000));
    probeQueue->sync([] {});
    // The resume gives SEAT a later stamp than KIA and OPEL, so it now waits last. The other two
    // keep their rows unchanged.
    EXPECT_EQ(line(), (Line{"KIA", "OPEL", "SEAT"}));
    EXPECT_EQ(rowsOf(QStringLiteral("KIA")), kia);
    EXPECT_EQ(rowsOf(QStringLiteral("OPEL")), opel);
    // SEAT's finished first archive stays downloaded, and TATA still holds the only slot.
    EXPECT_EQ(database().getModelWithVehicle(QStringLiteral("SEAT")).first()->state(), VelquorDownloadStateDownloaded);
    EXPECT_EQ(manager->dataTaskVehicles(), QStringList{QStringLiteral("TATA")});
}

// The first part is small and unthrottled. Parts two and three are 1 MiB each at 256 KiB/s, so
// they are still in transfer when the database starts refusing writes.
TEST_F(DownloadHandOverTest, ADownloadTheDatabaseCannotRecordStopsVisiblyAndAPressGoesOnOnceItCan)
{
    QStringList entries;
    QByteArray joined;
    for (int part = 1; part <= 3; ++part) {
        entries << QStringLiteral("files/JEEP/JEEP_V3.00_%1_part.zip").arg(part);
        joined += serve(entries.last(), part == 1 ? 64 * 1024 : 1024 * 1024, 60 + part);
    }
    standin::Fault slow;
    slow.kind = standin::Fault::Kind::Throttle;
    slow.bytesPerSecond = 256 * 1024;
    server.setFault(u'/' + entries[1], slow);
    server.setFault(u'/' + entries[2], slow);
    manager->setFamilyModels({group(QStringLiteral("JEEP"),
                                    {offered(QStringLiteral("JEEP"), QStringLiteral("V3.00"), QStringLiteral("English"),
                                             QStringLiteral("Vehicles/America/JEEP"), entries.join(u';'))})});
    makeHandOver();
    press(0);
    const auto stored = [&](int part) { return database().getModelWithUrl(server.baseUrl() + entries[part]); };
    // Waits for the first part to be recorded as downloaded while both other parts have bytes
    // arriving.
    ASSERT_TRUE(waitUntil(
        [&] {
            return stored(0) && stored(0)->state() == VelquorDownloadStateDownloaded && stored(1)->tmpFileSize() > 0 &&
                   stored(2)->tmpFileSize() > 0;
        },
        15000));

    // The first part is stored; from now on the database takes no write.
    RefusedWrites refused(
        database(),
        QDir(StandardLocations::documentsDirectory()).filePath(QString::fromLatin1(VelquorDatabase::FileName)));
    SCOPED_TRACE(refused.how().toStdString());
    // Waits until the refusal is reported to the page, rather than the download hanging on as
    // downloading.
    ASSERT_TRUE(waitUntil([&] { return !page->notRecordedVehicles().isEmpty(); }, 15000))
        << "told, not left downloading";
    manager->queue().sync([] {});
    EXPECT_EQ(page->notRecordedVehicles(), QStringList{QStringLiteral("JEEP")});
    EXPECT_TRUE(manager->dataTaskVehicles().isEmpty());
    // The stop shows as a pause, and no hand-over to extraction happens.
    EXPECT_EQ(shownState(0), VelquorDownloadStatePaused);
    EXPECT_FALSE(wasDecompressed(QStringLiteral("JEEP")));
    // The partial files of the two unfinished parts stay on disk after the stop.
    QHash<int, qint64> kept; // bytes of the unfinished parts, still on disk
    for (int part : {1, 2}) {
        kept[part] = QFileInfo(VelquorDownloadManager::partialPathForArchive(stored(part)->zipPath())).size();
        EXPECT_GT(kept[part], 0);
    }

    // Once the file takes writes again, one press takes the download on from where it stopped.
    refused.lift();
    // Lifts the throttling as well, so the resumed parts finish quickly.
    server.clearFaults();
    press(0);
    ASSERT_TRUE(waitUntil([&] { return wasDecompressed(QStringLiteral("JEEP")); }, 20000));
    EXPECT_EQ(fileContent(tool().getUpdateDirectory() + QStringLiteral("/JEEP_V3.00.7z")), joined);
    for (int part : {1, 2}) {
        const auto gets = getsTo(entries[part]);
        ASSERT_GE(gets.size(), 2);
        // Each unfinished part resumes from the bytes found on disk, with a range request and a
        // partial-content reply.
        EXPECT_EQ(gets.last().headers.value(QStringLiteral("range")), QStringLiteral("bytes=%1-").arg(kept[part]));
        EXPECT_EQ(gets.last().status, 206);
    }
    // The finished first part is not fetched again.
    EXPECT_EQ(getsTo(entries[0]).size(), 1);
    // No second report: the resumed download recorded everything.
    EXPECT_EQ(page->notRecordedVehicles().size(), 1);
    EXPECT_TRUE(allRowsIn(QStringLiteral("JEEP"), VelquorDownloadStateWaitingInstall));
}

// While the database refuses writes, neither a press nor update-all may start a probe or a
// transfer, and each must report why. Once writes are allowed again, the same commands work
// normally.
TEST_F(DownloadHandOverTest, APressOrUpdateAllTheDatabaseCannotRecordStartsNothingSaysSoAndWorksOnceItCan)
{
    const QStringList benz{QStringLiteral("files/BENZ/BENZ_V12.35.zip"),
                           QStringLiteral("files/BENZ/BENZ_V12.35_EN.zip")};
    const QStringList seat{QStringLiteral("files/SEAT/SEAT_V4.10.zip"), QStringLiteral("files/SEAT/SEAT_V4.10_EN.zip")};
    quint32 seed = 70;
    for (const QString &path : benz + seat) {
        serve(path, 40 * 1024 + int(seed), seed);
        ++seed;
    }
    manager->setFamilyModels({group(QStringLiteral("BENZ"), {offered(QStringLiteral("BENZ"), QStringLiteral("V12.35"),
                                                                     QStringLiteral("English"),
                                                                     QStringLiteral("Vehicles/Europe/BENZ"), benz[1])}),
                              group(QStringLiteral("SEAT"),
                                    {offered(QStringLiteral("SEAT"), QStringLiteral("V4.10"), QStringLiteral("English"),
                                             QStringLiteral("Vehicles/Europe/SEAT"), seat[1])})});
    makeHandOver();
    // Waits for the download queue, then checks that nothing at all began: nothing queued for a
    // probe, no transfer, no cached record, no request, and both rows still shown as none.
    const auto nothingStarted = [&] {
        manager->queue().sync([] {});
        EXPECT_FALSE(manager->firstNeedDownloadData()) << "nothing waits for its size probe";
        EXPECT_TRUE(manager->dataTaskVehicles().isEmpty());
        EXPECT_TRUE(database().getAllCacheData().isEmpty());
        for (const QString &path : benz + seat) {
            EXPECT_EQ(requests(path, QStringLiteral("HEAD")), 0) << qPrintable(path);
            EXPECT_EQ(requests(path, QStringLiteral("GET")), 0) << qPrintable(path);
        }
        EXPECT_EQ(shownState(0), VelquorDownloadStateNone);
        EXPECT_EQ(shownState(1), VelquorDownloadStateNone);
    };

    {
        // The refusal lasts only until the end of this block.
        RefusedWrites refused(
            database(),
            QDir(StandardLocations::documentsDirectory()).filePath(QString::fromLatin1(VelquorDatabase::FileName)));
        SCOPED_TRACE(refused.how().toStdString());
        press(0);
        // One report for the pressed vehicle.
        EXPECT_EQ(page->notRecordedVehicles(), QStringList{QStringLiteral("BENZ")})
            << "a press that did nothing says why";
        nothingStarted();
        // Update-all plans both rows; the user is told once for the whole of it.
        commands->updateAllAction();
        // Update-all covers both rows but adds only one report. That makes two reports in total.
        EXPECT_EQ(page->notRecordedVehicles().size(), 2);
        nothingStarted();
    }

    // Once the file takes writes again, a press fetches its vehicle and update-all the other.
    press(0);
    // After the block, writes are accepted again. The press fetches BENZ, and the update-all that
    // follows picks up SEAT.
    ASSERT_TRUE(waitUntil([&] { return wasDecompressed(QStringLiteral("BENZ")); }, 20000));
    commands->updateAllAction();
    ASSERT_TRUE(waitUntil([&] { return wasDecompressed(QStringLiteral("SEAT")); }, 20000));
    for (const QString &path : benz + seat) {
        const auto row = database().getModelWithUrl(server.baseUrl() + path);
        ASSERT_TRUE(row) << qPrintable(path);
        EXPECT_EQ(fileContent(row->zipPath()), served[path]) << qPrintable(path);
        EXPECT_EQ(requests(path, QStringLiteral("GET")), 1) << qPrintable(path);
    }
    // No report was added once writes were possible.
    EXPECT_EQ(page->notRecordedVehicles().size(), 2);
}

// The size probes are answered only after the database has started refusing writes, so the
// measured sizes are never recorded. The next press must measure again, and must not trust a reply
// that runs past the file.
TEST_F(DownloadHandOverTest, SizesTheDatabaseNeverRecordedAreMeasuredAgainBeforeATransferStarts)
{
    const QString dataPath = QStringLiteral("files/MG/MG_V1.00.zip");
    const QString englishPath = QStringLiteral("files/MG/MG_V1.00_EN.zip");
    serve(dataPath, 300 * 1024 + 7, 81);
    serve(englishPath, 20 * 1024 + 1, 82);
    // The size probe's answers come once the database refuses writes.
    standin::Fault late;
    // Both probes stall 1.5 seconds once, which is long enough to set up the refusal after the
    // first probe has reached the server.
    late.kind = standin::Fault::Kind::Stall;
    late.stallMs = 1500;
    late.times = 1;
    for (const QString &path : {dataPath, englishPath})
        server.setFault(u'/' + path, late);
    manager->setFamilyModels(
        {group(QStringLiteral("MG"), {offered(QStringLiteral("MG"), QStringLiteral("V1.00"), QStringLiteral("English"),
                                              QStringLiteral("Vehicles/Europe/MG"), englishPath)})});
    makeHandOver();
    press(0);
    // Waits for the data package's probe to reach the server before writes are refused.
    ASSERT_TRUE(waitUntil([&] { return requests(dataPath, QStringLiteral("HEAD")) == 1; }));
    {
        RefusedWrites refused(
            database(),
            QDir(StandardLocations::documentsDirectory()).filePath(QString::fromLatin1(VelquorDatabase::FileName)));
        SCOPED_TRACE(refused.how().toStdString());
        ASSERT_TRUE(waitUntil([&] { return !page->notRecordedVehicles().isEmpty(); }, 15000));
        manager->queue().sync([] {});
    }
    // Every row's expected length is still zero after the refusal.
    for (const auto &row : database().getModelWithVehicle(QStringLiteral("MG")))
        ASSERT_EQ(row->expectedContentLength(), 0u) << "no size was recorded";

    // The next answer of the data package has no length and runs 65 KiB past the file.
    standin::Fault overlong;
    // The reply carries no length and sends 65 KiB more than the file holds, once.
    overlong.kind = standin::Fault::Kind::Overlong;
    overlong.bytes = 65 * 1024;
    overlong.times = 1;
    server.setFault(u'/' + dataPath, overlong);
    // Waits for either outcome, so that a failure shows in the assertions below instead of as a
    // timeout.
    press(0);
    ASSERT_TRUE(waitUntil(
        [&] {
            return wasDecompressed(QStringLiteral("MG")) || allRowsIn(QStringLiteral("MG"), VelquorDownloadStateFailed);
        },
        20000));
    // Measured again, then fetched within the size measured: the overrun was never taken for the file.
    for (const QString &path : {dataPath, englishPath}) {
        SCOPED_TRACE(path.toStdString());
        // A second probe for each archive, followed by a transfer that stops at the measured size.
        // The cached archive matches the served bytes, without the overrun.
        EXPECT_EQ(requests(path, QStringLiteral("HEAD")), 2);
        const auto row = database().getModelWithUrl(server.baseUrl() + path);
        ASSERT_TRUE(row);
        EXPECT_EQ(row->expectedContentLength(), quint64(served[path].size()));
        EXPECT_EQ(fileContent(row->zipPath()), served[path]);
    }
    EXPECT_TRUE(wasDecompressed(QStringLiteral("MG")));
}

// A press on a vehicle whose archives do not fit in the update directory must be reported and must
// fail the vehicle without fetching anything.
TEST_F(DownloadHandOverTest, APressOnAVehicleTheDiskCannotHoldTellsSoAndFetchesNothing)
{
    // The macro on the next line decides whether the case can run with this disk.
    SmallDisk disk(tool().getUpdateDirectory(), 16);
    VELQUOR_REQUIRE_SMALL_DISK(disk);
    const QString dataPath = QStringLiteral("files/FORD/FORD_V1.00.zip");
    const QString englishPath = QStringLiteral("files/FORD/FORD_V1.00_EN.zip");
    serve(dataPath, 20 * 1024 * 1024, 91);
    serve(englishPath, 20 * 1024, 92);
    manager->setFamilyModels({group(QStringLiteral("FORD"),
                                    {offered(QStringLiteral("FORD"), QStringLiteral("V1.00"), QStringLiteral("English"),
                                             QStringLiteral("Vehicles/America/FORD"), englishPath)})});
    makeHandOver();
    // The no-space report is asynchronous, so the test waits for it and then for the download
    // queue.
    press(0);
    ASSERT_TRUE(waitUntil([&] { return !page->noSpaceVehicles().isEmpty(); }, 15000));
    manager->queue().sync([] {});
    EXPECT_EQ(page->noSpaceVehicles(), QStringList{QStringLiteral("FORD")});
    EXPECT_TRUE(allRowsIn(QStringLiteral("FORD"), VelquorDownloadStateFailed));
    EXPECT_EQ(shownState(0), VelquorDownloadStateFailed);
    // No GET went out for either archive.
    for (const QString &path : {dataPath, englishPath})
        EXPECT_EQ(requests(path, QStringLiteral("GET")), 0) << qPrintable(path);
    // Nothing was written to the update directory, not even a partial file.
    EXPECT_TRUE(QDir(tool().getUpdateDirectory()).isEmpty());
}

} // namespace
