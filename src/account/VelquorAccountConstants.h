#pragma once

#include <QList>
#include <QString>

// Names the account pages share with the rest of the application: the notifications of the
// software-management page, its queues, and the languages looked for on the card.
namespace VelquorAccount {

// Posted on the workspace centre (no object): the first on the uninstall queue when the card's
// operating-software version file was removed, the others on the GUI thread; the updates page
// observes the last two.
inline const QString kSoftwareManagementUninstallNotification =
    QStringLiteral("VelquorSoftwareManagementUninstallNotification");
inline const QString kDeleteCarInfoNotification = QStringLiteral("VelquorDeleteCarInfoNotification");
inline const QString kDeleteSofoNotification = QStringLiteral("VelquorDeleteSofoNotification");

inline const QString kUnInstallQueueLabel = QStringLiteral("com.ostrelle.Velquor.unInstall");
inline const QString kUpdateListQueueLabel = QStringLiteral("com.ostrelle.Velquor.unInstall.updateList");

// The languages looked for in a package directory, in this order, each shown by its code. A package
// brings its language file named by the code ("EN" finds en.cfg, EN.CFG or EN.cfg) or by the
// language as records name it ("English" finds english.cfg, ENGLISH.CFG or English.cfg).
struct CardLanguage
{
    QString code;
    QString name;
};

inline const QList<CardLanguage> kCardLanguages = {
    {QStringLiteral("EN"), QStringLiteral("English")},
    {QStringLiteral("ES"), QStringLiteral("Spanish")},
    {QStringLiteral("DE"), QStringLiteral("German")},
    {QStringLiteral("FR"), QStringLiteral("French")},
    {QStringLiteral("PT"), QStringLiteral("Portuguese")},
    {QStringLiteral("NL"), QStringLiteral("Dutch")},
    {QStringLiteral("SE"), QStringLiteral("Swedish")},
    {QStringLiteral("IT"), QStringLiteral("Italian")},
    {QStringLiteral("CN"), QStringLiteral("Chinese Simplified")},
    {QStringLiteral("HK"), QStringLiteral("Chinese Traditional")},
    {QStringLiteral("RU"), QStringLiteral("Russian")},
    {QStringLiteral("JP"), QStringLiteral("Japanese")},
    {QStringLiteral("KR"), QStringLiteral("Korean")},
    {QStringLiteral("PL"), QStringLiteral("Polish")},
    {QStringLiteral("HU"), QStringLiteral("Hungarian")},
    {QStringLiteral("TH"), QStringLiteral("Thai")},
    {QStringLiteral("CZ"), QStringLiteral("Czech")},
    {QStringLiteral("SK"), QStringLiteral("Slovak")},
    {QStringLiteral("HE"), QStringLiteral("Hebrew")},
};

// The profile save's failure message, as the service's other clients show it (not translated).
inline const QString kProfileSaveFailedMessage = QStringLiteral("Your personal information unable to save.");

} // namespace VelquorAccount
