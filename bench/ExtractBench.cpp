// Extraction through LzmaTool (7z) and VelquorZipTool (zip), each checking the entry list first as
// the installer has them do, against a direct `7zz x` of the same archive, in alternating rounds
// (`--rounds N`, five by default).
#include "BenchSupport.h"

#include "core/LzmaTool.h"
#include "core/VelquorZipTool.h"

#include <QCoreApplication>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString password = QStringLiteral("Xq3.lantermovex.qz#%!&*");
    QTemporaryDir work(QDir::tempPath() + QStringLiteral("/velquor-bench-extract-XXXXXX"));
    const QString source = work.filePath(QStringLiteral("source/Scan/FORD"));
    // A package as the service ships them: a few large data files and many small ones.
    for (int i = 0; i < 4; ++i)
        bench::writeRandomFile(source + QStringLiteral("/data%1.bin").arg(i), 100 * 1000 * 1000, 7 + i);
    for (int i = 0; i < 500; ++i)
        bench::writeRandomFile(source + QStringLiteral("/lang/text%1.cfg").arg(i), 20 * 1000, 1000 + i);
    auto make = [&](const QString &type) {
        const QString archive = work.filePath(QStringLiteral("FORD_V1.00.") + type);
        QStringList arguments{QStringLiteral("a"), QStringLiteral("-t") + type, QStringLiteral("-mx1"),
                              QStringLiteral("-p") + password};
        if (type == QLatin1String("7z"))
            arguments << QStringLiteral("-mhe=on");
        QProcess process;
        process.setWorkingDirectory(work.filePath(QStringLiteral("source")));
        process.start(QStringLiteral("7zz"), arguments << archive << QStringLiteral("Scan"));
        process.waitForFinished(-1);
        return process.exitCode() == 0 ? archive : QString();
    };
    const QString sevenZip = make(QStringLiteral("7z"));
    const QString zip = make(QStringLiteral("zip"));
    if (sevenZip.isEmpty() || zip.isEmpty())
        return 1;

    // Rounds of each into fresh folders, taking turns at going first, each after the disk settled: a
    // run right after another is slower (the disk is still busy with the 400 MB before). A run that
    // did not give the package fails the bench: its time would flatter it.
    const int rounds = bench::rounds(app.arguments());
    bool whole = true;
    auto side = [&](const QString &name, const QString &folder, const std::function<void(const QString &)> &extract) {
        return bench::Side{name, [&, folder, extract](int round) {
                               const QString to = work.filePath(folder + QString::number(round));
                               const double seconds = bench::timed([&] { extract(to); });
                               whole = whole && QFileInfo(to + QStringLiteral("/Scan/FORD/data3.bin")).size() ==
                                                    100 * 1000 * 1000;
                               QDir(to).removeRecursively();
                               return seconds;
                           }};
    };
    auto direct = [&](const QString &archive) {
        return side(QStringLiteral("7zz x"), QStringLiteral("direct"), [&, archive](const QString &to) {
            bench::run(QStringLiteral("7zz"),
                       {QStringLiteral("x"), QStringLiteral("-y"), QStringLiteral("-o") + to, archive}, {},
                       password.toUtf8() + '\n');
        });
    };

    // The installer checks an archive's entries, then extracts it. A tool of its own each round: a
    // check remembered from the round before would spare the next one its listing.
    bench::Side viaLzma = side(QStringLiteral("LzmaTool"), QStringLiteral("tool"), [&](const QString &to) {
        LzmaTool tool;
        if (tool.checkArchive(sevenZip, password, LzmaTool::FileType7z, QStringLiteral("Scan")) ==
            LzmaTool::EntryCheck::Passed)
            tool.decompressWithPath(sevenZip, password, LzmaTool::FileType7z, to, nullptr, QStringLiteral("Scan"));
    });
    bench::Side direct7z = direct(sevenZip);
    bench::alternate(rounds, {&viaLzma, &direct7z});
    const bench::Spread sevenZipRatio = bench::compare("7z extract 400 MB (target median <= 1.1)", viaLzma, direct7z);

    bench::Side viaZip = side(QStringLiteral("VelquorZipTool"), QStringLiteral("tool"), [&](const QString &to) {
        if (VelquorZipTool::checkEntries(zip, password, QStringLiteral("Scan")).succeeded())
            VelquorZipTool::unzipFileAtPath(zip, to, true, password, {}, nullptr, QStringLiteral("Scan"));
    });
    bench::Side directZip = direct(zip);
    bench::alternate(rounds, {&viaZip, &directZip});
    // Reported, with no target: libzip's decryption of a password zip, not the card, bounds it.
    bench::compare("zip extract 400 MB (reported)", viaZip, directZip);
    if (!whole) {
        std::fprintf(stderr, "an extraction did not give the package\n");
        return 1;
    }
    return sevenZipRatio.median <= 1.1 ? 0 : 3;
}
