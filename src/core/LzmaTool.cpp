/*
 * Drives the external 7zz program for extraction, compression and entry checks, each through
 * run(), which starts one child process, writes any password to its standard input, polls it every
 * PollIntervalMs for a stop, and gathers progress, listing text and error lines into a RunResult
 * that failureOf() turns into an error or none. An extraction first waits for any check of the
 * same archive under way, then either takes a remembered pass from stillChecked() or lists and
 * judges the entries itself through checkEntries() and provePassword(). Checks list themselves in
 * m_checking through CheckUnderWay and, when they pass with the file unchanged, in m_checked; both
 * lists are guarded by m_checkedMutex, and m_checkEnded wakes waiters. Running marks a Job busy so
 * that abort() only flags a job that runs, and m_checkGeneration, advanced by abortDecompress(),
 * stops every check begun before it.
 */
#include "LzmaTool.h"

#include "core/SevenZipOutput.h"
#include "core/VelquorArchiveConstants.h"
#include "core/VelquorArchiveEntryCheck.h"
#include "platform/ChildProcess.h"
#include "platform/DispatchQueue.h"
#include "platform/NotificationCenter.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include <algorithm>
#include <chrono>
#include <optional>

namespace {

constexpr int PollIntervalMs = 100;           // longest wait for an abort to be noticed
constexpr qsizetype MaxErrorText = 64 * 1024; // error lines kept for the report
// rememberChecked drops the oldest pass once the list holds more than this, so a 65th pass pushes
// out the first one recorded.
constexpr qsizetype MaxRememberedChecks = 64; // more than the archives of an update-all waiting their turn

// Builds an error of the given kind with its message; any other field keeps the value
// LzmaToolError starts with.
LzmaToolError makeError(LzmaToolError::Kind kind, const QString &message)
{
    LzmaToolError error;
    error.kind = kind;
    error.message = message;
    return error;
}

} // namespace

// Sets running and clears a leftover abortRequested when built, and clears both when destroyed,
// each under the job's mutex; since abort() only sets the flag while running is true, an abort
// asked while no job runs is dropped instead of ending the next job.
class LzmaTool::Running
{
public:
    explicit Running(Job &job) : m_job(job)
    {
        std::lock_guard lock(m_job.mutex);
        m_job.running = true;
        m_job.abortRequested = false;
    }
    ~Running()
    {
        std::lock_guard lock(m_job.mutex);
        m_job.running = false;
        m_job.abortRequested = false;
    }
    Running(const Running &) = delete;
    Running &operator=(const Running &) = delete;

private:
    Job &m_job;
};

// Lists a check as running for its whole life, so that an extraction of the same archive waits for
// its verdict instead of listing the archive a second time.
class LzmaTool::CheckUnderWay
{
public:
    // The entry is appended with an empty stamp, as given by runCheck, so awaitCheckUnderWay,
    // which builds its key with an empty stamp too, finds it by plain equality.
    CheckUnderWay(LzmaTool &tool, CheckedArchive checking) : m_tool(tool), m_checking(std::move(checking))
    {
        std::lock_guard lock(m_tool.m_checkedMutex);
        m_tool.m_checking.append(m_checking);
    }
    ~CheckUnderWay()
    {
        {
            std::lock_guard lock(m_tool.m_checkedMutex);
            m_tool.m_checking.removeOne(m_checking);
        }
        // Notified after the lock is released; every waiter tests m_checking again itself before
        // it goes on.
        m_tool.m_checkEnded.notify_all();
    }
    CheckUnderWay(const CheckUnderWay &) = delete;
    CheckUnderWay &operator=(const CheckUnderWay &) = delete;

private:
    LzmaTool &m_tool;
    CheckedArchive m_checking;
};

LzmaTool::LzmaTool()
{
    const QString found = QStandardPaths::findExecutable(QStringLiteral("7zz"));
    // With no 7zz on PATH the bare name is kept, so the failure shows up when run() cannot start
    // it, as ToolUnavailable.
    m_executable = found.isEmpty() ? QStringLiteral("7zz") : found;
}

LzmaTool::~LzmaTool()
{
    // Each abort only flags a job whose Running guard is alive, so an idle tool is untouched.
    abortDecompress();
    abortCompress();
    // Checks still queued find themselves stopped; the thread ends before the tool does.
    std::lock_guard lock(m_checkQueueMutex);
    m_checkQueue.reset();
}

LzmaTool &LzmaTool::tool()
{
    // Made once by the static local's initialisation and never deleted, so work still running on
    // other threads at exit is not left with a destroyed tool.
    static LzmaTool *shared = [] {
        auto *tool = new LzmaTool; // lives until the process ends
        // The quit hook is set only when an application object exists at the first call; a tool
        // first reached without one does not abort on quit.
        if (auto *app = QCoreApplication::instance()) {
            QObject::connect(app, &QCoreApplication::aboutToQuit, app, [tool] {
                tool->abortDecompress();
                tool->abortCompress();
            });
        }
        return tool;
    }();
    return *shared;
}

QString LzmaTool::decompressFinishedNotification()
{
    return QStringLiteral("DecompressFinished");
}

QString LzmaTool::compressFinishedNotification()
{
    return QStringLiteral("CompressFinished");
}

void LzmaTool::setDelegate(LzmaToolDelegate *delegate)
{
    m_delegate.set(delegate);
}

LzmaToolDelegate *LzmaTool::delegate() const
{
    return m_delegate.get();
}

void LzmaTool::setExecutable(const QString &program)
{
    // Guarded because run() reads the program through executable() on whatever thread a job or
    // check runs.
    std::lock_guard lock(m_executableMutex);
    m_executable = program;
}

QString LzmaTool::executable() const
{
    std::lock_guard lock(m_executableMutex);
    return m_executable;
}

namespace {

// What a finished 7zz run means, when it is not a success.
template <typename Result> std::optional<LzmaToolError> failureOf(const Result &result)
{
    // Tested in this order: a tool that never started, then a crash, then a non-zero exit.
    if (!result.started)
        return makeError(LzmaToolError::Kind::ToolUnavailable, result.errorText);
    if (result.crashed)
        return SevenZipOutput::errorFor(result.exitCode, result.errorText);
    // A FAT card holds no permissions: complaints about those alone leave every file written.
    const bool onlyAttributes = result.attributeComplaints > 0 && result.errorText.trimmed().isEmpty();
    // Example: exit code 2 with 300 attribute complaints and an error text of only whitespace
    // passes; the same exit with one other error line fails.
    if (result.exitCode != 0 && !onlyAttributes)
        return SevenZipOutput::errorFor(result.exitCode, result.errorText);
    return std::nullopt;
}

} // namespace

QString LzmaTool::typeSwitch(int fileType)
{
    // Maps the FileType values to 7zz's -t switch; any other number gives an empty string, which
    // every caller turns into UnsupportedFileType.
    switch (fileType) {
    case FileType7z:
        return QStringLiteral("-t7z");
    case FileTypeXz:
        return QStringLiteral("-txz");
    case FileTypeTar:
        return QStringLiteral("-ttar");
    default:
        return {};
    }
}

void LzmaTool::decompressWithPath(const QString &path, const QString &password, int fileType,
                                  const QString &destinationPath, const std::atomic<bool> *stop,
                                  const VelquorPackagePlace &place)
{
    auto fail = [this](const LzmaToolError &error) {
        m_delegate.call([&](LzmaToolDelegate &delegate) { delegate.decompressErrorWithError(error); });
    };
    const QString type = typeSwitch(fileType);
    if (type.isEmpty()) {
        fail(makeError(LzmaToolError::Kind::UnsupportedFileType,
                       QStringLiteral("Unsupported file type %1").arg(fileType)));
        return;
    }
    // These tests fail before Running is made, so nothing here can be ended by an abort.
    if (!QFileInfo(path).isFile()) {
        fail(makeError(LzmaToolError::Kind::MissingArchive, QStringLiteral("No archive at %1").arg(path)));
        return;
    }
    if (destinationPath.isEmpty()) {
        fail(makeError(LzmaToolError::Kind::ToolFailed, QStringLiteral("No destination directory")));
        return;
    }

    // From here to the return the job counts as running, over the check and the extraction alike,
    // so an abortDecompress() between the two 7zz runs still stops the second.
    const Running running(m_decompress);
    const StopTest stopped = [this, stop] { return (stop && stop->load()) || abortAsked(m_decompress); };
    const QByteArray input = passwordInput(password);
    // Waiting first lets a check ahead of the same archive finish, so its pass can be taken;
    // take=true forgets that pass, so a later extraction of the file is checked anew.
    awaitCheckUnderWay(path, fileType, place, stopped);
    if (!stillChecked(path, fileType, place, true)) {
        bool aborted = false;
        // A refusal is reported as the extraction's failure; a check that was stopped returns
        // silently, like any other abort.
        if (const auto refused = checkEntries(path, type, input, place, stopped, &aborted)) {
            fail(*refused);
            return;
        }
        if (aborted)
            return;
    }

    // -aoa overwrites existing files without asking, -bsp1 sends progress to standard output where
    // run() parses it, -bse2 keeps errors on standard error, and -- ends the switches so the
    // archive path is never read as one.
    const QStringList arguments{QStringLiteral("x"),
                                type,
                                QStringLiteral("-y"),
                                QStringLiteral("-aoa"),
                                QStringLiteral("-bso0"),
                                QStringLiteral("-bsp1"),
                                QStringLiteral("-bse2"),
                                QStringLiteral("-sccUTF-8"),
                                QStringLiteral("-o") + destinationPath,
                                QStringLiteral("--"),
                                path};
    const RunResult result = run(
        arguments, input,
        [this](double fraction, const QString &item) {
            m_delegate.call([&](LzmaToolDelegate &delegate) { delegate.decompressWithProgress(fraction, item); });
        },
        stopped);

    // An abort calls no delegate method and posts no notification.
    if (result.aborted)
        return;
    if (const auto error = failureOf(result)) {
        fail(*error);
        return;
    }
    // 7-Zip never prints 100%: the exit code is what says the work is complete.
    m_delegate.call([&](LzmaToolDelegate &delegate) { delegate.decompressWithProgress(1.0, result.lastPath); });
    NotificationCenter::workspace().post(decompressFinishedNotification());
}

QByteArray LzmaTool::passwordInput(const QString &password)
{
    // Without -p, 7zz asks for the password on its standard input when the archive needs one.
    return password.isNull() ? QByteArray() : password.toUtf8() + '\n';
}

std::optional<LzmaToolError> LzmaTool::checkEntries(const QString &path, const QString &type, const QByteArray &input,
                                                    const VelquorPackagePlace &place, const StopTest &stopped,
                                                    bool *aborted)
{
    // 7zz itself rewrites ".." and absolute names into the destination rather than refusing them,
    // so the list is read, and judged, before a single item is written.
    const QStringList arguments{QStringLiteral("l"),     type,
                                QStringLiteral("-slt"),  QStringLiteral("-bsp0"),
                                QStringLiteral("-bse2"), QStringLiteral("-sccUTF-8"),
                                QStringLiteral("--"),    path};
    QByteArray listing;
    // No progress handler is needed: with listing set, run() appends standard output to it and
    // never calls onProgress.
    const RunResult result = run(arguments, input, {}, stopped, &listing);
    if (result.aborted) {
        *aborted = true;
        return std::nullopt;
    }
    if (const auto error = failureOf(result))
        return error;
    VelquorArchiveEntryCheck check(place);
    using EntryKind = VelquorArchiveEntryCheck::EntryKind;
    const QList<SevenZipOutput::ListedItem> items = SevenZipOutput::parseListing(listing);
    for (const SevenZipOutput::ListedItem &item : items) {
        // Link is tested before folder, so an item flagged as both is judged as a link.
        const EntryKind kind = item.link ? EntryKind::Link : item.folder ? EntryKind::Folder : EntryKind::File;
        // The first refused item ends the check with the checker's reason; later items are not
        // read.
        if (!check.add(item.path, kind))
            return makeError(LzmaToolError::Kind::UnsafeEntry, check.reason());
    }
    // finish() can still refuse after every item was accepted, its reason read the same way.
    if (!check.finish())
        return makeError(LzmaToolError::Kind::UnsafeEntry, check.reason());
    // Encrypted headers took the password to be listed at all; otherwise the list reads with any.
    if (SevenZipOutput::askedForPassword(listing))
        return std::nullopt;
    return provePassword(path, type, input, items, stopped, aborted);
}

std::optional<LzmaToolError> LzmaTool::provePassword(const QString &path, const QString &type, const QByteArray &input,
                                                     const QList<SevenZipOutput::ListedItem> &items,
                                                     const StopTest &stopped, bool *aborted)
{
    // The first item of a solid block is reached without unpacking any other; of those, the smallest.
    QStringList blocksSeen;
    const SevenZipOutput::ListedItem *chosen = nullptr;
    // Example: encrypted items A (block 0, 500 bytes), B (block 0, 10 bytes) and C (block 1, 40
    // bytes): B is skipped because block 0 was already seen through A, so C is chosen over A.
    for (const SevenZipOutput::ListedItem &item : items) {
        if (item.folder || item.block.isEmpty() || blocksSeen.contains(item.block))
            continue;
        blocksSeen.append(item.block);
        // A block's first item marks the block seen even when it is unencrypted or empty, so no
        // later item of that block is ever chosen.
        if (item.encrypted && item.size > 0 && (!chosen || item.size < chosen->size))
            chosen = &item;
    }
    if (!chosen)
        return std::nullopt; // nothing encrypted holds data: any password unpacks it
    // -spd: the name is the item's own, never a pattern.
    const QStringList arguments{QStringLiteral("t"),
                                type,
                                QStringLiteral("-spd"),
                                QStringLiteral("-bsp0"),
                                QStringLiteral("-bse2"),
                                QStringLiteral("-sccUTF-8"),
                                QStringLiteral("--"),
                                path,
                                chosen->path};
    QByteArray output;
    const RunResult result = run(arguments, input, {}, stopped, &output);
    if (result.aborted) {
        *aborted = true;
        return std::nullopt;
    }
    if (const auto error = failureOf(result))
        return error;
    // A clean exit that processed nothing means the listed name matched no item, so the archive is
    // refused as corrupt rather than passed untested.
    if (SevenZipOutput::processedNothing(output))
        return makeError(
            LzmaToolError::Kind::CorruptArchive,
            QStringLiteral("The item %1 listed in %2 cannot be found to be tested").arg(chosen->path, path));
    return std::nullopt;
}

void LzmaTool::abortDecompress()
{
    // Advancing the generation first makes every check begun or queued before this call find its
    // stop test true at its next poll, including one waiting in awaitCheckUnderWay.
    ++m_checkGeneration;
    abort(m_decompress);
}

LzmaTool::EntryCheck LzmaTool::checkArchive(const QString &path, const QString &password, int fileType,
                                            const VelquorPackagePlace &place, const std::atomic<bool> *stop,
                                            LzmaToolError *error)
{
    // Read once at the start: only an abortDecompress() after this point stops this check.
    const quint64 generation = m_checkGeneration;
    return runCheck(
        path, password, fileType, place,
        [this, stop, generation] { return (stop && stop->load()) || m_checkGeneration != generation; }, error);
}

void LzmaTool::checkArchiveAhead(const QString &path, const QString &password, int fileType,
                                 const VelquorPackagePlace &place)
{
    // Read when queued, not when run, so an abort between the two makes the queued check stop at
    // its first test.
    const quint64 generation = m_checkGeneration;
    std::lock_guard lock(m_checkQueueMutex);
    if (!m_checkQueue)
        m_checkQueue = std::make_unique<DispatchQueue>(VelquorArchive::kEntryCheckQueueLabel);
    // A stopped queue drops the check: the extraction then lists the archive itself.
    m_checkQueue->async([this, path, password, fileType, place, generation] {
        // The arguments are captured by value since the call returns at once; the verdict is
        // dropped, and a pass lives on only as a remembered check.
        runCheck(
            path, password, fileType, place, [this, generation] { return m_checkGeneration != generation; }, nullptr);
    });
}

LzmaTool::EntryCheck LzmaTool::runCheck(const QString &path, const QString &password, int fileType,
                                        const VelquorPackagePlace &place, const StopTest &stopped, LzmaToolError *error)
{
    auto refuse = [error](const LzmaToolError &reason) {
        if (error)
            *error = reason;
        return EntryCheck::Refused;
    };
    // A check of the same archive under way elsewhere (ahead, say) is waited for, not repeated.
    awaitCheckUnderWay(path, fileType, place, stopped);
    // take=false keeps the pass for the extraction that follows.
    if (stillChecked(path, fileType, place, false))
        return EntryCheck::Passed;
    const QString type = typeSwitch(fileType);
    if (type.isEmpty())
        return refuse(makeError(LzmaToolError::Kind::UnsupportedFileType,
                                QStringLiteral("Unsupported file type %1").arg(fileType)));
    // Registered only after the remembered-pass test, so a check that finds a pass never holds
    // others up; its destructor removes the entry and wakes waiters on every return below,
    // refusals included.
    const CheckUnderWay underWay(*this, {QFileInfo(path).absoluteFilePath(), fileType, place, {}});
    // Taken before the list is read: a file written to meanwhile is not taken for the one checked.
    const FileStamp stamp = FileStamp::of(path);
    if (!stamp.exists || !QFileInfo(path).isFile())
        return refuse(makeError(LzmaToolError::Kind::MissingArchive, QStringLiteral("No archive at %1").arg(path)));
    bool aborted = false;
    if (const auto refused = checkEntries(path, type, passwordInput(password), place, stopped, &aborted))
        return refuse(*refused);
    if (aborted)
        return EntryCheck::Stopped;
    // Example: if the stamp differs after the listing, this caller still gets Passed but nothing
    // is remembered, so the extraction lists the archive again.
    if (FileStamp::of(path) == stamp)
        rememberChecked({QFileInfo(path).absoluteFilePath(), fileType, place, stamp});
    return EntryCheck::Passed;
}

bool LzmaTool::stillChecked(const QString &path, int fileType, const VelquorPackagePlace &place, bool take)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    std::lock_guard lock(m_checkedMutex);
    // Searched newest first; rememberChecked keeps one entry per path, type and place, so the
    // first match is the only one. A pass whose file changed is dropped even when not taken, and
    // no match gives false.
    for (qsizetype i = m_checked.size() - 1; i >= 0; --i) {
        const CheckedArchive &checked = m_checked[i];
        if (checked.path != absolute || checked.fileType != fileType || checked.place != place)
            continue;
        const bool unchanged = FileStamp::of(absolute) == checked.stamp;
        if (take || !unchanged)
            m_checked.removeAt(i);
        return unchanged;
    }
    return false;
}

void LzmaTool::awaitCheckUnderWay(const QString &path, int fileType, const VelquorPackagePlace &place,
                                  const StopTest &stopped)
{
    const CheckedArchive archive{QFileInfo(path).absoluteFilePath(), fileType, place, {}};
    std::unique_lock lock(m_checkedMutex);
    // wait_for releases the mutex while waiting, and its bound lets a stop be seen within
    // PollIntervalMs even when no check ends to notify.
    while (m_checking.contains(archive) && !stopped())
        m_checkEnded.wait_for(lock, std::chrono::milliseconds(PollIntervalMs));
}

void LzmaTool::rememberChecked(CheckedArchive checked)
{
    std::lock_guard lock(m_checkedMutex);
    // Any earlier pass for the same archive, type and place is replaced, so only the newest stamp
    // is compared.
    m_checked.removeIf([&](const CheckedArchive &old) {
        return old.path == checked.path && old.fileType == checked.fileType && old.place == checked.place;
    });
    m_checked.append(std::move(checked));
    if (m_checked.size() > MaxRememberedChecks)
        m_checked.removeFirst();
}

void LzmaTool::compressWithDestinationPath(const QString &destinationPath, const QString &password, int fileType,
                                           const QString &sourcePath)
{
    auto fail = [this](const LzmaToolError &error) {
        m_delegate.call([&](LzmaToolDelegate &delegate) { delegate.compressErrorWithError(error); });
    };
    const QString type = typeSwitch(fileType);
    if (type.isEmpty()) {
        fail(makeError(LzmaToolError::Kind::UnsupportedFileType,
                       QStringLiteral("Unsupported file type %1").arg(fileType)));
        return;
    }
    if (!QFileInfo::exists(sourcePath)) {
        fail(makeError(LzmaToolError::Kind::MissingArchive,
                       QStringLiteral("Nothing to compress at %1").arg(sourcePath)));
        return;
    }

    QStringList arguments{QStringLiteral("a"),        type,
                          QStringLiteral("-y"),       QStringLiteral("-bso0"),
                          QStringLiteral("-bsp1"),    QStringLiteral("-bse2"),
                          QStringLiteral("-sccUTF-8")};
    QByteArray input;
    // An empty password, null or not, makes an unencrypted archive.
    if (!password.isEmpty()) {
        // A bare -p makes 7zz read the password from its standard input.
        arguments << QStringLiteral("-p");
        // -mhe=on encrypts the 7z headers too, so the item names cannot be listed without the
        // password.
        if (fileType == FileType7z)
            arguments << QStringLiteral("-mhe=on");
        input = password.toUtf8() + '\n';
    }
    // The archive comes before what goes into it, as 7zz's a command reads them.
    arguments << QStringLiteral("--") << destinationPath << sourcePath;
    const Running running(m_compress);
    const RunResult result = run(
        arguments, input,
        [this](double fraction, const QString &item) {
            m_delegate.call([&](LzmaToolDelegate &delegate) { delegate.compressWithProgress(fraction, item); });
        },
        [this] { return abortAsked(m_compress); });

    if (result.aborted)
        return;
    if (const auto error = failureOf(result)) {
        fail(*error);
        return;
    }
    m_delegate.call([&](LzmaToolDelegate &delegate) { delegate.compressWithProgress(1.0, result.lastPath); });
    NotificationCenter::workspace().post(compressFinishedNotification());
}

void LzmaTool::abortCompress()
{
    abort(m_compress);
}

void LzmaTool::takeErrorLines(QByteArray &pending, bool atEnd, RunResult &result)
{
    // Complaints about attributes are counted, not kept: a card of thousands of files would
    // otherwise fill the kept text and push a real error out of it.
    qsizetype start = 0;
    for (;;) {
        qsizetype end = pending.indexOf('\n', start);
        if (end < 0) {
            // Before the end a trailing partial line stays pending for the next read; at the end
            // it is taken as a last line.
            if (!atEnd || start >= pending.size())
                break;
            end = pending.size();
        }
        // Example: pending "ab\ncd" before the end takes "ab", moves start to 3 and keeps "cd".
        const QString line = QString::fromUtf8(pending.constData() + start, end - start);
        start = end + 1;
        if (SevenZipOutput::isUnsupportedAttributeComplaint(line)) {
            ++result.attributeComplaints;
            continue;
        }
        // Text past MaxErrorText is cut, so a long line fills the rest and later lines are
        // dropped, while attribute complaints are still counted.
        if (result.errorText.size() < MaxErrorText)
            result.errorText += line.left(MaxErrorText - result.errorText.size()) + QLatin1Char('\n');
    }
    // The min covers start lying one past the end after a last line without newline was taken.
    pending.remove(0, std::min(start, pending.size()));
}

void LzmaTool::abort(Job &job)
{
    std::lock_guard lock(job.mutex);
    // Only a running job is flagged, under its mutex, so a flag is never left over between the end
    // of one job and the start of the next.
    if (job.running)
        job.abortRequested = true;
}

bool LzmaTool::abortAsked(Job &job)
{
    std::lock_guard lock(job.mutex);
    return job.abortRequested;
}

LzmaTool::RunResult LzmaTool::run(const QStringList &arguments, const QByteArray &input,
                                  const ProgressHandler &onProgress, const StopTest &abortRequested,
                                  QByteArray *listing)
{
    RunResult result;
    // The caller keeps its stop set, and the job its abort, so one asked before this run is not lost.
    if (abortRequested()) {
        result.aborted = true;
        return result;
    }

    QProcess process;
    process.setProgram(executable());
    process.setArguments(arguments);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8")); // English messages, UTF-8 names
    process.setProcessEnvironment(environment);
    ChildProcess::bindLifetimeToParent(process);

    process.start(QIODevice::ReadWrite);
    // Blocks until the start succeeds or fails; a failure leaves started false, which failureOf
    // reports as ToolUnavailable with this text.
    if (!process.waitForStarted(-1)) {
        result.errorText = QStringLiteral("Cannot start %1: %2").arg(process.program(), process.errorString());
    } else {
        result.started = true;
        if (!input.isEmpty())
            process.write(input);
        // Closed right after the password, so the tool reads end of input instead of waiting for
        // more.
        process.closeWriteChannel();

        SevenZipOutput output;
        QByteArray pendingErrors;
        QString lastReported;
        double lastFraction = -1;
        // Reads whatever both streams hold; called after each wait, it keeps the pipes from
        // filling while the tool runs.
        auto drain = [&] {
            if (listing) {
                listing->append(process.readAllStandardOutput());
                pendingErrors += process.readAllStandardError();
                takeErrorLines(pendingErrors, false, result);
                return;
            }
            for (const auto &update : output.feed(process.readAllStandardOutput())) {
                // An update without a path keeps the previous one, so each report names the last
                // item seen.
                if (!update.path.isEmpty())
                    result.lastPath = update.path;
                // An update equal to the last one reported, in fraction and path, is not passed on
                // again.
                if (update.fraction == lastFraction && result.lastPath == lastReported)
                    continue;
                lastFraction = update.fraction;
                lastReported = result.lastPath;
                onProgress(update.fraction, result.lastPath);
            }
            pendingErrors += process.readAllStandardError();
            takeErrorLines(pendingErrors, false, result);
        };

        bool finished = false;
        while (!finished) {
            // Tested before each wait, so an abort is acted on at most PollIntervalMs after it is
            // asked; output still unread at the kill is not drained.
            if (abortRequested()) {
                process.kill();
                process.waitForFinished(-1);
                result.aborted = true;
                break;
            }
            // NotRunning covers a process already gone when the wait returns false; drain runs
            // once more after the end so the last output is read.
            finished = process.waitForFinished(PollIntervalMs) || process.state() == QProcess::NotRunning;
            drain();
        }
        // Takes a final error line that has no newline.
        takeErrorLines(pendingErrors, true, result);
        if (!result.aborted) {
            result.crashed = process.exitStatus() == QProcess::CrashExit;
            result.exitCode = process.exitCode();
            // A kill that arrived as the tool ended still counts as an abort.
            result.aborted = abortRequested() && result.exitCode != 0;
        }
    }
    return result;
}
