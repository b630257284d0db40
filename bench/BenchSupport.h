#pragma once

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include <unistd.h>

// Small helpers shared by the benchmarks.
namespace bench {

// A private HOME so Documents, the database and settings of the benchmark never touch the user's.
inline QTemporaryDir &privateHome()
{
    static QTemporaryDir home(QDir::tempPath() + QStringLiteral("/velquor-bench-XXXXXX"));
    qputenv("HOME", home.path().toUtf8());
    qunsetenv("XDG_CONFIG_HOME");
    qunsetenv("XDG_DATA_HOME");
    qunsetenv("XDG_DOCUMENTS_DIR");
    return home;
}

// Seconds taken by the work.
inline double timed(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e9;
}

// Writes `size` bytes of random data (written in chunks, never held whole).
inline bool writeRandomFile(const QString &path, qint64 size, quint32 seed)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QRandomGenerator generator(seed);
    QByteArray chunk(4 * 1024 * 1024, Qt::Uninitialized);
    for (qint64 written = 0; written < size;) {
        generator.fillRange(reinterpret_cast<quint32 *>(chunk.data()), chunk.size() / 4);
        const qint64 n = std::min<qint64>(chunk.size(), size - written);
        if (file.write(chunk.constData(), n) != n)
            return false;
        written += n;
    }
    return true;
}

// Runs a program to its end; true on exit code 0.
inline bool run(const QString &program, const QStringList &arguments, const QString &stdoutFile = {},
                const QByteArray &input = {})
{
    QProcess process;
    if (!stdoutFile.isEmpty())
        process.setStandardOutputFile(stdoutFile);
    else
        process.setStandardOutputFile(QProcess::nullDevice());
    process.start(program, arguments);
    if (!process.waitForStarted(-1))
        return false;
    if (!input.isEmpty())
        process.write(input);
    process.closeWriteChannel();
    process.waitForFinished(-1);
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// Peak resident set size of this process in bytes (VmHWM), and its reset.
inline qint64 peakRss()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
    }
    return -1;
}

inline void resetPeakRss()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

inline void report(const char *what, double value, const char *unit)
{
    std::printf("%-58s %12.3f %s\n", what, value, unit);
    std::fflush(stdout);
}

// The rounds asked for with `--rounds N`; five when not asked (a single run says little).
inline int rounds(const QStringList &arguments)
{
    constexpr int Default = 5;
    const qsizetype at = arguments.indexOf(QStringLiteral("--rounds"));
    if (at < 0 || at + 1 >= arguments.size())
        return Default;
    bool ok = false;
    const int asked = arguments.at(at + 1).toInt(&ok);
    return ok && asked > 0 ? asked : Default;
}

// Lets the writes of the run before reach the disk, so that they do not slow down the next run.
inline void settle()
{
    ::sync();
}

// One side of a comparison: a run that answers its own time in seconds (and leaves nothing behind
// that the next run would have to share the disk with), and the times of its rounds.
struct Side
{
    Side(QString name, std::function<double(int round)> run) : name(std::move(name)), run(std::move(run)) {}

    QString name;
    std::function<double(int round)> run;
    std::vector<double> seconds;
};

// Rounds of every side, each run after the disk settled. The side that goes first moves on by one
// each round, so none always runs on a disk or a cache that the other left busy or warm.
inline void alternate(int rounds, const std::vector<Side *> &sides)
{
    for (int round = 0; round < rounds; ++round) {
        for (std::size_t i = 0; i < sides.size(); ++i) {
            Side &side = *sides[(round + i) % sides.size()];
            settle();
            side.seconds.push_back(side.run(round));
        }
    }
}

struct Spread
{
    double min = 0;
    double median = 0;
    double max = 0;
};

inline Spread spread(std::vector<double> values)
{
    if (values.empty())
        return {};
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    const double median = values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
    return {values.front(), median, values.back()};
}

// The ratio of the two sides' times taken round by round, so that both times of a ratio saw the same
// state of the machine; prints one line and answers the spread.
inline Spread compare(const char *what, const Side &ours, const Side &theirs)
{
    std::vector<double> ratios;
    for (std::size_t i = 0; i < std::min(ours.seconds.size(), theirs.seconds.size()); ++i)
        ratios.push_back(ours.seconds[i] / theirs.seconds[i]);
    const Spread ratio = spread(ratios);
    const Spread a = spread(ours.seconds);
    const Spread b = spread(theirs.seconds);
    std::printf("%s: ratio min %.2f median %.2f max %.2f (%s min %.2f median %.2f max %.2f s, "
                "%s min %.2f median %.2f max %.2f s; %zu rounds)\n",
                what, ratio.min, ratio.median, ratio.max, qPrintable(ours.name), a.min, a.median, a.max,
                qPrintable(theirs.name), b.min, b.median, b.max, ratios.size());
    std::fflush(stdout);
    return ratio;
}

} // namespace bench
