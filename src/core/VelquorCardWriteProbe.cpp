#include "VelquorCardWriteProbe.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

int VelquorCardWriteProbe::probe(const QString &folder, const QString &root)
{
    const QString top = QDir::cleanPath(root);
    QString target = QDir::cleanPath(folder);
    while (!QFileInfo(target).isDir() && target.size() > top.size() && target.startsWith(top))
        target = QFileInfo(target).path();
    if (!QFileInfo(target).isDir())
        return ENOENT;
    // One fixed short 8.3 name (the card keeps no long-name entries for it), which no package may
    // bring: a probe file a kill left behind is found and taken away by the next probe there.
    const QByteArray path = QFile::encodeName(target + QLatin1Char('/') + probeName());
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST && attempt == 0 && ::unlink(path.constData()) == 0)
                continue;
            return errno;
        }
        ::close(fd);
        return ::unlink(path.constData()) == 0 ? 0 : errno;
    }
    return EEXIST;
}

const QString &VelquorCardWriteProbe::probeName()
{
    static const QString name = QStringLiteral("VELQUOR.WPT");
    return name;
}

bool VelquorCardWriteProbe::isWriteProtection(int error)
{
    return error == EROFS || error == EACCES;
}
