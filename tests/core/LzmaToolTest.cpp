/*
 * Exercises LzmaTool end to end: real encrypted archives are built with the 7zz command, the tool
 * extracts or compresses them, and each test checks the delegate, the decompress-finished
 * notification and the disk. RecordingDelegate keeps every progress and error callback under a
 * mutex, and the fixture counts finished notifications, so a test can assert one notification on
 * success, or exactly one delegate error and no notification on failure. Some tests replace the
 * executable with a logging shell wrapper to see which 7zz subcommands ran, in order, and some run
 * against a FAT card mount. The last tests feed recorded 7zz output to SevenZipOutput's parsers
 * and check that the app update manager waits for its open command.
 */
#include "core/LzmaTool.h"
#include "core/SevenZipOutput.h"
#include "core/VelquorAppUpdateManager.h"
#include "platform/NotificationCenter.h"

#include "support/FatCard.h"
#include "support/TestArchives.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

#include <unistd.h>

namespace {

// Used for every archive built here and every extraction meant to succeed; tests pass some other
// string when they want a wrong-password failure.
const QString ArchivePassword = QStringLiteral("Xq3.lantermovex.qz#%!&*");

// Makes an encrypted 7z archive of `sourceDir`'s content with the real 7zz.
bool make7z(const QString &sourceDir, const QString &archive, const QString &password, const QStringList &extra = {})
{
    QProcess process;
    process.setWorkingDirectory(sourceDir);
    // -bso0 and -bsp0 silence normal output and progress, and -mhe=on also encrypts the headers,
    // so even listing needs the password; callers pass -mhe=off through extra to leave the names
    // readable.
    QStringList arguments{QStringLiteral("a"),      QStringLiteral("-t7z"),  QStringLiteral("-y"),
                          QStringLiteral("-bso0"),  QStringLiteral("-bsp0"), QStringLiteral("-p") + password,
                          QStringLiteral("-mhe=on")};
    // Adding "." from the working directory stores paths relative to sourceDir, so entries begin
    // with its first-level folders, such as Scan.
    arguments << extra << archive << QStringLiteral(".");
    process.start(QStringLiteral("7zz"), arguments);
    // Waits at most 120000 ms; a timeout, a crash or a nonzero exit all count as failure.
    return process.waitForFinished(120000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool writeFile(const QString &path, const QByteArray &content)
{
    // Missing parent folders are created first, so callers can write deep paths into an empty
    // temporary folder.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A short write counts as failure, as does a failed open.
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// 7zz processes that are children of this test process.
int sevenZipChildren()
{
    int count = 0;
    const QString self = QString::number(::getpid());
    // The listing also holds folders that are not processes; their stat files fail to open and are
    // skipped.
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromLatin1(stat.readAll());
        // The command name sits in parentheses and may itself hold ')' or spaces, so the last ')'
        // marks its end.
        const qsizetype close = text.lastIndexOf(u')');
        const QString name = text.mid(text.indexOf(u'(') + 1, close - text.indexOf(u'(') - 1);
        // The text after ") " starts with the state field, so rest[1] is the parent pid: "123
        // (7zz) S 456 ..." gives name 7zz and rest [S, 456, ...].
        const QStringList rest = text.mid(close + 2).split(u' ');
        // Only direct children count; the logging wrapper execs 7zz, so its process keeps the
        // wrapper's pid and is still a child of this test.
        if (name == QLatin1String("7zz") && rest.size() > 1 && rest[1] == self)
            ++count;
    }
    return count;
}

// Guards every list with one mutex because the abort test runs the extraction on another thread;
// tests read the lists directly only after the tool call has returned or its thread was joined.
class RecordingDelegate : public LzmaToolDelegate
{
public:
    void decompressWithProgress(double progress, const QString &path) override
    {
        std::lock_guard lock(mutex);
        progresses.append(progress);
        paths.append(path);
    }
    void decompressErrorWithError(const LzmaToolError &error) override
    {
        std::lock_guard lock(mutex);
        errors.append(error);
    }
    std::mutex mutex;
    QList<double> progresses;
    QStringList paths;
    QList<LzmaToolError> errors;
};

class LzmaToolTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(work.isValid());
        // Atomic counter, so a notification posted from the extraction thread is still counted
        // correctly.
        NotificationCenter::workspace().addObserver(this, LzmaTool::decompressFinishedNotification(),
                                                    [this](const Notification &) { ++finished; });
        tool.setDelegate(&delegate);
    }
    void TearDown() override
    {
        // Delegate and observer are detached here, before the fixture's members, the delegate
        // among them, are destroyed.
        tool.setDelegate(nullptr);
        NotificationCenter::workspace().removeObserver(this);
    }

    // Builds an archive of Scan/<package>/ holding a CRLF version file and a 200000-byte file;
    // EXPECT rather than ASSERT, since this helper returns a value, so a failed step still lets
    // the test reach the tool call.
    QString makeCardArchive()
    {
        const QString source = work.filePath(QStringLiteral("source"));
        EXPECT_TRUE(writeFile(source + QStringLiteral("/Scan/FORD/VERSION.TXT"), "V12.34\r\n"));
        EXPECT_TRUE(writeFile(source + QStringLiteral("/Scan/FORD/english.cfg"), QByteArray(200000, 'e')));
        const QString archive = work.filePath(QStringLiteral("FORD_V12.34.7z"));
        EXPECT_TRUE(make7z(source, archive, ArchivePassword));
        return archive;
    }

    // Runs 7zz through a script that logs each run's command; commands() reads them back in order.
    void logSevenZipCommands()
    {
        // The script logs only $1, the 7zz subcommand such as l, t or x, then execs 7zz with every
        // argument unchanged.
        const QString logged = work.filePath(QStringLiteral("logged-7zz"));
        ASSERT_TRUE(writeFile(
            logged, QStringLiteral("#!/bin/sh\necho \"$1\" >> '%1'\nexec 7zz \"$@\"\n").arg(commandLog()).toUtf8()));
        // Without the owner execute bit the tool could not start the wrapper.
        ASSERT_TRUE(QFile::setPermissions(logged, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        tool.setExecutable(logged);
    }
    QStringList commands() const
    {
        QFile file(commandLog());
        // A missing log means 7zz has not run yet and gives an empty list.
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts)
                                              : QStringList();
    }
    QString commandLog() const { return work.filePath(QStringLiteral("7zz.log")); }

    // Extracting the archive as BENZ's package into `destination` reports one error: an unsafe entry.
    void expectRefusedAsUnsafe(const QString &archive, const QString &destination)
    {
        // Cleared first, so the count of one refers to this call alone.
        delegate.errors.clear();
        // nullptr passes no caller stop flag; the last argument names the package folder that
        // every entry must stay within.
        tool.decompressWithPath(archive, ArchivePassword, LzmaTool::FileType7z, destination, nullptr,
                                QStringLiteral("BENZ"));
        ASSERT_EQ(delegate.errors.size(), 1);
        EXPECT_EQ(delegate.errors[0].kind, LzmaToolError::Kind::UnsafeEntry)
            << delegate.errors[0].message.toStdString();
    }

    // Per-test scratch folder, removed with the fixture.
    QTemporaryDir work;
    LzmaTool tool;
    RecordingDelegate delegate;
    std::atomic<int> finished{0};
};

TEST_F(LzmaToolTest, RightPasswordExtractsEveryItemAndFinishesOnce)
{
    const QString archive = makeCardArchive();
    const QString card = work.filePath(QStringLiteral("card"));
    // No stop flag and no package folder, so no entry-folder check applies.
    tool.decompressWithPath(archive, ArchivePassword, LzmaTool::FileType7z, card);

    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(delegate.errors.isEmpty());
    ASSERT_FALSE(delegate.progresses.isEmpty());
    EXPECT_DOUBLE_EQ(delegate.progresses.last(), 1.0);
    // Progress must never go backwards, and it must end at exactly 1.0.
    for (qsizetype i = 1; i < delegate.progresses.size(); ++i)
        EXPECT_LE(delegate.progresses[i - 1], delegate.progresses[i]);
    QFile version(card + QStringLiteral("/Scan/FORD/VERSION.TXT"));
    ASSERT_TRUE(version.open(QIODevice::ReadOnly));
    EXPECT_EQ(version.readAll(), QByteArray("V12.34\r\n"));
    EXPECT_EQ(QFileInfo(card + QStringLiteral("/Scan/FORD/english.cfg")).size(), 200000);
}

TEST_F(LzmaToolTest, FailuresReachTheDelegateOnceAndNeverTheNotification)
{
    const QString archive = makeCardArchive();

    // Each failure must add exactly one delegate error, so the running count is checked after
    // every call.
    tool.decompressWithPath(archive, QStringLiteral("wrong password"), LzmaTool::FileType7z, work.filePath("a"));
    ASSERT_EQ(delegate.errors.size(), 1);
    EXPECT_EQ(delegate.errors[0].kind, LzmaToolError::Kind::WrongPassword) << delegate.errors[0].message.toStdString();

    // No password at all for an encrypted archive: 7zz gets an empty input and gives up.
    tool.decompressWithPath(archive, QString(), LzmaTool::FileType7z, work.filePath("b"));
    // Only the count is pinned here, not which kind of error an empty password gives.
    ASSERT_EQ(delegate.errors.size(), 2);

    QFile damaged(work.filePath(QStringLiteral("damaged.7z")));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    QFile original(archive);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    // Keeping the first half cuts the archive short, and the resulting failure must be classified
    // as something more specific than the generic ToolFailed.
    damaged.write(original.read(original.size() / 2));
    damaged.close();
    tool.decompressWithPath(damaged.fileName(), ArchivePassword, LzmaTool::FileType7z, work.filePath("c"));
    ASSERT_EQ(delegate.errors.size(), 3);
    EXPECT_NE(delegate.errors[2].kind, LzmaToolError::Kind::ToolFailed) << delegate.errors[2].message.toStdString();

    tool.decompressWithPath(work.filePath(QStringLiteral("missing.7z")), ArchivePassword, LzmaTool::FileType7z,
                            work.filePath("d"));
    ASSERT_EQ(delegate.errors.size(), 4);
    EXPECT_EQ(delegate.errors[3].kind, LzmaToolError::Kind::MissingArchive);

    // The test expects 4 to be rejected as an unsupported file type before 7zz runs.
    tool.decompressWithPath(archive, ArchivePassword, 4, work.filePath("e"));
    ASSERT_EQ(delegate.errors.size(), 5);
    EXPECT_EQ(delegate.errors[4].kind, LzmaToolError::Kind::UnsupportedFileType);

    // No failure may post the finished notification, and no 7zz child may outlive its run.
    EXPECT_EQ(finished, 0);
    EXPECT_EQ(sevenZipChildren(), 0);
}

TEST_F(LzmaToolTest, AFatCardThatHoldsNoPermissionsStillGetsEveryFile)
{
    FatCard card;
    VELQUOR_REQUIRE_FAT_CARD(card);
    const QString source = work.filePath(QStringLiteral("fat"));
    QMap<QString, QByteArray> contents;
    // Forty files, each a distinct size (4096 + i) seeded by i, so a swapped or truncated file
    // shows up in the content comparison.
    for (int i = 0; i < 40; ++i)
        contents.insert(QStringLiteral("FORD/DIAG/M%1.BIN").arg(i), TestArchives::randomBytes(4096 + i, quint32(i)));
    contents.insert(QStringLiteral("FORD/VERSION.TXT"), "V30.00");
    for (auto it = contents.cbegin(); it != contents.cend(); ++it)
        ASSERT_TRUE(writeFile(source + QLatin1Char('/') + it.key(), it.value()));
    const QString archive = work.filePath(QStringLiteral("FORD_V30.00.7z"));
    ASSERT_TRUE(make7z(source, archive, ArchivePassword));

    // Extracts straight onto the card root, where FAT cannot keep the permissions 7zz tries to
    // set.
    tool.decompressWithPath(archive, ArchivePassword, LzmaTool::FileType7z, card.mountPath());
    EXPECT_TRUE(delegate.errors.isEmpty())
        << (delegate.errors.isEmpty() ? "" : delegate.errors[0].message.toStdString());
    EXPECT_EQ(finished, 1);
    // The whole path-to-content map under the package folder must match, not just the file count.
    EXPECT_EQ(TestArchives::filesBelow(card.mountPath() + QStringLiteral("/FORD")),
              TestArchives::below(contents, QStringLiteral("FORD")));

    // Every other complaint still fails, even when it comes among complaints about attributes.
    const QString plain = work.filePath(QStringLiteral("plain.7z"));
    // With headers in the clear 7zz opens the archive and fails only on the data, among attribute
    // complaints on FAT; the wrong password must still surface as WrongPassword.
    ASSERT_TRUE(make7z(source, plain, ArchivePassword, {QStringLiteral("-mhe=off")}));
    tool.decompressWithPath(plain, QStringLiteral("wrong"), LzmaTool::FileType7z,
                            card.mountPath() + QStringLiteral("/again"));
    ASSERT_EQ(delegate.errors.size(), 1);
    EXPECT_EQ(delegate.errors[0].kind, LzmaToolError::Kind::WrongPassword) << delegate.errors[0].message.toStdString();
    // Still one: the failed run posted nothing.
    EXPECT_EQ(finished, 1);
}

TEST_F(LzmaToolTest, AnArchiveReachingOutOfItsPackageFolderIsRefusedBeforeAnythingIsWritten)
{
    FatCard card;
    VELQUOR_REQUIRE_FAT_CARD(card);
    const QString europe = card.mountPath() + QStringLiteral("/Vehicles/Europe");
    ASSERT_TRUE(writeFile(europe + QStringLiteral("/VW/VERSION.TXT"), "V8.20"));
    const auto packages = TestArchives::makeHostileBenzPackages(work.path(), QStringLiteral("7z"));
    // Six hostile packages, each traced separately by its label.
    ASSERT_EQ(packages.size(), 6);
    // Snapshot of every entry on the card, so anything added, removed or changed by a refused run
    // shows up.
    const QStringList before = TestArchives::entriesBelow(card.mountPath());

    for (const auto &package : packages) {
        SCOPED_TRACE(package.label.toStdString());
        expectRefusedAsUnsafe(package.archive, europe);
        EXPECT_EQ(TestArchives::entriesBelow(card.mountPath()), before);
        // The neighbouring package folder already on the card must keep its one file unchanged.
        EXPECT_EQ(TestArchives::filesBelow(europe + QStringLiteral("/VW")),
                  (QMap<QString, QByteArray>{{QStringLiteral("VERSION.TXT"), "V8.20"}}));
    }
    EXPECT_EQ(finished, 0);

    // The folder is compared as the card compares names: "Benz/" is BENZ's own.
    const QString source = work.filePath(QStringLiteral("spelt"));
    // The folder is spelt in a different letter case from the package name; FAT matches names
    // without regard to case, so the tool must accept it as the package's own.
    ASSERT_TRUE(writeFile(source + QStringLiteral("/Benz/VERSION.TXT"), "V12.35"));
    const QString spelt = work.filePath(QStringLiteral("spelt.7z"));
    ASSERT_TRUE(make7z(source, spelt, ArchivePassword));
    delegate.errors.clear();
    tool.decompressWithPath(spelt, ArchivePassword, LzmaTool::FileType7z, europe, nullptr, QStringLiteral("BENZ"));
    EXPECT_TRUE(delegate.errors.isEmpty());
    EXPECT_EQ(finished, 1);
}

TEST_F(LzmaToolTest, ItsOwnArchivesNeedTheirPasswordToOpen)
{
    const QString source = work.filePath(QStringLiteral("pack/Scan"));
    ASSERT_TRUE(writeFile(source + QStringLiteral("/BMW/VERSION.TXT"), "V3.00"));
    std::atomic<int> compressed{0};
    NotificationCenter::workspace().addObserver(this, LzmaTool::compressFinishedNotification(),
                                                [&](const Notification &) { ++compressed; });
    const QString archive = work.filePath(QStringLiteral("BMW.7z"));
    // The source is pack/Scan, so the archive root holds Scan/..., as the check on folder y shows.
    tool.compressWithDestinationPath(archive, ArchivePassword, LzmaTool::FileType7z, source);
    EXPECT_EQ(compressed, 1);

    tool.decompressWithPath(archive, QStringLiteral("not it"), LzmaTool::FileType7z, work.filePath("x"));
    ASSERT_EQ(delegate.errors.size(), 1);
    // Compression encrypts with the given password, so a wrong one is refused.
    EXPECT_EQ(delegate.errors[0].kind, LzmaToolError::Kind::WrongPassword);
    tool.decompressWithPath(archive, ArchivePassword, LzmaTool::FileType7z, work.filePath("y"));
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(QFileInfo::exists(work.filePath(QStringLiteral("y/Scan/BMW/VERSION.TXT"))));
}

TEST_F(LzmaToolTest, AbortEndsARunningExtractionWithoutAnyReport)
{
    // A large archive that takes a while to write out: a sparse file of zeros.
    const QString source = work.filePath(QStringLiteral("large"));
    QDir().mkpath(source);
    QFile sparse(source + QStringLiteral("/zeros.bin"));
    ASSERT_TRUE(sparse.open(QIODevice::WriteOnly));
    // A 512 MiB sparse file of zeros costs no disk here, and -mx1 keeps building fast, yet
    // extraction must still write all 512 MiB.
    ASSERT_TRUE(sparse.resize(qint64(512) * 1024 * 1024));
    sparse.close();
    const QString archive = work.filePath(QStringLiteral("large.7z"));
    ASSERT_TRUE(make7z(source, archive, ArchivePassword, {QStringLiteral("-mx1")}));

    // Aborting while nothing runs must be harmless and must not spoil the next run.
    tool.abortDecompress(); // nothing runs: does nothing
    std::atomic<bool> returned{false};
    // decompressWithPath blocks until 7zz ends, so it runs on its own thread while this one aborts
    // it.
    std::thread extraction([&] {
        tool.decompressWithPath(archive, ArchivePassword, LzmaTool::FileType7z, work.filePath("out"));
        returned = true;
    });
    // Abort as soon as the tool runs, whether or not it has reported progress yet.
    ASSERT_TRUE(waitUntil([] { return sevenZipChildren() > 0; }, 20000));
    tool.abortDecompress();
    // Joined before any check, so the delegate lists are no longer written to when read.
    extraction.join();

    EXPECT_TRUE(returned);
    EXPECT_EQ(finished, 0);
    EXPECT_TRUE(delegate.errors.isEmpty());
    // The aborted 7zz must be gone, not left running as an orphan child.
    EXPECT_EQ(sevenZipChildren(), 0);
}

TEST_F(LzmaToolTest, ACallersStopSetBeforeTheRunIsNotLost)
{
    const QString archive = makeCardArchive();
    // Already set before the call: the tool must honour it without writing, reporting progress or
    // reporting an error.
    std::atomic<bool> stop{true};
    tool.decompressWithPath(archive, ArchivePassword, LzmaTool::FileType7z, work.filePath("stopped"), &stop);

    EXPECT_EQ(finished, 0);
    EXPECT_TRUE(delegate.errors.isEmpty());
    EXPECT_TRUE(delegate.progresses.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(work.filePath(QStringLiteral("stopped/Scan"))));

    // The stop is its caller's: a run without it extracts as before.
    tool.decompressWithPath(archive, ArchivePassword, LzmaTool::FileType7z, work.filePath("later"));
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(QFileInfo::exists(work.filePath(QStringLiteral("later/Scan/FORD/VERSION.TXT"))));
}

TEST_F(LzmaToolTest, AnArchiveCheckedBeforeIsListedAgainOnlyWhenItOrItsFolderChanged)
{
    ASSERT_NO_FATAL_FAILURE(logSevenZipCommands());
    const QString archive = makeCardArchive();
    const QString scan = QStringLiteral("Scan");

    EXPECT_EQ(tool.checkArchive(archive, ArchivePassword, LzmaTool::FileType7z, scan), LzmaTool::EntryCheck::Passed);
    EXPECT_EQ(tool.checkArchive(archive, ArchivePassword, LzmaTool::FileType7z, scan), LzmaTool::EntryCheck::Passed);
    tool.decompressWithPath(archive, ArchivePassword, LzmaTool::FileType7z, work.filePath("a"), nullptr, scan);
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(QFileInfo::exists(work.filePath(QStringLiteral("a/Scan/FORD/VERSION.TXT"))));
    // Two checks and one extraction ran 7zz only twice, one listing and one extraction, so the
    // second check and the extraction reused the first listing's result.
    EXPECT_EQ(commands(), (QStringList{QStringLiteral("l"), QStringLiteral("x")}));

    // A pass for one package folder says nothing of another.
    EXPECT_EQ(tool.checkArchive(archive, ArchivePassword, LzmaTool::FileType7z, scan), LzmaTool::EntryCheck::Passed);
    // The archive's entries sit under Scan, so against Other they reach outside, and the
    // extraction is refused before its destination folder is even created.
    tool.decompressWithPath(archive, ArchivePassword, LzmaTool::FileType7z, work.filePath("b"), nullptr,
                            QStringLiteral("Other"));
    ASSERT_EQ(delegate.errors.size(), 1);
    EXPECT_EQ(delegate.errors[0].kind, LzmaToolError::Kind::UnsafeEntry);
    EXPECT_FALSE(QFileInfo::exists(work.filePath(QStringLiteral("b"))));

    // Rewritten where it lies after its check, now reaching out of its folder: listed again and refused
    // before anything is written.
    const QString source = work.filePath(QStringLiteral("hostile"));
    ASSERT_TRUE(writeFile(source + QStringLiteral("/Scan/FORD/VERSION.TXT"), "V12.34\r\n"));
    ASSERT_TRUE(writeFile(source + QStringLiteral("/Outside/EVIL.TXT"), "escaped"));
    const QString hostile = work.filePath(QStringLiteral("hostile.7z"));
    ASSERT_TRUE(make7z(source, hostile, ArchivePassword));
    QFile replacement(hostile);
    ASSERT_TRUE(replacement.open(QIODevice::ReadOnly));
    // Overwrites the checked archive at the same path with the hostile one, so only a change in
    // its contents can show it must be listed again.
    QFile rewritten(archive);
    ASSERT_TRUE(rewritten.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_TRUE(rewritten.write(replacement.readAll()) > 0);
    rewritten.close();
    const qsizetype listedBefore = commands().count(QStringLiteral("l"));
    tool.decompressWithPath(archive, ArchivePassword, LzmaTool::FileType7z, work.filePath("c"), nullptr, scan);
    ASSERT_EQ(delegate.errors.size(), 2);
    EXPECT_EQ(delegate.errors[1].kind, LzmaToolError::Kind::UnsafeEntry);
    EXPECT_FALSE(QFileInfo::exists(work.filePath(QStringLiteral("c"))));
    // Exactly one new listing shows the change was noticed and the archive listed again, not
    // reused from the earlier pass.
    EXPECT_EQ(commands().count(QStringLiteral("l")), listedBefore + 1);
    EXPECT_EQ(finished, 1);
}

TEST_F(LzmaToolTest, ACheckProvesThePasswordAndEveryNameBeforeAnythingIsWritten)
{
    ASSERT_NO_FATAL_FAILURE(logSevenZipCommands());
    // Headers in the clear: the list reads with any password.
    const QString source = work.filePath(QStringLiteral("open"));
    ASSERT_TRUE(writeFile(source + QStringLiteral("/Scan/FORD/DIAG/BIG.BIN"), TestArchives::randomBytes(3000000, 3)));
    ASSERT_TRUE(writeFile(source + QStringLiteral("/Scan/FORD/VERSION.TXT"), "V12.34\r\n"));
    // With headers in the clear any password lists the names, so listing alone cannot prove the
    // password.
    const QStringList open{QStringLiteral("-mhe=off")};
    const QString other = work.filePath(QStringLiteral("other.7z"));
    ASSERT_TRUE(make7z(source, other, QStringLiteral("another password"), open));
    const QString own = work.filePath(QStringLiteral("own.7z"));
    ASSERT_TRUE(make7z(source, own, ArchivePassword, open));
    const QString scan = QStringLiteral("Scan");

    LzmaToolError error;
    // Refused with WrongPassword although its names list fine, so the check must go beyond
    // listing.
    EXPECT_EQ(tool.checkArchive(other, ArchivePassword, LzmaTool::FileType7z, scan, nullptr, &error),
              LzmaTool::EntryCheck::Refused);
    EXPECT_EQ(error.kind, LzmaToolError::Kind::WrongPassword) << error.message.toStdString();
    // The proof is part of the check: remembered with it, so the extraction runs 7zz once more only.
    const qsizetype before = commands().size();
    EXPECT_EQ(tool.checkArchive(own, ArchivePassword, LzmaTool::FileType7z, scan), LzmaTool::EntryCheck::Passed);
    tool.decompressWithPath(own, ArchivePassword, LzmaTool::FileType7z, work.filePath("out"), nullptr, scan);
    EXPECT_EQ(finished, 1);
    // The check lists then tests; the extraction adds only x, reusing both results.
    EXPECT_EQ(commands().mid(before), (QStringList{QStringLiteral("l"), QStringLiteral("t"), QStringLiteral("x")}));

    // Names a FAT card cannot hold would fail only once the package folder is half written.
    FatCard card;
    VELQUOR_REQUIRE_FAT_CARD(card);
    const QString europe = card.mountPath() + QStringLiteral("/Vehicles/Europe");
    ASSERT_TRUE(writeFile(europe + QStringLiteral("/BENZ/VERSION.TXT"), "V29.00"));
    const QStringList entries = TestArchives::entriesBelow(card.mountPath());
    // Six packages whose names FAT cannot hold; each must be refused as unsafe while the card
    // stays exactly as it was.
    const auto packages = TestArchives::makeUnfitNameBenzPackages(work.path(), QStringLiteral("7z"));
    ASSERT_EQ(packages.size(), 6);
    for (const auto &package : packages) {
        SCOPED_TRACE(package.label.toStdString());
        expectRefusedAsUnsafe(package.archive, europe);
        EXPECT_EQ(TestArchives::entriesBelow(card.mountPath()), entries);
    }
    // Still one, from the own.7z extraction; none of the refused packages posted.
    EXPECT_EQ(finished, 1);
}

TEST_F(LzmaToolTest, AReadOnlyCardIsAnErrorOfItsOwn)
{
    FatCard card;
    VELQUOR_REQUIRE_FAT_CARD(card);
    ASSERT_TRUE(writeFile(card.mountPath() + QStringLiteral("/Scan/FORD/VERSION.TXT"), "V12.00"));
    // The card is made read-only after its existing package is written, so the extraction reaches
    // an unwritable target.
    ASSERT_TRUE(card.remountReadOnly());
    const QString archive = makeCardArchive();

    tool.decompressWithPath(archive, ArchivePassword, LzmaTool::FileType7z, card.mountPath());
    ASSERT_EQ(delegate.errors.size(), 1);
    // Must be WriteProtected, its own kind, rather than a generic tool failure.
    EXPECT_EQ(delegate.errors[0].kind, LzmaToolError::Kind::WriteProtected) << delegate.errors[0].message.toStdString();
    EXPECT_EQ(finished, 0);
}

TEST(SevenZipOutputTest, ReadsProgressSeparatedByBackspaces)
{
    // Recorded from `7zz x -bso0 -bsp1` while extracting one large item.
    const QByteArray recorded =
        "  0M Scan\b\b\b\b\b\b\b\b\b          \b\b\b\b\b\b\b\b\b\b  0%\b\b\b\b    \b\b\b\b  0% 2\b\b\b\b\b\b"
        "      \b\b\b\b\b\b 78% 4 - Scan/FORD/big2.bin\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b"
        "                           \b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b";
    // 7zz redraws its progress line by backspacing and overwriting, so the segments between runs
    // of backspaces and blank padding are the successive states.
    SevenZipOutput output;
    QList<SevenZipOutput::Progress> updates;
    // Fed in uneven pieces, as a pipe delivers it.
    for (qsizetype at = 0; at < recorded.size(); at += 7)
        updates += output.feed(recorded.mid(at, 7));
    // The states are "0M Scan", "0%", "0% 2" and "78% 4 - Scan/.../big2.bin"; the first is not a
    // percentage, which leaves three updates.
    ASSERT_EQ(updates.size(), 3);
    EXPECT_DOUBLE_EQ(updates[0].fraction, 0.0);
    EXPECT_TRUE(updates[1].path.isEmpty());
    EXPECT_DOUBLE_EQ(updates[2].fraction, 0.78);
    EXPECT_EQ(updates[2].path, QStringLiteral("Scan/FORD/big2.bin"));

    SevenZipOutput::Progress progress;
    // The path may follow the percentage directly, with no count or dash.
    EXPECT_TRUE(SevenZipOutput::parseUpdate(QStringLiteral(" 12% Update/2019/a.bin"), &progress));
    EXPECT_EQ(progress.path, QStringLiteral("Update/2019/a.bin"));
    // "0M" is a size, not a percentage, so this line is not an update.
    EXPECT_FALSE(SevenZipOutput::parseUpdate(QStringLiteral("  0M Scan"), &progress));
}

TEST(SevenZipOutputTest, ClassifiesTheToolsErrors)
{
    const struct
    {
        const char *text;
        LzmaToolError::Kind kind;
    } cases[] = {
        {"ERROR: Data Error in encrypted file. Wrong password? : Scan/FORD/VERSION.TXT",
         LzmaToolError::Kind::WrongPassword},
        {"ERROR: a.7z\nCannot open encrypted archive. Wrong password?", LzmaToolError::Kind::WrongPassword},
        {"ERROR: a.7z\nCan't open as archive: 1", LzmaToolError::Kind::CorruptArchive},
        {"ERROR: Unexpected end of archive", LzmaToolError::Kind::CorruptArchive},
        {"ERROR: CRC Failed : Scan/FORD/big.bin", LzmaToolError::Kind::CorruptArchive},
        {"ERROR: No space left on device : /media/card/Scan/FORD/big.bin", LzmaToolError::Kind::NoSpace},
        {"ERROR: Permission denied", LzmaToolError::Kind::ToolFailed},
    };
    // Each message must map to its kind, with permission denied mapping to the generic ToolFailed.
    for (const auto &c : cases) {
        // The exit code passed in must be carried into the error unchanged.
        const LzmaToolError error = SevenZipOutput::errorFor(2, QString::fromLatin1(c.text));
        EXPECT_EQ(error.kind, c.kind) << c.text;
        EXPECT_EQ(error.exitCode, 2);
    }
}

TEST(SevenZipOutputTest, TellsUnsupportedAttributesFromRealErrors)
{
    // Recorded on a FUSE-mounted FAT image and from the kernel's vfat.
    for (const char *line : {"ERROR: Cannot set file attribute : errno=38 : Function not implemented : m/Scan/FORD",
                             "ERROR: Cannot set file attribute : errno=1 : Operation not permitted : m/Scan/a.bin",
                             "ERROR: Cannot set file attribute : errno=95 : Operation not supported : m/Scan"})
        EXPECT_TRUE(SevenZipOutput::isUnsupportedAttributeComplaint(QString::fromLatin1(line))) << line;
    // Errno 5 is a real I/O error and must not be waved away; other errors and an empty line are
    // not attribute complaints either.
    for (const char *line : {"ERROR: Cannot set file attribute : errno=5 : Input/output error : m/Scan/FORD",
                             "ERROR: Data Error in encrypted file. Wrong password? : Scan/FORD/VERSION.TXT",
                             "ERROR: No space left on device : m/Scan/FORD/big.bin", ""})
        EXPECT_FALSE(SevenZipOutput::isUnsupportedAttributeComplaint(QString::fromLatin1(line))) << line;
}

TEST(VelquorAppUpdateManagerTest, OpensThePackageWithTheCommandAndWaitsForIt)
{
    QTemporaryDir work;
    const QString record = work.filePath(QStringLiteral("opened.txt"));
    VelquorAppUpdateManager manager;
    // A recorder that takes its time: the call must return only after it exited.
    manager.setOpenCommand(QStringLiteral("/bin/sh"),
                           {QStringLiteral("-c"), QStringLiteral("sleep 0.3; printf '%s' \"$1\" > \"$0\""), record});
    manager.openInstallationPackage(QStringLiteral("/tmp/Update/MAC_UPDATETOOLS/Velquor.pkg"));
    QFile file(record);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("/tmp/Update/MAC_UPDATETOOLS/Velquor.pkg"));

    // A command that does not exist reports nothing and returns.
    manager.setOpenCommand(QStringLiteral("/nonexistent/opener"));
    manager.openInstallationPackage(QStringLiteral("/tmp/x.pkg"));
}

} // namespace
