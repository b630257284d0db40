#pragma once

#include <QString>

#include <memory>

class FatCard;

// A small file system of its own at a folder, for the cases where a disk fills up: a tmpfs mounted
// on the folder where mounting is allowed, else a FAT image (FatCard) the folder is made a link to.
// What was in the folder is hidden meanwhile (the link replaces it when it is empty). When the object
// goes, the folder is an empty plain folder again; nothing may hold a file on the disk by then.
class SmallDisk
{
public:
    SmallDisk(const QString &folder, int megabytes);
    ~SmallDisk();
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    bool ready() const { return m_ready; }
    QString skipReason() const { return m_skipReason; }
    // "tmpfs" or "fat".
    QString kind() const { return m_kind; }
    // Free bytes of the disk for an ordinary user of it.
    qint64 freeBytes() const;

private:
    QString m_folder;
    QString m_kind;
    QString m_skipReason;
    bool m_ready = false;
    std::unique_ptr<FatCard> m_card;
};

#define VELQUOR_REQUIRE_SMALL_DISK(disk)                                                                               \
    if (!(disk).ready())                                                                                               \
    GTEST_SKIP() << (disk).skipReason().toStdString()
