/*
 * Gives a folder a small file system of its own. It first mounts a tmpfs of the given size on the
 * folder itself; if that mount call fails, it makes a FatCard image and puts a symbolic link to
 * the card's mount point in the folder's place. m_kind records which way was taken, and the
 * destructor undoes only that one.
 */
#include "SmallDisk.h"

#include "FatCard.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

#include <cerrno>
#include <cstring>

#include <sys/mount.h>

SmallDisk::SmallDisk(const QString &folder, int megabytes) : m_folder(QDir::cleanPath(folder))
{
    QDir().mkpath(m_folder);
    const QByteArray path = QFile::encodeName(m_folder);
    const QByteArray options = "size=" + QByteArray::number(megabytes) + "m,mode=0755";
    // Needs the right to mount; setuid programs and device files are refused on the disk.
    if (::mount("tmpfs", path.constData(), "tmpfs", MS_NOSUID | MS_NODEV, options.constData()) == 0) {
        m_kind = QStringLiteral("tmpfs");
        m_ready = true;
        return;
    }
    // Read at once: making the FatCard below runs processes and file calls that can change errno.
    const QString mountError = QString::fromLocal8Bit(std::strerror(errno));
    m_card = std::make_unique<FatCard>(megabytes);
    if (!m_card->mounted()) {
        m_skipReason = QStringLiteral("no small disk: tmpfs cannot be mounted (%1), nor a FAT image (%2)")
                           .arg(mountError, m_card->skipReason());
        m_card.reset();
        return;
    }
    // The link can only take the folder's name once the folder is gone; on failure a plain folder
    // is made again so the caller finds one there.
    if (!QDir(m_folder).removeRecursively() || !QFile::link(m_card->mountPath(), m_folder)) {
        m_skipReason = QStringLiteral("no small disk: %1 cannot be made a link to a FAT image").arg(m_folder);
        m_card.reset();
        QDir().mkpath(m_folder);
        return;
    }
    m_kind = QStringLiteral("fat");
    m_ready = true;
}

SmallDisk::~SmallDisk()
{
    if (m_kind == QLatin1String("tmpfs")) {
        const QByteArray path = QFile::encodeName(m_folder);
        // A file still open on it would keep a plain unmount waiting: the disk goes from the folder anyway.
        if (::umount(path.constData()) != 0)
            ::umount2(path.constData(), MNT_DETACH);
    } else if (m_kind == QLatin1String("fat")) {
        // The link goes first, then the card unmounts and its temporary folder goes, then the
        // empty folder is made again.
        QFile::remove(m_folder); // the link
        m_card.reset();
        QDir().mkpath(m_folder);
    }
}

qint64 SmallDisk::freeBytes() const
{
    return QStorageInfo(m_folder).bytesAvailable();
}
