/*
 * Builds and runs the updates page: the constructor creates the collaborators in dependency order,
 * lays out the widgets, subscribes to the workspace notifications and makes sure the download
 * manager's three work queues exist. After that, most methods forward to a collaborator (rows,
 * table source, card choice, progress refresh, clean-up, alerts, download commands, hand-over).
 * Download notifications carry a record that is passed to the hand-over. Services that may be
 * called off the GUI thread post their work through m_poster. m_myUpdatesModel is the state shared
 * across threads: it is locked on write and when appendVersions reads it. m_pendingCleanups and
 * m_rebuildAfterCleanup delay row rebuilds until queued clean-ups have ended.
 */
#include "updates/VelquorMyUpdatesView.h"

#include "controls/VelquorButton.h"
#include "controls/VelquorComboBox.h"
#include "controls/VelquorDownloadButton.h"
#include "controls/VelquorImages.h"
#include "controls/VelquorProgressView.h"
#include "controls/VelquorSearchField.h"
#include "controls/VelquorSearchFieldCell.h"
#include "controls/VelquorTableView.h"
#include "controls/VelquorTextMetrics.h"
#include "core/LzmaTool.h"
#include "core/VelquorAppUpdateManager.h"
#include "core/VelquorCommonTool.h"
#include "core/VelquorDatabaseConstants.h"
#include "core/VelquorDeviceManager.h"
#include "core/VelquorDownloadConstants.h"
#include "core/VelquorDownloadDataBaseManager.h"
#include "core/VelquorDownloadManager.h"
#include "core/VelquorMyUpdatesListModel.h"
#include "platform/DispatchQueue.h"
#include "platform/NotificationCenter.h"
#include "updates/VelquorCacheCleanup.h"
#include "updates/VelquorCardChoice.h"
#include "updates/VelquorDownloadCommands.h"
#include "updates/VelquorDownloadHandOver.h"
#include "updates/VelquorExtractionInstaller.h"
#include "updates/VelquorOverallProgress.h"
#include "updates/VelquorProgressRefresh.h"
#include "updates/VelquorUpdateNotes.h"
#include "updates/VelquorUpdatesAlerts.h"
#include "updates/VelquorUpdatesConstants.h"
#include "updates/VelquorUpdatesStyle.h"
#include "updates/VelquorUpdatesTableSource.h"
#include "updates/VelquorVehicleRows.h"

#include <QDirIterator>
#include <QFontMetrics>
#include <QLabel>

#include <algorithm>

namespace {

// Designed size of the update-all and refresh buttons; layoutSubviews widens a button only when
// its title needs more.
constexpr int kButtonWidth = 130;
constexpr int kButtonHeight = 48;
// Size of each combo box; the captions beside them take the same height, so both sit on one line.
constexpr int kBoxWidth = 180;
constexpr int kBoxHeight = 26;
// A caption is as wide as its text plus 8: that room is kept on both sides of the text.
constexpr int kCaptionMargin = 4;
// Height of the strip under the table that holds the help button and the overall progress.
constexpr int kStripHeight = 22;
// Designed bar width; layoutSubviews takes from it what the label after it lacks, down to
// kLeastProgressBarWidth.
constexpr int kProgressBarWidth = 300;
// Height of the bar, which layoutSubviews centres vertically in the strip.
constexpr int kProgressBarHeight = 10;
constexpr int kLeastProgressBarWidth = 100;
// The forced rebuild after a delete is posted this many milliseconds after the refresh stop and
// the delete callback, which are posted without delay.
constexpr int kDeleteRebuildDelayMs = 150;

// Looks the key up through the shared tool's strings; keys are plain Latin-1 literals.
QString localized(const char *key)
{
    return VelquorCommonTool::sharedTool().localizedString(QString::fromLatin1(key));
}

// The application's own pictures (the resources also hold the toolkit's).
QStringList pngResources()
{
    QStringList paths;
    // Searches all subfolders under :/images, files only, matching *.png; the sort gives a stable
    // order whatever order the iterator finds them in.
    QDirIterator it(QStringLiteral(":/images"), {QStringLiteral("*.png")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        paths.append(it.next());
    paths.sort();
    return paths;
}

VelquorButton *makeButton(const QString &title, QWidget *parent)
{
    auto *button = new VelquorButton(title, parent);
    button->setFont(VelquorUpdatesStyle::systemFont(VelquorUpdatesStyle::kTextSize));
    return button;
}

// The record a download notification carries; null when it carries none.
VelquorDownloadModelPtr notificationRecord(const Notification &notification)
{
    // The pointer form of any_cast returns null instead of throwing when the object is empty or
    // holds another type.
    const auto *record = std::any_cast<VelquorDownloadModelPtr>(&notification.object);
    return record ? *record : nullptr;
}

} // namespace

// Order matters here: the rows come first, because the table source and card choice keep
// references to them. The installer comes before the hand-over, whose callback keeps the
// installer's raw pointer. The hand-over comes before the commands, which take it by reference.
VelquorMyUpdatesView::VelquorMyUpdatesView(QWidget *parent)
    : QWidget(parent), m_rowHeight(VelquorUpdates::kFallbackRowHeight),
      m_downloadManager(VelquorDownloadManager::sharedManager()),
      m_database(VelquorDownloadDataBaseManager::sharedManager()), m_poster(this)
{
    VelquorCommonTool &commonTool = VelquorCommonTool::sharedTool();
    m_rows = std::make_unique<VelquorVehicleRows>(m_downloadManager, m_database, commonTool);
    m_tableSource = std::make_unique<VelquorUpdatesTableSource>(*this, *m_rows, pngResources());
    m_cleanup = std::make_unique<VelquorCacheCleanup>(m_downloadManager, m_database, commonTool);
    m_alerts = std::make_unique<VelquorUpdatesAlerts>(*this);
    m_cardChoice = new VelquorCardChoice(*this, *m_rows, VelquorDeviceManager::sharedManager(), m_downloadManager,
                                         m_database, commonTool);
    m_installer = std::make_unique<VelquorExtractionInstaller>(
        *this, m_downloadManager, m_database, commonTool, VelquorAppUpdateManager::sharedManager(), LzmaTool::tool());
    m_handOver = std::make_unique<VelquorDownloadHandOver>(
        *this, [installer = m_installer.get()](const QString &vehicle) { installer->decompressVehicle(vehicle); },
        &m_downloadManager, &m_database, &commonTool);
    m_commands =
        std::make_unique<VelquorDownloadCommands>(*this, *m_handOver, &m_downloadManager, &m_database, &commonTool);
    // Must come before the progress refresh is built, because that refresh is handed the table,
    // bar and label pointers, which are null until setupUI creates them.
    setupUI();
    m_refresh =
        new VelquorProgressRefresh(m_tableView, m_progressView, m_progressLabel, m_downloadManager, m_database, this);
    // Runs after setupUI because it fills the combo boxes and connects the buttons created there.
    configData();
    observeNotifications();
    makeQueues();
}

// The table is a child widget, so QWidget's destructor deletes it only after the members,
// m_tableSource included, are already gone.
VelquorMyUpdatesView::~VelquorMyUpdatesView()
{
    // Waits for a handler running on another thread; none of them waits for this thread.
    NotificationCenter::workspace().removeObserver(this);
    // A probe still running may hand a vehicle to extraction: the installer goes after it.
    m_commands.reset();
    m_handOver.reset();
    m_installer.reset();
    // The refresh is stopped while the table and label it was handed are still alive.
    m_refresh->stop();
    // Without this, the table would keep a dangling data source between the end of this body and
    // its own deletion.
    m_tableView->setDataSource(nullptr);
}

// --- Set-up

void VelquorMyUpdatesView::setupUI()
{
    // autoFillBackground makes the widget paint the palette's Window colour, white here, behind
    // its children.
    QPalette colours = palette();
    colours.setColor(QPalette::Window, Qt::white);
    setPalette(colours);
    setAutoFillBackground(true);

    // Widgets get no geometry here; layoutSubviews places them on each resize.
    m_tableView = new VelquorTableView(this);
    m_tableView->setObjectName(QStringLiteral("tableView"));
    m_tableView->setHeaderVisible(false);
    // At construction this is the fallback row height set in the initialiser list.
    m_tableView->setRowHeight(m_rowHeight);
    m_tableView->setSelectionHighlightStyle(VelquorTableView::SelectionHighlightStyle::None);
    m_tableView->setGridStyleMask(VelquorTableView::GridNone);
    m_tableView->setUsesAlternatingRowBackgroundColors(true);
    m_tableView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_tableView->setFrameShape(QFrame::Box);
    m_tableView->setDataSource(m_tableSource.get());

    m_helpButton = makeButton(localized("RegisterProductHint10"), this);
    m_helpButton->setObjectName(QStringLiteral("helpButton"));

    m_progressView = new VelquorProgressView(this);
    m_progressView->setObjectName(QStringLiteral("progressView"));
    // Values given to the bar are read against a maximum of 100.
    m_progressView->setMaxValue(100);
    m_progressLabel = VelquorUpdatesStyle::makeLabel(QString(), this);
    m_progressLabel->setObjectName(QStringLiteral("progressLabel"));
    // Kept to one line, which is the case progressLabelSize measures the room for.
    m_progressLabel->setWordWrap(false);

    m_sdCardField = createField(localized("Update9"));
    m_sdCardField->setObjectName(QStringLiteral("sdCardField"));
    m_sdCardComboBox = createComboBox();
    m_sdCardComboBox->setObjectName(QStringLiteral("sdCardComboBox"));
    m_serialNumberField = createField(localized("Update8"));
    m_serialNumberField->setObjectName(QStringLiteral("serialNumberField"));
    m_serialNumberComboBox = createComboBox();
    m_serialNumberComboBox->setObjectName(QStringLiteral("serialNumberComboBox"));

    m_updateAllButton = makeButton(localized("Update29"), this);
    m_updateAllButton->setObjectName(QStringLiteral("updateAllButton"));
    m_refreshButton = makeButton(localized("Update30"), this);
    m_refreshButton->setObjectName(QStringLiteral("refreshButton"));
}

// Called once, from the constructor. A second call would connect each button again, and every
// click would then fire its action twice.
void VelquorMyUpdatesView::configData()
{
    // Cleared first, so a box is left empty when the model is absent or its value is not usable
    // text. At construction the model is always null.
    m_sdCardComboBox->setStringValue(QString());
    m_serialNumberComboBox->setStringValue(QString());
    if (m_myUpdatesModel) {
        if (VelquorCommonTool::isUsableText(m_myUpdatesModel->sdPath()))
            m_sdCardComboBox->setStringValue(m_myUpdatesModel->sdPath());
        if (VelquorCommonTool::isUsableText(m_myUpdatesModel->serialNumber()))
            m_serialNumberComboBox->setStringValue(m_myUpdatesModel->serialNumber());
    }
    connect(m_updateAllButton, &QPushButton::clicked, this, &VelquorMyUpdatesView::updateAllAction);
    connect(m_refreshButton, &QPushButton::clicked, this, &VelquorMyUpdatesView::refreshAction);

    // Red title without a background picture, the help picture before it.
    m_helpButton->setShowBackgroundImage(false);
    m_helpButton->setOnlyShowTextColor(true);
    m_helpButton->setNormalTextColor(Qt::red);
    m_helpButton->setHighlightedTextColor(Qt::red);
    m_helpButton->setImage(VelquorImages::named(VelquorUpdates::kHelpImage, QSize(18, 18)));
    m_helpButton->setAlignment(Qt::AlignLeft);
    connect(m_helpButton, &QPushButton::clicked, this, &VelquorMyUpdatesView::helpAction);

    // Bar and label start hidden; m_refresh, which was given both, is left to change them.
    m_progressView->hide();
    m_progressLabel->hide();
}

// Removing the observer first lets this run again without registering every handler twice. Each
// handler captures this, which is why the destructor removes them before anything else.
void VelquorMyUpdatesView::observeNotifications()
{
    NotificationCenter &center = NotificationCenter::workspace();
    center.removeObserver(this);
    center.addObserver(this, VelquorUpdates::kDeleteSofoNotification,
                       [this](const Notification &notification) { deleteSofoware(notification); });
    center.addObserver(this, VelquorUpdates::kDeleteCarInfoNotification,
                       [this](const Notification &notification) { deleteVehicle(notification); });
    center.addObserver(this, QString::fromLatin1(VelquorDownload::ProgressNotification),
                       [this](const Notification &notification) { downLoadProgress(notification); });
    center.addObserver(this, QString::fromLatin1(VelquorDownload::RequestCompleteNotification),
                       [this](const Notification &notification) { downloadRequestComplete(notification); });
    center.addObserver(this, QString::fromLatin1(VelquorDownload::RequestErrorNotification),
                       [this](const Notification &notification) { downloadRequestError(notification); });
    center.addObserver(this, LzmaTool::decompressFinishedNotification(),
                       [this](const Notification &notification) { decompressFinished(notification); });
    // Every page reads the same file: one sheet says why they are all empty.
    center.addObserver(
        this, QString::fromLatin1(VelquorDatabase::UnavailableNotification), [this](const Notification &notification) {
            // The object is expected to hold the database path as a QString; any other content
            // becomes an empty path.
            const auto *path = std::any_cast<QString>(&notification.object);
            // The handler runs on the posting thread, so the sheet is opened through the poster
            // with a copied path.
            m_poster.post([this, path = path ? *path : QString()] { m_alerts->openDatabaseUnavailable(path); });
        });
    center.addObserver(
        this, QString::fromLatin1(VelquorDatabase::SetAsideNotification), [this](const Notification &notification) {
            const auto *path = std::any_cast<QString>(&notification.object);
            m_poster.post([this, path = path ? *path : QString()] { m_alerts->openDatabaseSetAside(path); });
        });
}

// A queue is created only when the shared download manager has none, so every page after the first
// reuses the existing queues.
void VelquorMyUpdatesView::makeQueues()
{
    // Made once for the process: a later page finds them on the download manager.
    if (!m_downloadManager.decompressSerialQueue())
        m_downloadManager.setDecompressSerialQueue(
            std::make_shared<DispatchQueue>(VelquorUpdates::kDecompressQueueLabel));
    // This is the only concurrent queue; the decompress and SD-card queues are made with the
    // default kind.
    if (!m_downloadManager.getContentQueue())
        m_downloadManager.setGetContentQueue(std::make_shared<DispatchQueue>(
            VelquorUpdates::kGetContentLengthQueueLabel, DispatchQueue::Kind::Concurrent));
    if (!m_downloadManager.reloadSDCardQueue())
        m_downloadManager.setReloadSDCardQueue(
            std::make_shared<DispatchQueue>(VelquorUpdates::kReloadSDCardQueueLabel));
}

// Builds a read-only caption. It takes no focus and cannot be edited or selected, and its text is
// right-aligned against the box after it.
VelquorSearchField *VelquorMyUpdatesView::createField(const QString &text)
{
    auto *field = new VelquorSearchField(this);
    field->setFiledEventType(1);
    field->setFrame(false);
    field->setEditable(false);
    field->setSelectable(false);
    field->setFocusPolicy(Qt::NoFocus);
    field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    field->setFont(VelquorUpdatesStyle::systemFont(VelquorUpdatesStyle::kTextSize));
    field->setTextColor(Qt::black);
    // This margin on each side is what layoutSubviews adds twice to the text width.
    field->cell()->setMargin(kCaptionMargin);
    field->setText(text);
    return field;
}

// Both boxes share these callbacks, which pass the asking box so the card choice can tell them
// apart. m_cardChoice exists before setupUI calls this, so the callbacks never see a null pointer.
VelquorComboBox *VelquorMyUpdatesView::createComboBox()
{
    auto *box = new VelquorComboBox(this);
    box->setFont(VelquorUpdatesStyle::systemFont(VelquorUpdatesStyle::kTextSize));
    box->setDataSource([this](VelquorComboBox *asked) { return m_cardChoice->numberOfItemsInComboBox(asked); },
                       [this](VelquorComboBox *asked, qint64 index) {
                           return m_cardChoice->comboBoxObjectValueForItemAtIndex(asked, index);
                       });
    connect(box, &VelquorComboBox::selectionDidChange, this, &VelquorMyUpdatesView::comboBoxSelectionDidChange);
    return box;
}

QStringList VelquorMyUpdatesView::pngLists() const
{
    return m_tableSource->pngLists();
}

// --- Layout

void VelquorMyUpdatesView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutSubviews();
}

// Everything is measured from the bottom up. For example, with a 1000×600 page and a 22-pixel
// strip: the buttons sit at y 532, the table runs from y 20 with height 492, and the strip starts
// at y 522. The refresh button sits at x 840 and update-all at x 680.
void VelquorMyUpdatesView::layoutSubviews()
{
    const int w = width();
    const int h = height();
    const QFont textFont = VelquorUpdatesStyle::systemFont(VelquorUpdatesStyle::kTextSize);
    // Under the table stand the help button and the overall bar with its text, in a strip as tall
    // as the help is, or as a line of their texts needs where that is more; the table gives up
    // what the strip grows.
    const QSize labelSize = progressLabelSize();
    // Takes the tallest of the three. If the label needs 26 pixels, the strip grows by 4 and the
    // table gives up those 4.
    const int stripHeight = std::max(
        {kStripHeight, labelSize.height(), VelquorTextMetrics::lineSize(m_helpButton->text(), textFont).height()});
    const int buttonsTop = h - 20 - kButtonHeight;
    const int tableBottom = buttonsTop - 20 - (stripHeight - kStripHeight);
    m_tableView->setGeometry(10, 20, qMax(0, w - 20), qMax(0, tableBottom - 20));

    // The buttons are as wide as designed unless their title needs more.
    const int refreshWidth = qMax(kButtonWidth, m_refreshButton->widthForTitle(m_refreshButton->text()));
    const int updateAllWidth = qMax(kButtonWidth, m_updateAllButton->widthForTitle(m_updateAllButton->text()));
    // Laid out right to left: refresh is 30 from the right edge, and update-all is 30 left of
    // refresh.
    m_refreshButton->setGeometry(w - 30 - refreshWidth, buttonsTop, refreshWidth, kButtonHeight);
    m_updateAllButton->setGeometry(m_refreshButton->x() - 30 - updateAllWidth, buttonsTop, updateAllWidth,
                                   kButtonHeight);

    // Captions as wide as their text plus 8, boxes 5 after them, along the bottom.
    const QFontMetrics metrics(textFont);
    // Centres the 26-pixel boxes on the 48-pixel buttons: 532 + 11 = 543.
    const int boxTop = buttonsTop + (kButtonHeight - kBoxHeight) / 2;
    const int cardCaptionWidth = metrics.horizontalAdvance(m_sdCardField->text()) + 2 * kCaptionMargin;
    m_sdCardField->setGeometry(50, boxTop, cardCaptionWidth, kBoxHeight);
    // right() is the last pixel inside, so right() + 1 is the first pixel after it. A 68-wide
    // caption at 50 ends at 117, and the box starts at 123.
    m_sdCardComboBox->setGeometry(m_sdCardField->geometry().right() + 1 + 5, boxTop, kBoxWidth, kBoxHeight);
    const int deviceCaptionWidth = metrics.horizontalAdvance(m_serialNumberField->text()) + 2 * kCaptionMargin;
    m_serialNumberField->setGeometry(m_sdCardComboBox->geometry().right() + 1 + 20, boxTop, deviceCaptionWidth,
                                     kBoxHeight);
    m_serialNumberComboBox->setGeometry(m_serialNumberField->geometry().right() + 1 + 5, boxTop, kBoxWidth, kBoxHeight);

    // The strip: the help button, then the bar and its text up to the update-all button. The bar
    // keeps its width unless the text after it would be cut; then it gives up what the text lacks.
    const int stripTop = tableBottom + 10;
    // The 40 added to the text width leaves room for the 18-pixel help picture and spacing.
    const int helpWidth = metrics.horizontalAdvance(m_helpButton->text()) + 40;
    m_helpButton->setGeometry(50, stripTop, helpWidth, stripHeight);
    const int barX = m_helpButton->geometry().right() + 1 + 20;
    const int labelRight = m_updateAllButton->x() - 10;
    // For example, barX 190 with a 200-wide label and labelRight 670 gives 190 + 300 + 10 + 200 −
    // 670 = 30, so the bar is 270 wide. A shortfall of 250 would clamp the bar to 100.
    const int shortfall = barX + kProgressBarWidth + 10 + labelSize.width() - labelRight;
    const int barWidth = qMax(kLeastProgressBarWidth, kProgressBarWidth - qMax(0, shortfall));
    m_progressView->setGeometry(barX, stripTop + (stripHeight - kProgressBarHeight) / 2, barWidth, kProgressBarHeight);
    const int labelX = barX + barWidth + 10;
    // The label gets whatever remains up to labelRight, never a negative width.
    m_progressLabel->setGeometry(labelX, stripTop, qMax(0, labelRight - labelX), stripHeight);
}

// expandedTo keeps the largest width and height separately, so the size can take its width from
// one text and its height from another.
QSize VelquorMyUpdatesView::progressLabelSize() const
{
    // The words it shows in this language, and the counts at a wide but ordinary size.
    QList<VelquorOverallProgress> shown(4);
    shown[0].text = VelquorOverallProgress::Text::Finished;
    shown[1].text = VelquorOverallProgress::Text::Extracting;
    shown[2].text = VelquorOverallProgress::Text::Paused;
    shown[3].text = VelquorOverallProgress::Text::Counts;
    shown[3].done = 88;
    shown[3].total = 88;
    shown[3].speed = 888800000;
    const QFont font = VelquorUpdatesStyle::systemFont(VelquorUpdatesStyle::kTextSize);
    QSize size;
    for (const VelquorOverallProgress &progress : std::as_const(shown))
        size = size.expandedTo(VelquorTextMetrics::lineSize(progress.labelText(), font));
    return size;
}

// --- List model and rows

void VelquorMyUpdatesView::setMyUpdatesModel(const std::shared_ptr<VelquorMyUpdatesListModel> &model)
{
    {
        // Only the pointer write is locked, because appendVersions reads the pointer from other
        // threads.
        std::lock_guard lock(m_listModelMutex);
        m_myUpdatesModel = model;
    }
    // Records a clean-up is still resetting would hold the rows back: they are rebuilt after it.
    if (m_pendingCleanups > 0)
        m_rebuildAfterCleanup = true;
    else
        configDownload(false);
    // The card list is reloaded whether or not the rows were rebuilt.
    reloadSDCard(true);
    if (model && model->refresh()) {
        m_tableView->scrollRowToVisible(0);
        // Clearing the flag keeps a later call with the same model from scrolling to the top
        // again.
        model->setRefresh(false);
    }
}

void VelquorMyUpdatesView::configDownload(bool force)
{
    // When there is no model, the rows compare against this empty list instead.
    static const VelquorMyUpdatesListModel noList;
    const VelquorMyUpdatesListModel &list = m_myUpdatesModel ? *m_myUpdatesModel : noList;
    switch (m_rows->configDownload(list, force)) {
    // Nothing changed, so the table is not reloaded.
    case VelquorVehicleRows::Outcome::Untouched:
        return;
    case VelquorVehicleRows::Outcome::Hidden:
        m_tableView->reloadData();
        m_tableView->hide();
        return;
    // Only a shown table also reloads every row's progress.
    case VelquorVehicleRows::Outcome::Shown:
        m_tableView->reloadData();
        m_tableView->show();
        reloadAllData();
        return;
    }
}

bool VelquorMyUpdatesView::isBasicSeriesDefaultProduct() const
{
    // An empty product name is passed when there is no model.
    return VelquorVehicleRows::isBasicSeriesDefaultProduct(m_myUpdatesModel ? m_myUpdatesModel->productName()
                                                                            : QString());
}

void VelquorMyUpdatesView::displayUpdateView(bool display)
{
    m_tableView->scrollRowToVisible(0);
    m_tableView->setVisible(display);
}

// --- Card and device choice

void VelquorMyUpdatesView::comboBoxSelectionDidChange(VelquorComboBox *box)
{
    m_cardChoice->comboBoxSelectionDidChange(box);
}

void VelquorMyUpdatesView::accessFileDirectory()
{
    m_cardChoice->accessFileDirectory();
}

QList<VelquorDeviceAttributes> VelquorMyUpdatesView::devices() const
{
    return m_cardChoice->devices();
}

bool VelquorMyUpdatesView::isHelpBlinking() const
{
    return m_cardChoice->isHelpBlinking();
}

void VelquorMyUpdatesView::initApplicationDBCache()
{
    // Counted before queueing, so the decrement in cleanupFinished always has its match. This
    // clean-up alone does not ask for a rebuild.
    ++m_pendingCleanups;
    m_cleanup->initApplicationDBCache(cleanupFinished());
}

void VelquorMyUpdatesView::removeUnfinishedFolders()
{
    ++m_pendingCleanups;
    m_rebuildAfterCleanup = true; // install records may go with the folders
    m_cleanup->queueUnfinishedFolderRemoval(cleanupFinished());
}

std::function<void()> VelquorMyUpdatesView::cleanupFinished()
{
    // The returned function holds its own copy of the poster and posts the decrement. With two
    // clean-ups queued, the first end brings the count to 1 and returns. The second brings it to 0
    // and rebuilds only if a rebuild was asked for meanwhile.
    return [poster = m_poster, this] {
        poster.post([this] {
            if (--m_pendingCleanups > 0 || !m_rebuildAfterCleanup)
                return;
            m_rebuildAfterCleanup = false;
            configDownload(false);
        });
    };
}

// --- Progress refresh

void VelquorMyUpdatesView::reloadTotalGroupTask()
{
    m_refresh->reloadTotalGroupTask();
}

bool VelquorMyUpdatesView::isRefreshRunning() const
{
    return m_refresh->isRunning();
}

// --- Commands

void VelquorMyUpdatesView::downloadAction(VelquorDownloadButton *sender)
{
    // The rows may have changed between drawing and the press.
    if (!sender || !m_rows->isShownRow(sender->tag()))
        return;
    // The signal is emitted before the command runs, with the row still as a qint64. The command
    // takes it narrowed to int.
    emit downloadActionSent(sender->tag(), sender->downloadState());
    m_commands->downloadAction(int(sender->tag()), sender->downloadState());
}

void VelquorMyUpdatesView::detailAction(QAbstractButton *sender)
{
    // A null sender becomes −1. An absent property converts to 0.
    const qint64 row = sender ? sender->property("tag").toLongLong() : -1;
    if (!m_rows->isShownRow(row))
        return;
    // The row indexes the download manager's family groups, which isShownRow checked just above.
    VelquorUpdateNotes::detailAction(m_downloadManager.familyModels().at(row), isBasicSeriesDefaultProduct(), window(),
                                     this);
}

void VelquorMyUpdatesView::updateAllAction()
{
    m_commands->updateAllAction();
}

void VelquorMyUpdatesView::refreshAction()
{
    m_commands->refreshAction();
}

void VelquorMyUpdatesView::helpAction()
{
    m_alerts->helpAction();
}

// --- Notifications

void VelquorMyUpdatesView::deleteSofoware(const Notification &)
{
    deleteAndRebuild();
}

void VelquorMyUpdatesView::deleteVehicle(const Notification &)
{
    deleteAndRebuild();
}

void VelquorMyUpdatesView::deleteAndRebuild()
{
    // The refresh is stopped on the poster's side. The tasks themselves are deleted at once on the
    // calling thread.
    m_poster.post([this] { m_refresh->stop(); });
    m_downloadManager.deleteAllTask();
    m_poster.post([this] {
        if (m_deleteRefresh)
            m_deleteRefresh();
    });
    // Rebuilt even though downloads existed before: they were all dropped.
    m_poster.postAfter(kDeleteRebuildDelayMs, [this] { configDownload(true); });
}

void VelquorMyUpdatesView::downLoadProgress(const Notification &notification)
{
    if (const auto row = notificationRecord(notification))
        m_handOver->downLoadProgress(row);
}

void VelquorMyUpdatesView::downloadRequestComplete(const Notification &notification)
{
    if (const auto row = notificationRecord(notification))
        m_handOver->downloadRequestComplete(row);
}

void VelquorMyUpdatesView::downloadRequestError(const Notification &notification)
{
    if (const auto row = notificationRecord(notification))
        m_handOver->downloadRequestError(
            row, notification.userInfo.value(QString::fromLatin1(VelquorDownload::NotRecordedKey)).toBool(),
            notification.userInfo.value(QString::fromLatin1(VelquorDownload::NoSpaceKey)).toBool());
}

// The extraction collaborator follows the 7z runs itself.
void VelquorMyUpdatesView::decompressFinished(const Notification &) {}

// --- Services

void VelquorMyUpdatesView::reloadAllData()
{
    m_refresh->reloadAllData();
}

void VelquorMyUpdatesView::reloadSDCard(bool askAccess)
{
    m_cardChoice->reloadSDCard(askAccess);
}

quint64 VelquorMyUpdatesView::availableCapacity() const
{
    return m_cardChoice->availableCapacity();
}

void VelquorMyUpdatesView::setRowOfVehicle(const QString &vehicle, const VelquorRowUpdate &update)
{
    m_poster.post([this, vehicle, update] {
        // Every family whose vehicle matches, ignoring case, is updated in place. For example, a
        // vehicle in groups 1 and 3 with firstGroupOnly set changes only in group 1.
        for (const VelquorVehicleFamilyGroup &group : m_downloadManager.familyModels()) {
            bool changed = false;
            for (const VelquorVehicleFamilyModelPtr &family : group) {
                const VelquorDownloadModelPtr record = family ? family->model() : nullptr;
                if (!record || family->vehicle().compare(vehicle, Qt::CaseInsensitive) != 0)
                    continue;
                record->setState(update.state);
                record->setProgress(update.progress);
                // The total size is written only when the update carries one; otherwise the record
                // keeps its old size.
                if (update.totalFileSize)
                    record->setTotalFileSize(*update.totalFileSize);
                changed = true;
            }
            if (changed && update.firstGroupOnly)
                break;
        }
    });
}

void VelquorMyUpdatesView::requestUpdateList()
{
    m_poster.post([this] {
        // Does nothing without both a callback and a model. The last argument asks the main view
        // to show its busy overlay.
        if (!m_refreshCompletion || !m_myUpdatesModel)
            return;
        m_refreshCompletion(m_myUpdatesModel->serialNumber(), m_myUpdatesModel->serialID(),
                            m_myUpdatesModel->productName(), true);
    });
}

void VelquorMyUpdatesView::openSDMemory()
{
    m_poster.post([this] { m_alerts->openSDMemory(); });
}

void VelquorMyUpdatesView::openInstallNotRecorded(const QString &vehicle)
{
    m_poster.post([this, vehicle] { m_alerts->openInstallNotRecorded(vehicle); });
}

// The vehicle is not passed on; the sheet depends only on the obstacle.
void VelquorMyUpdatesView::openInstallObstacle(const QString &, VelquorInstallObstacle obstacle)
{
    m_poster.post([this, obstacle] { m_alerts->openInstallObstacle(obstacle); });
}

void VelquorMyUpdatesView::openDownloadNoSpace(const QString &vehicle)
{
    m_poster.post([this, vehicle] { m_alerts->openDownloadNoSpace(vehicle); });
}

QHash<QString, QString> VelquorMyUpdatesView::appendVersions() const
{
    std::shared_ptr<VelquorMyUpdatesListModel> list;
    {
        std::lock_guard lock(m_listModelMutex);
        // The shared pointer is copied under the lock and read after it, so the list stays alive
        // even if setMyUpdatesModel replaces it meanwhile.
        list = m_myUpdatesModel;
    }
    return list ? list->appendVersions() : QHash<QString, QString>();
}

void VelquorMyUpdatesView::replanVehicle(const QString &vehicle)
{
    // Posted, because the commands are otherwise driven from the GUI thread, while services may be
    // called from any thread.
    m_poster.post([this, vehicle] { m_commands->replanVehicle(vehicle); });
}

// --- Sheets

void VelquorMyUpdatesView::alertSheetDidEnd(VelquorAlert *alert, int returnCode, void *)
{
    // The context pointer is not used; the alerts collaborator decides from the alert and its
    // return code.
    m_alerts->alertSheetDidEnd(alert, returnCode);
}

VelquorAlert *VelquorMyUpdatesView::velquorCapacityAlert() const
{
    return m_alerts->velquorCapacityAlert();
}
