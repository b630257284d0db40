/*
 * Turns strace traces of a whole journey into the points the sweep can hit, and builds the strace
 * command lines that count calls or act at one of them. countingTracer writes one trace file per
 * traced process under a prefix. pointsOfCount reads each file and parses every line with
 * parseCall into a call name and its resolved paths. It counts each call on each path within that
 * file and keeps the calls on watched paths as points. injectingTracer then passes a point's count
 * k to strace as when=, so the kill, hold or error falls on that occurrence, and id and fromId
 * carry a point through text.
 */
#include "SweepPoints.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>

namespace {

// Calls that make, change or remove a name; open and openat become points only when their
// arguments contain O_CREAT.
const QSet<QString> kNameCalls{"open",   "openat",   "creat", "rename",  "renameat", "renameat2",
                               "unlink", "unlinkat", "mkdir", "mkdirat", "rmdir",    "truncate"};
// ftruncate sits here rather than among the name calls because, like fsync, its first argument is
// a descriptor.
const QSet<QString> kDurableCalls{"fsync", "fdatasync", "ftruncate"};
const QSet<QString> kWriteCalls{"write", "pwrite64", "writev", "pwritev", "pwritev2"};
// The calls whose first argument is a descriptor of the file they change.
const QSet<QString> kDescriptorCalls = kDurableCalls + kWriteCalls;
// The calls whose first argument is a directory descriptor the path is relative to.
const QSet<QString> kAtCalls{"openat", "renameat", "renameat2", "unlinkat", "mkdirat"};

// An absolute path, or one with no directory to join, is only cleaned; otherwise it is joined,
// e.g. "/card/MAP" and "../x" give "/card/x".
QString resolved(const QString &directory, const QString &path)
{
    if (path.startsWith(u'/') || directory.isEmpty())
        return QDir::cleanPath(path);
    return QDir::cleanPath(directory + u'/' + path);
}

// A call of the trace: its name and the paths it names (a path relative to a directory descriptor
// made whole), or the path of its descriptor.
struct Call
{
    QString name;
    QStringList paths;
    // The raw text after the opening parenthesis, which pointsOfCount searches for O_CREAT.
    QString arguments;
};

// Relies on strace -y decorating descriptors as N<path>, e.g. renameat(3</d>, "a", 3</d>, "b")
// gives /d/a and /d/b. Lines that do not begin with a call name and a parenthesis, such as exit
// notices, return false.
bool parseCall(const QString &line, Call *call)
{
    static const QRegularExpression head(QStringLiteral("^([a-z0-9_]+)\\((.*)$"));
    static const QRegularExpression decorated(QStringLiteral("^(?:\\d+|AT_FDCWD)<([^>]*)>"));
    static const QRegularExpression quoted(QStringLiteral("\"((?:[^\"\\\\]|\\\\.)*)\""));
    const auto match = head.match(line);
    if (!match.hasMatch())
        return false;
    call->name = match.captured(1);
    call->arguments = match.captured(2);
    call->paths.clear();
    if (kDescriptorCalls.contains(call->name)) {
        // A descriptor that carries no decoration leaves paths empty, and pointsOfCount then skips
        // the call.
        const auto fd = decorated.match(call->arguments);
        if (fd.hasMatch())
            call->paths.append(fd.captured(1));
        return true;
    }
    // Paths relative to a decorated directory descriptor before them, or to none.
    QStringList directories;
    static const QRegularExpression anyDecorated(QStringLiteral("(?:\\d+|AT_FDCWD)<([^>]*)>"));
    auto it = quoted.globalMatch(call->arguments);
    while (it.hasNext()) {
        const auto string = it.next();
        const QString before = call->arguments.left(string.capturedStart());
        QString directory;
        auto dirs = anyDecorated.globalMatch(before);
        while (dirs.hasNext())
            directory = dirs.next().captured(1);
        // Only the at-calls resolve against the last decorated descriptor before the string; other
        // calls keep their string as written, cleaned.
        call->paths.append(resolved(kAtCalls.contains(call->name) ? directory : QString(), string.captured(1)));
    }
    return true;
}

// A plain prefix test, so a watched entry without a trailing slash also matches longer sibling
// names.
bool isWatched(const QString &path, const QStringList &watched)
{
    return std::any_of(watched.begin(), watched.end(), [&](const QString &prefix) { return path.startsWith(prefix); });
}

} // namespace

// The path goes last so that colons inside it survive; e.g. "update:write:3:a:{card}/X" for the
// third write by the application on that file.
QString SweepPoint::id() const
{
    return QStringLiteral("%1:%2:%3:%4:%5")
        .arg(journey, syscall)
        .arg(k)
        .arg(inExtractor ? QStringLiteral("x") : QStringLiteral("a"))
        .arg(path);
}

bool SweepPoint::fromId(const QString &id, SweepPoint *point)
{
    // Everything from the fifth part on is joined back into the path, so only journey and syscall
    // must be free of colons.
    const QStringList parts = id.split(u':');
    if (parts.size() < 5)
        return false;
    point->journey = parts.at(0);
    point->syscall = parts.at(1);
    point->k = parts.at(2).toInt();
    point->inExtractor = parts.at(3) == QLatin1String("x");
    point->path = parts.mid(4).join(u':');
    // A non-numeric count parses as 0 and is refused; kind is not carried in the id and stays as
    // it was.
    return point->k > 0 && !point->path.isEmpty();
}

QString modeName(SweepPoint::Mode mode)
{
    switch (mode) {
    case SweepPoint::Mode::Kill:
        return QStringLiteral("kill");
    case SweepPoint::Mode::KillAfter:
        return QStringLiteral("kill-after");
    case SweepPoint::Mode::NoSpace:
        return QStringLiteral("ENOSPC");
    case SweepPoint::Mode::IoError:
        return QStringLiteral("EIO");
    }
    return {};
}

bool modeFromName(const QString &name, SweepPoint::Mode *mode)
{
    for (SweepPoint::Mode each : allModes()) {
        // The match ignores case, so "enospc" and "Kill" are both accepted.
        if (modeName(each).compare(name, Qt::CaseInsensitive) == 0) {
            *mode = each;
            return true;
        }
    }
    return false;
}

QString tracerProgram()
{
    return QStandardPaths::findExecutable(QStringLiteral("strace"));
}

QList<SweepPoint::Mode> allModes()
{
    // This order is the order in which --all runs the modes of each point.
    return {SweepPoint::Mode::Kill, SweepPoint::Mode::KillAfter, SweepPoint::Mode::NoSpace, SweepPoint::Mode::IoError};
}

bool modeHolds(const SweepPoint &point, SweepPoint::Mode mode)
{
    // These are the modes in which strace holds the call with a delay instead of ending it, so
    // SweepMain judges "reached" by whether the process was held.
    return mode == SweepPoint::Mode::KillAfter || (mode == SweepPoint::Mode::Kill && point.inExtractor);
}

QStringList countedSyscalls()
{
    QStringList calls = QStringList(kNameCalls.begin(), kNameCalls.end()) +
                        QStringList(kDurableCalls.begin(), kDurableCalls.end()) +
                        QStringList(kWriteCalls.begin(), kWriteCalls.end());
    // Sorted so that the trace expression is the same from one run to the next.
    calls.sort();
    return calls;
}

QStringList countingTracer(const QString &prefix)
{
    // -ff with -o writes one file per process, named prefix.PID, which pointsOfCount reads. -y
    // supplies the paths parseCall needs, and execve is traced so a 7z run shows in its file.
    return {tracerProgram(),
            QStringLiteral("-f"),
            QStringLiteral("-ff"),
            QStringLiteral("-qq"),
            QStringLiteral("-y"),
            QStringLiteral("-s"),
            QStringLiteral("4096"),
            QStringLiteral("-o"),
            prefix,
            QStringLiteral("-e"),
            QStringLiteral("trace=execve,") + countedSyscalls().join(u','),
            QStringLiteral("-e"),
            QStringLiteral("signal=none")};
}

QStringList injectingTracer(const SweepPoint &point, SweepPoint::Mode mode, const QString &log)
{
    QString action;
    switch (mode) {
    case SweepPoint::Mode::Kill:
        // The application's own call: its kill takes every thread, and its extractor follows it.
        action = point.inExtractor ? QStringLiteral("delay_enter=60000000") : QStringLiteral("signal=KILL");
        break;
    case SweepPoint::Mode::KillAfter:
        // The call completes and its return is held for sixty seconds, so the kill lands after its
        // effect.
        action = QStringLiteral("delay_exit=60000000");
        break;
    case SweepPoint::Mode::NoSpace:
        action = QStringLiteral("error=ENOSPC");
        break;
    case SweepPoint::Mode::IoError:
        action = QStringLiteral("error=EIO");
        break;
    }
    QStringList tracer{tracerProgram(), QStringLiteral("-f"), QStringLiteral("-qq")};
    // Only the watched call stops the tracee: fewer stops, and a held one stands out. (strace 6.1 does
    // not deliver an injected signal through its seccomp filter, so a kill goes without it.)
    if (!action.startsWith(QLatin1String("signal")))
        tracer << QStringLiteral("--seccomp-bpf");
    // -P limits tracing to calls on this one path, so when=k counts only this syscall on that
    // path.
    return tracer +
           QStringList{
               QStringLiteral("-o"), log,
               QStringLiteral("-P"), point.path,
               QStringLiteral("-e"), QStringLiteral("trace=") + point.syscall,
               QStringLiteral("-e"), QStringLiteral("signal=none"),
               QStringLiteral("-e"), QStringLiteral("inject=%1:%2:when=%3").arg(point.syscall, action).arg(point.k)};
}

bool logShowsInjection(const QString &log)
{
    QFile file(log);
    // strace tags an injected return with "(INJECTED)"; a missing or unreadable log counts as not
    // reached.
    return file.open(QIODevice::ReadOnly) && file.readAll().contains("(INJECTED)");
}

QList<SweepPoint> pointsOfCount(const QString &journey, const QString &prefix, const QStringList &watched)
{
    QList<SweepPoint> points;
    QSet<QString> seen;
    const QFileInfo prefixInfo(prefix);
    const QStringList files =
        QDir(prefixInfo.absolutePath()).entryList({prefixInfo.fileName() + QStringLiteral(".*")}, QDir::Files);
    for (const QString &name : files) {
        QFile file(QDir(prefixInfo.absolutePath()).filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
        const bool extractor = std::any_of(lines.begin(), lines.end(), [](const QString &line) {
            // The extractor flag is per trace file: every point from a file that ran 7z gets the
            // "x" mark.
            return line.startsWith(QLatin1String("execve(")) && line.contains(QLatin1String("7z"));
        });
        QHash<QString, int> counts; // "call path" -> calls so far in this thread
        QSet<QString> writtenOnce;
        for (const QString &line : lines) {
            Call call;
            if (!parseCall(line, &call) || call.paths.isEmpty())
                continue;
            // Each distinct path of a call is counted once per call, but only the first path
            // becomes a point.
            for (const QString &path : QSet<QString>(call.paths.begin(), call.paths.end()))
                ++counts[call.name + u' ' + path];
            const QString path = call.paths.first();
            if (!isWatched(path, watched))
                continue;
            SweepPoint point{journey, call.name, path, counts.value(call.name + u' ' + path), extractor, {}};
            const bool database = path.contains(QLatin1String("Velquor.db"));
            // Every database write is a point, while another file's writes yield a point only for
            // its first write, e.g. write counts 1, 2 and 3 on one card file give one "data" point
            // at k 1.
            if (kWriteCalls.contains(call.name)) {
                if (database)
                    point.kind = QStringLiteral("database");
                else if (!writtenOnce.contains(path))
                    point.kind = QStringLiteral("data");
                writtenOnce.insert(path);
            } else if (kDurableCalls.contains(call.name)) {
                point.kind = QStringLiteral("durable");
            } else if ((call.name != QLatin1String("open") && call.name != QLatin1String("openat")) ||
                       call.arguments.contains(QLatin1String("O_CREAT"))) {
                point.kind = QStringLiteral("names");
            }
            // Points are deduplicated across files by id, so identical call, path, count and flag
            // in two processes give one point.
            if (point.kind.isEmpty() || seen.contains(point.id()))
                continue;
            seen.insert(point.id());
            points.append(point);
        }
    }
    // Sorting by id keeps --list and the sample stable; ids compare as text, so k 10 sorts before
    // k 2.
    std::sort(points.begin(), points.end(), [](const SweepPoint &a, const SweepPoint &b) { return a.id() < b.id(); });
    return points;
}
