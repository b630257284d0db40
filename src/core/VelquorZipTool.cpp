/*
 * Unpacks a zip archive with libzip into a destination folder, or only checks an archive's entries
 * and password without writing. Both public functions open the archive through openArchive and
 * hand it to an Extraction, whose plan() passes each entry name and kind through
 * VelquorArchiveEntryCheck and records its index, path components, encryption and size.
 * checkEntries then proves the password by reading the smallest encrypted entry whole.
 * unzipFileAtPath instead runs: it makes each entry's folders without following links and streams
 * each file in chunks into a newly created file. Progress is reported as (bytes done, bytes
 * total), a shared atomic flag stops work between entries and chunks, and every error becomes a
 * Result kind with a message.
 */
#include "VelquorZipTool.h"

#include "core/VelquorArchiveEntryCheck.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QStringList>

#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

namespace {

using Result = VelquorZipTool::Result;
using Kind = Result::Kind;

// Bytes asked of zip_fread per call, and the size of the buffer readWhole allocates for each entry
// it reads: 262144.
constexpr zip_uint64_t ChunkSize = 256 * 1024;

// Builds a Result with only kind and message set; the public functions return a default Result {}
// when nothing failed.
Result failure(Kind kind, const QString &message)
{
    Result result;
    result.kind = kind;
    result.message = message;
    return result;
}

// A failed system call on the destination, as a result.
Result writeFailure(int error, const QString &what, const QString &path)
{
    // Not EPERM: a FAT card through FUSE gives it for a write that finds the card full.
    const Kind kind = (error == ENOSPC || error == EDQUOT)  ? Kind::NoSpace
                      : (error == EROFS || error == EACCES) ? Kind::WriteProtected
                                                            : Kind::WriteFailed;
    // For example, ENOSPC while writing gives kind NoSpace and a message of "Cannot write", the
    // path, and the system's text for that error.
    return failure(kind, QStringLiteral("%1 %2: %3").arg(what, path, QString::fromLocal8Bit(std::strerror(error))));
}

// Deleter for ArchiveHandle: zip_discard closes the archive without writing anything back, which
// fits an archive opened read-only.
struct ArchiveCloser
{
    void operator()(zip_t *archive) const { zip_discard(archive); }
};
using ArchiveHandle = std::unique_ptr<zip_t, ArchiveCloser>;

// Deleter for EntryHandle; where the close's result matters (the checksum), the code calls
// release() and then zip_fclose itself, so this deleter only closes on early returns.
struct FileCloser
{
    void operator()(zip_file_t *file) const { zip_fclose(file); }
};
using EntryHandle = std::unique_ptr<zip_file_t, FileCloser>;

// One entry to extract, as plan() recorded it; index is libzip's entry index, used again to open
// the entry later.
struct Entry
{
    zip_uint64_t index = 0;
    QStringList components; // below the destination
    bool directory = false;
    bool encrypted = false;
    // Uncompressed size from zip_stat, 0 for a folder or when the stat gives no size; readWhole
    // expects exactly this many bytes.
    quint64 size = 0;
};

bool isSymbolicLink(zip_t *archive, zip_uint64_t index)
{
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) != 0)
        return false;
    // On Unix-made archives the upper 16 bits of the external attributes hold st_mode: attributes
    // 0xA1FF0000 shift to 0xA1FF, and masking with S_IFMT leaves S_IFLNK. Any other system, or a
    // failed read of the attributes, counts as no link.
    return system == ZIP_OPSYS_UNIX && ((attributes >> 16) & S_IFMT) == S_IFLNK;
}

// A name ending in a slash or a backslash marks a folder by itself; otherwise the Unix mode bits
// decide, as for links.
bool isDirectoryEntry(zip_t *archive, zip_uint64_t index, const QString &name)
{
    if (name.endsWith(QLatin1Char('/')) || name.endsWith(QLatin1Char('\\')))
        return true;
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) != 0)
        return false;
    return system == ZIP_OPSYS_UNIX && ((attributes >> 16) & S_IFMT) == S_IFDIR;
}

// Missing or wrong password codes become WrongPassword; every other code, and a checksum error on
// an unencrypted entry, becomes CorruptArchive.
Kind readFailureKind(int zipError, bool encrypted)
{
    if (zipError == ZIP_ER_WRONGPASSWD || zipError == ZIP_ER_NOPASSWD)
        return Kind::WrongPassword;
    // With the traditional encryption a wrong password passes its check byte once in 256 tries
    // and only the checksum shows it.
    if (zipError == ZIP_ER_CRC && encrypted)
        return Kind::WrongPassword;
    return Kind::CorruptArchive;
}

// Paths reach the system calls in the file system's local 8-bit encoding.
QByteArray encoded(const QString &path)
{
    return QFile::encodeName(path);
}

// Makes sure every folder of the entry's path exists below the destination, never through a link.
std::optional<Result> makeFolders(const QString &destination, const QStringList &components, qsizetype count)
{
    // The path grows one component at a time, so each folder is checked before the next is made
    // below it: components {"A","B","f.bin"} with count 2 check or create dest/A, then dest/A/B.
    QString path = destination;
    for (qsizetype i = 0; i < count; ++i) {
        path += QLatin1Char('/') + components.at(i);
        struct stat info;
        // lstat rather than stat, so a link at any level is seen as the link itself.
        if (::lstat(encoded(path).constData(), &info) != 0) {
            if (errno != ENOENT)
                return writeFailure(errno, QStringLiteral("Cannot read"), path);
            // EEXIST is tolerated for a folder made by someone else between the lstat and the
            // mkdir; the second lstat then looks at what really stands there.
            if (::mkdir(encoded(path).constData(), 0777) != 0 && errno != EEXIST)
                return writeFailure(errno, QStringLiteral("Cannot create the folder"), path);
            if (::lstat(encoded(path).constData(), &info) != 0)
                return writeFailure(errno, QStringLiteral("Cannot read"), path);
        }
        if (S_ISLNK(info.st_mode))
            return failure(Kind::UnsafeEntry, QStringLiteral("A link stands on the way at %1").arg(path));
        if (!S_ISDIR(info.st_mode))
            return failure(Kind::WriteFailed, QStringLiteral("A file stands where a folder belongs: %1").arg(path));
    }
    return std::nullopt;
}

// Loops because write may take fewer bytes than asked and retries on EINTR; on false, errno is
// still the failed write's, which the caller turns into a Result.
bool writeAll(int fd, const char *data, qint64 size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size_t(size));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
}

// plan() must run before provePassword() or run(), since both work only on the entries it
// recorded. The archive is borrowed from the caller's ArchiveHandle, and the progress handler is
// held by reference, so both must outlive the Extraction.
class Extraction
{
public:
    Extraction(zip_t *archive, const QString &destination, bool overwrite,
               const VelquorZipTool::ProgressHandler &progress, const std::atomic<bool> *stop)
        : m_archive(archive), m_destination(destination), m_overwrite(overwrite), m_progress(progress), m_stop(stop)
    {}

    // Reads and checks every entry name before anything is written.
    std::optional<Result> plan(const VelquorPackagePlace &place)
    {
        using EntryKind = VelquorArchiveEntryCheck::EntryKind;
        // The check sees every name in archive order through add(), then finish() for what can
        // only be judged over the whole set.
        VelquorArchiveEntryCheck check(place);
        const zip_int64_t count = zip_get_num_entries(m_archive, 0);
        if (count < 0)
            return failure(Kind::CorruptArchive, QStringLiteral("The archive's entries cannot be read"));
        for (zip_uint64_t index = 0; index < zip_uint64_t(count); ++index) {
            // ZIP_FL_ENC_GUESS has libzip hand names over as UTF-8, guessing the encoding when the
            // archive does not state it.
            const char *rawName = zip_get_name(m_archive, index, ZIP_FL_ENC_GUESS);
            zip_stat_t stat;
            zip_stat_init(&stat);
            if (!rawName || zip_stat_index(m_archive, index, 0, &stat) != 0)
                return failure(Kind::CorruptArchive, QStringLiteral("Entry %1 cannot be read").arg(index));
            const QString name = QString::fromUtf8(rawName);
            const bool directory = isDirectoryEntry(m_archive, index, name);
            const EntryKind kind = isSymbolicLink(m_archive, index) ? EntryKind::Link
                                   : directory                      ? EntryKind::Folder
                                                                    : EntryKind::File;
            if (!check.add(name, kind))
                return failure(Kind::UnsafeEntry, check.reason());
            const QStringList components = *VelquorArchiveEntryCheck::componentsOf(name);
            // An entry whose path has no components is checked but not recorded.
            if (components.isEmpty())
                continue;
            Entry entry;
            entry.index = index;
            entry.components = components;
            entry.directory = directory;
            // Counts as encrypted only when zip_stat reports an encryption method and that method
            // is not none.
            entry.encrypted = (stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE;
            entry.size = entry.directory || !(stat.valid & ZIP_STAT_SIZE) ? 0 : stat.size;
            // The total sums file sizes only and is the denominator of every progress report.
            m_total += entry.size;
            m_entries.push_back(entry);
        }
        if (!check.finish())
            return failure(Kind::UnsafeEntry, check.reason());
        return std::nullopt;
    }

    // Reads the smallest encrypted entry whole, writing nothing: the password is then known to be
    // right (or the entry damaged).
    std::optional<Result> provePassword()
    {
        // Example with encrypted sizes 0, 500, 120 in that order: 0 is taken first, 500 replaces
        // it because an empty one proves little, then 120 replaces 500; an empty entry stays
        // chosen only when no nonempty one exists.
        const Entry *smallest = nullptr;
        for (const Entry &entry : m_entries) {
            if (entry.directory || !entry.encrypted)
                continue;
            // An empty entry proves little: nothing follows its check byte.
            const bool better =
                !smallest || (smallest->size == 0 && entry.size > 0) || (entry.size > 0 && entry.size < smallest->size);
            if (better)
                smallest = &entry;
        }
        if (!smallest)
            return std::nullopt; // nothing encrypted: any password opens it
        const QString name = smallest->components.join(QLatin1Char('/'));
        EntryHandle source(zip_fopen_index(m_archive, smallest->index, 0));
        if (!source)
            return failure(readFailureKind(zip_error_code_zip(zip_get_error(m_archive)), true),
                           QStringLiteral("Cannot open the entry %1: %2")
                               .arg(name, QString::fromUtf8(zip_error_strerror(zip_get_error(m_archive)))));
        // With the wrong key the data inflates into nonsense or fails its checksum.
        const auto readOnly = [](const char *, qint64) -> std::optional<Result> { return std::nullopt; };
        // Passing true makes undecodable compressed data count as a wrong password rather than as
        // damage.
        if (auto refused = readWhole(source.get(), *smallest, true, readOnly))
            return refused;
        // zip_fclose reports the entry's checksum result; the handle is released first so the
        // deleter does not close it a second time.
        if (zip_fclose(source.release()) != 0)
            return failure(Kind::WrongPassword, QStringLiteral("The entry %1 does not match its checksum").arg(name));
        return std::nullopt;
    }

    Result run()
    {
        // The destination is made up front and must be a folder; progress starts at (0, total)
        // before any entry.
        if (!QDir().mkpath(m_destination) || !QFileInfo(m_destination).isDir())
            return failure(Kind::WriteFailed, QStringLiteral("Cannot create the folder %1").arg(m_destination));
        report();
        for (const Entry &entry : m_entries) {
            // A stop is seen here between entries and, inside readWhole, between chunks.
            if (stopRequested())
                return stopped();
            // A folder entry makes all its components, a file entry only the folders above it:
            // "A/B/f.bin" makes A and A/B.
            const qsizetype folders = entry.directory ? entry.components.size() : entry.components.size() - 1;
            if (auto error = makeFolders(m_destination, entry.components, folders))
                return *error;
            if (entry.directory)
                continue;
            if (auto error = extractFile(entry))
                return *error;
        }
        return {};
    }

private:
    // Reads the open entry to its end, handing each chunk to `take`, which may refuse it. A read
    // error, a stop or fewer bytes than the entry claims end it. While the password is proved, data
    // that cannot be inflated means the wrong key.
    template <typename Take>
    std::optional<Result> readWhole(zip_file_t *source, const Entry &entry, bool provingPassword, Take take)
    {
        const QString name = entry.components.join(QLatin1Char('/'));
        std::vector<char> buffer(ChunkSize);
        quint64 received = 0;
        for (;;) {
            const zip_int64_t read = zip_fread(source, buffer.data(), ChunkSize);
            if (read < 0) {
                // The file's own error tells why the read failed, rather than the archive's.
                const int error = zip_error_code_zip(zip_file_get_error(source));
                const Kind kind = provingPassword && error == ZIP_ER_COMPRESSED_DATA
                                      ? Kind::WrongPassword
                                      : readFailureKind(error, entry.encrypted);
                return failure(kind, QStringLiteral("Cannot read the entry %1: %2")
                                         .arg(name, QString::fromUtf8(zip_file_strerror(source))));
            }
            if (read == 0)
                break;
            if (stopRequested())
                return stopped();
            if (auto refused = take(buffer.data(), qint64(read)))
                return refused;
            received += quint64(read);
        }
        // Compared with the size plan() recorded, so data that ends early counts as damage even
        // when every read succeeded.
        if (received != entry.size)
            return failure(Kind::CorruptArchive, QStringLiteral("The entry %1 is shorter than it says").arg(name));
        return std::nullopt;
    }

    std::optional<Result> extractFile(const Entry &entry)
    {
        // Example: destination "/card/Vehicles" and components {"EU","x.bin"} give
        // "/card/Vehicles/EU/x.bin".
        const QString path = m_destination + QLatin1Char('/') + entry.components.join(QLatin1Char('/'));
        struct stat info;
        if (::lstat(encoded(path).constData(), &info) == 0) {
            if (S_ISLNK(info.st_mode))
                return failure(Kind::UnsafeEntry, QStringLiteral("A link stands at %1").arg(path));
            if (S_ISDIR(info.st_mode))
                return failure(Kind::WriteFailed, QStringLiteral("A folder stands where a file belongs: %1").arg(path));
            // With overwrite off an existing file stays untouched and its size still counts as
            // done, so progress reaches the total.
            if (!m_overwrite) {
                m_done += entry.size;
                report();
                return std::nullopt;
            }
            // Replaced by a new file rather than truncated: not every FAT driver truncates on open.
            if (::unlink(encoded(path).constData()) != 0)
                return writeFailure(errno, QStringLiteral("Cannot replace"), path);
        }

        EntryHandle source(zip_fopen_index(m_archive, entry.index, 0));
        if (!source) {
            const int error = zip_error_code_zip(zip_get_error(m_archive));
            return failure(readFailureKind(error, entry.encrypted),
                           QStringLiteral("Cannot open the entry %1: %2")
                               .arg(entry.components.join(QLatin1Char('/')),
                                    QString::fromUtf8(zip_error_strerror(zip_get_error(m_archive)))));
        }
        // O_CREAT with O_EXCL and O_NOFOLLOW: the file must be new here, and a link that appeared
        // since the lstat makes the open fail instead of being written through.
        const int fd = ::open(encoded(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == ELOOP)
                return failure(Kind::UnsafeEntry, QStringLiteral("A link stands at %1").arg(path));
            return writeFailure(errno, QStringLiteral("Cannot create"), path);
        }
        // Returns close's result for the success path; where an error is already being returned,
        // that result is ignored.
        auto closeFile = [fd] { return ::close(fd); };

        // A large entry is not written to its end once a stop is asked; what stands is left as it is.
        const auto refused =
            readWhole(source.get(), entry, false, [&](const char *data, qint64 size) -> std::optional<Result> {
                if (!writeAll(fd, data, size))
                    return writeFailure(errno, QStringLiteral("Cannot write"), path);
                m_done += quint64(size);
                report();
                return std::nullopt;
            });
        if (refused) {
            // The partly written file is closed and left on disk as it stands.
            closeFile();
            return refused;
        }
        // Not flushed here: a stop must not wait for a large entry to reach a slow card. The caller
        // flushes what it keeps once the whole archive is out.
        if (closeFile() != 0)
            return writeFailure(errno, QStringLiteral("Cannot close"), path);
        // The checksum is only checked on close, after every byte was written; a mismatch fails
        // the extraction but the written file stays, and on an encrypted entry it reads as a wrong
        // password.
        if (const int error = zip_fclose(source.release()); error != 0)
            return failure(readFailureKind(error, entry.encrypted),
                           QStringLiteral("The entry %1 is damaged").arg(entry.components.join(u'/')));
        return std::nullopt;
    }

    // The stop flag is optional: null means the work is never stopped.
    bool stopRequested() const { return m_stop && m_stop->load(); }
    static Result stopped() { return failure(Kind::Stopped, QStringLiteral("Stopped on request")); }

    void report()
    {
        if (m_progress)
            m_progress(m_done, m_total);
    }

    zip_t *m_archive;
    QString m_destination;
    bool m_overwrite;
    const VelquorZipTool::ProgressHandler &m_progress;
    const std::atomic<bool> *m_stop;
    std::vector<Entry> m_entries;
    quint64 m_total = 0;
    quint64 m_done = 0;
};

// Opens the archive for reading with the password set; the failure otherwise.
std::variant<ArchiveHandle, Result> openArchive(const QString &path, const QString &password)
{
    // ZIP_RDONLY never writes to the archive and ZIP_CHECKCONS asks libzip to check its
    // consistency at open; a failed open's numeric code is turned into text through a temporary
    // zip_error_t.
    if (!QFileInfo(path).isFile())
        return failure(Kind::MissingArchive, QStringLiteral("No archive at %1").arg(path));
    int openError = 0;
    ArchiveHandle archive(zip_open(encoded(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &openError));
    if (!archive) {
        zip_error_t error;
        zip_error_init_with_code(&error, openError);
        const QString reason = QString::fromUtf8(zip_error_strerror(&error));
        zip_error_fini(&error);
        return failure(Kind::CorruptArchive, QStringLiteral("Cannot open %1 as a zip archive: %2").arg(path, reason));
    }
    // An empty password sets none; otherwise it becomes the default for every entry.
    if (!password.isEmpty() && zip_set_default_password(archive.get(), password.toUtf8().constData()) != 0)
        return failure(Kind::CorruptArchive, QStringLiteral("The password cannot be used"));
    return archive;
}

} // namespace

VelquorZipTool::Result VelquorZipTool::checkEntries(const QString &path, const QString &password,
                                                    const VelquorPackagePlace &place, const std::atomic<bool> *stop)
{
    auto opened = openArchive(path, password);
    if (auto *refused = std::get_if<Result>(&opened))
        return *refused;
    const ProgressHandler none;
    // An empty destination and no progress handler: run() is never called, so nothing is written.
    // The handler lives in this frame because the Extraction keeps only a reference to it.
    Extraction extraction(std::get<ArchiveHandle>(opened).get(), QString(), false, none, stop);
    if (auto refused = extraction.plan(place))
        return *refused;
    if (auto refused = extraction.provePassword())
        return *refused;
    return {};
}

VelquorZipTool::Result VelquorZipTool::unzipFileAtPath(const QString &path, const QString &destination, bool overwrite,
                                                       const QString &password, const ProgressHandler &progress,
                                                       const std::atomic<bool> *stop, const VelquorPackagePlace &place)
{
    // The archive's presence and an absolute destination are checked before anything is opened.
    if (!QFileInfo(path).isFile())
        return failure(Kind::MissingArchive, QStringLiteral("No archive at %1").arg(path));
    if (destination.isEmpty() || !QDir::isAbsolutePath(destination))
        return failure(Kind::WriteFailed, QStringLiteral("No destination folder"));
    auto opened = openArchive(path, password);
    if (auto *refused = std::get_if<Result>(&opened))
        return *refused;
    // cleanPath drops a trailing slash and dot components, so the paths built from it have single
    // separators.
    Extraction extraction(std::get<ArchiveHandle>(opened).get(), QDir::cleanPath(destination), overwrite, progress,
                          stop);
    if (auto refused = extraction.plan(place))
        return *refused;
    // The password is not proved first here: a wrong one shows on the first encrypted entry read,
    // after the entries before it were written.
    return extraction.run();
}
