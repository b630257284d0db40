/*
 * Shows the updates page's sheets on its window, each titled with the application name and closed
 * by one localized OK button. The capacity sheet and the two obstacle sheets are kept in QPointers
 * so that no second copy is shown. Those pointers clear themselves if the alert object goes away,
 * and alertSheetDidEnd also clears them when their sheet ends. Only the capacity sheet's end makes
 * the page read its cards again.
 */
#include "updates/VelquorUpdatesAlerts.h"

#include "controls/VelquorAlert.h"
#include "controls/VelquorHelpAlert.h"
#include "core/VelquorCommonTool.h"
#include "platform/AppInfo.h"
#include "updates/VelquorMyUpdatesView.h"
#include "updates/VelquorUpdatesConstants.h"

#include <memory>

VelquorUpdatesAlerts::VelquorUpdatesAlerts(VelquorMyUpdatesView &page) : m_page(page) {}

void VelquorUpdatesAlerts::openSDMemory()
{
    // A capacity alert that exists but is not showing as a sheet is replaced by a new one.
    if (m_capacityAlert && m_capacityAlert->isSheet())
        return;
    const VelquorCommonTool &tool = VelquorCommonTool::sharedTool();
    m_capacityAlert = VelquorAlert::alertWithTitle(AppInfo::name(), tool.localizedString(QStringLiteral("UpdateHint14")),
                                                   tool.localizedString(QStringLiteral("Update21")), QString());
    m_capacityAlert->beginSheetModalForWindow(m_page.window(), &m_page);
}

void VelquorUpdatesAlerts::openDatabaseUnavailable(const QString &path)
{
    // Messages like this one are not tracked, so each call shows another sheet.
    showMessage(VelquorCommonTool::sharedTool().localizedString(QStringLiteral("UpdateHint15")).arg(path));
}

void VelquorUpdatesAlerts::openDatabaseSetAside(const QString &asidePath)
{
    showMessage(VelquorCommonTool::sharedTool().localizedString(QStringLiteral("UpdateHint17")).arg(asidePath));
}

void VelquorUpdatesAlerts::openInstallNotRecorded(const QString &vehicle)
{
    showMessage(VelquorCommonTool::sharedTool().localizedString(QStringLiteral("UpdateHint16")).arg(vehicle));
}

void VelquorUpdatesAlerts::openInstallObstacle(VelquorInstallObstacle obstacle)
{
    const bool writeProtected = obstacle == VelquorInstallObstacle::CardWriteProtected;
    // shown refers to the member itself, so the assignment below records the new sheet for this
    // kind. Any obstacle other than CardWriteProtected takes the extractor-missing slot and text.
    QPointer<VelquorAlert> &shown = writeProtected ? m_writeProtectedAlert : m_extractorMissingAlert;
    if (shown)
        return;
    const QString key = writeProtected ? QStringLiteral("UpdateHint18") : QStringLiteral("UpdateHint19");
    shown = showMessage(VelquorCommonTool::sharedTool().localizedString(key));
}

void VelquorUpdatesAlerts::openDownloadNoSpace(const QString &vehicle)
{
    showMessage(VelquorCommonTool::sharedTool().localizedString(QStringLiteral("UpdateHint20")).arg(vehicle));
}

VelquorAlert *VelquorUpdatesAlerts::showMessage(const QString &message)
{
    const VelquorCommonTool &tool = VelquorCommonTool::sharedTool();
    VelquorAlert *alert = VelquorAlert::alertWithTitle(AppInfo::name(), message,
                                                       tool.localizedString(QStringLiteral("Update21")), QString());
    alert->beginSheetModalForWindow(m_page.window(), &m_page);
    return alert;
}

void VelquorUpdatesAlerts::alertSheetDidEnd(VelquorAlert *alert, int returnCode)
{
    // The obstacle slots are freed before the capacity check, so the next obstacle of that kind
    // can show a sheet again.
    if (alert && alert == m_writeProtectedAlert)
        m_writeProtectedAlert = nullptr;
    if (alert && alert == m_extractorMissingAlert)
        m_extractorMissingAlert = nullptr;
    if (!alert || alert != m_capacityAlert)
        return;
    m_capacityAlert = nullptr;
    // Passing false rebuilds the card list without asking for folder access.
    m_page.reloadSDCard(false);
}

void VelquorUpdatesAlerts::helpAction()
{
    // The unique_ptr deletes the help window once runModal returns.
    std::unique_ptr<VelquorHelpAlert> help(
        VelquorHelpAlert::helpAlertWithTitle(QString(), VelquorUpdates::kHelpPictureImage, true));
    help->runModal();
}
