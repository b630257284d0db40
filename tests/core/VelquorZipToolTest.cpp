/*
 * Exercises VelquorZipTool's two entry points, unzipFileAtPath and checkEntries, against real
 * packed archives, hand-built raw zips and FAT card images. The ZipToolTest fixture gives each
 * test a fresh temporary work folder and a builder for a password-protected Scan package.
 * expectEachRefused is shared by the hostile-package tests: it takes one snapshot of the card and
 * holds every package in a list to it. A process-wide fsync interposer lets a test count flushes
 * made on its own thread, and only while it has set fsyncCalls.
 */
#include "core/VelquorZipTool.h"

#include "support/FatCard.h"
#include "support/TestArchives.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStorageInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <dlfcn.h>

using namespace TestArchives;

namespace {
thread_local int *fsyncCalls = nullptr; // set while a test counts this thread's flushes
} // namespace

// Counts flushes asked on a counting thread; every call goes on to the C library.
extern "C" int fsync(int fd)
{
    // The pointer is thread_local, so flushes made on any other thread never touch a test's
    // counter.
    if (fsyncCalls)
        ++*fsyncCalls;
    // RTLD_NEXT finds the fsync that comes after this definition in lookup order, so the call
    // reaches the C library instead of recursing. The static is resolved once, on the first call.
    static const auto next = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fsync"));
    return next(fd);
}
using Kind = VelquorZipTool::Result::Kind;

namespace {

// The fixture's only state is the temporary work folder; every test builds its archives and plain
// output folders inside it.
class ZipToolTest : public ::testing::Test
{
protected:
    // Without a valid folder, every work.filePath below would point at nowhere.
    void SetUp() override { ASSERT_TRUE(work.isValid()); }

    // A password-protected package of two folders, made with the real 7zz.
    QString makePackage(QMap<QString, QByteArray> *contents)
    {
        // The caller's map is filled in as well as read, so it ends up holding exactly what the
        // archive should unpack to.
        const QString source = work.filePath(QStringLiteral("source"));
        contents->insert(QStringLiteral("Scan/VERSION.TXT"), "V3.20\r\n");
        // 700 * 1024 = 716800 bytes, large enough that the progress callback can report more than
        // once.
        contents->insert(QStringLiteral("Scan/DIAG/SYSTEM.BIN"), randomBytes(700 * 1024, 7));
        contents->insert(QStringLiteral("Scan/english.cfg"), "LANGUAGE=English\r\n");
        for (auto it = contents->cbegin(); it != contents->cend(); ++it)
            EXPECT_TRUE(writeFile(source + QLatin1Char('/') + it.key(), it.value()));
        // The archive sits beside source, not inside it, so packing never takes the archive into
        // itself.
        const QString archive = work.filePath(QStringLiteral("OS-SOFTWARE_V3.20.zip"));
        EXPECT_TRUE(pack(source, archive, QStringLiteral("zip"), archivePassword()));
        return archive;
    }

    QTemporaryDir work;
};

// Each package, unzipped into `destination` as BENZ's, is refused before anything is written: the
// card's entries stay as they were and `folder` keeps `files`.
void expectEachRefused(const QList<HostilePackage> &packages, const QString &cardRoot, const QString &destination,
                       const QString &folder, const QMap<QString, QByteArray> &files)
{
    // One snapshot serves every package, so a partial write by an early package also fails the
    // checks for each later one.
    const QStringList before = entriesBelow(cardRoot);
    for (const auto &package : packages) {
        SCOPED_TRACE(package.label.toStdString());
        // The empty callback and nullptr leave progress out; only the refusal kind and the
        // untouched card matter here.
        const auto result = VelquorZipTool::unzipFileAtPath(package.archive, destination, true, archivePassword(), {},
                                                            nullptr, QStringLiteral("BENZ"));
        EXPECT_EQ(result.kind, Kind::UnsafeEntry) << result.message.toStdString();
        EXPECT_EQ(entriesBelow(cardRoot), before);
        EXPECT_EQ(filesBelow(folder), files);
    }
}

} // namespace

TEST_F(ZipToolTest, ExtractsAPasswordZipOntoAFatCardByteForByte)
{
    FatCard card;
    VELQUOR_REQUIRE_FAT_CARD(card);
    QMap<QString, QByteArray> contents;
    const QString archive = makePackage(&contents);
    // Overwrite on: a stale file of the same name is replaced.
    ASSERT_TRUE(writeFile(card.mountPath() + QStringLiteral("/Scan/VERSION.TXT"), "V3.10 and more text\r\n"));

    QList<QPair<quint64, quint64>> reports;
    int flushes = 0;
    // The counter is set only around this one call, so flushes made by setup are not counted.
    fsyncCalls = &flushes;
    const auto result = VelquorZipTool::unzipFileAtPath(archive, card.mountPath(), true, archivePassword(),
                                                        [&](quint64 done, quint64 total) {
                                                            reports.append({done, total});
                                                        });
    // Cleared before any ASSERT can return early; otherwise a later fsync on this thread would
    // write through a pointer to a dead local.
    fsyncCalls = nullptr;
    ASSERT_TRUE(result.succeeded()) << result.message.toStdString();
    // No file waits for the card on its own (a stop would wait for it); the caller flushes the whole.
    EXPECT_EQ(flushes, 0);
    EXPECT_EQ(filesBelow(card.mountPath() + QStringLiteral("/Scan")), below(contents, QStringLiteral("Scan")));

    ASSERT_FALSE(reports.isEmpty());
    // The expected total is the sum of the uncompressed sizes: 7 ("V3.20\r\n") + 716800 + 18
    // ("LANGUAGE=English\r\n") = 716825.
    quint64 expectedTotal = 0;
    for (const QByteArray &content : std::as_const(contents))
        expectedTotal += quint64(content.size());
    // Every report must carry that same total, and done may never go backwards.
    for (qsizetype i = 0; i < reports.size(); ++i) {
        EXPECT_EQ(reports[i].second, expectedTotal);
        if (i > 0) {
            EXPECT_LE(reports[i - 1].first, reports[i].first);
        }
    }
    // The final report must reach the total, so progress ends at the full size.
    EXPECT_EQ(reports.last().first, expectedTotal);

    // Unmounting, running a filesystem check and remounting show that the data reached the image
    // itself, not just cached pages.
    ASSERT_TRUE(card.unmount());
    QString fsck;
    EXPECT_TRUE(card.fsckClean(&fsck)) << fsck.toStdString();
    ASSERT_TRUE(card.remount());
    EXPECT_EQ(filesBelow(card.mountPath() + QStringLiteral("/Scan")), below(contents, QStringLiteral("Scan")))
        << "everything reached the image";
}

TEST_F(ZipToolTest, BadArchivesEndInOneErrorOfTheirKind)
{
    QMap<QString, QByteArray> contents;
    const QString archive = makePackage(&contents);
    const QString out = work.filePath(QStringLiteral("out"));

    auto wrong = VelquorZipTool::unzipFileAtPath(archive, out, true, QStringLiteral("not it"));
    EXPECT_EQ(wrong.kind, Kind::WrongPassword) << wrong.message.toStdString();
    // An empty password counts as a wrong one, not as a separate kind.
    auto none = VelquorZipTool::unzipFileAtPath(archive, out, true, QString());
    EXPECT_EQ(none.kind, Kind::WrongPassword) << none.message.toStdString();

    QFile original(archive);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    QByteArray bytes = original.readAll();
    // Cutting the file to half its bytes must be reported as a corrupt archive, not as a wrong
    // password.
    ASSERT_TRUE(writeFile(work.filePath(QStringLiteral("half.zip")), bytes.left(bytes.size() / 2)));
    EXPECT_EQ(
        VelquorZipTool::unzipFileAtPath(work.filePath(QStringLiteral("half.zip")), out, true, archivePassword()).kind,
        Kind::CorruptArchive);
    // Damage inside the stored data: found at the latest by the checksum.
    for (qsizetype i = bytes.size() / 3; i < bytes.size() / 3 + 64; ++i)
        bytes[i] = char(bytes[i] ^ 0x5a);
    ASSERT_TRUE(writeFile(work.filePath(QStringLiteral("damaged.zip")), bytes));
    const auto damaged =
        VelquorZipTool::unzipFileAtPath(work.filePath(QStringLiteral("damaged.zip")), out, true, archivePassword());
    // Only failure is asserted here, with no particular kind.
    EXPECT_FALSE(damaged.succeeded());

    // A 7z under a zip name is not a zip.
    const QString sevenZip = work.filePath(QStringLiteral("really7z.zip"));
    // The archive is packed as 7z and then renamed to .zip, so the check has to look at the
    // content, not the extension.
    ASSERT_TRUE(pack(work.filePath(QStringLiteral("source")), work.filePath(QStringLiteral("p.7z")),
                     QStringLiteral("7z"), archivePassword()));
    ASSERT_TRUE(QFile::rename(work.filePath(QStringLiteral("p.7z")), sevenZip));
    EXPECT_EQ(VelquorZipTool::unzipFileAtPath(sevenZip, out, true, archivePassword()).kind, Kind::CorruptArchive);

    // No file of this name was ever made in the work folder.
    EXPECT_EQ(
        VelquorZipTool::unzipFileAtPath(work.filePath(QStringLiteral("gone.zip")), out, true, archivePassword()).kind,
        Kind::MissingArchive);
}

TEST_F(ZipToolTest, NothingIsWrittenOutsideTheDestination)
{
    using Entry = RawEntry;
    const QString target = work.filePath(QStringLiteral("card/Vehicles"));
    const QString outside = work.filePath(QStringLiteral("outside"));
    ASSERT_TRUE(QDir().mkpath(target));
    ASSERT_TRUE(QDir().mkpath(outside));
    const QString absolute = outside + QStringLiteral("/absolute.txt");
    // Each case holds one hostile entry; the test sandwiches it between a harmless entry and one
    // that would land beyond a symbolic link.
    const struct
    {
        const char *label;
        Entry hostile;
    } cases[] = {
        {"dot-dot", {QStringLiteral("FORD/../../../outside/escape.txt"), "x"}},
        {"leading dot-dot", {QStringLiteral("../escape.txt"), "x"}},
        {"backslash dot-dot", {QStringLiteral("FORD\\..\\..\\escape.txt"), "x"}},
        {"absolute", {absolute, "x"}},
        {"drive", {QStringLiteral("C:/escape.txt"), "x"}},
        {"symbolic link", {QStringLiteral("FORD/link"), outside.toUtf8(), Entry::Kind::SymbolicLink}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        // The same path is rewritten on every pass, so each case sees only its own archive.
        const QString archive = work.filePath(QStringLiteral("hostile.zip"));
        // The harmless entry comes first: the whole archive is refused before anything is written.
        ASSERT_TRUE(makeRawZip(
            archive,
            {{QStringLiteral("FORD/VERSION.TXT"), "V1"}, c.hostile, {QStringLiteral("FORD/link/escape.txt"), "x"}}));
        const auto result = VelquorZipTool::unzipFileAtPath(archive, target, true, QString());
        EXPECT_EQ(result.kind, Kind::UnsafeEntry) << result.message.toStdString();
        EXPECT_EQ(entriesBelow(target), QStringList());
        EXPECT_EQ(entriesBelow(outside), QStringList());
        // The card folder may hold only Vehicles, so nothing may land beside the destination
        // either.
        EXPECT_EQ(entriesBelow(work.filePath(QStringLiteral("card"))), QStringList{QStringLiteral("Vehicles")});
    }

    // A link already on the card is never followed, for a folder or a file.
    ASSERT_TRUE(QFile::link(outside, target + QStringLiteral("/FORD")));
    // The on-disk FORD link points at outside, so even a plain entry under FORD would escape
    // through it.
    ASSERT_TRUE(makeRawZip(work.filePath(QStringLiteral("plain.zip")), {{QStringLiteral("FORD/escape.txt"), "x"}}));
    EXPECT_EQ(VelquorZipTool::unzipFileAtPath(work.filePath(QStringLiteral("plain.zip")), target, true, QString()).kind,
              Kind::UnsafeEntry);
    // The folder link is removed so that the next check tests only a file link.
    QFile::remove(target + QStringLiteral("/FORD"));
    // The link points at a file that does not exist yet, so following it would create victim.txt
    // outside; the last check rules that out.
    ASSERT_TRUE(QFile::link(outside + QStringLiteral("/victim.txt"), target + QStringLiteral("/victim.txt")));
    ASSERT_TRUE(makeRawZip(work.filePath(QStringLiteral("file.zip")), {{QStringLiteral("victim.txt"), "x"}}));
    EXPECT_EQ(VelquorZipTool::unzipFileAtPath(work.filePath(QStringLiteral("file.zip")), target, true, QString()).kind,
              Kind::UnsafeEntry);
    EXPECT_EQ(entriesBelow(outside), QStringList());
}

TEST_F(ZipToolTest, AnArchiveReachingOutOfItsPackageFolderIsRefusedBeforeAnythingIsWritten)
{
    FatCard card;
    VELQUOR_REQUIRE_FAT_CARD(card);
    const QString europe = card.mountPath() + QStringLiteral("/Vehicles/Europe");
    ASSERT_TRUE(writeFile(europe + QStringLiteral("/VW/VERSION.TXT"), "V8.20"));
    const auto packages = makeHostileBenzPackages(work.path(), QStringLiteral("zip"));
    // Every hostile package is refused when unpacked into Europe, while the VW folder beside it
    // must keep its one file.
    ASSERT_EQ(packages.size(), 6);

    expectEachRefused(packages, card.mountPath(), europe, europe + QStringLiteral("/VW"),
                      {{QStringLiteral("VERSION.TXT"), "V8.20"}});
}

TEST_F(ZipToolTest, AFullCardIsAnErrorNeverSuccess)
{
    FatCard card(2);
    VELQUOR_REQUIRE_FAT_CARD(card);
    const QString source = work.filePath(QStringLiteral("big"));
    ASSERT_TRUE(writeFile(source + QStringLiteral("/FORD/DIAG/BIG.BIN"), randomBytes(3 * 1024 * 1024, 3)));
    const QString archive = work.filePath(QStringLiteral("big.zip"));
    ASSERT_TRUE(pack(source, archive, QStringLiteral("zip"), archivePassword()));

    // The archive holds one 3 * 1024 * 1024 byte file; the only requirement is that a full card
    // never counts as success.
    const auto result = VelquorZipTool::unzipFileAtPath(archive, card.mountPath(), true, archivePassword());
    // The kernel's vfat says ENOSPC; fusefat answers EPERM when it runs out of clusters.
    EXPECT_TRUE(result.kind == Kind::NoSpace || result.kind == Kind::WriteFailed) << result.message.toStdString();
}

TEST_F(ZipToolTest, ACheckProvesThePasswordAndEveryNameBeforeAnythingIsWritten)
{
    // A package of another password lists its entries with any password at all; the traditional
    // encryption's check byte alone lets one wrong password in 256 through.
    const QString source = work.filePath(QStringLiteral("other"));
    ASSERT_TRUE(writeFile(source + QStringLiteral("/BENZ/VERSION.TXT"), "V29.05"));
    ASSERT_TRUE(writeFile(source + QStringLiteral("/BENZ/DIAG/APPEND.BIN"), randomBytes(300 * 1024, 5)));
    const QString traditional = work.filePath(QStringLiteral("traditional.zip"));
    ASSERT_TRUE(pack(source, traditional, QStringLiteral("zip"), QStringLiteral("another password")));
    // At 1 in 256, 600 tries would let about two wrong passwords through on average (600 / 256 ≈
    // 2.3), so a check that trusted the check byte alone would fail here.
    for (int i = 0; i < 600; ++i) {
        const QString wrong = QStringLiteral("wrong password %1").arg(i);
        const auto result = VelquorZipTool::checkEntries(traditional, wrong, QStringLiteral("BENZ"));
        ASSERT_EQ(result.kind, Kind::WrongPassword) << wrong.toStdString() << ": " << result.message.toStdString();
    }
    EXPECT_TRUE(VelquorZipTool::checkEntries(traditional, QStringLiteral("another password"), QStringLiteral("BENZ"))
                    .succeeded());
    // The same folder is packed again with AES-256 through 7zz, and its exit code is asserted
    // before the archive is used.
    const QString aes = work.filePath(QStringLiteral("aes.zip"));
    QProcess packer;
    packer.setWorkingDirectory(source);
    packer.start(QStringLiteral("7zz"),
                 {QStringLiteral("a"), QStringLiteral("-tzip"), QStringLiteral("-bso0"), QStringLiteral("-bsp0"),
                  QStringLiteral("-panother password"), QStringLiteral("-mem=AES256"), aes, QStringLiteral("BENZ")});
    ASSERT_TRUE(packer.waitForFinished(60000) && packer.exitCode() == 0);
    // The AES archive was packed with "another password", so the package password must be refused
    // here too.
    EXPECT_EQ(VelquorZipTool::checkEntries(aes, archivePassword(), QStringLiteral("BENZ")).kind, Kind::WrongPassword);

    // Names a FAT card cannot hold would fail only once the package folder is half written.
    FatCard card;
    VELQUOR_REQUIRE_FAT_CARD(card);
    const QString europe = card.mountPath() + QStringLiteral("/Vehicles/Europe");
    ASSERT_TRUE(writeFile(europe + QStringLiteral("/BENZ/VERSION.TXT"), "V29.00"));
    const auto packages = makeUnfitNameBenzPackages(work.path(), QStringLiteral("zip"));
    ASSERT_EQ(packages.size(), 5);
    // Here the folder to keep is all of Europe, so a stray BENZ entry or a new sibling folder
    // would also show up.
    expectEachRefused(packages, card.mountPath(), europe, europe, {{QStringLiteral("BENZ/VERSION.TXT"), "V29.00"}});

    // A card path holds 256 characters below the root, the folders above the package's included.
    const QString deep = QStringLiteral("BENZ/") + QString(100, u'D') + u'/' + QString(140, u'F');
    const QString longPath = work.filePath(QStringLiteral("long.zip"));
    ASSERT_TRUE(makeRawZip(longPath, {{deep, "deep"}}));
    EXPECT_TRUE(VelquorZipTool::checkEntries(longPath, archivePassword(), QStringLiteral("BENZ")).succeeded());
    EXPECT_EQ(
        VelquorZipTool::checkEntries(longPath, archivePassword(),
                                     VelquorPackagePlace(QStringLiteral("BENZ"), QStringLiteral("Vehicles/Europe")))
            .kind,
        Kind::UnsafeEntry);
}

TEST_F(ZipToolTest, AReadOnlyCardIsAnErrorOfItsOwn)
{
    FatCard card;
    VELQUOR_REQUIRE_FAT_CARD(card);
    ASSERT_TRUE(writeFile(card.mountPath() + QStringLiteral("/Scan/VERSION.TXT"), "V3.10"));
    // The stale VERSION.TXT is written first, so the card already holds a file the unpack would
    // have to replace.
    ASSERT_TRUE(card.remountReadOnly());
    QMap<QString, QByteArray> contents;
    const QString archive = makePackage(&contents);

    const auto result = VelquorZipTool::unzipFileAtPath(archive, card.mountPath(), true, archivePassword());
    // A read-only card must get its own kind, not the general write failure.
    EXPECT_EQ(result.kind, Kind::WriteProtected) << result.message.toStdString();
}
