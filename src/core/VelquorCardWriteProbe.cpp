#include "VelquorCardWriteProbe.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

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
    for (int attempt = 0; attempt < 8; ++attempt) {
        // A short 8.3 name: the card keeps no long-name entries for it.
        const QString name =
            QStringLiteral("VQ%1.TMP").arg(QRandomGenerator::global()->bounded(0x1000000), 6, 16, QLatin1Char('0'));
        const QByteArray path = QFile::encodeName(target + QLatin1Char('/') + name.toUpper());
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return errno;
        }
        ::close(fd);
        return ::unlink(path.constData()) == 0 ? 0 : errno;
    }
    return EEXIST;
}

bool VelquorCardWriteProbe::isWriteProtection(int error)
{
    return error == EROFS || error == EACCES;
}
