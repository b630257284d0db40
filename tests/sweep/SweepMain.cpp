// Runs journeys of the application in a child process on a real FAT card, and at every file
// operation that makes or changes a name, makes data durable or writes the database (and the first
// write of each card file) kills the application there, or fails that one call with ENOSPC or EIO;
// then starts it again and checks what the card, the records and the pages show.
//
//   velquor-sweep --all                     every point of every journey, in every mode
//   velquor-sweep --sample                  a fixed sample (what ./test runs)
//   velquor-sweep --list                    the points, without running them
//   velquor-sweep --point ID --mode MODE    one point again (ID as a failure names it)
//   --journey update|new|uninstall          only that journey
#include "SweepChecks.h"
#include "SweepPoints.h"
#include "SweepStage.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>

namespace {

void print(const QString &line)
{
    std::fprintf(stdout, "%s\n", qPrintable(line));
    std::fflush(stdout);
}

// Points name the card and HOME symbolically, so that an id holds from one sweep to the next.
QString symbolic(const SweepStage &stage, QString path)
{
    return path.replace(stage.cardPath(), QStringLiteral("{card}")).replace(stage.homePath(), QStringLiteral("{home}"));
}

QString concrete(const SweepStage &stage, QString path)
{
    return path.replace(QStringLiteral("{card}"), stage.cardPath()).replace(QStringLiteral("{home}"), stage.homePath());
}

bool isMarkerOrDatabase(const SweepPoint &point)
{
    return point.path.contains(QLatin1String("Velquor.db")) ||
           point.path.contains(QLatin1String("VELQUOR.UNF"), Qt::CaseInsensitive) ||
           point.path.contains(QLatin1String("velquor-unfinished"), Qt::CaseInsensitive);
}

// First the moments just after a marker or the database changes its name (the marker's removal
// among them), then, spread evenly over the rest of the budget: each flush or creation of a marker or
// the database killed just after, every tenth point killed before, every thirtieth failed both ways.
// Fixed by the point list, so one sweep samples as the next.
QList<QPair<SweepPoint, SweepPoint::Mode>> sampleOf(const QList<SweepPoint> &points, int budget)
{
    QList<QPair<SweepPoint, SweepPoint::Mode>> first;
    QList<QPair<SweepPoint, SweepPoint::Mode>> rest;
    for (qsizetype i = 0; i < points.size(); ++i) {
        const SweepPoint &point = points.at(i);
        const bool key =
            isMarkerOrDatabase(point) && point.kind != QLatin1String("database") && point.kind != QLatin1String("data");
        const bool renames =
            point.syscall.startsWith(QLatin1String("rename")) || point.syscall.startsWith(QLatin1String("unlink"));
        if (key)
            (renames ? first : rest).append({point, SweepPoint::Mode::KillAfter});
        if (i % 10 == 5)
            rest.append({point, SweepPoint::Mode::Kill});
        if (i % 30 == 7) {
            rest.append({point, SweepPoint::Mode::NoSpace});
            rest.append({point, SweepPoint::Mode::IoError});
        }
    }
    const qsizetype left = qMax<qsizetype>(0, budget - first.size());
    if (rest.size() > left) {
        QList<QPair<SweepPoint, SweepPoint::Mode>> kept;
        for (qsizetype i = 0; i < left; ++i)
            kept.append(rest.at(i * rest.size() / left));
        rest = kept;
    }
    return first + rest;
}

struct Outcome
{
    bool reached = false;
    QStringList problems;
};

Outcome runPoint(SweepStage &stage, SweepChecks &checks, const SweepJourney &journey, const SweepPoint &point,
                 SweepPoint::Mode mode)
{
    Outcome outcome;
    QString reason;
    if (!stage.reset(&reason))
        return {true, {reason}};
    SweepPoint real = point;
    real.path = concrete(stage, point.path);
    const QString log = stage.scratchPath(QStringLiteral("inject.log"));
    QFile::remove(log);
    bool held = false;
    const DriverRun run = stage.runDriverUntilHeld({journey.name}, injectingTracer(real, mode, log), &held);
    const bool kill = mode == SweepPoint::Mode::Kill || mode == SweepPoint::Mode::KillAfter;
    outcome.reached = modeHolds(point, mode) ? held : kill ? run.status < 0 : logShowsInjection(log);
    if (!outcome.reached)
        return outcome;
    if (!kill && run.status == 2)
        outcome.problems.append(QStringLiteral("the journey could not be worked: ") +
                                run.said(QStringLiteral("PROBLEM")).join(u';'));
    const DriverRun recovery = stage.runDriver({QStringLiteral("recover")});
    outcome.problems += checks.afterRecovery(journey, run, recovery);
    outcome.problems += checks.cardFileSystem();
    if (recovery.status != 0)
        return outcome;
    const QStringList offered = recovery.said(QStringLiteral("OFFERED"));
    QStringList again;
    for (const QString &vehicle : journey.touched) {
        if (offered.contains(vehicle))
            again.append(vehicle);
    }
    DriverRun finish = again.isEmpty() ? recovery : stage.runDriver(QStringList{QStringLiteral("finish")} + again);
    QStringList finishProblems = checks.afterFinish(journey, finish);
    for (const QString &problem : finishProblems)
        outcome.problems.append(QStringLiteral("after the press: ") + problem);
    if (!again.isEmpty())
        outcome.problems += checks.cardFileSystem();
    outcome.problems.removeDuplicates();
    return outcome;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption all(QStringLiteral("all"), QStringLiteral("Every point in every mode."));
    const QCommandLineOption sample(QStringLiteral("sample"), QStringLiteral("A fixed sample of the points."));
    const QCommandLineOption list(QStringLiteral("list"), QStringLiteral("Only list the points."));
    const QCommandLineOption budget(QStringLiteral("budget"), QStringLiteral("Most runs of a sample per journey."),
                                    QStringLiteral("runs"), QStringLiteral("8"));
    const QCommandLineOption one(QStringLiteral("point"), QStringLiteral("One point, as a failure names it."),
                                 QStringLiteral("id"));
    const QCommandLineOption modeOption(QStringLiteral("mode"), QStringLiteral("kill, kill-after, ENOSPC or EIO."),
                                        QStringLiteral("mode"), QStringLiteral("kill"));
    const QCommandLineOption only(QStringLiteral("journey"), QStringLiteral("Only this journey."),
                                  QStringLiteral("name"));
    parser.addOptions({all, sample, list, budget, one, modeOption, only});
    parser.process(app);

    if (tracerProgram().isEmpty()) {
        print(QStringLiteral("sweep: strace is not installed (./setup installs it)"));
        return 77;
    }
    SweepStage stage;
    QString reason;
    if (!stage.prepare(&reason)) {
        print(QStringLiteral("sweep: the stage cannot be built here: ") + reason);
        return 77;
    }
    SweepChecks checks(stage);
    checks.rememberPristineCard();

    SweepPoint wanted;
    SweepPoint::Mode wantedMode = SweepPoint::Mode::Kill;
    if (parser.isSet(one) &&
        (!SweepPoint::fromId(parser.value(one), &wanted) || !modeFromName(parser.value(modeOption), &wantedMode))) {
        print(QStringLiteral("sweep: no such point or mode"));
        return 2;
    }

    int tried = 0;
    int missed = 0;
    QStringList failures;
    QElapsedTimer clock;
    clock.start();
    for (const SweepJourney &journey : sweepJourneys()) {
        if ((parser.isSet(only) && parser.value(only) != journey.name) ||
            (parser.isSet(one) && wanted.journey != journey.name))
            continue;
        QList<QPair<SweepPoint, SweepPoint::Mode>> runs;
        if (parser.isSet(one)) {
            runs.append({wanted, wantedMode});
        } else {
            // A whole run, counted: the points, and a check that the journey itself holds.
            if (!stage.reset(&reason)) {
                print(QStringLiteral("sweep: ") + reason);
                return 1;
            }
            const QString prefix = stage.scratchPath(QStringLiteral("count-%1/trace").arg(journey.name));
            QDir(QFileInfo(prefix).path()).removeRecursively();
            QDir().mkpath(QFileInfo(prefix).path());
            const DriverRun counted = stage.runDriver({journey.name}, countingTracer(prefix));
            if (counted.status != 0) {
                print(QStringLiteral("sweep: the %1 journey fails untouched:\n%2").arg(journey.name, counted.output));
                failures.append(QStringLiteral("%1 untouched: status %2").arg(journey.name).arg(counted.status));
                continue;
            }
            // The whole run itself leaves what every point is held to.
            const DriverRun restarted = stage.runDriver({QStringLiteral("recover")});
            const QStringList wholeRun = checks.afterRecovery(journey, counted, restarted) + checks.cardFileSystem();
            if (!wholeRun.isEmpty()) {
                failures.append(
                    QStringLiteral("%1 whole run: %2").arg(journey.name, wholeRun.join(QStringLiteral("; "))));
                print(QStringLiteral("  FAIL ") + failures.last());
            }
            QList<SweepPoint> points =
                pointsOfCount(journey.name, prefix, {stage.cardPath() + u'/', stage.databasePath()});
            for (SweepPoint &point : points)
                point.path = symbolic(stage, point.path);
            print(QStringLiteral("%1: %2 points").arg(journey.name).arg(points.size()));
            if (parser.isSet(list)) {
                for (const SweepPoint &point : points)
                    print(QStringLiteral("  %1 (%2)").arg(point.id(), point.kind));
                continue;
            }
            if (parser.isSet(all)) {
                for (const SweepPoint &point : points) {
                    for (SweepPoint::Mode mode : allModes())
                        runs.append({point, mode});
                }
            } else {
                runs = sampleOf(points, parser.value(budget).toInt());
            }
        }
        for (const auto &[point, mode] : runs) {
            const Outcome outcome = runPoint(stage, checks, journey, point, mode);
            ++tried;
            if (!outcome.reached) {
                ++missed;
                print(QStringLiteral("  not reached %1 %2").arg(point.id(), modeName(mode)));
                continue;
            }
            if (outcome.problems.isEmpty()) {
                print(QStringLiteral("  ok %1 %2").arg(point.id(), modeName(mode)));
                continue;
            }
            const QString failure = QStringLiteral("%1 %2: %3\n    replay: velquor-sweep --point '%1' --mode %2")
                                        .arg(point.id(), modeName(mode), outcome.problems.join(QStringLiteral("; ")));
            failures.append(failure);
            print(QStringLiteral("  FAIL ") + failure);
        }
    }
    print(QStringLiteral("sweep: %1 points tried, %2 not reached, %3 failed (%4 s)")
              .arg(tried)
              .arg(missed)
              .arg(failures.size())
              .arg(clock.elapsed() / 1000));
    for (const QString &failure : failures)
        print(QStringLiteral("FAIL ") + failure);
    return failures.isEmpty() ? 0 : 1;
}
