/*
 * Carries out the updates page's commands that start work. A row press copies the row group's
 * offered records and hands them to the hand-over. Update-all sorts each offered vehicle by its
 * stored records: it is forgotten and planned again, handed to extraction, or left alone. It then
 * writes fresh records for every planned vehicle and queues each vehicle that has waiting records.
 * Refresh picks between a new update list and a card rescan. m_unrecorded gathers, during one
 * update-all, the vehicles whose records the database refused, and is cleared once the user has
 * been told.
 */
#include "VelquorDownloadCommands.h"

#include "core/VelquorCommonTool.h"
#include "core/VelquorDownloadDataBaseManager.h"
#include "core/VelquorDownloadManager.h"
#include "updates/VelquorDownloadHandOver.h"
#include "updates/VelquorPackageEntries.h"
#include "updates/VelquorUpdatesPageServices.h"
#include "updates/VelquorVehicleStateCounts.h"

namespace {

// Case-insensitive, so a planned name kept in upper case ("AB") still matches a family that reads
// "Ab".
bool isOfVehicle(const VelquorVehicleFamilyModelPtr &family, const QString &vehicle)
{
    return family->vehicle().compare(vehicle, Qt::CaseInsensitive) == 0;
}

// The vehicle's offered records in table order.
VelquorDownloadModelList offeredRecords(const QList<VelquorVehicleFamilyGroup> &groups, const QString &vehicle)
{
    VelquorDownloadModelList records;
    for (const VelquorVehicleFamilyGroup &group : groups) {
        for (const VelquorVehicleFamilyModelPtr &family : group) {
            // Families without a record are skipped, so the list holds only real offered records,
            // in group then family order.
            if (isOfVehicle(family, vehicle) && family->model())
                records.append(family->model());
        }
    }
    return records;
}

} // namespace

// A null pointer falls back to the shared instance; only references are kept, so whichever object
// is used must outlive the commands.
VelquorDownloadCommands::VelquorDownloadCommands(VelquorUpdatesPageServices &page, VelquorDownloadHandOver &handOver,
                                                 VelquorDownloadManager *manager,
                                                 VelquorDownloadDataBaseManager *database,
                                                 VelquorCommonTool *commonTool)
    : m_page(page), m_handOver(handOver), m_manager(manager ? *manager : VelquorDownloadManager::sharedManager()),
      m_database(database ? *database : VelquorDownloadDataBaseManager::sharedManager()),
      m_commonTool(commonTool ? *commonTool : VelquorCommonTool::sharedTool())
{}

bool VelquorDownloadCommands::getHasAppend(const VelquorDownloadModelPtr &model) const
{
    // The page services are what the package check reads the card state from.
    return VelquorPackageEntries::hasAppend(m_page, model);
}

// ---------------------------------------------------------------------------------------------
// Row command

void VelquorDownloadCommands::downloadAction(int tag, qint64 buttonState)
{
    // Installed and extracting rows offer no action, so the press is ignored before any lookup.
    if (buttonState == VelquorDownloadStateInstalled || buttonState == VelquorDownloadStateExtracting)
        return;
    const QList<VelquorVehicleFamilyGroup> groups = m_manager.familyModels();
    // `tag` indexes the family groups as they are read now, not as they were when the row was
    // drawn.
    if (tag < 0 || tag >= groups.size())
        return; // the rows changed under the press
    QString vehicle;
    VelquorDownloadModelList models;
    // Each copy is stamped with its own family's vehicle; `vehicle` ends as the last family that
    // had a record, and stays empty when none had one.
    for (const VelquorVehicleFamilyModelPtr &family : groups[tag]) {
        const VelquorDownloadModelPtr record = family->model();
        if (!record)
            continue;
        // Copies: the shown records change only through the page.
        const VelquorDownloadModelPtr model = record->copy();
        model->setVehicle(family->vehicle());
        models.append(model);
        vehicle = family->vehicle();
    }
    if (vehicle.isEmpty())
        return;
    m_handOver.startDownload(vehicle, models);
}

void VelquorDownloadCommands::replanVehicle(const QString &vehicle)
{
    VelquorDownloadModelList models;
    // Unlike a press, every copy takes the vehicle name exactly as given, whatever case its family
    // uses.
    for (const VelquorDownloadModelPtr &record : offeredRecords(m_manager.familyModels(), vehicle)) {
        const VelquorDownloadModelPtr model = record->copy();
        model->setVehicle(vehicle);
        models.append(model);
    }
    if (!models.isEmpty())
        m_handOver.replanVehicle(vehicle, models);
}

// ---------------------------------------------------------------------------------------------
// Update-all

void VelquorDownloadCommands::updateAllAction()
{
    const QList<VelquorVehicleFamilyGroup> groups = m_manager.familyModels();
    // `plan` drops duplicates case-insensitively: "Ab" then "AB" plans one entry, "AB".
    QStringList planned;   // upper case, in the order first planned
    QStringList extracted; // downloaded vehicles handed to extraction (one hand-over each)
    auto plan = [&planned](const QString &vehicle) {
        if (!planned.contains(vehicle.toUpper()))
            planned.append(vehicle.toUpper());
    };
    auto forget = [this](const QString &vehicle) {
        m_database.deleteModelWithVehicle(vehicle);
        m_manager.removeDownloadPausedModelsWithVehicle(vehicle);
    };

    // With stored records, the decision rests on them. Without any, only the offered record's own
    // state decides, and nothing is forgotten.
    if (!m_database.getAllCacheData().isEmpty()) {
        for (const VelquorVehicleFamilyGroup &group : groups) {
            for (const VelquorVehicleFamilyModelPtr &family : group) {
                const VelquorDownloadModelPtr record = family->model();
                if (!record)
                    continue;
                const QString vehicle = family->vehicle();
                const VelquorDownloadModelList rows = m_database.getModelWithVehicle(vehicle);
                // A vehicle never stored is planned only while its offered record shows no state.
                if (rows.isEmpty()) {
                    if (record->state() == VelquorDownloadStateNone)
                        plan(vehicle);
                    continue;
                }
                const VelquorVehicleStateCounts counts(rows);
                // Stored records of an older version than offered would fetch or install the old one.
                // Compared as a press compares them, package by package. A vehicle under way is left
                // to finish.
                const bool underWay =
                    counts.downloading + counts.waiting + counts.extracting + counts.readyToInstall > 0;
                // Checked before the state mix, so a newer offer wins over any idle, failed or
                // installed records.
                if (!underWay && VelquorPackageEntries::offersNewerPackage(offeredRecords(groups, vehicle), rows)) {
                    forget(vehicle);
                    plan(vehicle);
                    continue;
                }
                // All idle: planned without forgetting, so store() rewrites the existing rows
                // instead of inserting.
                if (counts.idle == rows.size()) {
                    plan(vehicle);
                } else if (counts.failed >= 1) {
                    forget(vehicle);
                    plan(vehicle);
                } else if (counts.installed == rows.size()) {
                    // Decided as a press decides it, over all of the vehicle's offered records.
                    if (m_handOver.isInstalledVehicleOutOfDate(offeredRecords(groups, vehicle), rows)) {
                        forget(vehicle);
                        plan(vehicle);
                    }
                } else if (counts.downloaded + counts.readyToInstall == rows.size() &&
                           !extracted.contains(vehicle.toUpper())) {
                    extracted.append(vehicle.toUpper());
                    m_handOver.installDownloadedVehicle(vehicle, rows);
                }
                // Any other mix is under way: update-all neither pauses nor resumes it.
            }
        }
    } else {
        for (const VelquorVehicleFamilyGroup &group : groups) {
            for (const VelquorVehicleFamilyModelPtr &family : group) {
                const VelquorDownloadModelPtr record = family->model();
                if (!record)
                    continue;
                const qint64 state = record->state();
                if (state == VelquorDownloadStateNone || state == VelquorDownloadStateFailed ||
                    state == VelquorDownloadStateInstallFailed)
                    plan(family->vehicle());
            }
        }
    }
    m_page.reloadAllData();

    for (const QString &vehicle : std::as_const(planned)) {
        // Working copies of the offered records, changed as they are written, as the planning goes.
        VelquorDownloadModelList models;
        // The copies are fresh for each planned vehicle, so what one plan writes into them never
        // reaches another.
        for (const VelquorVehicleFamilyGroup &group : groups) {
            for (const VelquorVehicleFamilyModelPtr &family : group) {
                if (isOfVehicle(family, vehicle) && family->model())
                    models.append(family->model()->copy());
            }
        }
        // Read before any write: store() inserts whenever this list is empty, even after earlier
        // inserts in the same plan.
        const VelquorDownloadModelList rows = m_database.getModelWithVehicle(vehicle);
        // System families get one archive per record; other vehicles get their data packages
        // first, then the language archives the card lacks.
        if (VelquorPackageEntries::isSystemFamily(vehicle)) {
            planSystemFamily(vehicle, models, rows);
        } else {
            planPackages(vehicle, models, rows);
            planLanguages(vehicle, models, rows);
        }
    }

    // A vehicle the records could not take whole is not started: its row stays as offered, and the
    // user learns why (once for the whole update-all).
    for (const QString &vehicle : std::as_const(m_unrecorded)) {
        // Drops whatever part of the plan was written, so no half-recorded vehicle gets queued.
        forget(vehicle);
        m_page.setRowOfVehicle(vehicle, VelquorRowUpdate{});
    }
    if (!m_unrecorded.isEmpty()) {
        m_page.reloadAllData();
        // Only the first refused vehicle is named in the single notice.
        m_page.openInstallNotRecorded(m_unrecorded.first());
        m_unrecorded.clear();
    }

    // Every waiting vehicle is queued, not just the planned ones, in the order of its first
    // waiting record.
    const VelquorDownloadModelList waiting = m_database.getAllWaitingData();
    if (waiting.isEmpty())
        return;
    QStringList queued;
    for (const auto &row : waiting) {
        if (!queued.contains(row->vehicle(), Qt::CaseInsensitive))
            queued.append(row->vehicle());
    }
    for (const QString &vehicle : std::as_const(queued)) {
        // Only rows planned in this run are shown as waiting; other waiting vehicles are queued
        // again without a row change.
        if (planned.contains(vehicle.toUpper())) {
            VelquorRowUpdate update;
            update.state = VelquorDownloadStateWaiting;
            m_page.setRowOfVehicle(vehicle, update);
        }
        // Each task is handed that vehicle's freshly read records; the runner starts once, after
        // everything is queued.
        m_handOver.addDownloadTask(vehicle, m_database.getModelWithVehicle(vehicle));
    }
    m_handOver.startDownloadVehicle();
}

void VelquorDownloadCommands::store(const VelquorDownloadModelPtr &record, const VelquorDownloadModelList &rows)
{
    // The stored list read before planning picks insert or rewrite for every record of the
    // vehicle.
    const bool stored = rows.isEmpty() ? m_database.insertModel(record)
                                       : m_database.updateWithModel(record, VelquorDownloadUpdateAllWithZipPath);
    // Each refused vehicle is noted once, whatever case its name is in.
    if (!stored && !m_unrecorded.contains(record->vehicle(), Qt::CaseInsensitive))
        m_unrecorded.append(record->vehicle());
}

void VelquorDownloadCommands::planSystemFamily(const QString &vehicle, const VelquorDownloadModelList &models,
                                               const VelquorDownloadModelList &rows)
{
    // The installer takes only its first offered record; other system families take them all.
    const VelquorDownloadModelList records = VelquorPackageEntries::isInstaller(vehicle) ? models.mid(0, 1) : models;
    for (const auto &record : records) {
        const QString url = VelquorPackageEntries::downloadURL(record->filePath());
        record->setVid(record->software());
        record->setZipPath(m_commonTool.getZipResourcePath(url));
        record->setUrl(url);
        record->setVehicle(vehicle);
        if (rows.isEmpty()) {
            record->setProgress(0);
            record->setState(VelquorDownloadStateWaiting);
        }
        store(record, rows); // stored rows keep the offered record's own state and progress
    }
}

void VelquorDownloadCommands::planPackages(const QString &vehicle, const VelquorDownloadModelList &models,
                                           const VelquorDownloadModelList &rows)
{
    using Entries = VelquorPackageEntries;
    for (const auto &record : models) {
        const QStringList entries = Entries::usableEntries(record->filePath());
        const bool split = record->filePath().contains(Entries::PartMarker);
        // Changes the shared record in place and stores it once per entry. The record is left
        // holding the last entry's url and paths.
        auto write = [&](const QString &address) {
            record->setZipPath(m_commonTool.get7ZResourcePath(address));
            record->setUrl(address);
            record->setVid(record->software());
            record->setProgress(0);
            record->setState(VelquorDownloadStateWaiting);
            record->setVehicle(vehicle);
            store(record, rows);
        };
        // When the append applies, only the append entries are fetched, and the record never
        // reaches the break below.
        if (getHasAppend(record)) {
            for (const QString &entry : entries) {
                if (entry.contains(Entries::AppendMarker))
                    write(Entries::downloadURL(entry));
            }
            continue;
        }
        const bool sameVersion = m_commonTool.isSameVersion(record);
        // A first plan of a split package fetches its parts, or skips only this record (continue,
        // not break) when the card holds its version.
        if (rows.isEmpty() && split) {
            if (sameVersion)
                continue;
            for (const QString &entry : entries) {
                if (!entry.contains(Entries::AppendMarker))
                    write(Entries::downloadURL(entry));
            }
            continue;
        }
        for (const QString &entry : entries) {
            if (entry.contains(Entries::AppendMarker))
                continue;
            write(Entries::dataPackageURL(entry, split));
        }
        if (sameVersion)
            break; // the card holds this version: later records add no data package
    }
}

void VelquorDownloadCommands::planLanguages(const QString &vehicle, const VelquorDownloadModelList &models,
                                            const VelquorDownloadModelList &rows)
{
    using Entries = VelquorPackageEntries;
    for (const auto &record : models) {
        // A record is skipped when the card has its language and either its append applies or the
        // card holds its version.
        if (m_commonTool.getIsHasLanFromModel(record) && (getHasAppend(record) || m_commonTool.isSameVersion(record)))
            continue;
        for (const QString &entry : Entries::usableEntries(record->filePath())) {
            // Part and append entries belong to data packages; what is left are the language
            // archives.
            if (entry.contains(Entries::PartMarker) || entry.contains(Entries::AppendMarker))
                continue;
            const QString address = Entries::downloadURL(entry);
            record->setZipPath(m_commonTool.get7ZResourcePath(address));
            record->setUrl(address);
            record->setVid(record->software());
            record->setVehicle(vehicle);
            if (rows.isEmpty()) {
                record->setProgress(0);
                record->setState(VelquorDownloadStateWaiting);
            }
            store(record, rows);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Refresh

void VelquorDownloadCommands::refreshAction()
{
    // Counts the manager's vehicles plus the stored records not yet downloaded; for example 0 + 0
    // asks for a new list, while any nonzero count only rescans the card.
    const qsizetype busy = m_manager.vehicles().size() + m_database.getAllUnDownloadedData().size();
    if (busy < 1)
        m_page.requestUpdateList();
    else
        m_page.reloadSDCard(false);
}
