/*
 * Drives the application's window the way a user would for acceptance tests: it signs in, switches
 * tabs, picks from drop-down boxes, presses download buttons, answers alerts and reads what the
 * updates and software pages show. The login, main, updates and software screens are looked up
 * again from the window's content controller on every call, so a screen change shows up at once
 * and a missing screen reads as null. Each action returns true, or false through fail(), which
 * keeps the reason in m_problem. Waits poll through waitUntil with a limit of kScreenWaitMs. Rows
 * on the updates page are found by the titles rowTitles() builds, which row(), downloadButton(),
 * press() and rowShows() all go through.
 */
#include "JourneyUser.h"

#include "support/TestEnvironment.h"

#include "account/VelquorSoftwareManagementView.h"
#include "controls/VelquorAlert.h"
#include "controls/VelquorComboBox.h"
#include "controls/VelquorDownloadButton.h"
#include "controls/VelquorSearchField.h"
#include "controls/VelquorSecureField.h"
#include "controls/VelquorSecureTextField.h"
#include "controls/VelquorTabItemButton.h"
#include "controls/VelquorTableView.h"
#include "core/VelquorCommonTool.h"
#include "core/VelquorMyUpdatesListModel.h"
#include "shell/VelquorLoginViewController.h"
#include "shell/VelquorMainViewController.h"
#include "shell/VelquorWindow.h"
#include "updates/VelquorMyUpdatesTableRowView.h"
#include "updates/VelquorMyUpdatesView.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QTest>
#include <QTextDocumentFragment>

namespace {

// The longest any wait here gives the application, in milliseconds: a screen change, a list
// arriving, or a popup opening or closing.
constexpr int kScreenWaitMs = 30000;

} // namespace

// Looks up a key in the application's localized strings, so checks compare against what the
// application shows in its current language.
QString JourneyUser::text(const QString &key)
{
    return VelquorCommonTool::sharedTool().localizedString(key);
}

// Labels may hold rich text; this strips the markup so comparisons and line splits see only the
// visible text.
QString JourneyUser::plain(const QString &html)
{
    return QTextDocumentFragment::fromHtml(html).toPlainText();
}

// Keeps the reason and returns false, so each check can end with `return fail(...)` while its
// caller reads the reason from m_problem; a later failure overwrites an earlier one.
bool JourneyUser::fail(const QString &problem)
{
    m_problem = problem;
    return false;
}

// Null whenever the window shows another controller, which is how signIn knows the sign-in screen
// is there.
VelquorLoginViewController *JourneyUser::loginScreen() const
{
    return qobject_cast<VelquorLoginViewController *>(m_window.contentViewController());
}

VelquorMainViewController *JourneyUser::mainScreen() const
{
    return qobject_cast<VelquorMainViewController *>(m_window.contentViewController());
}

// Null before sign-in or whenever the main screen is not the window's content.
VelquorMyUpdatesView *JourneyUser::updatesPage() const
{
    VelquorMainViewController *screen = mainScreen();
    return screen ? screen->myUpdatesView() : nullptr;
}

VelquorSoftwareManagementView *JourneyUser::softwarePage() const
{
    VelquorMainViewController *screen = mainScreen();
    return screen ? screen->softwareManagementView() : nullptr;
}

// Types both credentials, makes sure remember is ticked, clicks sign-in, then waits twice in
// order: first for the main controller to replace the login one, then for its loading cover to
// lift.
bool JourneyUser::signIn(const QString &account, const QString &password)
{
    VelquorLoginViewController *login = loginScreen();
    if (!login)
        return fail(QStringLiteral("the sign-in screen is not shown"));
    QLineEdit *accountField = login->accountField();
    // The secure field wraps an inner line edit; the keys go to that.
    QLineEdit *passwordField = login->passwordField()->secureTextField();
    // Whatever a remembered sign-in filled in is replaced, as a user would select it and type over.
    accountField->clear();
    QTest::keyClicks(accountField, account);
    passwordField->clear();
    QTest::keyClicks(passwordField, password);
    // A click toggles the box, so it is clicked only when unticked: on a remembered box it would
    // clear the tick. It is read again afterwards to catch a click that did not land.
    if (!login->rememberButton()->isChecked())
        QTest::mouseClick(login->rememberButton(), Qt::LeftButton);
    if (!login->rememberButton()->isChecked())
        return fail(QStringLiteral("a click on the remember box did not tick it"));
    QTest::mouseClick(login->loginButton(), Qt::LeftButton);

    if (!waitUntil([&] { return mainScreen() != nullptr; }, kScreenWaitMs))
        return fail(QStringLiteral("the main view did not replace the sign-in screen"));
    // mainScreen() is non-null here, since the previous wait returned early otherwise.
    if (!waitUntil([&] { return !mainScreen()->isInitializing(); }, kScreenWaitMs))
        return fail(QStringLiteral("the main view stayed covered while loading the devices"));
    return true;
}

// value() gives null for an index out of range, so a bad index fails instead of crashing. Success
// is judged by the tab view's current index after the click, not by the click alone.
bool JourneyUser::clickTab(int index)
{
    VelquorMainViewController *screen = mainScreen();
    VelquorTabItemButton *button = screen ? screen->tabView()->itemButtons().value(index) : nullptr;
    if (!button)
        return fail(QStringLiteral("there is no tab %1").arg(index));
    QTest::mouseClick(button, Qt::LeftButton);
    return screen->tabView()->currentItemIndex() == index ||
           fail(QStringLiteral("a click on tab %1 did not show it").arg(index));
}

// Opens the box with a click, waits for its popup list, then clicks the first item whose text
// starts with itemText, as a mouse would, so the box's own handling of a choice runs. When nothing
// matches, the popup is closed and the failure lists every item the box offers.
bool JourneyUser::choose(VelquorComboBox *box, const QString &itemText)
{
    QTest::mouseClick(box, Qt::LeftButton);
    // Started right after the opening click; the double-click wait below is measured from here.
    QElapsedTimer opened;
    opened.start();
    QAbstractItemView *view = box->view();
    if (!waitUntil([&] { return view->isVisible(); }, kScreenWaitMs))
        return fail(QStringLiteral("the box %1 did not open").arg(box->objectName()));
    // A list takes a click only once it has been open longer than a double click: the click that
    // opened it must not choose an item too. The list's own timer ends that wait; under load it may be
    // due and not yet run when the time is up, so what is due runs before the click.
    waitUntil([&] { return opened.elapsed() > QApplication::doubleClickInterval() + 50; }, kScreenWaitMs);
    QCoreApplication::processEvents();
    const int index = box->findText(itemText, Qt::MatchStartsWith);
    if (index < 0) {
        QStringList items;
        for (int i = 0; i < box->count(); ++i)
            items.append(box->itemText(i));
        box->hidePopup();
        return fail(QStringLiteral("the box %1 offers no \"%2\" but %3")
                        .arg(box->objectName(), itemText, items.join(QStringLiteral(", "))));
    }
    // The item's rectangle is in the viewport's coordinates, which is where the click is sent.
    const QRect item = view->visualRect(view->model()->index(index, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, item.center());
    // The popup closing is the sign that the choice was taken.
    if (!waitUntil([&] { return !view->isVisible(); }, kScreenWaitMs))
        return fail(QStringLiteral("the box %1 stayed open").arg(box->objectName()));
    return true;
}

// Three waits, in this order: a card volume found, then the device offered once the card is
// chosen, then the device's rows shown. Each one also waits for the loading cover to be gone.
bool JourneyUser::chooseCardAndDevice(const QString &cardName, const QString &serialNumber)
{
    VelquorMyUpdatesView *page = updatesPage();
    if (!page)
        return fail(QStringLiteral("the updates page is not there"));
    // Nothing under the cover can be clicked; the boxes are chosen from once their lists have come.
    // The card list comes from a scan of the volumes: wait until it names the card.
    if (!waitUntil([&] { return !mainScreen()->isInitializing() && page->devices().size() > 0; }, kScreenWaitMs))
        return fail(QStringLiteral("no card volume was found"));
    // The colon closes the prefix, so a card name that is the start of another name, such as "SD"
    // beside "SD2", does not pick the longer one.
    if (!choose(page->sdCardComboBox(), cardName + QLatin1Char(':')))
        return false;
    // The devices are offered once a card is chosen and the account's devices have come.
    const auto offersDevice = [&] {
        const auto list = page->myUpdatesModel();
        return !mainScreen()->isInitializing() && list && VelquorCommonTool::isUsableText(list->sdPath()) &&
               list->serialNumbers().contains(serialNumber);
    };
    if (!waitUntil(offersDevice, kScreenWaitMs))
        return fail(QStringLiteral("the device %1 was not offered").arg(serialNumber));
    if (!choose(page->serialNumberComboBox(), serialNumber))
        return false;
    // The box closing does not prove the choice took; the model's current serial number must equal
    // the one asked for.
    const auto list = page->myUpdatesModel();
    if (!list || list->serialNumber() != serialNumber)
        return fail(QStringLiteral("the device %1 was not taken").arg(serialNumber));
    // The device's list is loaded under the cover; once it is gone the rows come.
    if (!waitUntil([&] { return !mainScreen()->isInitializing() && !rowTitles().isEmpty(); }, kScreenWaitMs))
        return fail(QStringLiteral("the rows of %1 did not show").arg(serialNumber));
    return true;
}

// Empty while the table is hidden, so a caller waiting for titles also waits for the table to
// show. Cells that are not update rows are skipped.
QStringList JourneyUser::rowTitles() const
{
    QStringList titles;
    VelquorMyUpdatesView *page = updatesPage();
    if (!page || !page->tableView()->isVisible())
        return titles;
    for (qint64 i = 0; i < page->tableView()->numberOfRows(); ++i) {
        auto *view = qobject_cast<VelquorMyUpdatesTableRowView *>(page->tableView()->rowViewAtRow(i));
        if (!view)
            continue;
        // The names, then a line each of versions, release versions and languages or size.
        const QStringList lines = plain(view->textLabel1()->text()).split(QLatin1Char('\n'));
        // The last three lines are dropped and the rest joined with '+'. For example, the lines
        // "BMW", "MINI", versions, release versions, "EN" give "BMW+MINI". A label of three lines
        // or fewer gives an empty title, since qMax keeps the count from going negative.
        titles.append(lines.mid(0, qMax(0, lines.size() - 3)).join(QLatin1Char('+')));
    }
    return titles;
}

// The title's position among rowTitles() is used as the table row; with duplicate titles the first
// one wins.
VelquorMyUpdatesTableRowView *JourneyUser::row(const QString &title) const
{
    const qint64 index = rowTitles().indexOf(title);
    if (index < 0)
        return nullptr;
    return qobject_cast<VelquorMyUpdatesTableRowView *>(updatesPage()->tableView()->rowViewAtRow(index));
}

VelquorDownloadButton *JourneyUser::downloadButton(const QString &title) const
{
    VelquorMyUpdatesTableRowView *view = row(title);
    return view ? view->downloadButton() : nullptr;
}

// The row is scrolled into view first, so its button is on screen when it is clicked.
bool JourneyUser::press(const QString &rowTitle)
{
    VelquorMyUpdatesView *page = updatesPage();
    const qint64 index = rowTitles().indexOf(rowTitle);
    if (index < 0)
        return fail(QStringLiteral("no row %1 among %2").arg(rowTitle, rowTitles().join(QStringLiteral(", "))));
    page->tableView()->scrollRowToVisible(index);
    VelquorDownloadButton *button = downloadButton(rowTitle);
    QTest::mouseClick(button, Qt::LeftButton);
    return true;
}

// True only when the row's button exists, is in `state`, and its plain title equals the localized
// text for titleKey.
bool JourneyUser::rowShows(const QString &title, qint64 state, const QString &titleKey) const
{
    VelquorDownloadButton *button = downloadButton(title);
    return button && button->downloadState() == state && plain(button->titleLabel()->text()) == text(titleKey);
}

// False when there are no rows, because all_of alone would be true on an empty range.
bool JourneyUser::allRowsShow(qint64 state, const QString &titleKey) const
{
    const QStringList titles = rowTitles();
    return !titles.isEmpty() && std::all_of(titles.begin(), titles.end(),
                                            [&](const QString &title) { return rowShows(title, state, titleKey); });
}

// An empty string when there is no updates page.
QString JourneyUser::overallText() const
{
    VelquorMyUpdatesView *page = updatesPage();
    return page ? plain(page->progressLabel()->text()) : QString();
}

// On each poll it scans the top-level widgets for a visible alert whose message equals `message`
// exactly. It returns null when none comes within timeoutMs; answerOk calls it with zero time to
// ask whether the alert is still up.
VelquorAlert *JourneyUser::waitForAlert(const QString &message, int timeoutMs) const
{
    VelquorAlert *found = nullptr;
    waitUntil(
        [&] {
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                auto *alert = qobject_cast<VelquorAlert *>(widget);
                if (alert && alert->isVisible() && alert->messageTextField() &&
                    alert->messageTextField()->text() == message) {
                    found = alert;
                    return true;
                }
            }
            return false;
        },
        timeoutMs);
    return found;
}

// After the OK click, success means no visible alert with that message is left.
bool JourneyUser::answerOk(const QString &message, int timeoutMs)
{
    VelquorAlert *alert = waitForAlert(message, timeoutMs);
    if (!alert)
        return fail(QStringLiteral("no alert \"%1\" came up").arg(message));
    QTest::mouseClick(alert->okButton(), Qt::LeftButton);
    return waitUntil([&] { return !waitForAlert(message, 0); }, kScreenWaitMs) ||
           fail(QStringLiteral("the alert \"%1\" stayed after OK").arg(message));
}

// Bounds are checked first. The click goes to the widget under the row's centre, in that widget's
// coordinates, or to the document surface when nothing lies there, so it lands where a user's
// click would.
bool JourneyUser::clickSoftwareRow(qint64 row)
{
    VelquorSoftwareManagementView *page = softwarePage();
    if (!page || row < 0 || row >= page->tableView()->numberOfRows())
        return fail(QStringLiteral("there is no software row %1").arg(row));
    QWidget *surface = page->tableView()->documentView();
    const QPoint point = page->tableView()->rectOfRow(row).center().toPoint();
    QWidget *target = surface->childAt(point);
    if (!target)
        target = surface;
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(surface, point));
    return true;
}

// Each row as the texts of columns 1 to 3 joined by " | "; column 0, the running number, is left
// out.
QStringList JourneyUser::softwareRows() const
{
    QStringList rows;
    VelquorSoftwareManagementView *page = softwarePage();
    if (!page)
        return rows;
    for (qint64 row = 0; row < page->tableView()->numberOfRows(); ++row)
        rows.append(QStringList{page->cellText(1, row), page->cellText(2, row), page->cellText(3, row)}.join(
            QStringLiteral(" | ")));
    return rows;
}
