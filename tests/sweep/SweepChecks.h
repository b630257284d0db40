#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

class SweepStage;
struct DriverRun;

// What a journey works on and what it should leave once it has run whole.
struct SweepJourney
{
    QString name;
    // The vehicles it changes; everything else on the card and in the records stays.
    QStringList touched;
    // The version each touched vehicle is listed at after a whole run; empty when it goes.
    QMap<QString, QString> versionAfter;
};

QList<SweepJourney> sweepJourneys();

// The card and the records as the sweep finds them between runs.
class SweepChecks
{
public:
    explicit SweepChecks(SweepStage &stage) : m_stage(stage) {}

    // Takes the card as it is before any point, to compare with after each.
    void rememberPristineCard();

    // What is wrong after the recovering start: the database, markers, every listed vehicle whole at
    // its listed version, nothing untouched changed, and no success shown for what did not happen.
    QStringList afterRecovery(const SweepJourney &journey, const DriverRun &journeyRun, const DriverRun &recovery);
    // What is wrong once the touched vehicles were pressed again: each is listed, whole and current.
    QStringList afterFinish(const SweepJourney &journey, const DriverRun &finish);
    // fsck.fat -n on the card's image (unmounts and mounts it again).
    QStringList cardFileSystem();

private:
    QStringList databaseProblems() const;
    QStringList markersLeft() const;
    QStringList wholenessProblems(const QStringList &softwareRows) const;
    QStringList untouchedProblems(const SweepJourney &journey) const;
    QMap<QString, QByteArray> expectedFolder(const QString &vehicle) const;

    SweepStage &m_stage;
    QMap<QString, QByteArray> m_pristine;
};
