#pragma once

#include "controls/VelquorAlert.h"
#include "updates/VelquorUpdatesPageServices.h"

#include <QPointer>

class VelquorMyUpdatesView;

// The updates page's sheets and help: the not-enough-space sheet (one at a time; when it ends the
// card list is read again), the sheets saying that the download records cannot be read, were set
// aside, or an installation could not be recorded, the sheets saying what outside the archives kept a
// vehicle from being installed (one of each while it is on screen), the end of every sheet of the
// page, and the help window with the card picture. GUI thread.
class VelquorUpdatesAlerts
{
public:
    explicit VelquorUpdatesAlerts(VelquorMyUpdatesView &page);

    // Shows the not-enough-space sheet unless it is on screen already.
    void openSDMemory();
    // The database file at `path` cannot be opened or read.
    void openDatabaseUnavailable(const QString &path);
    // The database file could not be read and was moved to `asidePath`; a fresh one records from now.
    void openDatabaseSetAside(const QString &asidePath);
    // The vehicle was extracted but its installation could not be recorded.
    void openInstallNotRecorded(const QString &vehicle);
    // A card that takes no writes or a missing extractor kept a vehicle from being installed.
    void openInstallObstacle(VelquorInstallObstacle obstacle);
    // The vehicle's download failed: the disk of the download cache has no room for it.
    void openDownloadNoSpace(const QString &vehicle);
    // A sheet of the page ended; the page passes no context and reads none.
    void alertSheetDidEnd(VelquorAlert *alert, int returnCode);
    // The help window, application-modal.
    void helpAction();

    // The not-enough-space sheet while it is on screen.
    VelquorAlert *velquorCapacityAlert() const { return m_capacityAlert; }

private:
    // A sheet with only OK; it goes when it ends.
    VelquorAlert *showMessage(const QString &message);

    VelquorMyUpdatesView &m_page;
    QPointer<VelquorAlert> m_capacityAlert;
    // The obstacle sheets on screen: an update-all on a locked card asks once per vehicle.
    QPointer<VelquorAlert> m_writeProtectedAlert;
    QPointer<VelquorAlert> m_extractorMissingAlert;
};
