/*
 * Builds the software-management rows from the install records and the chosen card. buildList
 * returns nothing when no card path is set. Otherwise it collects the distinct vehicles from the
 * install records and puts the operating-software row from systemRow first, then one row per
 * vehicle from vehicleRow. Both row builders use getLanguage to scan the first existing package
 * directory for language files. The database and tool references are bound once at construction.
 */
#include "account/VelquorInstalledListBuilder.h"

#include "account/VelquorAccountConstants.h"
#include "core/VelquorCommonTool.h"
#include "core/VelquorDownloadDataBaseManager.h"
#include "session/VelquorShellConstants.h"

#include <QFileInfo>

namespace {

bool isSystemSoftware(const QString &software)
{
    return software.compare(VelquorShell::kOperatingSoftware, Qt::CaseInsensitive) == 0 ||
           software.compare(VelquorShell::kInstallerSoftware, Qt::CaseInsensitive) == 0;
}

bool containsIgnoringCase(const QStringList &list, const QString &text)
{
    return list.contains(text, Qt::CaseInsensitive);
}

} // namespace

// A null pointer falls back to the shared instance. The builder only holds a reference, so an
// object that is passed in must outlive the builder.
VelquorInstalledListBuilder::VelquorInstalledListBuilder(VelquorDownloadDataBaseManager *database,
                                                         VelquorCommonTool *commonTool)
    : m_database(database ? *database : VelquorDownloadDataBaseManager::sharedManager()),
      m_commonTool(commonTool ? *commonTool : VelquorCommonTool::sharedTool())
{
}

bool VelquorInstalledListBuilder::isHasInstall(const QString &path)
{
    // An empty path is answered false without touching the filesystem.
    return !path.isEmpty() && QFileInfo::exists(path);
}

std::optional<VelquorSoftwareManagementList> VelquorInstalledListBuilder::buildList() const
{
    if (m_commonTool.saveFilePath().isEmpty())
        return std::nullopt;

    // Installed vehicles in the order they first appear; the operating software and the
    // application's own installer are no vehicles.
    QStringList vehicles;
    for (const VelquorDownloadModelPtr &record : m_database.getAllCacheDataForInstall()) {
        const QString vehicle = record->vehicle();
        // The duplicate check ignores case, so "Foo" and "FOO" give one row, named by whichever
        // spelling came first in the records.
        if (isSystemSoftware(record->software()) || !VelquorCommonTool::isUsableText(vehicle) ||
            containsIgnoringCase(vehicles, vehicle))
            continue;
        vehicles.append(vehicle);
    }

    VelquorSoftwareManagementList rows;
    // When the card has an operating-software version, its row always comes before every vehicle
    // row.
    if (auto row = systemRow())
        rows.append(row);
    for (const QString &vehicle : std::as_const(vehicles)) {
        if (auto row = vehicleRow(vehicle))
            rows.append(row);
    }
    return rows;
}

VelquorSoftwareManagementListModelPtr VelquorInstalledListBuilder::systemRow() const
{
    const QString scanPath = m_commonTool.getScanPathFromSDCard();
    // A version of only whitespace trims to empty and counts as no operating software on the card.
    const QString version = VelquorCommonTool::getVersionFromFilePath(scanPath).trimmed();
    if (version.isEmpty())
        return nullptr;
    auto row = std::make_shared<VelquorSoftwareManagementListModel>();
    row->setSoftware(VelquorShell::kOperatingSoftware);
    row->setVehicle(VelquorShell::kOperatingSoftware);
    row->setVersion(version);
    row->setLanguage(QStringLiteral(""));
    row->setPath(scanPath);
    row->setCardLanguages(getLanguage(scanPath));
    return row;
}

VelquorSoftwareManagementListModelPtr VelquorInstalledListBuilder::vehicleRow(const QString &vehicle) const
{
    const VelquorDownloadModelList records = m_database.getAllDataWithVehicleForInstall(vehicle);
    // A vehicle whose package directory is gone from the card has nothing left to remove. One whose
    // removal was cut short stays listed, so that it can be removed again.
    if (records.isEmpty() || !QFileInfo::exists(m_commonTool.getDecompressPathWithSoftware(records.first()->sdPath())))
        return nullptr;

    QStringList paths;
    QStringList languages;
    for (const VelquorDownloadModelPtr &record : records) {
        // Only a checked card path: a record's directory outside the card is never listed.
        const QString path = m_commonTool.getDecompressPathWithSoftware(record->sdPath());
        // One directory shared by several records is listed once.
        if (!path.isEmpty() && !paths.contains(path))
            paths.append(path);
        // Upper-casing before the duplicate check makes "en" and "EN" one entry.
        const QString language = record->language().toUpper();
        if (VelquorCommonTool::isUsableText(language) && !languages.contains(language))
            languages.append(language);
    }

    auto row = std::make_shared<VelquorSoftwareManagementListModel>();
    row->setVehicle(vehicle);
    // The version comes from the last record, so the order in which the database returns records
    // decides which version is shown.
    row->setVersion(records.last()->version());
    // The ";" separator is the one that getLanguage and the uninstaller split on.
    row->setPath(paths.join(QLatin1Char(';')));
    row->setLanguage(languages.join(QLatin1Char('/')));
    row->setCardLanguages(getLanguage(row->path()));
    return row;
}

QString VelquorInstalledListBuilder::getLanguage(const QString &path) const
{
    QString directory;
    // For example, with "/card/A;/card/B" where only /card/B exists, only /card/B is scanned for
    // language files.
    for (const QString &part : path.split(QLatin1Char(';'))) {
        if (isHasInstall(part)) {
            directory = part;
            break;
        }
    }
    // When no part exists, directory stays empty and the row shows no card languages.
    if (!VelquorCommonTool::isUsableText(directory))
        return QStringLiteral("");
    QStringList found;
    // kCardLanguages fixes the output order. A directory holding en.cfg and german.cfg gives
    // "EN|DE".
    for (const VelquorAccount::CardLanguage &language : VelquorAccount::kCardLanguages) {
        if (VelquorCommonTool::getIsHasLanFromFilePath(directory, language.code) ||
            VelquorCommonTool::getIsHasLanguageNamed(directory, language.name))
            found.append(language.code);
    }
    return found.join(QLatin1Char('|'));
}
