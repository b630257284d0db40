#include "SweepStage.h"

#include "standin/DemoCard.h"
#include "standin/DemoService.h"
#include "standin/profile/DemoInstallRecords.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <csignal>

#include <unistd.h>

namespace {

// Size of the card image handed to FatCard.
constexpr int kCardMegabytes = 64;

bool copyTree(const QString &from, const QString &to)
{
    // The old tree goes first, so nothing left by an earlier point survives and QFile::copy, which
    // will not overwrite, finds no file in its way.
    QDir(to).removeRecursively();
    if (!QDir().mkpath(to))
        return false;
    // Hidden entries are included so dot files in the template reach the copy too.
    QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Each entry keeps its place relative to the root, e.g. from/Documents/Velquor.db becomes
        // to/Documents/Velquor.db.
        const QString target = QDir(to).filePath(QDir(from).relativeFilePath(path));
        if (it.fileInfo().isDir() ? !QDir().mkpath(target) : !QFile::copy(path, target))
            return false;
    }
    return true;
}

QString driverProgram()
{
    // The driver binary is expected beside the running test executable.
    return QCoreApplication::applicationDirPath() + QStringLiteral("/velquor-sweep-driver");
}

// The threads of the processes in a session, each with its state letter and current system call.
QStringList tracedStops(pid_t session)
{
    QStringList stops;
    // Every numeric folder under /proc is a process; other folders fail to open a stat file and
    // are skipped.
    QDirIterator processes(QStringLiteral("/proc"), QDir::Dirs | QDir::NoDotAndDotDot);
    while (processes.hasNext()) {
        const QString process = processes.next();
        QFile stat(process + QStringLiteral("/stat"));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        // The fields after the command's closing bracket: state, ppid, pgrp, session.
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        // Field 3 is the session id; the started process calls setsid, so every member of its
        // session has the started process's pid as session id.
        if (fields.size() < 4 || fields.at(3).toInt() != session)
            continue;
        QDirIterator threads(process + QStringLiteral("/task"), QDir::Dirs | QDir::NoDotAndDotDot);
        while (threads.hasNext()) {
            const QString thread = threads.next();
            QFile threadStat(thread + QStringLiteral("/stat"));
            if (!threadStat.open(QIODevice::ReadOnly))
                continue;
            const QByteArray threadText = threadStat.readAll();
            // Only threads in the lowercase 't' state (stopped under a tracer) are kept.
            if (threadText.mid(threadText.lastIndexOf(')') + 2, 1) != "t")
                continue;
            QFile syscall(thread + QStringLiteral("/syscall"));
            syscall.open(QIODevice::ReadOnly);
            // The entry joins the thread's folder with its current call number and arguments, so
            // two equal entries mean the same thread stopped in the same call.
            stops.append(thread + u' ' + QString::fromLatin1(syscall.readAll().trimmed()));
        }
    }
    return stops;
}

} // namespace

QStringList DriverRun::said(const QString &kind) const
{
    QStringList result;
    // The space is part of the prefix, so "STATUS 0" gives "0" for kind "STATUS" while "STATUSX 1"
    // gives nothing.
    const QString prefix = kind + u' ';
    for (const QString &line : lines) {
        if (line.startsWith(prefix))
            result.append(line.mid(prefix.size()));
    }
    return result;
}

bool SweepStage::prepare(QString *reason)
{
    // The comma expression fills the reason and then returns false.
    if (!m_root.isValid())
        return *reason = QStringLiteral("no scratch folder"), false;
    m_card = std::make_unique<FatCard>(kCardMegabytes);
    if (!m_card->mounted())
        return *reason = m_card->skipReason(), false;
    const QString service = scratchPath(QStringLiteral("service"));
    QDir().mkpath(service);
    if (!standin::installDemoService(m_server, service, reason) || !m_server.start())
        return false;
    if (!standin::writeDemoCard(cardPath(), reason))
        return false;
    const QString templateHome = scratchPath(QStringLiteral("home-template"));
    QDir().mkpath(templateHome + QStringLiteral("/Documents"));
    if (!standin::writeDemoInstallRecords(templateHome + QStringLiteral("/Documents/Velquor.db"), reason))
        return false;
    // The template is copied only after unmounting, so the image holds everything written to the
    // card; reset() then remounts a fresh copy.
    if (!m_card->unmount() || !QFile::copy(m_card->imagePath(), scratchPath(QStringLiteral("card-template.img"))))
        return *reason = QStringLiteral("the prepared card could not be kept"), false;
    return reset(reason);
}

bool SweepStage::reset(QString *reason)
{
    if (!m_card->unmount())
        return *reason = QStringLiteral("the card could not be unmounted"), false;
    // QFile::copy will not overwrite, so the used image is removed before the template is copied
    // over it.
    QFile::remove(m_card->imagePath());
    if (!QFile::copy(scratchPath(QStringLiteral("card-template.img")), m_card->imagePath()) || !m_card->remount())
        return *reason = QStringLiteral("the card could not be put back"), false;
    if (!copyTree(scratchPath(QStringLiteral("home-template")), homePath()))
        return *reason = QStringLiteral("the home folder could not be put back"), false;
    return true;
}

QString SweepStage::databasePath() const
{
    return homePath() + QStringLiteral("/Documents/Velquor.db");
}

QProcessEnvironment SweepStage::driverEnvironment() const
{
    // The XDG folders are removed so that paths that fall back on them resolve under the stage's
    // HOME.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_DOCUMENTS_DIR"})
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("HOME"), homePath());
    // The offscreen platform lets the driver run without a display.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("VELQUOR_SERVICE_URL"), m_server.baseUrl());
    environment.insert(QStringLiteral("VELQUOR_CARD_VOLUMES"), cardPath());
    return environment;
}

DriverRun SweepStage::runDriver(const QStringList &arguments, const QStringList &tracer, int timeoutMs) const
{
    bool held = false;
    // Any non-empty tracer gets a flag, so a tracer whose command holds "delay_e" makes this run
    // stop at a hold too; only the flag's value is thrown away.
    return runDriverUntilHeld(arguments, tracer, tracer.isEmpty() ? nullptr : &held, timeoutMs);
}

DriverRun SweepStage::runDriverUntilHeld(const QStringList &arguments, const QStringList &tracer, bool *held,
                                         int timeoutMs) const
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setProcessEnvironment(driverEnvironment());
    // A session of its own: the driver, its extractor and the tracer go together.
    process.setChildProcessModifier([] { ::setsid(); });
    // The tracer's words come first, so the tracer is the started process and the driver runs as
    // its child.
    QStringList command = tracer;
    command << driverProgram() << arguments;
    process.start(command.first(), command.mid(1));
    DriverRun run;
    // When the start fails, the result keeps status -1, no lines, and timedOut false.
    if (!process.waitForStarted())
        return run;
    const pid_t session = pid_t(process.processId());
    QDeadlineTimer deadline(timeoutMs);
    QStringList lastStops;
    // Holds are only looked for when the tracer delays a call ("delay_e"); other runs just wait,
    // polling once a second.
    const bool watchHolds = held && tracer.join(u' ').contains(QLatin1String("delay_e"));
    while (!process.waitForFinished(watchHolds ? 30 : 1000)) {
        if (deadline.hasExpired()) {
            run.timedOut = true;
            break;
        }
        if (!watchHolds)
            continue;
        // A traced thread stopped in the same call at two looks 30 ms apart is held by the tracer.
        const QStringList stops = tracedStops(session);
        bool same = false;
        // One entry seen at both looks is enough; e.g. the same thread shown in the same call 30
        // ms apart marks a hold.
        for (const QString &stop : stops)
            same = same || lastStops.contains(stop);
        if (same) {
            *held = true;
            break;
        }
        lastStops = stops;
    }
    if (process.state() != QProcess::NotRunning) {
        ::kill(-session, SIGKILL);
        process.waitForFinished(30000);
    }
    run.output = QString::fromLocal8Bit(process.readAll());
    run.lines = run.output.split(u'\n', Qt::SkipEmptyParts);
    const QStringList statuses = run.said(QStringLiteral("STATUS"));
    // The last STATUS line wins; e.g. "STATUS 3" followed by "STATUS 0" gives status 0.
    if (!statuses.isEmpty())
        run.status = statuses.last().toInt();
    return run;
}
