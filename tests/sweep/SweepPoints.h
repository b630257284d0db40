#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// One moment of a journey: the k-th call of a system call on one path, counted in the thread or
// process that makes it, as the tracer counts it when it watches that path alone.
struct SweepPoint
{
    // Kill: the call never happens; KillAfter: the call is done and nothing after it.
    enum class Mode { Kill, KillAfter, NoSpace, IoError };

    QString journey;
    QString syscall;
    QString path;
    int k = 0;
    // Made by the extractor, not by the application itself.
    bool inExtractor = false;
    // Why it is a point: "names", "durable", "database", "data".
    QString kind;

    // "update:renameat2:3:a:{card}/...": journey, call, k, a(pplication) or x (extractor), path with the card
    // and HOME named symbolically; what --point takes back.
    QString id() const;
    static bool fromId(const QString &id, SweepPoint *point);
};

QString modeName(SweepPoint::Mode mode);
bool modeHolds(const SweepPoint &point, SweepPoint::Mode mode);
QList<SweepPoint::Mode> allModes();
bool modeFromName(const QString &name, SweepPoint::Mode *mode);

// The tracer; empty when it is not installed.
QString tracerProgram();

// The system calls a journey is counted with.
QStringList countedSyscalls();

// The tracer's command line (ending where the driver's begins) that counts every call of the set,
// one file per thread under `prefix`.
QStringList countingTracer(const QString &prefix);
// The tracer's command line that acts at the point: kills there, before the call or just after it, or
// fails that call with ENOSPC or EIO; its log goes to `log`. A kill that must take more than the thread's
// own process (the extractor's call, or anything after a call) holds the thread instead, for the sweep
// to kill the whole session while it is held (see modeHolds).
QStringList injectingTracer(const SweepPoint &point, SweepPoint::Mode mode, const QString &log);
// Whether the tracer's log shows that it failed the call.
bool logShowsInjection(const QString &log);

// The points of a counted run: every call that makes or changes a name or makes data durable on the
// card or in the database, every write of the database, and the first write of each card file.
// `watched` are the folders (and file name stems) that count.
QList<SweepPoint> pointsOfCount(const QString &journey, const QString &prefix, const QStringList &watched);
