/*
 * Builds archive fixtures at test time by running 7zz as a child process or, for names 7zz cannot
 * be given, by writing zip entries one by one with libzip; it also reads folder trees back into
 * maps that tests compare. pack stores a folder's contents relative to it, while packAsNamed
 * stores paths exactly as they are written. Each package maker writes its source files first, then
 * one archive per case, and returns an empty list as soon as any step fails, so a caller gets
 * every case or none.
 */
#include "TestArchives.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>

#include <sys/stat.h>
#include <zip.h>

namespace TestArchives {

// One fixed value, so every archive made here opens with the same password.
QString archivePassword()
{
    return QStringLiteral("Xq3.lantermovex.qz#%!&*");
}

bool writeFile(const QString &path, const QByteArray &content)
{
    // Parent folders are made first; a failed open or a short write both answer false.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

QByteArray randomBytes(qsizetype size, quint32 seed)
{
    // Uninitialized is enough because every byte is overwritten; the same seed always gives the
    // same bytes, and only the low 8 bits of each 32-bit draw are kept.
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(seed);
    for (char &byte : bytes)
        byte = char(generator.generate() & 0xff);
    return bytes;
}

bool pack(const QString &sourceDir, const QString &archive, const QString &type, const QString &password)
{
    // -y answers every prompt with yes, -bso0 and -bsp0 silence the normal output and the
    // progress, and -mx=1 asks for the fastest compression.
    QStringList arguments{QStringLiteral("a"),     QStringLiteral("-t") + type, QStringLiteral("-y"),
                          QStringLiteral("-bso0"), QStringLiteral("-bsp0"),     QStringLiteral("-mx=1")};
    if (!password.isEmpty()) {
        arguments << QStringLiteral("-p") + password;
        // Only 7z can encrypt the list of names as well; a zip keeps its names readable.
        if (type == QLatin1String("7z"))
            arguments << QStringLiteral("-mhe=on");
    }
    arguments << QFileInfo(archive).absoluteFilePath();
    // The names are relative to sourceDir, which becomes the working directory below; hidden
    // entries are included and sorted by name.
    arguments << QDir(sourceDir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    QProcess process;
    process.setWorkingDirectory(sourceDir);
    process.start(QStringLiteral("7zz"), arguments);
    // False when 7zz does not end within 120 seconds, crashes, or exits with a non-zero code.
    return process.waitForFinished(120000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool packAsNamed(const QString &workingDir, const QString &archive, const QString &type, const QString &password,
                 const QStringList &paths)
{
    // -spf keeps full paths as given, ".." and absolute ones included, and -snl stores a link as a
    // link instead of the file it points to.
    QStringList arguments{QStringLiteral("a"),     QStringLiteral("-t") + type,    QStringLiteral("-y"),
                          QStringLiteral("-bso0"), QStringLiteral("-bsp0"),        QStringLiteral("-spf"),
                          QStringLiteral("-snl"),  QStringLiteral("-p") + password};
    if (type == QLatin1String("7z"))
        arguments << QStringLiteral("-mhe=on");
    arguments << QFileInfo(archive).absoluteFilePath() << paths;
    QProcess process;
    process.setWorkingDirectory(workingDir);
    process.start(QStringLiteral("7zz"), arguments);
    return process.waitForFinished(120000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// The source tree is package/ with sibling files beside it: "package/../escape.txt" lands in
// hostile-source/, so "../escape.txt" named from package/ is a real file outside the working
// folder. dup.bin and DUP.BIN can only both exist on a file system that tells letter case apart.
QList<HostilePackage> makeHostileBenzPackages(const QString &workDir, const QString &type)
{
    const QString source = workDir + QStringLiteral("/hostile-source/package");
    const QString absolute = workDir + QStringLiteral("/hostile-source/absolute.txt");
    bool made = writeFile(source + QStringLiteral("/BENZ/VERSION.TXT"), "V12.35") &&
                writeFile(source + QStringLiteral("/VW/VERSION.TXT"), "BENZ was here") &&
                writeFile(source + QStringLiteral("/../escape.txt"), "out") && writeFile(absolute, "out") &&
                writeFile(source + QStringLiteral("/BENZ/dup.bin"), "lower") &&
                writeFile(source + QStringLiteral("/BENZ/DUP.BIN"), "upper") &&
                writeFile(source + QStringLiteral("/BENZ/.VELQUOR-UNFINISHED"), "planted\nVW\n");
    // QFile::link fails when the name already exists, so an old link is removed and a second run
    // in the same workDir still succeeds.
    QFile::remove(source + QStringLiteral("/BENZ/link"));
    made = made && QFile::link(workDir, source + QStringLiteral("/BENZ/link"));
    if (!made)
        return {};
    const QString version = QStringLiteral("BENZ/VERSION.TXT");
    const QList<QPair<QString, QStringList>> cases{
        {QStringLiteral("outside its folder"), {version, QStringLiteral("VW/VERSION.TXT")}},
        {QStringLiteral("dot-dot"), {version, QStringLiteral("../escape.txt")}},
        {QStringLiteral("absolute"), {version, absolute}},
        {QStringLiteral("link"), {version, QStringLiteral("BENZ/link")}},
        {QStringLiteral("letter case"), {version, QStringLiteral("BENZ/dup.bin"), QStringLiteral("BENZ/DUP.BIN")}},
        {QStringLiteral("planted mark"), {version, QStringLiteral("BENZ/.VELQUOR-UNFINISHED")}},
    };
    QList<HostilePackage> packages;
    for (const auto &[label, paths] : cases) {
        // Spaces in the label become dashes: "letter case" with type "7z" gives
        // workDir/hostile-letter-case.7z.
        const QString archive =
            workDir + QStringLiteral("/hostile-%1.%2").arg(QString(label).replace(QLatin1Char(' '), u'-'), type);
        // 7zz "a" adds to an archive that already exists, so an old one is removed first.
        QFile::remove(archive);
        if (!packAsNamed(source, archive, type, archivePassword(), paths))
            return {};
        packages.append({label, archive});
    }
    return packages;
}

QList<HostilePackage> makeUnfitNameBenzPackages(const QString &workDir, const QString &type)
{
    // The long name is 296 letters plus ".TXT", 300 characters in all, under "BENZ/".
    const QList<QPair<QString, QString>> cases{
        {QStringLiteral("colon"), QStringLiteral("BENZ/A:B.TXT")},
        {QStringLiteral("question mark"), QStringLiteral("BENZ/Q?.TXT")},
        {QStringLiteral("300 characters"), QStringLiteral("BENZ/") + QString(296, u'L') + QStringLiteral(".TXT")},
        {QStringLiteral("control character"), QStringLiteral("BENZ/C\x01X.TXT")},
        {QStringLiteral("trailing dot"), QStringLiteral("BENZ/DOT.")},
        {QStringLiteral("trailing space"), QStringLiteral("BENZ/DIAG /X.BIN")},
    };
    const QString source = workDir + QStringLiteral("/unfit-source");
    if (!writeFile(source + QStringLiteral("/BENZ/VERSION.TXT"), "V12.35"))
        return {};
    QList<HostilePackage> packages;
    for (const auto &[label, name] : cases) {
        const QString archive =
            workDir + QStringLiteral("/unfit-%1.%2").arg(QString(label).replace(QLatin1Char(' '), u'-'), type);
        QFile::remove(archive);
        bool made = false;
        if (type == QLatin1String("zip")) {
            // The zip list has no control-character case, so it holds one package fewer than the
            // 7z list.
            if (name.contains(u'\x01'))
                continue;
            made = makeRawZip(archive, {{QStringLiteral("BENZ/VERSION.TXT"), "V12.35"}, {name, "unfit"}});
        } else if (packAsNamed(source, archive, type, archivePassword(), {QStringLiteral("BENZ/VERSION.TXT")})) {
            // Added under the name given, which no file of ours could have.
            QProcess process;
            // A second 7zz run adds to the archive just made: -si followed by a name reads the
            // entry's content from standard input and stores it under that name, even one no file
            // on disk could have.
            process.start(QStringLiteral("7zz"),
                          {QStringLiteral("a"), QStringLiteral("-t") + type, QStringLiteral("-bso0"),
                           QStringLiteral("-bsp0"), QStringLiteral("-p") + archivePassword(), QStringLiteral("-mhe=on"),
                           QStringLiteral("-si") + name, archive});
            // Closing the write channel gives 7zz the end of its input; without it, 7zz would keep
            // waiting until the timeout.
            process.write("unfit");
            process.closeWriteChannel();
            made = process.waitForFinished(120000) && process.exitStatus() == QProcess::NormalExit &&
                   process.exitCode() == 0;
        }
        if (!made)
            return {};
        packages.append({label, archive});
    }
    return packages;
}

bool makeRawZip(const QString &archive, const QList<RawEntry> &entries)
{
    int error = 0;
    // ZIP_TRUNCATE replaces any archive already at that path.
    zip_t *zip = zip_open(QFile::encodeName(archive).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!zip)
        return false;
    // Each pointer handed to libzip points into a QByteArray's own data, which stays in place as
    // the list grows; a last argument of 0 tells libzip not to free it.
    QList<QByteArray> keep; // libzip reads the buffers when the archive is closed
    for (const RawEntry &entry : entries) {
        const QByteArray name = entry.name.toUtf8();
        zip_int64_t index = -1;
        if (entry.kind == RawEntry::Kind::Directory) {
            index = zip_dir_add(zip, name.constData(), ZIP_FL_ENC_UTF_8);
        } else {
            keep.append(entry.content);
            zip_source_t *source = zip_source_buffer(zip, keep.last().constData(), zip_uint64_t(keep.last().size()), 0);
            index = source ? zip_file_add(zip, name.constData(), source, ZIP_FL_ENC_UTF_8) : -1;
            // libzip takes over a source only when adding it succeeds, so a rejected source is
            // freed here.
            if (index < 0 && source)
                zip_source_free(source);
        }
        if (index < 0) {
            // Drops the archive without writing it, so a failure leaves no partial file behind.
            zip_discard(zip);
            return false;
        }
        // A link is stored as a file whose content is its target, marked by the Unix mode bits
        // S_IFLNK and 0777 in the upper 16 bits of the external attributes, the way Unix zip tools
        // mark links.
        if (entry.kind == RawEntry::Kind::SymbolicLink)
            zip_file_set_external_attributes(zip, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX, (S_IFLNK | 0777u) << 16);
    }
    return zip_close(zip) == 0;
}

QMap<QString, QByteArray> filesBelow(const QString &dir)
{
    QMap<QString, QByteArray> files;
    // Links are skipped, and a file that cannot be opened is left out of the map without any
    // notice.
    QDirIterator it(dir, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            files.insert(QDir(dir).relativeFilePath(path), file.readAll());
    }
    return files;
}

QMap<QString, QByteArray> below(const QMap<QString, QByteArray> &files, const QString &folder)
{
    QMap<QString, QByteArray> result;
    // The slash keeps "BENZ" from also matching "BENZX/..."; keys lose the prefix, so
    // "BENZ/VERSION.TXT" under "BENZ" becomes "VERSION.TXT".
    const QString prefix = folder + QLatin1Char('/');
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        if (it.key().startsWith(prefix))
            result.insert(it.key().mid(prefix.size()), it.value());
    }
    return result;
}

QStringList entriesBelow(const QString &dir)
{
    QStringList entries;
    // System also lists entries such as broken links; sorting makes the list independent of the
    // order of traversal.
    QDirIterator it(dir, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        entries.append(QDir(dir).relativeFilePath(it.next()));
    entries.sort();
    return entries;
}

} // namespace TestArchives
