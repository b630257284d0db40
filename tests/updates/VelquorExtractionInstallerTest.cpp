/*
 * Runs the extraction installer end to end against archives packed at test time, on FAT card
 * images or temporary folders standing in for the card. Each test seeds the download database with
 * rows in the waiting-install state and copies their archives into the cache through
 * addDownloadedVehicle, presses decompressVehicle, waits for the manager's queues to drain, then
 * checks the card's files, the database rows, the install records and what the recording page
 * services saw. The fixture's objects share one database file in a temporary folder, and the
 * common tool's save path chooses the card. The manager's family models stand for the rows the
 * page shows. Some tests hook the decompress-finished notification to act between archives, and
 * one reruns this binary under strace to kill the install partway through removing a marker.
 */
#include "updates/VelquorExtractionInstaller.h"

#include "core/LzmaTool.h"
#include "core/VelquorAppUpdateManager.h"
#include "core/VelquorCommonTool.h"
#include "core/VelquorDownloadDataBaseManager.h"
#include "core/VelquorDownloadManager.h"
#include "account/VelquorInstalledListBuilder.h"
#include "core/VelquorCardWriteProbe.h"
#include "core/VelquorUnfinishedFolder.h"
#include "platform/ChildProcess.h"
#include "platform/DispatchQueue.h"
#include "platform/NotificationCenter.h"
#include "updates/VelquorCacheCleanup.h"

#include "support/FatCard.h"
#include "support/TestArchives.h"
#include "support/TestEnvironment.h"
#include "updates/RecordingPageServices.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QTemporaryDir>

#include <SQLiteCpp/Database.h>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <semaphore>

#include <signal.h>

using namespace TestArchives;

namespace {

// One archive of a vehicle: its name on the service and its content, packed at test time.
struct Package
{
    // The type defaults to 7z and is both the format handed to pack() and the built archive's
    // extension; the password comes from the member initialiser, so every package opens with the
    // installer's usual password unless a test changes it.
    Package(const QString &fileName, const QMap<QString, QByteArray> &entries,
            const QString &type = QStringLiteral("7z"))
        : fileName(fileName), entries(entries), type(type)
    {}
    // Leaves the entries empty: a non-empty prebuilt path makes addDownloadedVehicle copy that
    // file as it is, skipping the packing branch and with it the damaged flag, which is applied
    // only there.
    static Package prebuiltAt(const QString &fileName, const QString &path)
    {
        Package package(fileName, {});
        package.prebuilt = path;
        return package;
    }

    QString fileName;                  // last part of the URL
    QMap<QString, QByteArray> entries; // paths inside the archive
    // Format handed to pack(), and the suffix of the file built under "built/".
    QString type;
    // A test sets another value to get an archive whose entries can be listed but not extracted
    // with the installer's password.
    QString password = archivePassword();
    QString prebuilt;     // an archive made otherwise, used as it is
    bool damaged = false; // its data damaged midway: its list reads, its unpacking fails
};

// Spoils a stretch in the middle of the archive's packed data, where neither the 7z header at its end
// nor the zip directory lies.
bool damageMidway(const QString &archive)
{
    // Files under 4096 bytes are left alone and reported false, so a tiny archive is never damaged
    // where its header or directory lies. Example: a 300 KiB archive has 64 bytes inverted
    // starting at 100 KiB.
    QFile file(archive);
    if (!file.open(QIODevice::ReadWrite) || file.size() < 4096)
        return false;
    // peek() reads without moving the position, so the write below lands on the very bytes just
    // read.
    file.seek(file.size() / 3);
    QByteArray bytes = file.peek(64);
    // Inverting every bit changes each byte, whatever its value, so the stretch can never come out
    // unchanged.
    for (char &byte : bytes)
        byte = char(~byte);
    // With the size at least 4096 and the offset at a third of it, all 64 bytes lie inside the
    // file, so a short write means an I/O failure.
    return file.write(bytes) == bytes.size();
}

// Puts every key under `folder`: folder "X" and key "DIAG/A.BIN" give "X/DIAG/A.BIN", the layout
// of a package whose top folder bears the vehicle's name.
QMap<QString, QByteArray> prefixed(const QString &folder, const QMap<QString, QByteArray> &files)
{
    QMap<QString, QByteArray> result;
    for (auto it = files.cbegin(); it != files.cend(); ++it)
        result.insert(folder + QLatin1Char('/') + it.key(), it.value());
    return result;
}

// The entry the service lists for an archive of these tests: a vehicle's data package ("FORD_V30.00.zip")
// is fetched for its language archive ("FORD_V30.00_EN.zip"); any other archive is listed as it is.
QString listedEntry(const QString &fileName)
{
    // Static, so the expression is compiled once. It matches only a whole name of capitals, "_V",
    // digits, a dot, digits and ".zip": "ABC_V30.00.zip" captures "ABC_V30.00" and yields
    // "ABC_V30.00_EN.zip", while "ABC_V30.00_APPEND.zip" fails at "_APPEND" and is returned
    // unchanged.
    static const QRegularExpression dataPackage(QStringLiteral(R"(^([A-Z]+_V\d+\.\d+)\.zip$)"));
    const QRegularExpressionMatch match = dataPackage.match(fileName);
    return match.hasMatch() ? match.captured(1) + QStringLiteral("_EN.zip") : fileName;
}

// The name a marker is written under before it is renamed into place.
const QString kPendingMarker = QStringLiteral("VELQUOR.UNP");

// Owns the whole object graph each test drives. The members are built in declaration order, work
// first because the database file lies in it, and destroyed in reverse, so the installer goes
// before the objects it was handed.
class ExtractionInstallerTest : public ::testing::Test
{
protected:
    // The temporary folder must exist before the database file is made in it. The serial given
    // here is the device the tests' records and marks belong to; one test later switches to
    // another serial to stand for a second device of the same account.
    void SetUp() override
    {
        ASSERT_TRUE(work.isValid());
        database.creatDBWithSerialNumber(QStringLiteral("VQ9A00123456"), QStringLiteral("tester"));
        // The shell gets the log path as $0, and the launcher's file to open follows as $1, so
        // "opening" a file only appends its path as a line to opened.txt, which a test reads back.
        launcher.setOpenCommand(QStringLiteral("/bin/sh"),
                                {QStringLiteral("-c"), QStringLiteral("printf '%s\\n' \"$1\" >> \"$0\""), opened()});
        // Built after the launcher has its open command, with the fixture's objects passed in; the
        // installer is owned here and reset in TearDown before those objects go.
        installer = std::make_unique<VelquorExtractionInstaller>(page, manager, database, tool, launcher, lzma);
    }

    // The installer goes first so any work it still runs stops before the cache folder under it is
    // removed.
    void TearDown() override
    {
        installer.reset();
        // Clears the card choice so the next test starts with none.
        tool.setSaveFilePath(QString());
        // The archive cache is one folder for the process: archives of a vehicle kept downloaded go.
        QDir(tool.getUpdateDirectory()).removeRecursively();
    }

    QString opened() const { return work.filePath(QStringLiteral("opened.txt")); }

    // Chooses the card and reports its real free space as the page's capacity, so the installer's
    // space check sees the room the file system has.
    void useCard(const QString &root)
    {
        tool.setSaveFilePath(root);
        page.capacity = quint64(QStorageInfo(root).bytesAvailable());
    }

    // A downloaded vehicle: one row per archive in state 7, each archive in the cache, and its row
    // on the page.
    VelquorDownloadModelList addDownloadedVehicle(const QString &vehicle, const QString &software,
                                                  const QString &sdPath, const QList<Package> &packages,
                                                  const QString &version = QStringLiteral("V30.00"))
    {
        // Three passes: the first lists every archive the way the service would, the second makes
        // a row per package and puts its archive into the cache, and the third can weight the rows
        // only once the total size is known.
        QList<QPair<VelquorDownloadModelPtr, QString>> made;
        quint64 total = 0;
        // The vehicle's entries as the service lists them, from which the plan fetched these archives.
        QStringList listed;
        // Every row carries the same semicolon-joined list, so each row knows all of its vehicle's
        // entries.
        for (const Package &package : packages)
            listed.append(QStringLiteral("files/%1/%2").arg(vehicle, listedEntry(package.fileName)));
        for (const Package &package : packages) {
            auto record = VelquorDownloadModel::create();
            record->setSoftware(software);
            record->setVid(software);
            record->setVehicle(vehicle);
            record->setVersion(version);
            record->setSdPath(sdPath);
            record->setFilePath(listed.join(u';'));
            record->setUrl(QStringLiteral("http://127.0.0.1:8080/files/%1/%2").arg(vehicle, package.fileName));
            // The system and the application's own packages take the cache path from
            // getZipResourcePath, every other vehicle from get7ZResourcePath.
            const bool keepsName =
                software == QLatin1String("OS-SOFTWARE") || software == QLatin1String("MAC_UPDATETOOLS");
            record->setZipPath(keepsName ? tool.getZipResourcePath(record->url())
                                         : tool.get7ZResourcePath(record->url()));
            QString archive = package.prebuilt;
            // Only packages without a prebuilt archive are written out from their entries, packed
            // and, when asked, damaged.
            if (archive.isEmpty()) {
                const QString source = work.filePath(QStringLiteral("src/%1/%2").arg(vehicle, package.fileName));
                for (auto it = package.entries.cbegin(); it != package.entries.cend(); ++it)
                    EXPECT_TRUE(writeFile(source + QLatin1Char('/') + it.key(), it.value()));
                archive = work.filePath(QStringLiteral("built/%1/%2.%3").arg(vehicle, package.fileName, package.type));
                QDir().mkpath(QFileInfo(archive).absolutePath());
                EXPECT_TRUE(pack(source, archive, package.type, package.password));
                if (package.damaged) {
                    EXPECT_TRUE(damageMidway(archive));
                }
            }
            // QFile::copy does not overwrite an existing file, so any earlier copy in the cache is
            // removed first.
            QFile::remove(record->zipPath());
            EXPECT_TRUE(QFile::copy(archive, record->zipPath()));
            // The expected length is the archive's real size, which the ratio below is weighted
            // by.
            record->setExpectedContentLength(quint64(QFileInfo(archive).size()));
            total += record->expectedContentLength();
            made.append({record, archive});
        }
        // Ratio is each archive's share of the vehicle's total: archives of 300 and 100 bytes give
        // a total of 400 and ratios 0.75 and 0.25. Rows are inserted only now, when every archive
        // is already in the cache.
        for (const auto &[record, archive] : made) {
            record->setTotalFileSize(total);
            record->setRatio(float(double(record->expectedContentLength()) / double(total)));
            record->setState(VelquorDownloadStateWaitingInstall);
            database.insertModel(record);
        }
        // The page's row for the vehicle takes a copy of its first record; a vehicle without
        // packages gets a blank model. It is appended to the groups already there, so earlier
        // vehicles keep their rows.
        auto family = VelquorVehicleFamilyModel::create();
        family->setVehicle(vehicle);
        family->setModel(made.isEmpty() ? VelquorDownloadModel::create() : made.first().first->copy());
        QList<VelquorVehicleFamilyGroup> groups = manager.familyModels();
        groups.append({family});
        manager.setFamilyModels(groups);
        // Returns the rows as read back from the database, which tests use for their cache paths
        // and sizes.
        return database.getModelWithVehicle(vehicle);
    }

    // An earlier version of the vehicle, whole on the card at `sdPath` and recorded as installed.
    void installOlder(const QString &cardRoot, const QString &vehicle, const QString &sdPath, const QString &version,
                      quint32 seed)
    {
        // The three files make up a whole older version; DIAG/OLD.BIN is 64 KiB from `seed`, so
        // distinct seeds give distinct contents and a comparison catches any overwrite. The record
        // is put straight into the install table in the installed state.
        const QString folder = cardRoot + u'/' + sdPath;
        ASSERT_TRUE(writeFile(folder + QStringLiteral("/VERSION.TXT"), version.toLatin1()));
        ASSERT_TRUE(writeFile(folder + QStringLiteral("/english.cfg"), "LANGUAGE=English\r\n"));
        ASSERT_TRUE(writeFile(folder + QStringLiteral("/DIAG/OLD.BIN"), randomBytes(64 * 1024, seed)));
        auto installed = VelquorDownloadModel::create();
        installed->setVehicle(vehicle);
        installed->setSoftware(vehicle);
        installed->setVersion(version);
        installed->setSdPath(sdPath);
        installed->setUrl(QStringLiteral("http://127.0.0.1:8080/files/%1/%1_%2.zip").arg(vehicle, version));
        installed->setState(VelquorDownloadStateInstalled);
        database.insertModelForInstall(installed);
    }

    // BENZ V29.00 and AUDI V2.00, whole on the card and recorded, their files made from `seed` and `seed + 1`.
    void installBenzAndAudiOlder(const QString &cardRoot, quint32 seed)
    {
        // Seeds differ by one so the two vehicles' OLD.BIN files differ.
        installOlder(cardRoot, QStringLiteral("BENZ"), QStringLiteral("Vehicles/Europe/BENZ"), QStringLiteral("V29.00"),
                     seed);
        installOlder(cardRoot, QStringLiteral("AUDI"), QStringLiteral("Vehicles/Europe/AUDI"), QStringLiteral("V2.00"),
                     seed + 1);
    }

    // The vehicle's install failed and kept what was there: only the older `version` stays recorded.
    void expectFailedKeeping(const QString &vehicle, const QString &version)
    {
        // Every download row must show the failure, and the install table must still hold just one
        // record, of the older version.
        EXPECT_TRUE(allRowsIn(vehicle, VelquorDownloadStateInstallFailed));
        const auto recorded = database.getAllDataWithVehicleForInstall(vehicle);
        ASSERT_EQ(recorded.size(), 1);
        EXPECT_EQ(recorded.first()->version(), version);
    }

    // The installs of both failed and left what installBenzAndAudiOlder() put there recorded.
    void expectBenzAndAudiFailedKeepingTheirOlder()
    {
        // SCOPED_TRACE names the vehicle in any failure reported inside the loop.
        for (const auto &[vehicle, version] : {std::pair{"BENZ", "V29.00"}, std::pair{"AUDI", "V2.00"}}) {
            SCOPED_TRACE(vehicle);
            expectFailedKeeping(QString::fromLatin1(vehicle), QString::fromLatin1(version));
        }
    }

    // Waits until every queued vehicle has its result and the files it asked to delete are gone.
    void waitForExtractions(int giveUpMs = 60000)
    {
        // An empty vehicles list means nothing is queued or running; the empty sync blocks then
        // wait in turn for the extraction queue, the main queue and the files queue, so work each
        // one posted to the next has run too.
        ASSERT_TRUE(waitUntil([&] { return manager.vehicles().isEmpty(); }, giveUpMs));
        manager.decompressSerialQueue()->sync([] {});
        manager.queue().sync([] {});
        manager.filesQueue().sync([] {});
    }

    // What a device choice runs, at a start or a rescan, and the removals it queued.
    void cleanUp()
    {
        // Runs the cache clean-up the way a device choice would, then drains the two queues it may
        // have posted removals to.
        VelquorCacheCleanup(manager, database, tool).run();
        manager.queue().sync([] {});
        manager.filesQueue().sync([] {});
    }

    // Quits while FORD's one package, of large files of zeros (quick to pack, long to write out), is
    // being extracted: the vehicle is left downloaded, with its archive for a later press.
    void quitWhileExtracting(const QString &fileName, const QString &type, const QStringList &files, qint64 size,
                             const QString &version = QStringLiteral("V30.00"))
    {
        // resize() on a new file fills it with zeros, which pack fast and small yet take long to
        // write out, leaving time to quit midway.
        const QString source = work.filePath(QStringLiteral("src/zeros"));
        QDir().mkpath(source + QStringLiteral("/FORD"));
        for (const QString &name : files) {
            QFile zeros(source + QStringLiteral("/FORD/") + name);
            ASSERT_TRUE(zeros.open(QIODevice::WriteOnly));
            ASSERT_TRUE(zeros.resize(size));
        }
        const QString archive = work.filePath(QStringLiteral("zeros.") + type);
        ASSERT_TRUE(pack(source, archive, type, archivePassword()));
        const auto records = addDownloadedVehicle(QStringLiteral("FORD"), QStringLiteral("FORD"),
                                                  QStringLiteral("Vehicles/America/FORD"),
                                                  {Package::prebuiltAt(fileName, archive)}, version);

        // The press returns at once; the extraction goes on in the background.
        installer->decompressVehicle(QStringLiteral("FORD"));
        ASSERT_TRUE(
            waitUntil([&] { return allRowsIn(QStringLiteral("FORD"), VelquorDownloadStateExtracting); }, 20000));
        // Destroying the installer stands for quitting; the checks below run without waiting, so
        // the destruction itself must have put the rows back in waiting-install.
        installer.reset();

        EXPECT_TRUE(manager.vehicles().isEmpty());
        EXPECT_TRUE(allRowsIn(QStringLiteral("FORD"), VelquorDownloadStateWaitingInstall));
        EXPECT_EQ(shownState(QStringLiteral("FORD")), VelquorDownloadStateWaitingInstall);
        EXPECT_TRUE(QFileInfo::exists(records.first()->zipPath())) << "the download is kept for a later press";
        // None of the install records may carry the version being extracted when the quit came.
        for (const auto &installed : database.getAllDataWithVehicleForInstall(QStringLiteral("FORD")))
            EXPECT_NE(installed->version(), version);
    }

    // FORD (two 7z archives around an append zip) is extracted onto card A while card B holds an
    // older FORD, recorded as installed. Once 7zz has finished the vehicle's `pullAfter`-th 7z archive,
    // A is pulled and the rescan chooses B, both before the installer goes on: the vehicle fails,
    // B keeps its FORD (folder and record) as it was, and nothing is written where A was. `afterwards`
    // goes on with both cards, A unmounted and B chosen.
    // With `atTheSamePath`, B is mounted where A was and the card stays chosen there, as when cards
    // are swapped in one reader: a FAT root has inode 1 and the device number comes back.
    void pullCardDuringVehicle(int pullAfter, const std::function<void(FatCard &a, FatCard &b)> &afterwards = {},
                               bool atTheSamePath = false)
    {
        // Card A must be a FAT image; card B only needs mounting to hold the older version.
        FatCard a;
        VELQUOR_REQUIRE_FAT_CARD(a);
        FatCard b;
        ASSERT_TRUE(b.mounted());
        installOlder(b.mountPath(), QStringLiteral("FORD"), QStringLiteral("Vehicles/America/FORD"),
                     QStringLiteral("V29.00"), 11);
        // Snapshot of B's files and entries, compared with B after the failure.
        const QMap<QString, QByteArray> filesOnB = filesBelow(b.mountPath());
        const QStringList entriesOnB = entriesBelow(b.mountPath());

        // The archives are FORD_V30.00.zip (7z), the APPEND zip, then the EN archive (7z);
        // pullAfter counts only the 7zz finishes, so 1 pulls A after the first data package and 2
        // after the language archive.
        useCard(a.mountPath());
        const auto records = addDownloadedVehicle(
            QStringLiteral("FORD"), QStringLiteral("FORD"), QStringLiteral("Vehicles/America/FORD"),
            {{QStringLiteral("FORD_V30.00.zip"),
              {{QStringLiteral("FORD/VERSION.TXT"), "V30.00"},
               {QStringLiteral("FORD/DIAG/FORD.BIN"), randomBytes(256 * 1024, 12)}}},
             {QStringLiteral("FORD_V30.00_APPEND.zip"),
              {{QStringLiteral("FORD/DIAG/APPEND.BIN"), randomBytes(64 * 1024, 13)}},
              QStringLiteral("zip")},
             {QStringLiteral("FORD_V30.00_EN.zip"), {{QStringLiteral("FORD/english.cfg"), "LANGUAGE=English\r\n"}}}});
        ASSERT_EQ(records.size(), 3);

        // 7zz has ended when it announces its archive, and nothing holds a file open on A.
        std::atomic<int> finished{0};
        std::atomic<bool> pulled{false};
        // The local's address keys the observer, and its destructor removes it on every way out of
        // this function, ASSERT returns included, so the callback, which captures locals, never
        // runs after they are gone.
        struct Observer
        {
            ~Observer() { NotificationCenter::workspace().removeObserver(this); }
        } observer;
        NotificationCenter::workspace().addObserver(&observer, LzmaTool::decompressFinishedNotification(),
                                                    [&](const Notification &) {
                                                        // Acts once: earlier and later finishes return
                                                        // without touching the cards.
                                                        if (++finished != pullAfter)
                                                            return;
                                                        const QString path = a.mountPath();
                                                        // Unmounting A is the pull; with atTheSamePath, B is
                                                        // unmounted and remounted at A's old path, and
                                                        // pulled stays true only if all three steps succeed.
                                                        pulled = a.unmount();
                                                        if (atTheSamePath)
                                                            pulled = pulled && b.unmount() && b.remount(path);
                                                        // Pointing the save path at B stands for the rescan
                                                        // choosing it.
                                                        tool.setSaveFilePath(b.mountPath());
                                                    });
        installer->decompressVehicle(QStringLiteral("FORD"));
        waitForExtractions();

        // Without the pull the checks below would not test what the helper claims.
        ASSERT_TRUE(pulled.load());
        EXPECT_TRUE(allRowsIn(QStringLiteral("FORD"), VelquorDownloadStateInstallFailed));
        EXPECT_EQ(shownState(QStringLiteral("FORD")), VelquorDownloadStateInstallFailed);
        EXPECT_EQ(filesBelow(b.mountPath()), filesOnB);
        EXPECT_EQ(entriesBelow(b.mountPath()), entriesOnB);
        // With A's path reused, that path is B's now; only otherwise does A's unmounted mount
        // point show that nothing was written there.
        if (!atTheSamePath) {
            EXPECT_EQ(entriesBelow(a.mountPath()), QStringList());
        }
        const auto recorded = database.getAllDataWithVehicleForInstall(QStringLiteral("FORD"));
        ASSERT_EQ(recorded.size(), 1);
        EXPECT_EQ(recorded.first()->version(), QStringLiteral("V29.00"));
        if (afterwards)
            afterwards(a, b);
    }

    // FORD V29.00 is installed on the card and V30.00 downloaded (a data package and a language).
    // With `block` in force a press installs nothing: the vehicle stays downloaded with its archives,
    // the card and the install records stay as they were, and the user is told `cause`. Once
    // `unblock` has taken the cause away, a press installs V30.00 from the same archives.
    void keptUntilTheCauseIsGone(FatCard &card, VelquorInstallObstacle cause, const std::function<void()> &block,
                                 const std::function<void()> &unblock)
    {
        // Seed 71 makes the older files that must stay byte for byte while the cause stands.
        installOlder(card.mountPath(), QStringLiteral("FORD"), QStringLiteral("Vehicles/America/FORD"),
                     QStringLiteral("V29.00"), 71);
        const QMap<QString, QByteArray> files = filesBelow(card.mountPath());
        const QStringList entries = entriesBelow(card.mountPath());
        const QMap<QString, QByteArray> data{{QStringLiteral("VERSION.TXT"), "V30.00"},
                                             {QStringLiteral("DIAG/FORD.BIN"), randomBytes(128 * 1024, 72)}};
        const QMap<QString, QByteArray> language{{QStringLiteral("english.cfg"), "LANGUAGE=English\r\n"}};
        const auto records = addDownloadedVehicle(
            QStringLiteral("FORD"), QStringLiteral("FORD"), QStringLiteral("Vehicles/America/FORD"),
            {{QStringLiteral("FORD_V30.00.zip"), prefixed(QStringLiteral("FORD"), data)},
             {QStringLiteral("FORD_V30.00_EN.zip"), prefixed(QStringLiteral("FORD"), language)}});
        ASSERT_EQ(records.size(), 2);
        // The obstacle is set up after the archives are in the cache and before the card is
        // chosen, so useCard reads the capacity of the blocked card.
        block();
        // Chosen again after unblocking as well, since a remount may change the card's path or
        // free space.
        useCard(card.mountPath());

        installer->decompressVehicle(QStringLiteral("FORD"));
        waitForExtractions();

        EXPECT_TRUE(allRowsIn(QStringLiteral("FORD"), VelquorDownloadStateWaitingInstall));
        EXPECT_EQ(shownState(QStringLiteral("FORD")), VelquorDownloadStateWaitingInstall);
        for (const auto &record : records)
            EXPECT_TRUE(QFileInfo::exists(record->zipPath())) << record->zipPath().toStdString();
        EXPECT_EQ(filesBelow(card.mountPath()), files);
        EXPECT_EQ(entriesBelow(card.mountPath()), entries);
        const auto kept = database.getAllDataWithVehicleForInstall(QStringLiteral("FORD"));
        ASSERT_EQ(kept.size(), 1);
        EXPECT_EQ(kept.first()->version(), QStringLiteral("V29.00"));
        // Exactly one obstacle, naming this vehicle and the expected cause.
        EXPECT_EQ(page.obstacles, (QList<QPair<QString, VelquorInstallObstacle>>{{QStringLiteral("FORD"), cause}}));

        unblock();
        useCard(card.mountPath());
        installer->decompressVehicle(QStringLiteral("FORD"));
        waitForExtractions();

        EXPECT_TRUE(allRowsIn(QStringLiteral("FORD"), VelquorDownloadStateInstalled));
        // The update writes over the older folder: new files replace VERSION.TXT and english.cfg,
        // while DIAG/OLD.BIN, which no archive brings, stays.
        QMap<QString, QByteArray> expected = data;
        expected.insert(language);
        expected.insert(QStringLiteral("DIAG/OLD.BIN"),
                        files.value(QStringLiteral("Vehicles/America/FORD/DIAG/OLD.BIN")));
        EXPECT_EQ(filesBelow(card.mountPath() + QStringLiteral("/Vehicles/America/FORD")), expected);
        for (const auto &record : database.getAllDataWithVehicleForInstall(QStringLiteral("FORD")))
            EXPECT_EQ(record->version(), QStringLiteral("V30.00"));
        // Still one: the successful press reported no further obstacle.
        EXPECT_EQ(page.obstacles.size(), 1);
    }

    // False for a vehicle without rows, so a vehicle whose rows are gone never passes as being in
    // a state.
    bool allRowsIn(const QString &vehicle, qint64 state)
    {
        const auto rows = database.getModelWithVehicle(vehicle);
        return !rows.isEmpty() &&
               std::all_of(rows.begin(), rows.end(), [&](const auto &row) { return row->state() == state; });
    }

    // The state the vehicle's row on the page shows.
    std::optional<qint64> shownState(const QString &vehicle) const
    {
        // Returns the first family model whose vehicle matches, or nullopt when the page has no
        // row for it.
        for (const VelquorVehicleFamilyGroup &group : manager.familyModels()) {
            for (const auto &family : group) {
                if (family->vehicle() == vehicle)
                    return family->model()->state();
            }
        }
        return std::nullopt;
    }

    QTemporaryDir work;
    VelquorCommonTool tool;
    // The database lies in the temporary folder; the child process in the strace test opens this
    // same file.
    VelquorDownloadDataBaseManager database{work.filePath(QStringLiteral("Velquor.db"))};
    VelquorDownloadManager manager{&database, &tool};
    // Records what the installer tells the page and carries the knobs tests set on it, such as
    // capacity and appendVersionTable.
    RecordingPageServices page{manager};
    VelquorAppUpdateManager launcher;
    LzmaTool lzma;
    std::unique_ptr<VelquorExtractionInstaller> installer;
};

} // namespace

TEST_F(ExtractionInstallerTest, ADownloadedVehicleIsInstalledOntoTheFatCardAndRecorded)
{
    // The whole path: two 7z archives and an append zip onto a FAT card, with an older record that
    // must give way.
    FatCard card;
    VELQUOR_REQUIRE_FAT_CARD(card);
    useCard(card.mountPath());
    const QMap<QString, QByteArray> data{{QStringLiteral("VERSION.TXT"), "V30.00"},
                                         {QStringLiteral("DIAG/FORD.BIN"), randomBytes(900 * 1024, 1)}};
    const QMap<QString, QByteArray> language{{QStringLiteral("english.cfg"), "LANGUAGE=English\r\n"}};
    const QMap<QString, QByteArray> append{{QStringLiteral("DIAG/APPEND.BIN"), randomBytes(200 * 1024, 2)}};
    const auto records = addDownloadedVehicle(
        QStringLiteral("FORD"), QStringLiteral("FORD"), QStringLiteral("Vehicles/America/FORD"),
        {{QStringLiteral("FORD_V30.00.zip"), prefixed(QStringLiteral("FORD"), data)},
         {QStringLiteral("FORD_V30.00_EN.zip"), prefixed(QStringLiteral("FORD"), language)},
         {QStringLiteral("FORD_V30.00_APPEND.zip"), prefixed(QStringLiteral("FORD"), append), QStringLiteral("zip")}});
    ASSERT_EQ(records.size(), 3);
    // A record of an older installation gives way to the new one.
    auto older = records.first()->copy();
    older->setVersion(QStringLiteral("V29.00"));
    database.insertModelForInstall(older);

    // Pressed with the name in lower case; the vehicle is still found and installed.
    installer->decompressVehicle(QStringLiteral("ford"));
    waitForExtractions();

    QMap<QString, QByteArray> expected = data;
    expected.insert(language);
    expected.insert(append);
    EXPECT_EQ(filesBelow(card.mountPath() + QStringLiteral("/Vehicles/America/FORD")), expected);
    EXPECT_TRUE(allRowsIn(QStringLiteral("FORD"), VelquorDownloadStateInstalled));
    const auto installed = database.getAllDataWithVehicleForInstall(QStringLiteral("FORD"));
    // One install record per archive, all of the new version: the older record is no longer there.
    ASSERT_EQ(installed.size(), 3);
    for (const auto &record : installed) {
        EXPECT_EQ(record->state(), VelquorDownloadStateInstalled);
        EXPECT_EQ(record->version(), QStringLiteral("V30.00"));
    }
    // Archives of an installed vehicle leave the cache.
    for (const auto &record : records)
        EXPECT_FALSE(QFileInfo::exists(record->zipPath())) << record->zipPath().toStdString();

    // The row followed the extraction, weighted by each archive's share, and ends installed.
    double last = 0;
    // Progress must never fall; the 1e-9 slack absorbs rounding in sums of float-weighted shares.
    for (const auto &[vehicle, update] : page.rowUpdates) {
        EXPECT_GE(update.progress, last - 1e-9);
        EXPECT_LE(update.progress, 1.0);
        last = update.progress;
    }
    ASSERT_FALSE(page.rowUpdates.isEmpty());
    EXPECT_EQ(page.rowUpdates.last().second.state, VelquorDownloadStateInstalled);
    EXPECT_DOUBLE_EQ(page.rowUpdates.last().second.progress, 1.0);
    EXPECT_EQ(shownState(QStringLiteral("FORD")), VelquorDownloadStateInstalled);
    // No extraction left counted, no request to update the list (only the system package makes
    // one, in a later test) and no space alert.
    EXPECT_EQ(manager.decompressCount(), 0);
    EXPECT_EQ(page.updateListRequests.load(), 0);
    EXPECT_EQ(page.capacityAlerts.load(), 0);

    // What the table says is on the image itself once the card is pulled.
    ASSERT_TRUE(card.unmount());
    QString fsck;
    EXPECT_TRUE(card.fsckClean(&fsck)) << fsck.toStdString();
    ASSERT_TRUE(card.remount());
    EXPECT_EQ(filesBelow(card.mountPath() + QStringLiteral("/Vehicles/America/FORD")), expected);
}

TEST_F(ExtractionInstallerTest, AnInstallationTheDatabaseCannotRecordIsNotShownInstalledAndKeepsEverything)
{
    FatCard card;
    VELQUOR_REQUIRE_FAT_CARD(card);
    useCard(card.mountPath());
    const QMap<QString, QByteArray> data{{QStringLiteral("VERSION.TXT"), "V30.00"},
                                         {QStringLiteral("DIAG/FORD.BIN"), randomBytes(256 * 1024, 21)}};
    const auto records =
        addDownloadedVehicle(QStringLiteral("FORD"), QStringLiteral("FORD"), QStringLiteral("Vehicles/America/FORD"),
                             {{QStringLiteral("FORD_V30.00.zip"), prefixed(QStringLiteral("FORD"), data)}});
    ASSERT_EQ(records.size(), 1);

    // Once 7zz has written the package, another connection holds the write lock: from then on the
    // database takes no write, as when its disk has filled up meanwhile.
    SQLite::Database other(work.filePath(QStringLiteral("Velquor.db")).toStdString(), SQLite::OPEN_READWRITE);
    // A short busy timeout makes the installer's writes fail quickly while the lock is held rather
    // than wait.
    database.setBusyTimeout(50);
    std::atomic<bool> locked{false};
    struct Observer
    {
        ~Observer() { NotificationCenter::workspace().removeObserver(this); }
    } observer;
    NotificationCenter::workspace().addObserver(&observer, LzmaTool::decompressFinishedNotification(),
                                                [&](const Notification &) {
                                                    // BEGIN IMMEDIATE takes the write lock as soon as
                                                    // 7zz reports the package finished, before the
                                                    // install is recorded.
                                                    other.exec("BEGIN IMMEDIATE");
                                                    locked = true;
                                                });
    installer->decompressVehicle(QStringLiteral("FORD"));
    waitForExtractions();
    ASSERT_TRUE(locked.load());

    for (const auto &[vehicle, update] : page.rowUpdates)
        EXPECT_NE(update.state, VelquorDownloadStateInstalled) << "never shown installed";
    EXPECT_NE(shownState(QStringLiteral("FORD")), VelquorDownloadStateInstalled);
    // The page is told that this vehicle's installation could not be recorded.
    EXPECT_EQ(page.notRecorded, QStringList{QStringLiteral("FORD")});
    EXPECT_TRUE(QFileInfo::exists(records.first()->zipPath())) << "kept for another press";
    // Unrecorded, the folder keeps its mark: the card does not call it installed either.
    const QString ford = card.mountPath() + QStringLiteral("/Vehicles/America/FORD");
    // With the marker taken out, the folder holds exactly the package's files.
    QMap<QString, QByteArray> files = filesBelow(ford);
    EXPECT_TRUE(files.contains(VelquorUnfinishedFolder::markerName()));
    files.remove(VelquorUnfinishedFolder::markerName());
    EXPECT_EQ(files, data);
    // The lock is released before reading the install table back.
    other.exec("ROLLBACK");
    EXPECT_TRUE(database.getAllDataWithVehicleForInstall(QStringLiteral("FORD")).isEmpty());
    EXPECT_FALSE(allRowsIn(QStringLiteral("FORD"), VelquorDownloadStateInstalled));
}

TEST_F(ExtractionInstallerTest, FailedVehiclesLoseOnlyTheirOwnFoldersAndHoldNobodyBack)
{
    FatCard card;
    VELQUOR_REQUIRE_FAT_CARD(card);
    useCard(card.mountPath());
    const QString root = card.mountPath();
    ASSERT_TRUE(writeFile(root + QStringLiteral("/Vehicles/Asia/HONDA/VERSION.TXT"), "V11.40"));
    // An older folder and an older install record for the vehicle whose package is damaged; both
    // are gone after its failure.
    ASSERT_TRUE(writeFile(root + QStringLiteral("/Vehicles/America/FORD/OLD.BIN"), "older package"));
    auto olderFord = VelquorDownloadModel::create();
    olderFord->setVehicle(QStringLiteral("FORD"));
    olderFord->setSoftware(QStringLiteral("FORD"));
    olderFord->setUrl(QStringLiteral("http://127.0.0.1:8080/files/FORD/FORD_V29.00.zip"));
    olderFord->setState(VelquorDownloadStateInstalled);
    database.insertModelForInstall(olderFord);

    const QMap<QString, QByteArray> entries{{QStringLiteral("VERSION.TXT"), "V30.00"},
                                            {QStringLiteral("DIAG/X.BIN"), randomBytes(64 * 1024, 9)}};
    Package damagedFord(QStringLiteral("FORD_V30.00.zip"), prefixed(QStringLiteral("FORD"), entries));
    damagedFord.damaged = true;
    addDownloadedVehicle(QStringLiteral("FORD"), QStringLiteral("FORD"), QStringLiteral("Vehicles/America/FORD"),
                         {damagedFord});

    // A damaged append zip (tried again as 7z, in vain) beside a sound data package that extracts.
    const QString damaged = work.filePath(QStringLiteral("damaged.zip"));
    {
        const QString source = work.filePath(QStringLiteral("src/damaged"));
        ASSERT_TRUE(writeFile(source + QStringLiteral("/BMW/DIAG/APPEND.BIN"), randomBytes(128 * 1024, 4)));
        ASSERT_TRUE(pack(source, damaged, QStringLiteral("zip"), archivePassword()));
        QFile file(damaged);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // Cutting the zip to two thirds drops its end, where the zip directory lies.
        ASSERT_TRUE(file.resize(file.size() * 2 / 3));
    }
    const Package broken = Package::prebuiltAt(QStringLiteral("BMW_V15.02_APPEND.zip"), damaged);
    addDownloadedVehicle(QStringLiteral("BMW"), QStringLiteral("BMW"), QStringLiteral("Vehicles/Europe/BMW"),
                         {{QStringLiteral("BMW_V15.02.zip"), prefixed(QStringLiteral("BMW"), entries)}, broken});

    const auto kia =
        addDownloadedVehicle(QStringLiteral("KIA"), QStringLiteral("KIA"), QStringLiteral("Vehicles/Asia/KIA"),
                             {{QStringLiteral("KIA_V2.00.zip"), prefixed(QStringLiteral("KIA"), entries)}});
    QFile::remove(kia.first()->zipPath()); // gone from the cache since it was downloaded

    const auto toyota =
        addDownloadedVehicle(QStringLiteral("TOYOTA"), QStringLiteral("TOYOTA"), QStringLiteral("Vehicles/Asia/TOYOTA"),
                             {{QStringLiteral("TOYOTA_V20.10.zip"), prefixed(QStringLiteral("TOYOTA"), entries)}});

    // A name with no rows goes first; the queue moves past it and past each failure.
    for (const char *vehicle : {"GHOST", "FORD", "BMW", "KIA", "TOYOTA"})
        installer->decompressVehicle(QString::fromLatin1(vehicle));
    waitForExtractions();

    for (const char *name : {"FORD", "BMW", "KIA"}) {
        const QString vehicle = QString::fromLatin1(name);
        SCOPED_TRACE(name);
        EXPECT_TRUE(allRowsIn(vehicle, VelquorDownloadStateInstallFailed));
        for (const auto &row : database.getModelWithVehicle(vehicle)) {
            // A failed row has its progress reset to zero and its cached archive removed.
            EXPECT_EQ(row->progress(), 0.0);
            EXPECT_FALSE(QFileInfo::exists(row->zipPath()));
        }
        EXPECT_TRUE(database.getAllDataWithVehicleForInstall(vehicle).isEmpty());
        EXPECT_EQ(shownState(vehicle), VelquorDownloadStateInstallFailed);
        ASSERT_TRUE(page.lastRowUpdate(vehicle));
        EXPECT_EQ(page.lastRowUpdate(vehicle)->progress, 0.0);
    }
    // The failed vehicles' folders are gone whole, the older file included.
    EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/Vehicles/America/FORD")));
    EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/Vehicles/Europe/BMW")));
    // A folder of a vehicle that was never pressed is left as it was.
    EXPECT_EQ(filesBelow(root + QStringLiteral("/Vehicles/Asia/HONDA")),
              (QMap<QString, QByteArray>{{QStringLiteral("VERSION.TXT"), "V11.40"}}));

    // The vehicle queued behind them all was installed.
    EXPECT_TRUE(allRowsIn(QStringLiteral("TOYOTA"), VelquorDownloadStateInstalled));
    // The last vehicle in the queue still installs and is recorded once.
    EXPECT_EQ(filesBelow(root + QStringLiteral("/Vehicles/Asia/TOYOTA")), entries);
    EXPECT_EQ(database.getAllDataWithVehicleForInstall(QStringLiteral("TOYOTA")).size(), 1);
    EXPECT_FALSE(QFileInfo::exists(toyota.first()->zipPath()));
    EXPECT_EQ(manager.decompressCount(), 0);
}

TEST_F(ExtractionInstallerTest, ACardPulledBetweenArchivesFailsTheVehicleAndLeavesTheCardChosenSinceAlone)
{
    // Pulled after the first 7z archive, before the append zip and the language archive.
    pullCardDuringVehicle(1);
}

TEST_F(ExtractionInstallerTest, ACardPulledBeforeTheFlushFailsTheVehicleAndLeavesTheCardChosenSinceAlone)
{
    // Pulled after the second 7z archive, the language archive, the last of the three.
    pullCardDuringVehicle(2);
}

TEST_F(ExtractionInstallerTest, ACardSwappedInAtTheSamePathBetweenArchivesGetsNothingWrittenAndNothingRemoved)
{
    // B comes back at A's path and stays chosen there, and must neither get files nor lose any.
    pullCardDuringVehicle(1, {}, true);
}

TEST_F(ExtractionInstallerTest, APulledCardsHalfWrittenFolderGoesOnlyFromThatCardWhenItIsChosenAgain)
{
    // After the failure A still holds the half-written folder; cleanUp must remove it only while A
    // is the chosen card.
    pullCardDuringVehicle(1, [&](FatCard &a, FatCard &b) {
        const QString ford = QStringLiteral("/Vehicles/America/FORD");
        const QMap<QString, QByteArray> filesOnB = filesBelow(b.mountPath());
        const QStringList entriesOnB = entriesBelow(b.mountPath());
        // Precondition: B holds its older vehicle whole, so keeping it is a real check.
        ASSERT_TRUE(filesOnB.contains(ford.mid(1) + QStringLiteral("/DIAG/OLD.BIN")));

        // B, chosen with the device: its whole FORD stays, with the record of what it holds.
        cleanUp();
        EXPECT_EQ(filesBelow(b.mountPath()), filesOnB);
        EXPECT_EQ(entriesBelow(b.mountPath()), entriesOnB);
        const auto recorded = database.getAllDataWithVehicleForInstall(QStringLiteral("FORD"));
        ASSERT_EQ(recorded.size(), 1);
        EXPECT_EQ(recorded.first()->version(), QStringLiteral("V29.00"));

        // A, back in another reader and chosen with the device: its half-written FORD goes.
        ASSERT_TRUE(a.remount(QFileInfo(a.mountPath()).absolutePath() + QStringLiteral("/READER2")));
        // The half-written package file is there, so its absence afterwards comes from cleanUp.
        ASSERT_TRUE(QFileInfo::exists(a.mountPath() + ford + QStringLiteral("/DIAG/FORD.BIN")));
        useCard(a.mountPath());
        cleanUp();
        EXPECT_FALSE(QFileInfo::exists(a.mountPath() + ford));
        EXPECT_EQ(filesBelow(b.mountPath()), filesOnB);
    });
}

// Card B holds a whole older folder at the same path as the one the failing vehicle would use on
// A.
TEST_F(ExtractionInstallerTest, AFailedVehicleGoesFromItsOwnCardAtOnceAndACardSwappedInAtTheSamePathKeepsItsFolder)
{
    FatCard a;
    VELQUOR_REQUIRE_FAT_CARD(a);
    FatCard b;
    ASSERT_TRUE(b.mounted());
    // B holds a whole FORD where A's would be.
    const QString fordOnB = b.mountPath() + QStringLiteral("/Vehicles/America/FORD");
    ASSERT_TRUE(writeFile(fordOnB + QStringLiteral("/VERSION.TXT"), "V29.00"));
    ASSERT_TRUE(writeFile(fordOnB + QStringLiteral("/english.cfg"), "LANGUAGE=English\r\n"));
    ASSERT_TRUE(writeFile(fordOnB + QStringLiteral("/DIAG/FORD.BIN"), randomBytes(64 * 1024, 21)));
    const QMap<QString, QByteArray> filesOnB = filesBelow(b.mountPath());
    const QStringList entriesOnB = entriesBelow(b.mountPath());

    useCard(a.mountPath());
    Package damaged(QStringLiteral("FORD_V30.00.zip"),
                    {{QStringLiteral("FORD/VERSION.TXT"), "V30.00"},
                     {QStringLiteral("FORD/DIAG/FORD.BIN"), randomBytes(64 * 1024, 22)}});
    damaged.damaged = true;
    const auto records = addDownloadedVehicle(QStringLiteral("FORD"), QStringLiteral("FORD"),
                                              QStringLiteral("Vehicles/America/FORD"), {damaged});

    // The files queue is busy until the cards have been swapped.
    std::mutex gate;
    // The lock is taken before the task is posted, so the task, and anything posted after it,
    // waits until hold.unlock().
    std::unique_lock hold(gate);
    manager.filesQueue().async([&gate] { std::lock_guard wait(gate); });
    installer->decompressVehicle(QStringLiteral("FORD"));
    // The files queue is still held, so only the other two queues are drained; syncing it here
    // would never return.
    ASSERT_TRUE(waitUntil([&] { return manager.vehicles().isEmpty(); }, 60000));
    manager.decompressSerialQueue()->sync([] {});
    manager.queue().sync([] {});
    EXPECT_TRUE(allRowsIn(QStringLiteral("FORD"), VelquorDownloadStateInstallFailed));
    // Removed from A while A is there, not behind the files queue.
    EXPECT_FALSE(QFileInfo::exists(a.mountPath() + QStringLiteral("/Vehicles/America/FORD")));

    // B is put where A was before the held queue runs, so any removal still queued there meets B.
    const QString path = a.mountPath();
    ASSERT_TRUE(a.unmount());
    ASSERT_TRUE(b.unmount());
    ASSERT_TRUE(b.remount(path));
    hold.unlock();
    // Runs what was held behind the gate.
    manager.filesQueue().sync([] {});

    // B's folder at the same path is untouched by removals meant for A.
    EXPECT_EQ(filesBelow(path), filesOnB);
    EXPECT_EQ(entriesBelow(path), entriesOnB);
    EXPECT_FALSE(QFileInfo::exists(records.first()->zipPath())) << "the vehicle's own files went";
}

TEST_F(ExtractionInstallerTest, ACardTooSmallAsksForSpaceAndKeepsTheVehiclesDownloaded)
{
    // A card built with size 4, far too small for the two vehicles below.
    FatCard small(4);
    VELQUOR_REQUIRE_FAT_CARD(small);
    useCard(small.mountPath());
    const auto benz = addDownloadedVehicle(
        QStringLiteral("BENZ"), QStringLiteral("BENZ"), QStringLiteral("Vehicles/Europe/BENZ"),
        {{QStringLiteral("BENZ_V12.35.zip"), {{QStringLiteral("BENZ/DIAG/BENZ.BIN"), randomBytes(1024 * 1024, 5)}}}});
    const auto audi = addDownloadedVehicle(
        QStringLiteral("AUDI"), QStringLiteral("AUDI"), QStringLiteral("Vehicles/Europe/AUDI"),
        {{QStringLiteral("AUDI_V3.00.zip"), {{QStringLiteral("AUDI/DIAG/AUDI.BIN"), randomBytes(1024 * 1024, 6)}}}});
    // Precondition: the reported room is under five times one vehicle's size.
    ASSERT_LT(page.capacity.load(), 5 * benz.first()->totalFileSize());
    const QStringList before = entriesBelow(small.mountPath());

    // No wait follows: the refusals are already counted once the two calls return.
    installer->decompressVehicle(QStringLiteral("BENZ"));
    installer->decompressVehicle(QStringLiteral("AUDI"));

    // Each refusal asks the page for its sheet, which shows it once while it stands.
    EXPECT_EQ(page.capacityAlerts.load(), 2);
    EXPECT_TRUE(manager.vehicles().isEmpty());
    EXPECT_TRUE(allRowsIn(QStringLiteral("BENZ"), VelquorDownloadStateWaitingInstall));
    EXPECT_TRUE(allRowsIn(QStringLiteral("AUDI"), VelquorDownloadStateWaitingInstall));
    EXPECT_TRUE(QFileInfo::exists(benz.first()->zipPath()));
    EXPECT_EQ(entriesBelow(small.mountPath()), before);

    // On a card with room the same vehicle installs.
    FatCard big(64);
    ASSERT_TRUE(big.mounted());
    useCard(big.mountPath());
    installer->decompressVehicle(QStringLiteral("BENZ"));
    waitForExtractions();
    EXPECT_TRUE(allRowsIn(QStringLiteral("BENZ"), VelquorDownloadStateInstalled));
    EXPECT_EQ(QFileInfo(big.mountPath() + QStringLiteral("/Vehicles/Europe/BENZ/DIAG/BENZ.BIN")).size(), 1024 * 1024);
    // Still two: the install on the larger card raised no new alert.
    EXPECT_EQ(page.capacityAlerts.load(), 2);
}

TEST_F(ExtractionInstallerTest, AHostileZipWritesNothingOutsideItsVehiclesFolder)
{
    FatCard card;
    VELQUOR_REQUIRE_FAT_CARD(card);
    useCard(card.mountPath());
    ASSERT_TRUE(writeFile(card.mountPath() + QStringLiteral("/Vehicles/Europe/VW/VERSION.TXT"), "V8.20"));
    QTemporaryDir outside;
    ASSERT_TRUE(outside.isValid());
    const QString hostile = work.filePath(QStringLiteral("hostile.zip"));
    // Entries escaping by "..", by an absolute path into another folder, and through a symbolic
    // link inside the package's own folder.
    ASSERT_TRUE(
        makeRawZip(hostile, {{QStringLiteral("BENZ/VERSION.TXT"), "V12.35"},
                             {QStringLiteral("../escape.txt"), "out"},
                             {QStringLiteral("../../../escape.txt"), "out"},
                             {outside.filePath(QStringLiteral("absolute.txt")), "out"},
                             {QStringLiteral("BENZ/link"), outside.path().toUtf8(), RawEntry::Kind::SymbolicLink},
                             {QStringLiteral("BENZ/link/through.txt"), "out"}}));
    const Package package = Package::prebuiltAt(QStringLiteral("BENZ_V12.35_APPEND.zip"), hostile);
    addDownloadedVehicle(QStringLiteral("BENZ"), QStringLiteral("BENZ"), QStringLiteral("Vehicles/Europe/BENZ"),
                         {package});
    const QStringList before = entriesBelow(card.mountPath());

    installer->decompressVehicle(QStringLiteral("BENZ"));
    waitForExtractions();

    // The whole package fails, its sound entry included: nothing is written to the card.
    EXPECT_TRUE(allRowsIn(QStringLiteral("BENZ"), VelquorDownloadStateInstallFailed));
    EXPECT_EQ(entriesBelow(card.mountPath()), before);
    EXPECT_EQ(entriesBelow(outside.path()), QStringList());
    // Nothing reached the folder above the card's mount point.
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(card.mountPath()).absolutePath() + QStringLiteral("/escape.txt")));
    EXPECT_TRUE(database.getAllDataWithVehicleForInstall(QStringLiteral("BENZ")).isEmpty());
}

TEST_F(ExtractionInstallerTest, AHostileBenzPackageTouchesNothingOfVwAndFailsBenz)
{
    FatCard card;
    VELQUOR_REQUIRE_FAT_CARD(card);
    useCard(card.mountPath());
    const QString vw = card.mountPath() + QStringLiteral("/Vehicles/Europe/VW");
    ASSERT_TRUE(writeFile(vw + QStringLiteral("/VERSION.TXT"), "V8.20"));
    // Each as a BENZ data package (7z) and as its append package (zip), one vehicle each.
    QStringList vehicles;
    for (const QString &type : {QStringLiteral("7z"), QStringLiteral("zip")}) {
        const QString folder = work.filePath(QStringLiteral("hostile-") + type);
        QDir().mkpath(folder);
        // Six hostile archives of each type are expected from the support code.
        const auto packages = makeHostileBenzPackages(folder, type);
        ASSERT_EQ(packages.size(), 6);
        for (const HostilePackage &package : packages) {
            // Each archive gets its own vehicle name, numbered by the list's size so names run
            // from 0 to 11, all with the same software and package folder.
            const QString vehicle = QStringLiteral("BENZ%1").arg(vehicles.size());
            // The zip archives get the append suffix, so they are unpacked as append packages.
            const QString suffix = type == QLatin1String("zip") ? QStringLiteral("_APPEND") : QString();
            addDownloadedVehicle(
                vehicle, QStringLiteral("BENZ"), QStringLiteral("Vehicles/Europe/BENZ"),
                {Package::prebuiltAt(vehicle + QStringLiteral("_V12.35%1.zip").arg(suffix), package.archive)});
            vehicles.append(vehicle);
        }
    }
    const QStringList before = entriesBelow(card.mountPath());

    for (const QString &vehicle : vehicles)
        installer->decompressVehicle(vehicle);
    waitForExtractions();

    for (const QString &vehicle : vehicles) {
        SCOPED_TRACE(vehicle.toStdString());
        EXPECT_TRUE(allRowsIn(vehicle, VelquorDownloadStateInstallFailed));
        EXPECT_TRUE(database.getAllDataWithVehicleForInstall(vehicle).isEmpty());
    }
    // None of the twelve wrote any entry on the card.
    EXPECT_EQ(entriesBelow(card.mountPath()), before);
    // The unrelated installed folder keeps its one file as it was.
    EXPECT_EQ(filesBelow(vw), (QMap<QString, QByteArray>{{QStringLiteral("VERSION.TXT"), "V8.20"}}));
}

TEST_F(ExtractionInstallerTest, APackageThatFillsNoFolderOfItsOwnFailsAndIsNotRecorded)
{
    FatCard card;
    VELQUOR_REQUIRE_FAT_CARD(card);
    useCard(card.mountPath());
    // Built under another maker's name: its files would go to Vehicles/Europe/MERCEDES.
    addDownloadedVehicle(QStringLiteral("BENZ"), QStringLiteral("BENZ"), QStringLiteral("Vehicles/Europe/BENZ"),
                         {{QStringLiteral("BENZ_V12.35.zip"),
                           {{QStringLiteral("MERCEDES/VERSION.TXT"), "V12.35"},
                            {QStringLiteral("MERCEDES/DIAG/BENZ.BIN"), randomBytes(64 * 1024, 21)}}}});
    // Nothing but its own empty folder.
    const QString empty = work.filePath(QStringLiteral("src/empty"));
    ASSERT_TRUE(QDir().mkpath(empty + QStringLiteral("/AUDI")));
    const QString emptyArchive = work.filePath(QStringLiteral("empty.7z"));
    // The archive holds only an empty folder named after the vehicle.
    ASSERT_TRUE(pack(empty, emptyArchive, QStringLiteral("7z"), archivePassword()));
    addDownloadedVehicle(QStringLiteral("AUDI"), QStringLiteral("AUDI"), QStringLiteral("Vehicles/Europe/AUDI"),
                         {Package::prebuiltAt(QStringLiteral("AUDI_V3.00.zip"), emptyArchive)});

    installer->decompressVehicle(QStringLiteral("BENZ"));
    installer->decompressVehicle(QStringLiteral("AUDI"));
    waitForExtractions();

    for (const char *name : {"BENZ", "AUDI"}) {
        SCOPED_TRACE(name);
        const QString vehicle = QString::fromLatin1(name);
        EXPECT_TRUE(allRowsIn(vehicle, VelquorDownloadStateInstallFailed));
        EXPECT_EQ(shownState(vehicle), VelquorDownloadStateInstallFailed);
        EXPECT_TRUE(database.getAllDataWithVehicleForInstall(vehicle).isEmpty());
    }
    // Neither package left anything under the region folder.
    EXPECT_EQ(entriesBelow(card.mountPath() + QStringLiteral("/Vehicles/Europe")), QStringList());
}

TEST_F(ExtractionInstallerTest, TheSystemAndTheApplicationsOwnPackagesFinishTheirWay)
{
    FatCard card;
    VELQUOR_REQUIRE_FAT_CARD(card);
    useCard(card.mountPath());
    const QMap<QString, QByteArray> system{{QStringLiteral("Scan/VERSION.TXT"), "V3.20"},
                                           {QStringLiteral("Scan/SYSTEM.BIN"), randomBytes(192 * 1024, 8)}};
    // The system package is a 7z under a zip name: the zip attempt fails and 7z takes over.
    addDownloadedVehicle(QStringLiteral("OS-SOFTWARE"), QStringLiteral("OS-SOFTWARE"), QStringLiteral("Scan"),
                         {{QStringLiteral("OS-SOFTWARE_V3.20.zip"), system}});
    // Contents checked byte for byte in the package that is unpacked and opened.
    const QByteArray pkg = "Velquor installer package V1.00\n";
    addDownloadedVehicle(
        QStringLiteral("MAC_UPDATETOOLS"), QStringLiteral("MAC_UPDATETOOLS"), QString(),
        {{QStringLiteral("Velquor_V1.00.zip"), {{QStringLiteral("Velquor.pkg"), pkg}}, QStringLiteral("zip")}});

    // The system package installs onto the card and asks the page to update its list.
    installer->decompressVehicle(QStringLiteral("OS-SOFTWARE"));
    installer->decompressVehicle(QStringLiteral("MAC_UPDATETOOLS"));
    waitForExtractions();

    EXPECT_TRUE(allRowsIn(QStringLiteral("OS-SOFTWARE"), VelquorDownloadStateInstalled));
    EXPECT_EQ(filesBelow(card.mountPath() + QStringLiteral("/Scan")), below(system, QStringLiteral("Scan")));
    EXPECT_EQ(page.updateListRequests.load(), 1);

    EXPECT_TRUE(allRowsIn(QStringLiteral("MAC_UPDATETOOLS"), VelquorDownloadStateInstalled));
    EXPECT_EQ(database.getAllDataWithVehicleForInstall(QStringLiteral("MAC_UPDATETOOLS")).size(), 1);
    // The application's package is extracted under the software update path and not onto the card.
    const QString package =
        tool.getSoftwareUpdatePathWithSoftware(QStringLiteral("MAC_UPDATETOOLS")) + QStringLiteral("/Velquor.pkg");
    QFile openedFile(opened());
    ASSERT_TRUE(openedFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(openedFile.readAll(), package.toUtf8() + '\n');
    QFile packageFile(package);
    ASSERT_TRUE(packageFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(packageFile.readAll(), pkg);
    // The card's root stays free of the application's package.
    EXPECT_FALSE(QFileInfo::exists(card.mountPath() + QStringLiteral("/Velquor.pkg")));
}

TEST_F(ExtractionInstallerTest, AnExtractorThatCannotStartKeepsTheDownloadsAndTheInstalledVersionUntilItIsBack)
{
    FatCard card;
    VELQUOR_REQUIRE_FAT_CARD(card);
    // A path where no extractor exists; the unblock puts back the name looked up on PATH.
    keptUntilTheCauseIsGone(
        card, VelquorInstallObstacle::ExtractorMissing,
        [&] { lzma.setExecutable(work.filePath(QStringLiteral("no-such-7zz"))); },
        [&] { lzma.setExecutable(QStringLiteral("7zz")); });
}

TEST_F(ExtractionInstallerTest, AWriteProtectedCardKeepsTheDownloadsAndTheInstalledVersionUntilItIsUnlocked)
{
    FatCard card;
    VELQUOR_REQUIRE_FAT_CARD(card);
    // Read-only stands for the card's lock; unmounting and remounting restores write access.
    keptUntilTheCauseIsGone(
        card, VelquorInstallObstacle::CardWriteProtected, [&] { ASSERT_TRUE(card.remountReadOnly()); },
        [&] { ASSERT_TRUE(card.unmount() && card.remount()); });
}

TEST_F(ExtractionInstallerTest, AVehiclesArchivesAreCheckedWhileTheQueueIsBusyAndListedOnlyOnce)
{
    // A plain temporary folder serves as the card here.
    QTemporaryDir card;
    ASSERT_TRUE(card.isValid());
    useCard(card.path());
    // Every run of 7zz leaves its command in a log.
    const QString log = work.filePath(QStringLiteral("7zz.log"));
    const QString logged = work.filePath(QStringLiteral("logged-7zz"));
    // The wrapper logs 7zz's first argument, its command letter, then replaces itself with the
    // real 7zz given the same arguments.
    ASSERT_TRUE(
        writeFile(logged, QStringLiteral("#!/bin/sh\necho \"$1\" >> '%1'\nexec 7zz \"$@\"\n").arg(log).toUtf8()));
    // Owner-executable so it can be run as the extractor.
    ASSERT_TRUE(QFile::setPermissions(logged, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    lzma.setExecutable(logged);
    // Reads the log back as a list of command letters; before any run the log does not exist and
    // the list is empty.
    const auto commands = [&log] {
        QFile file(log);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts)
                                              : QStringList();
    };
    const QMap<QString, QByteArray> data{{QStringLiteral("VERSION.TXT"), "V30.00"},
                                         {QStringLiteral("DIAG/FORD.BIN"), randomBytes(256 * 1024, 31)}};
    const QMap<QString, QByteArray> language{{QStringLiteral("english.cfg"), "LANGUAGE=English\r\n"}};
    addDownloadedVehicle(QStringLiteral("FORD"), QStringLiteral("FORD"), QStringLiteral("Vehicles/America/FORD"),
                         {{QStringLiteral("FORD_V30.00.zip"), prefixed(QStringLiteral("FORD"), data)},
                          {QStringLiteral("FORD_V30.00_EN.zip"), prefixed(QStringLiteral("FORD"), language)}});

    // The extraction queue is busy with a vehicle before it: FORD's lists are read meanwhile.
    std::binary_semaphore busy{0};
    // The task waits on the semaphore, holding the extraction queue until released.
    manager.decompressSerialQueue()->async([&busy] { busy.acquire(); });
    installer->decompressVehicle(QStringLiteral("FORD"));
    // Both archives must have been listed while the queue was held.
    const bool checkedAhead = waitUntil([&] { return commands().size() == 2; }, 20000);
    // Released before the assertion, so a failing check never leaves the queue held.
    busy.release();
    ASSERT_TRUE(checkedAhead) << commands().join(u' ').toStdString();
    // "l" is 7zz's list command, once per archive.
    EXPECT_EQ(commands(), (QStringList{QStringLiteral("l"), QStringLiteral("l")}));
    waitForExtractions();

    // At their turn the unchanged archives are extracted without being listed again.
    EXPECT_TRUE(allRowsIn(QStringLiteral("FORD"), VelquorDownloadStateInstalled));
    QMap<QString, QByteArray> expected = data;
    expected.insert(language);
    EXPECT_EQ(filesBelow(card.path() + QStringLiteral("/Vehicles/America/FORD")), expected);
    // Two extractions follow and no further "l": the archives, unchanged since, are not listed
    // again.
    EXPECT_EQ(commands(),
              (QStringList{QStringLiteral("l"), QStringLiteral("l"), QStringLiteral("x"), QStringLiteral("x")}));
}

TEST_F(ExtractionInstallerTest, QuittingMidExtractionLeavesTheVehicleDownloaded)
{
    QTemporaryDir card;
    ASSERT_TRUE(card.isValid());
    useCard(card.path());
    // One file of 1 GiB of zeros in a 7z, which takes long to write out.
    quitWhileExtracting(QStringLiteral("FORD_V30.00.zip"), QStringLiteral("7z"), {QStringLiteral("ZEROS.BIN")},
                        qint64(1024) * 1024 * 1024);
}

TEST_F(ExtractionInstallerTest, QuittingMidZipStopsItAndLeavesTheVehicleDownloaded)
{
    QTemporaryDir card;
    ASSERT_TRUE(card.isValid());
    useCard(card.path());
    // An append package, always opened as zip, onto the version it applies to.
    installOlder(card.path(), QStringLiteral("FORD"), QStringLiteral("Vehicles/America/FORD"), QStringLiteral("V30.00"),
                 41);
    // The key is the package folder in capitals; the value is the installed version the append
    // applies to.
    page.appendVersionTable.insert(QStringLiteral("VEHICLES/AMERICA/FORD"), QStringLiteral("V30.00"));
    // Two files of 512 MiB in a zip; the version is the one the append brings.
    quitWhileExtracting(QStringLiteral("FORD_V30.05_APPEND.zip"), QStringLiteral("zip"),
                        {QStringLiteral("ZEROS1.BIN"), QStringLiteral("ZEROS2.BIN")}, qint64(512) * 1024 * 1024,
                        QStringLiteral("V30.05"));
    // Stopped where it was, not written to its end.
    EXPECT_LT(QFileInfo(card.filePath(QStringLiteral("Vehicles/America/FORD/ZEROS2.BIN"))).size(),
              qint64(512) * 1024 * 1024);
}

TEST_F(ExtractionInstallerTest, AnUpdateCutShortByAQuitGoesWithItsOlderVersionAndIsNeverUnpackedOntoNothing)
{
    // A card built with size 640, large enough for the append's files.
    FatCard card(640);
    VELQUOR_REQUIRE_FAT_CARD(card);
    useCard(card.mountPath());
    // BENZ V29.00 is installed and recorded; its V29.05 comes as an append to it and a German file.
    const QString benz = card.mountPath() + QStringLiteral("/Vehicles/Europe/BENZ");
    installOlder(card.mountPath(), QStringLiteral("BENZ"), QStringLiteral("Vehicles/Europe/BENZ"),
                 QStringLiteral("V29.00"), 31);
    // The append applies to the installed V29.00.
    page.appendVersionTable.insert(QStringLiteral("VEHICLES/EUROPE/BENZ"), QStringLiteral("V29.00"));

    // The append (always opened as zip): large files of zeros, quick to pack and long to write out.
    const qint64 size = qint64(128) * 1024 * 1024;
    const QString source = work.filePath(QStringLiteral("src/zeros"));
    QDir().mkpath(source + QStringLiteral("/BENZ/DIAG"));
    for (const QString &name : {QStringLiteral("ZEROS1.BIN"), QStringLiteral("ZEROS2.BIN")}) {
        QFile zeros(source + QStringLiteral("/BENZ/DIAG/") + name);
        ASSERT_TRUE(zeros.open(QIODevice::WriteOnly));
        ASSERT_TRUE(zeros.resize(size));
    }
    const QString archive = work.filePath(QStringLiteral("zeros.zip"));
    ASSERT_TRUE(pack(source, archive, QStringLiteral("zip"), archivePassword()));
    const auto records = addDownloadedVehicle(
        QStringLiteral("BENZ"), QStringLiteral("BENZ"), QStringLiteral("Vehicles/Europe/BENZ"),
        {Package::prebuiltAt(QStringLiteral("BENZ_V29.05_APPEND.zip"), archive),
         {QStringLiteral("BENZ_V29.05_DE.zip"), {{QStringLiteral("BENZ/german.cfg"), "LANGUAGE=German\r\n"}}}},
        QStringLiteral("V29.05"));
    ASSERT_EQ(records.size(), 2);

    // Quit while the append is written.
    installer->decompressVehicle(QStringLiteral("BENZ"));
    // Only the first row, the append, is checked for the extracting state.
    ASSERT_TRUE(waitUntil(
        [&] {
            const auto rows = database.getModelWithVehicle(QStringLiteral("BENZ"));
            return !rows.isEmpty() && rows.first()->state() == VelquorDownloadStateExtracting;
        },
        20000));
    installer.reset();
    // If the second file were already whole, the quit came after the write, and the case this test
    // needs did not happen.
    ASSERT_LT(QFileInfo(benz + QStringLiteral("/DIAG/ZEROS2.BIN")).size(), size) << "the quit came too late";

    // Started again, the device chosen: the half-written folder goes with the record of the older
    // version, and the vehicle stays downloaded.
    installer = std::make_unique<VelquorExtractionInstaller>(page, manager, database, tool, launcher, lzma);
    // The half-written folder goes with the older version's install record, and the rows go back
    // to waiting-install.
    cleanUp();
    EXPECT_FALSE(QFileInfo::exists(benz));
    EXPECT_TRUE(database.getAllDataWithVehicleForInstall(QStringLiteral("BENZ")).isEmpty());
    EXPECT_TRUE(allRowsIn(QStringLiteral("BENZ"), VelquorDownloadStateWaitingInstall));

    // A press: the append and the language have no version to go onto. Nothing is unpacked, nothing
    // is recorded, the archives stay, and the vehicle is planned again against the card.
    installer->decompressVehicle(QStringLiteral("BENZ"));
    waitForExtractions();
    EXPECT_FALSE(QFileInfo::exists(benz));
    EXPECT_TRUE(allRowsIn(QStringLiteral("BENZ"), VelquorDownloadStateWaitingInstall));
    EXPECT_EQ(shownState(QStringLiteral("BENZ")), VelquorDownloadStateWaitingInstall);
    EXPECT_TRUE(database.getAllDataWithVehicleForInstall(QStringLiteral("BENZ")).isEmpty());
    for (const auto &record : records)
        EXPECT_TRUE(QFileInfo::exists(record->zipPath())) << record->zipPath().toStdString();
    // The page is asked to plan this vehicle again.
    EXPECT_EQ(page.replanned, QStringList{QStringLiteral("BENZ")});
}

TEST_F(ExtractionInstallerTest, ARefusedUpdateLeavesTheInstalledVersionWholeAndListed)
{
    FatCard card;
    VELQUOR_REQUIRE_FAT_CARD(card);
    useCard(card.mountPath());
    installBenzAndAudiOlder(card.mountPath(), 51);
    const QMap<QString, QByteArray> files = filesBelow(card.mountPath());
    const QStringList entries = entriesBelow(card.mountPath());

    // BENZ: a sound data package, then a language archive that reaches into AUDI's folder.
    addDownloadedVehicle(QStringLiteral("BENZ"), QStringLiteral("BENZ"), QStringLiteral("Vehicles/Europe/BENZ"),
                         {{QStringLiteral("BENZ_V30.00.zip"),
                           {{QStringLiteral("BENZ/VERSION.TXT"), "V30.00"},
                            {QStringLiteral("BENZ/DIAG/BENZ.BIN"), randomBytes(64 * 1024, 53)}}},
                          {QStringLiteral("BENZ_V30.00_EN.zip"), {{QStringLiteral("AUDI/english.cfg"), "taken"}}}});
    // AUDI: nothing but its own empty folder, where the older version's files would pass for the new.
    const QString empty = work.filePath(QStringLiteral("src/empty"));
    ASSERT_TRUE(QDir().mkpath(empty + QStringLiteral("/AUDI")));
    const QString emptyArchive = work.filePath(QStringLiteral("empty.7z"));
    // A 7z holding only the vehicle's empty folder.
    ASSERT_TRUE(pack(empty, emptyArchive, QStringLiteral("7z"), archivePassword()));
    addDownloadedVehicle(QStringLiteral("AUDI"), QStringLiteral("AUDI"), QStringLiteral("Vehicles/Europe/AUDI"),
                         {Package::prebuiltAt(QStringLiteral("AUDI_V30.00.zip"), emptyArchive)});

    installer->decompressVehicle(QStringLiteral("BENZ"));
    installer->decompressVehicle(QStringLiteral("AUDI"));
    waitForExtractions();

    // Both failures leave the card as it was, byte for byte and entry for entry.
    EXPECT_EQ(filesBelow(card.mountPath()), files);
    EXPECT_EQ(entriesBelow(card.mountPath()), entries);
    expectBenzAndAudiFailedKeepingTheirOlder();
    for (const QString &vehicle : {QStringLiteral("BENZ"), QStringLiteral("AUDI")})
        EXPECT_EQ(shownState(vehicle), VelquorDownloadStateInstallFailed) << vehicle.toStdString();
}

TEST_F(ExtractionInstallerTest, AnUpdateOfAnotherPasswordOrOfNamesTheCardCannotHoldTouchesNothingInstalled)
{
    FatCard card;
    VELQUOR_REQUIRE_FAT_CARD(card);
    useCard(card.mountPath());
    const QList<std::tuple<const char *, const char *, const char *>> installed{
        {"BENZ", "Vehicles/Europe/BENZ", "V29.00"},
        {"AUDI", "Vehicles/Europe/AUDI", "V2.00"},
        {"FORD", "Vehicles/America/FORD", "V29.00"},
        {"KIA", "Vehicles/Asia/KIA", "V3.00"}};
    // Seeds 81 to 84 give each older version its own files.
    quint32 seed = 81;
    for (const auto &[vehicle, sdPath, version] : installed)
        installOlder(card.mountPath(), QString::fromLatin1(vehicle), QString::fromLatin1(sdPath),
                     QString::fromLatin1(version), seed++);
    const QMap<QString, QByteArray> files = filesBelow(card.mountPath());
    const QStringList entries = entriesBelow(card.mountPath());

    // BENZ: its append package is a zip of another password, its list read with any; a sound
    // German archive beside it.
    page.appendVersionTable.insert(QStringLiteral("VEHICLES/EUROPE/BENZ"), QStringLiteral("V29.00"));
    Package otherPassword(QStringLiteral("BENZ_V29.05_APPEND.zip"),
                          {{QStringLiteral("BENZ/DIAG/APPEND.BIN"), randomBytes(64 * 1024, 91)}},
                          QStringLiteral("zip"));
    // Zip names can be read without the password, so the list reads but the extraction fails.
    otherPassword.password = QStringLiteral("another password");
    addDownloadedVehicle(
        QStringLiteral("BENZ"), QStringLiteral("BENZ"), QStringLiteral("Vehicles/Europe/BENZ"),
        {otherPassword,
         {QStringLiteral("BENZ_V29.05_DE.zip"), {{QStringLiteral("BENZ/german.cfg"), "LANGUAGE=German\r\n"}}}},
        QStringLiteral("V29.05"));
    // FORD: a 7z of another password whose headers are in the clear.
    const QString fordSource = work.filePath(QStringLiteral("src/open"));
    ASSERT_TRUE(writeFile(fordSource + QStringLiteral("/FORD/VERSION.TXT"), "V30.00"));
    ASSERT_TRUE(writeFile(fordSource + QStringLiteral("/FORD/DIAG/FORD.BIN"), randomBytes(64 * 1024, 92)));
    const QString fordArchive = work.filePath(QStringLiteral("open.7z"));
    QProcess packer;
    packer.setWorkingDirectory(fordSource);
    // 7-Zip switches: "a" adds, -t7z sets the format, -bso0 and -bsp0 silence output and progress,
    // -p sets the password, and -mhe=off leaves the headers unencrypted, so the entries list
    // without it.
    packer.start(QStringLiteral("7zz"), {QStringLiteral("a"), QStringLiteral("-t7z"), QStringLiteral("-bso0"),
                                         QStringLiteral("-bsp0"), QStringLiteral("-panother password"),
                                         QStringLiteral("-mhe=off"), fordArchive, QStringLiteral("FORD")});
    ASSERT_TRUE(packer.waitForFinished(60000) && packer.exitCode() == 0);
    addDownloadedVehicle(QStringLiteral("FORD"), QStringLiteral("FORD"), QStringLiteral("Vehicles/America/FORD"),
                         {Package::prebuiltAt(QStringLiteral("FORD_V30.00.zip"), fordArchive)});
    // AUDI and KIA: sound packages but for one name the card cannot hold.
    addDownloadedVehicle(
        QStringLiteral("AUDI"), QStringLiteral("AUDI"), QStringLiteral("Vehicles/Europe/AUDI"),
        {{QStringLiteral("AUDI_V3.00.zip"),
          {{QStringLiteral("AUDI/VERSION.TXT"), "V3.00"}, {QStringLiteral("AUDI/A:B.TXT"), "colon"}}}});
    addDownloadedVehicle(
        QStringLiteral("KIA"), QStringLiteral("KIA"), QStringLiteral("Vehicles/Asia/KIA"),
        {{QStringLiteral("KIA_V4.00.zip"),
          {{QStringLiteral("KIA/VERSION.TXT"), "V4.00"}, {QStringLiteral("KIA/DIAG/Q?.TXT"), "question mark"}}}});

    for (const char *vehicle : {"BENZ", "FORD", "AUDI", "KIA"})
        installer->decompressVehicle(QString::fromLatin1(vehicle));
    waitForExtractions();

    // Every vehicle failed, and the card is left exactly as before.
    EXPECT_EQ(filesBelow(card.mountPath()), files);
    EXPECT_EQ(entriesBelow(card.mountPath()), entries);
    for (const auto &[name, sdPath, version] : installed) {
        SCOPED_TRACE(name);
        const QString vehicle = QString::fromLatin1(name);
        expectFailedKeeping(vehicle, QString::fromLatin1(version));
        EXPECT_EQ(shownState(vehicle), VelquorDownloadStateInstallFailed);
    }
    // These are failures, not obstacles: the page is told of none.
    EXPECT_TRUE(page.obstacles.isEmpty());
}

TEST_F(ExtractionInstallerTest, AHalfWrittenFolderTakesOnlyTheRecordsOfTheDeviceItWasWrittenFor)
{
    FatCard card;
    VELQUOR_REQUIRE_FAT_CARD(card);
    useCard(card.mountPath());
    const QString benz = card.mountPath() + QStringLiteral("/Vehicles/Europe/BENZ");
    // A half-written file in the package folder.
    ASSERT_TRUE(writeFile(benz + QStringLiteral("/DIAG/HALF.BIN"), "half"));
    // Written half for this device; then the card is chosen with another device of the account.
    ASSERT_TRUE(VelquorUnfinishedFolder::mark(benz, QStringLiteral("BENZ"), VelquorUnfinishedFolder::newToken(),
                                              database.uniqueIDString()));
    database.creatDBWithSerialNumber(QStringLiteral("VQ9A00999999"), QStringLiteral("tester"));
    // Files under "elsewhere" on the card, with an install record made for the new device.
    installOlder(card.mountPath() + QStringLiteral("/elsewhere"), QStringLiteral("BENZ"),
                 QStringLiteral("Vehicles/Europe/BENZ"), QStringLiteral("V29.00"), 61);

    cleanUp();
    // The marked folder goes at the clean-up.
    EXPECT_FALSE(QFileInfo::exists(benz));
    // The new device's record stays.
    EXPECT_EQ(database.getAllDataWithVehicleForInstall(QStringLiteral("BENZ")).size(), 1);
}

TEST_F(ExtractionInstallerTest, AMarkerThatCannotBeWrittenWholeCostsNothingInstalledAndNoneIsTakenForOne)
{
    // A small card, built with size 4, so it can be filled quickly.
    FatCard card(4);
    VELQUOR_REQUIRE_FAT_CARD(card);
    useCard(card.mountPath());
    const QString root = card.mountPath();
    installOlder(root, QStringLiteral("BENZ"), QStringLiteral("Vehicles/Europe/BENZ"), QStringLiteral("V29.00"), 71);
    installOlder(root, QStringLiteral("AUDI"), QStringLiteral("Vehicles/Europe/AUDI"), QStringLiteral("V2.00"), 72);
    installOlder(root, QStringLiteral("KIA"), QStringLiteral("Vehicles/Asia/KIA"), QStringLiteral("V3.00"), 73);
    addDownloadedVehicle(QStringLiteral("BENZ"), QStringLiteral("BENZ"), QStringLiteral("Vehicles/Europe/BENZ"),
                         {{QStringLiteral("BENZ_V29.05.zip"),
                           {{QStringLiteral("BENZ/VERSION.TXT"), "V29.05"},
                            {QStringLiteral("BENZ/DIAG/NEW.BIN"), randomBytes(16 * 1024, 74)}}}},
                         QStringLiteral("V29.05"));
    // Snapshot taken after the update's archive is cached, before the filler.
    const QMap<QString, QByteArray> files = filesBelow(root);
    const QStringList entries = entriesBelow(root);

    // Earlier vehicles took the room after BENZ's free-space test: the card is full when BENZ is marked.
    const QString filler = root + QStringLiteral("/FILL.BIN");
    {
        QFile fill(filler);
        ASSERT_TRUE(fill.open(QIODevice::WriteOnly));
        const QByteArray block(64 * 1024, 'f');
        // Writes 64 KiB blocks until a write or flush comes up short, which happens when the file
        // system is full.
        while (fill.write(block) == block.size() && fill.flush()) {
        }
    }
    // Less than 4096 bytes are left, too little for the marker to be written whole.
    ASSERT_LT(QStorageInfo(root).bytesAvailable(), 4096);

    installer->decompressVehicle(QStringLiteral("BENZ"));
    waitForExtractions();

    EXPECT_TRUE(allRowsIn(QStringLiteral("BENZ"), VelquorDownloadStateInstallFailed));
    // Removing the filler brings the card back to its snapshot, if the failed install left nothing
    // of its own.
    ASSERT_TRUE(QFile::remove(filler));
    EXPECT_EQ(filesBelow(root), files);
    EXPECT_EQ(entriesBelow(root), entries);

    // Markers an earlier build left cut short, and a marker never renamed into place, name no
    // extraction: the next clean-up takes them away and keeps the folders and their records. So it
    // does with write probes a kill left beside the package folders and at the card's root.
    ASSERT_TRUE(writeFile(root + QStringLiteral("/Vehicles/Europe/") + VelquorCardWriteProbe::probeName(), ""));
    ASSERT_TRUE(writeFile(root + QLatin1Char('/') + VelquorCardWriteProbe::probeName(), ""));
    // An empty marker file in one installed folder.
    ASSERT_TRUE(writeFile(root + QStringLiteral("/Vehicles/Europe/BENZ/") + VelquorUnfinishedFolder::markerName(), ""));
    // A marker holding a token and a line cut short.
    ASSERT_TRUE(writeFile(root + QStringLiteral("/Vehicles/Europe/AUDI/") + VelquorUnfinishedFolder::markerName(),
                          VelquorUnfinishedFolder::newToken().toUtf8() + "\nAU"));
    // A marker under the pending name, never renamed into place.
    ASSERT_TRUE(writeFile(root + QStringLiteral("/Vehicles/Asia/KIA/") + kPendingMarker,
                          VelquorUnfinishedFolder::newToken().toUtf8() + "\nKIA\n"));
    cleanUp();
    // The planted files are gone, and every folder and record is kept.
    EXPECT_EQ(filesBelow(root), files);
    EXPECT_EQ(entriesBelow(root), entries);
    for (const auto &[name, version] :
         {std::pair{"BENZ", "V29.00"}, std::pair{"AUDI", "V2.00"}, std::pair{"KIA", "V3.00"}}) {
        SCOPED_TRACE(name);
        const auto recorded = database.getAllDataWithVehicleForInstall(QString::fromLatin1(name));
        ASSERT_EQ(recorded.size(), 1);
        EXPECT_EQ(recorded.first()->version(), QString::fromLatin1(version));
    }

    // Unmounted before fsck, so the file system is checked at rest.
    ASSERT_TRUE(card.unmount());
    QString fsck;
    EXPECT_TRUE(card.fsckClean(&fsck)) << fsck.toStdString();
}

TEST_F(ExtractionInstallerTest, ALanguageArchiveNamedLikeADataPackageIsNeverUnpackedOntoNothing)
{
    FatCard card;
    VELQUOR_REQUIRE_FAT_CARD(card);
    useCard(card.mountPath());
    // The append and a language archive were planned onto BENZ V29.00, which has left the card since.
    page.appendVersionTable.insert(QStringLiteral("VEHICLES/EUROPE/BENZ"), QStringLiteral("V29.00"));
    const auto records = addDownloadedVehicle(
        QStringLiteral("BENZ"), QStringLiteral("BENZ"), QStringLiteral("Vehicles/Europe/BENZ"),
        {{QStringLiteral("BENZ_V29.05_APPEND.zip"),
          {{QStringLiteral("BENZ/DIAG/APPEND.BIN"), randomBytes(32 * 1024, 81)}},
          QStringLiteral("zip")},
         {QStringLiteral("BENZ_V29.05_3.zip"), {{QStringLiteral("BENZ/german.cfg"), "LANGUAGE=German\r\n"}}}},
        QStringLiteral("V29.05"));
    ASSERT_EQ(records.size(), 2);
    const QStringList entries = entriesBelow(card.mountPath());

    installer->decompressVehicle(QStringLiteral("BENZ"));
    waitForExtractions();

    // Nothing is written to the card.
    EXPECT_EQ(entriesBelow(card.mountPath()), entries);
    EXPECT_TRUE(database.getAllDataWithVehicleForInstall(QStringLiteral("BENZ")).isEmpty());
    EXPECT_TRUE(allRowsIn(QStringLiteral("BENZ"), VelquorDownloadStateWaitingInstall));
    for (const auto &record : records)
        EXPECT_TRUE(QFileInfo::exists(record->zipPath())) << record->zipPath().toStdString();
    // The vehicle is planned again against what the card holds.
    EXPECT_EQ(page.replanned, QStringList{QStringLiteral("BENZ")});
}

namespace {

// Set only in the child process this test starts; it holds the path of the parent's database.
constexpr char kChildDatabase[] = "VELQUOR_TEST_INSTALL_DATABASE";
// The card's mount path, given to the child.
constexpr char kChildCard[] = "VELQUOR_TEST_INSTALL_CARD";

// The child's run: installs BENZ's waiting update from the parent's database onto the parent's card,
// until strace stops it.
void installBenzUntilKilled()
{
    // Opens the parent's database file and takes the same serial, so the child acts as the same
    // device.
    VelquorDownloadDataBaseManager database(qEnvironmentVariable(kChildDatabase));
    database.creatDBWithSerialNumber(QStringLiteral("VQ9A00123456"), QStringLiteral("tester"));
    VelquorCommonTool tool;
    tool.setSaveFilePath(qEnvironmentVariable(kChildCard));
    VelquorDownloadManager manager(&database, &tool);
    RecordingPageServices page(manager);
    // The append applies to the installed V12.30.
    page.appendVersionTable.insert(QStringLiteral("VEHICLES/EUROPE/BENZ"), QStringLiteral("V12.30"));
    VelquorAppUpdateManager launcher;
    LzmaTool lzma;
    VelquorExtractionInstaller installer(page, manager, database, tool, launcher, lzma);
    installer.decompressVehicle(QStringLiteral("BENZ"));
    // Shorter than the parent's wait, so that a run never stopped ends and says so.
    const bool ended = waitUntil([&] { return manager.vehicles().isEmpty(); }, 60000);
    ADD_FAILURE() << (ended ? "the installation ran to its end" : "the installation stood still");
}

} // namespace

TEST_F(ExtractionInstallerTest, AKillAsTheMarkGoesLeavesTheCardAndTheRecordsAgreeingOnceCleanedUp)
{
    // The same binary runs as the parent and, with the variable set, as the child started below,
    // which takes this branch.
    if (qEnvironmentVariableIsSet(kChildDatabase)) {
        installBenzUntilKilled();
        return;
    }
    const QString strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
    if (strace.isEmpty())
        GTEST_SKIP() << "strace, which stops the child at the marker's removal, is not installed";
    const QString benzPath = QStringLiteral("Vehicles/Europe/BENZ");

    // Killed at the call that removes the marker, then the instant it is gone.
    for (const bool markerGone : {true, false}) {
        SCOPED_TRACE(markerGone ? "killed the instant the marker is gone" : "killed as the marker is removed");
        FatCard card;
        VELQUOR_REQUIRE_FAT_CARD(card);
        useCard(card.mountPath());
        const QString benz = card.mountPath() + u'/' + benzPath;
        // Rows from the loop's previous run are cleared from both tables.
        database.deleteModelWithVehicle(QStringLiteral("BENZ"));
        database.deleteModelWithVehicleForInstall(QStringLiteral("BENZ"));
        // BENZ V12.30 English is installed; its V12.35 comes as an append to it and a German archive.
        installOlder(card.mountPath(), QStringLiteral("BENZ"), benzPath, QStringLiteral("V12.30"), 91);
        addDownloadedVehicle(QStringLiteral("BENZ"), QStringLiteral("BENZ"), benzPath,
                             {{QStringLiteral("BENZ_V12.35_APPEND.zip"),
                               {{QStringLiteral("BENZ/VERSION.TXT"), "V12.35"},
                                {QStringLiteral("BENZ/DIAG/APPEND.BIN"), randomBytes(32 * 1024, 92)}},
                               QStringLiteral("zip")},
                              {QStringLiteral("BENZ_V12.35_DE.zip"),
                               {{QStringLiteral("BENZ/german.cfg"), "LANGUAGE=German\r\n"}}}},
                             QStringLiteral("V12.35"));

        // The install runs in a child under strace: it is stopped at the marker's removal, on the call's
        // entry (killed there) or on its return (held there until killed below).
        const QString marker = benz + u'/' + VelquorUnfinishedFolder::markerName();
        const QString log = work.filePath(QStringLiteral("strace.log"));
        QFile::remove(log);
        // A temporary folder for the child inside the test's own folder.
        const QString childTemp = work.filePath(QStringLiteral("child"));
        ASSERT_TRUE(QDir().mkpath(childTemp));
        QProcess child;
        child.setProcessChannelMode(QProcess::MergedChannels);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(kChildDatabase), work.filePath(QStringLiteral("Velquor.db")));
        environment.insert(QString::fromLatin1(kChildCard), card.mountPath());
        environment.insert(QString::fromLatin1(kSharedHomeVariable), QDir::homePath());
        // The child's temporary files go to the folder made above.
        environment.insert(QStringLiteral("TMPDIR"), childTemp);
        child.setProcessEnvironment(environment);
        ChildProcess::bindLifetimeToParent(child);
        // The child runs this very test alone through a gtest filter.
        const auto *test = ::testing::UnitTest::GetInstance()->current_test_info();
        // strace's delay_exit holds the thread after the call for far longer than the test waits;
        // signal=KILL kills the process at the call's entry.
        const QString stop = markerGone ? QStringLiteral("delay_exit=600000000") : QStringLiteral("signal=KILL");
        // -f follows every thread and child, -qq silences strace's own messages, -o sends the
        // trace to the log, -P keeps only calls touching the marker path, and the inject option
        // stops the unlink and unlinkat calls as chosen above.
        child.start(strace, {QStringLiteral("-f"), QStringLiteral("-qq"), QStringLiteral("-o"), log,
                             QStringLiteral("-P"), marker, QStringLiteral("-e"), QStringLiteral("trace=unlink,unlinkat"),
                             QStringLiteral("-e"), QStringLiteral("inject=unlink,unlinkat:") + stop,
                             QCoreApplication::applicationFilePath(),
                             QStringLiteral("--gtest_filter=%1.%2").arg(test->test_suite_name(), test->name())});
        ASSERT_TRUE(child.waitForStarted());
        if (markerGone) {
            // strace logs the removal as done while it holds the thread that made it.
            static const QRegularExpression removed(QStringLiteral(R"(^(\d+)\s+unlink.*\) = 0 \(DELAYED\)$)"),
                                                    QRegularExpression::MultilineOption);
            QRegularExpressionMatch match;
            const bool held = waitUntil(
                [&] {
                    QFile file(log);
                    match = removed.match(file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString());
                    // Stops waiting also when the child has ended, so a child that never reached
                    // the marker does not cost the whole wait.
                    return match.hasMatch() || child.state() != QProcess::Running;
                },
                120000);
            QFile logged(log);
            ASSERT_TRUE(held && match.hasMatch())
                << child.readAll().toStdString() << (logged.open(QIODevice::ReadOnly) ? logged.readAll().toStdString() : "");
            // The marker is already gone while the thread is held.
            ASSERT_FALSE(QFileInfo::exists(marker));
            // Killed where it is held; strace goes too, so that the kill is taken at once.
            ::kill(pid_t(match.captured(1).toLongLong()), SIGKILL);
            // strace goes too, so nothing holds the kill back.
            child.kill();
        }
        ASSERT_TRUE(child.waitForFinished(120000)) << child.readAll().toStdString();
        // A crash exit shows the child was killed and did not return through its own failure
        // report.
        ASSERT_EQ(child.exitStatus(), QProcess::CrashExit) << child.readAll().toStdString();

        // Started again with the card and the device chosen.
        installer = std::make_unique<VelquorExtractionInstaller>(page, manager, database, tool, launcher, lzma);
        cleanUp();

        const QStringList left = entriesBelow(card.mountPath());
        // No marker under any of its names, nor the pending one, is left anywhere on the card.
        for (const QString &name : VelquorUnfinishedFolder::markerNames() + QStringList{kPendingMarker})
            EXPECT_FALSE(std::any_of(left.begin(), left.end(), [&](const QString &e) { return e.endsWith(name); }));
        // Software management lists BENZ only with the version the card holds.
        const auto list = VelquorInstalledListBuilder(&database, &tool).buildList();
        ASSERT_TRUE(list);
        const auto listed = std::find_if(list->begin(), list->end(), [](const auto &row) {
            return row->vehicle() == QLatin1String("BENZ");
        });
        if (markerGone) {
            // Recorded before its mark went: whole on the card, and listed as such.
            ASSERT_NE(listed, list->end());
            EXPECT_EQ((*listed)->version(), QStringLiteral("V12.35"));
            // The version read from the folder on the card agrees with the listed one.
            EXPECT_EQ(VelquorCommonTool::getVersionFromFilePath(benz), QStringLiteral("V12.35"));
            EXPECT_TRUE(allRowsIn(QStringLiteral("BENZ"), VelquorDownloadStateInstalled));
        } else {
            // Still marked: the folder went with its records, and the vehicle is offered again.
            EXPECT_EQ(listed, list->end());
            EXPECT_FALSE(QFileInfo::exists(benz));
            EXPECT_TRUE(database.getAllDataWithVehicleForInstall(QStringLiteral("BENZ")).isEmpty());
            // The vehicle's download rows are gone as well, so it is offered again.
            EXPECT_TRUE(database.getModelWithVehicle(QStringLiteral("BENZ")).isEmpty());
        }
    }
}

TEST_F(ExtractionInstallerTest, APackageWithAFolderUnderTheMarkersNameTouchesNothingInstalled)
{
    FatCard card;
    VELQUOR_REQUIRE_FAT_CARD(card);
    useCard(card.mountPath());
    // Seeds 101 and 102 make the older files.
    installBenzAndAudiOlder(card.mountPath(), 101);
    const QMap<QString, QByteArray> files = filesBelow(card.mountPath());
    const QStringList entries = entriesBelow(card.mountPath());

    // Packed from the files' paths alone, as archivers do when given files: no entry names the folder
    // itself, only the files in it. The marker is written into the package folder before anything.
    for (const auto &[vehicle, reserved, type] :
         {std::tuple{"BENZ", "VELQUOR.UNF", "7z"}, std::tuple{"AUDI", "velquor.unp", "zip"}}) {
        const QString name = QString::fromLatin1(vehicle);
        const QString source = work.filePath(QStringLiteral("src/reserved-") + name);
        const QStringList paths{name + QStringLiteral("/VERSION.TXT"),
                                name + u'/' + QString::fromLatin1(reserved) + QStringLiteral("/NOTE.TXT")};
        for (const QString &path : paths)
            ASSERT_TRUE(writeFile(source + u'/' + path, randomBytes(4096, 103)));
        const QString archive = work.filePath(name + QStringLiteral("-reserved.") + QString::fromLatin1(type));
        // Packed from these paths only, so no entry names the reserved folder itself.
        ASSERT_TRUE(packAsNamed(source, archive, QString::fromLatin1(type), archivePassword(), paths));
        // AUDI's comes as an append to the version installed, unpacked by the zip extractor.
        const bool append = name == QLatin1String("AUDI");
        // Version and file name follow the append form only for the second vehicle.
        const QString version = append ? QStringLiteral("V2.05") : QStringLiteral("V30.00");
        const QString fileName = name + u'_' + version + (append ? QStringLiteral("_APPEND.zip") : QStringLiteral(".zip"));
        addDownloadedVehicle(name, name, QStringLiteral("Vehicles/Europe/") + name,
                             {Package::prebuiltAt(fileName, archive)}, version);
    }
    // The append applies to the installed V2.00.
    page.appendVersionTable.insert(QStringLiteral("VEHICLES/EUROPE/AUDI"), QStringLiteral("V2.00"));

    installer->decompressVehicle(QStringLiteral("BENZ"));
    installer->decompressVehicle(QStringLiteral("AUDI"));
    waitForExtractions();

    // Both packages fail, and the card is left exactly as it was.
    EXPECT_EQ(filesBelow(card.mountPath()), files);
    EXPECT_EQ(entriesBelow(card.mountPath()), entries);
    expectBenzAndAudiFailedKeepingTheirOlder();
}
