#pragma once

#include "support/FatCard.h"

#include "standin/StandinServer.h"

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// What one run of the driver did: its status line (-1 when it never wrote one, as when killed) and
// what it said it saw.
struct DriverRun
{
    int status = -1;
    bool timedOut = false;
    QStringList lines;
    QString output;

    QStringList said(const QString &kind) const;
};

// The stage every point starts from: the stand-in service over loopback, a real FAT card holding the
// demo card, and a HOME whose Documents hold the demo card's install records. reset() puts card
// and HOME back as they were before the first point.
class SweepStage
{
public:
    // False, with the reason, when the stage cannot be built here.
    bool prepare(QString *reason);
    bool reset(QString *reason);

    QString cardPath() const { return m_card->mountPath(); }
    QString homePath() const { return m_root.filePath(QStringLiteral("home")); }
    QString databasePath() const;
    QString scratchPath(const QString &name) const { return m_root.filePath(name); }
    FatCard &card() { return *m_card; }

    // Runs the driver on the journey, under `tracer` (a command line ending where the driver's own
    // begins) when one is given. A run still going after timeoutMs is killed with all it started.
    DriverRun runDriver(const QStringList &arguments, const QStringList &tracer = {}, int timeoutMs = 180000) const;
    // Like runDriver, but kills the driver and every process of its session the moment one of them
    // has stood still in a traced system call for a while: the tracer holds the point there.
    DriverRun runDriverUntilHeld(const QStringList &arguments, const QStringList &tracer, bool *held,
                                 int timeoutMs = 180000) const;

private:
    QProcessEnvironment driverEnvironment() const;

    QTemporaryDir m_root{QDir::tempPath() + QStringLiteral("/velquor-sweep-XXXXXX")};
    standin::StandinServer m_server;
    std::unique_ptr<FatCard> m_card;
};
