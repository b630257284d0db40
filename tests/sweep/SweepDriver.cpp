// Works one journey of the application in its own process, as a user would with the real widgets,
// so that a tracer can kill it or fail its file operations; says on stdout what the screen showed
// and ends with a status the sweep reads:
//   0  the journey ended as a success on screen (installed, uninstalled, or the clean-up done)
//   1  the screen showed a failure
//   2  the screen could not be worked (no sign-in, no card, no row)
//   3  the journey neither ended nor failed in time
//
//   velquor-sweep-driver update | new | uninstall | recover | finish VEHICLE...
#include "acceptance/JourneyUser.h"
#include "support/TestEnvironment.h"

#include "account/VelquorSoftwareManagementView.h"
#include "controls/VelquorAlert.h"
#include "controls/VelquorDownloadButton.h"
#include "controls/VelquorTableView.h"
#include "core/VelquorDownloadManager.h"
#include "platform/AppInfo.h"
#include "platform/DispatchQueue.h"
#include "shell/VelquorMainViewController.h"
#include "shell/VelquorStartup.h"
#include "shell/VelquorWindow.h"
#include "shell/VelquorWindowController.h"
#include "standin/DemoService.h"
#include "updates/VelquorCacheCleanup.h"
#include "updates/VelquorMyUpdatesView.h"

#include <QApplication>
#include <QTest>

#include <algorithm>
#include <cstdio>

#include <unistd.h>

namespace {

constexpr int kEndMs = 90000;
const QString kCardName = QStringLiteral("SDCARD");
const QString kDevice = QStringLiteral("VQ9A00123456");

enum Status { Success = 0, ShownFailure = 1, Unworkable = 2, Stuck = 3 };

void say(const QString &line)
{
    std::fprintf(stdout, "%s\n", qPrintable(line));
    std::fflush(stdout);
}

// Texts of the page alerts on screen: a finished uninstall reports itself in one.
QStringList visibleAlerts()
{
    QStringList texts;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        for (VelquorAlert *alert : top->findChildren<VelquorAlert *>()) {
            if (alert->isVisible() && alert->messageTextField())
                texts.append(alert->messageTextField()->text());
        }
        if (auto *alert = qobject_cast<VelquorAlert *>(top); alert && alert->isVisible() && alert->messageTextField())
            texts.append(alert->messageTextField()->text());
    }
    return texts;
}

void waitForBackgroundWork()
{
    VelquorCacheCleanup::queue().sync([] {});
    VelquorDownloadManager::sharedManager().queue().sync([] {});
    VelquorDownloadManager::sharedManager().filesQueue().sync([] {});
    QCoreApplication::processEvents();
}

void reportSoftware(JourneyUser &user)
{
    if (!user.clickTab(VelquorMainViewController::SoftwareManagementTab))
        return;
    // The list is read from the card and the records on its own queue.
    waitUntil([&] { return !user.softwareRows().isEmpty(); }, 10000);
    for (const QString &row : user.softwareRows())
        say(QStringLiteral("SOFTWARE %1").arg(row));
    user.clickTab(VelquorMainViewController::UpdatesTab);
}

// Says what the page's sheets on screen tell; answers whether there were any.
bool reportAlerts()
{
    const QStringList alerts = visibleAlerts();
    for (const QString &alert : alerts)
        say(QStringLiteral("ALERT %1").arg(alert));
    return !alerts.isEmpty();
}

// Presses the row and waits until it ends installed or failed, or a sheet says why it did not.
Status install(JourneyUser &user, const QString &title)
{
    if (!user.press(title)) {
        say(QStringLiteral("PROBLEM %1").arg(user.lastProblem()));
        // A page that offers no such row and says why has shown its failure.
        return reportAlerts() ? ShownFailure : Unworkable;
    }
    qint64 state = -1;
    const bool ended = waitUntil(
        [&] {
            VelquorDownloadButton *button = user.downloadButton(title);
            state = button ? button->downloadState() : -1;
            return state == 5 || state == 8 || state == 9 || !visibleAlerts().isEmpty();
        },
        kEndMs);
    say(QStringLiteral("ROW %1 %2").arg(title).arg(state));
    const bool told = reportAlerts();
    if (!ended)
        return Stuck;
    return state == 8 && !told && user.rowShows(title, 8, QStringLiteral("Update36")) ? Success : ShownFailure;
}

Status uninstall(JourneyUser &user, const QStringList &vehicles)
{
    if (!user.clickTab(VelquorMainViewController::SoftwareManagementTab))
        return Unworkable;
    VelquorSoftwareManagementView *page = user.softwarePage();
    if (!waitUntil([&] { return page->tableView()->numberOfRows() > 0; }, 10000))
        return Unworkable;
    for (const QString &vehicle : vehicles) {
        const QStringList rows = user.softwareRows();
        const auto found = std::find_if(rows.begin(), rows.end(), [&](const QString &row) {
            return row.startsWith(vehicle + QStringLiteral(" | "));
        });
        if (found == rows.end() || !user.clickSoftwareRow(found - rows.begin())) {
            say(QStringLiteral("PROBLEM no software row %1 among %2").arg(vehicle, rows.join(u';')));
            // Records that cannot be read list nothing installed, and a sheet says so.
            return reportAlerts() ? ShownFailure : Unworkable;
        }
    }
    QTest::mouseClick(page->uninstallButton(), Qt::LeftButton);
    const QString done = JourneyUser::text(QStringLiteral("Installed1"));
    QStringList alerts;
    const bool ended = waitUntil(
        [&] {
            alerts = visibleAlerts();
            return !alerts.isEmpty();
        },
        kEndMs);
    for (const QString &alert : alerts)
        say(QStringLiteral("ALERT %1").arg(alert));
    if (!ended)
        return Stuck;
    return alerts.contains(done) ? Success : ShownFailure;
}

Status runJourney(const QStringList &arguments)
{
    const QString journey = arguments.value(0);
    VelquorStartup startup(*qApp);
    VelquorWindow &window = *startup.windowController().window();
    if (!QTest::qWaitForWindowExposed(&window))
        return Unworkable;
    JourneyUser user(window);
    if (!user.signIn(QString::fromLatin1(standin::demoAccountName),
                     QString::fromLatin1(standin::demoAccountPassword)) ||
        !user.chooseCardAndDevice(kCardName, kDevice)) {
        say(QStringLiteral("PROBLEM %1").arg(user.lastProblem()));
        return Unworkable;
    }
    if (journey == QLatin1String("update"))
        return install(user, QStringLiteral("BENZ"));
    if (journey == QLatin1String("new"))
        return install(user, QStringLiteral("ADAS"));
    if (journey == QLatin1String("uninstall"))
        return uninstall(user, {QStringLiteral("BENZ"), QStringLiteral("HONDA")});
    if (journey == QLatin1String("recover")) {
        // The device choice runs the clean-up; what it leaves is what the pages then show.
        waitForBackgroundWork();
        for (const QString &title : user.rowTitles())
            say(QStringLiteral("OFFERED %1").arg(title));
        reportSoftware(user);
        return Success;
    }
    if (journey == QLatin1String("finish")) {
        Status status = Success;
        for (const QString &title : arguments.mid(1)) {
            if (!user.rowTitles().contains(title))
                continue;
            const Status one = install(user, title);
            status = std::max(status, one);
        }
        waitForBackgroundWork();
        reportSoftware(user);
        return status;
    }
    say(QStringLiteral("PROBLEM unknown journey \"%1\"").arg(journey));
    return Unworkable;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    AppInfo::applyToApplication();
    const Status status = runJourney(app.arguments().mid(1));
    say(QStringLiteral("STATUS %1").arg(int(status)));
    DispatchQueue::shutdownAll();
    DispatchQueue::main().shutdown();
    // Whatever the window still holds goes with the process; its end is not what is tested.
    std::fflush(nullptr);
    _exit(status);
}
