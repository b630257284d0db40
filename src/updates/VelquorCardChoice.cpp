/*
 * Drives the page's card and device boxes: it answers their item counts and texts from the page's
 * list model, applies a choice the user makes, and rescans the cards on the download manager's
 * card queue before applying the result back on the GUI thread. chooseCardAt() stores the chosen
 * path and then rescans, and applyScan() refills the model, redraws both boxes, clears what a
 * newly chosen card marks unfinished and then may ask for write access. The scanned device list is
 * kept under a mutex so devices() and availableCapacity() can read it from any thread. While the
 * rows are busy every choice is refused.
 */
#include "updates/VelquorCardChoice.h"

#include "controls/VelquorButton.h"
#include "controls/VelquorComboBox.h"
#include "controls/VelquorProgressView.h"
#include "core/VelquorCommonTool.h"
#include "core/VelquorDeviceManager.h"
#include "core/VelquorDownloadDataBaseManager.h"
#include "core/VelquorDownloadManager.h"
#include "core/VelquorMyUpdatesListModel.h"
#include "core/VelquorUserManager.h"
#include "platform/DispatchQueue.h"
#include "updates/VelquorMyUpdatesView.h"
#include "updates/VelquorUpdatesConstants.h"
#include "updates/VelquorVehicleRows.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPointer>
#include <QVariantAnimation>

namespace {

VelquorCardChoice::DirectoryChooser &directoryChooser()
{
    // One chooser shared by every instance; while it is empty, accessFileDirectory() shows the Qt
    // dialog below instead.
    static VelquorCardChoice::DirectoryChooser chooser;
    return chooser;
}

void showDirectoryDialog(QWidget *parent, const QString &message, const QString &prompt, const QString &startPath)
{
    // The dialog's result is never read: it only puts the question, and nothing chosen is used.
    QFileDialog dialog(parent, message, startPath);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setLabelText(QFileDialog::Accept, prompt);
    // exec() runs a nested event loop until the dialog closes, so posted scans can land meanwhile.
    dialog.exec();
}

} // namespace

VelquorCardChoice::VelquorCardChoice(VelquorMyUpdatesView &page, VelquorVehicleRows &rows,
                                     VelquorDeviceManager &deviceManager, VelquorDownloadManager &downloadManager,
                                     VelquorDownloadDataBaseManager &database, VelquorCommonTool &commonTool)
    : QObject(&page), m_page(page), m_rows(rows), m_deviceManager(deviceManager), m_downloadManager(downloadManager),
      m_database(database), m_commonTool(commonTool), m_poster(this)
{}

void VelquorCardChoice::setDirectoryChooser(DirectoryChooser chooser)
{
    directoryChooser() = std::move(chooser);
}

QString VelquorCardChoice::cardItemText(const VelquorDeviceAttributes &device)
{
    // For example, a device named "Card" whose capacity text is "12 GB" gives "Card: (12 GB)".
    return QStringLiteral("%1: (%2)").arg(device.name, VelquorDeviceManager::getAvailableCapacityWithDeviceAttributes(device));
}

qint64 VelquorCardChoice::chooseCard(const QStringList &paths, const QString &chosenPath)
{
    if (paths.isEmpty())
        return -1;
    // Paths [A, B] with B chosen give 1; a chosen C no longer scanned, or an empty choice, gives 0
    // (the first card); an empty list gives -1.
    const qint64 found = chosenPath.isEmpty() ? -1 : paths.indexOf(chosenPath);
    return found >= 0 ? found : 0;
}

QList<VelquorDeviceAttributes> VelquorCardChoice::devices() const
{
    // A copy is returned so the caller never holds the list that applyScan() replaces.
    std::lock_guard lock(m_devicesMutex);
    return m_devices;
}

quint64 VelquorCardChoice::availableCapacity() const
{
    const QString chosen = m_commonTool.saveFilePath();
    if (chosen.isEmpty())
        return 0;
    std::lock_guard lock(m_devicesMutex);
    // Negative free sizes count as 0, and a chosen path missing from the last scan gives 0.
    for (const VelquorDeviceAttributes &device : m_devices)
        if (device.path == chosen)
            return quint64(qMax<qint64>(0, device.freeSize));
    return 0;
}

// --- The boxes

qint64 VelquorCardChoice::numberOfItemsInComboBox(VelquorComboBox *box) const
{
    const auto list = m_page.myUpdatesModel();
    if (!list)
        return 0;
    const bool cardChosen = VelquorCommonTool::isUsableText(list->sdPath());
    // While the rows are busy each box offers only the current choice, so nothing can be picked
    // mid-work.
    if (box == m_page.sdCardComboBox())
        return m_rows.isBusy() ? 1 : list->sdPaths().size();
    if (box == m_page.serialNumberComboBox()) {
        if (m_rows.isBusy())
            return 1;
        // The device box stays empty until a card is chosen.
        return cardChosen ? list->serialNumbers().size() : 0;
    }
    return 0;
}

QString VelquorCardChoice::comboBoxObjectValueForItemAtIndex(VelquorComboBox *box, qint64 index) const
{
    const auto list = m_page.myUpdatesModel();
    if (!list || index < 0)
        return {};
    const bool cardChosen = VelquorCommonTool::isUsableText(list->sdPath());
    if (box == m_page.sdCardComboBox())
        return m_rows.isBusy() ? list->sdPath() : list->sdPaths().value(index);
    if (box == m_page.serialNumberComboBox()) {
        if (!cardChosen)
            return {};
        return m_rows.isBusy() ? list->serialNumber() : list->serialNumbers().value(index);
    }
    return {};
}

void VelquorCardChoice::comboBoxSelectionDidChange(VelquorComboBox *box)
{
    const auto list = m_page.myUpdatesModel();
    if (!list || !m_page.refreshCompletion() || m_rows.isBusy()) {
        // The choice is refused: the box shows the current one again.
        showChoice();
        return;
    }
    const qint64 index = offeredPosition(box);
    if (box == m_page.serialNumberComboBox())
        chooseDevice(index);
    else if (box == m_page.sdCardComboBox())
        chooseCardAt(index);
}

qint64 VelquorCardChoice::offeredPosition(VelquorComboBox *box) const
{
    // The list the user chose from was shown before any refill that came while it was open: the item
    // counts by its text, at its shown position when that still holds it, and only if still offered.
    const QString chosen = box->stringValue();
    // Example: the list was [A, B, C] and B was picked at 1; a refill made it [B, C], so 1 now
    // holds C and the loop finds B at 0. If B is gone the result is -1 and the callers restore the
    // box.
    const qint64 count = numberOfItemsInComboBox(box);
    const qint64 shown = box->indexOfSelectedItem();
    if (shown >= 0 && shown < count && comboBoxObjectValueForItemAtIndex(box, shown) == chosen)
        return shown;
    for (qint64 i = 0; i < count; ++i) {
        if (comboBoxObjectValueForItemAtIndex(box, i) == chosen)
            return i;
    }
    return -1;
}

void VelquorCardChoice::chooseDevice(qint64 index)
{
    const auto list = m_page.myUpdatesModel();
    const QStringList serialNumbers = list->serialNumbers();
    const QList<qint64> serialIDs = list->serialIDs();
    // productNames may be shorter than the other two lists; value() then gives an empty name.
    if (index < 0 || index >= serialNumbers.size() || index >= serialIDs.size()) {
        showChoice();
        return;
    }
    const QString serialNumber = serialNumbers.at(index);
    const qint64 serialID = serialIDs.at(index);
    const QString productName = list->productNames().value(index);
    list->setSerialNumber(serialNumber);
    list->setSerialID(serialID);
    list->setProductName(productName);
    // From here on every record read or written is this device's.
    m_database.creatDBWithSerialNumber(serialNumber, VelquorUserManager::sharedManager().getAccountName());
    // Queued only after the database switch, so the clean-up works on the new device's tables.
    m_page.initApplicationDBCache();
    if (const auto completion = m_page.refreshCompletion())
        completion(serialNumber, serialID, productName, true);
}

void VelquorCardChoice::chooseCardAt(qint64 index)
{
    const auto list = m_page.myUpdatesModel();
    const QStringList items = list->sdPaths();
    const QList<VelquorDeviceAttributes> scanned = devices();
    // The sdPaths items and the devices list come from the same scan in applyScan(), so one index
    // is valid in both.
    if (index < 0 || index >= items.size() || index >= scanned.size()) {
        showChoice();
        return;
    }
    list->setSdPath(items.at(index));
    // The save path is the device path, while the model keeps the display text.
    m_commonTool.setSaveFilePath(scanned.at(index).path);
    m_commonTool.setIndexOfSelectedItem(index);
    // Rescans and, with true, may ask for access to the chosen card.
    reloadSDCard(true);
}

void VelquorCardChoice::showChoice()
{
    const auto list = m_page.myUpdatesModel();
    const QString sdPath = list ? list->sdPath() : QString();
    const QString serialNumber = list ? list->serialNumber() : QString();
    const bool cardChosen = VelquorCommonTool::isUsableText(sdPath);
    VelquorComboBox *cardBox = m_page.sdCardComboBox();
    VelquorComboBox *deviceBox = m_page.serialNumberComboBox();
    cardBox->setStringValue(cardChosen ? sdPath : QString());
    // A serial number is shown only while a card is chosen too; reloadData() makes both boxes read
    // the counts and values above again.
    deviceBox->setStringValue(cardChosen && VelquorCommonTool::isUsableText(serialNumber) ? serialNumber : QString());
    cardBox->reloadData();
    deviceBox->reloadData();
}

// --- The card list

void VelquorCardChoice::reloadSDCard(bool askAccess)
{
    const std::shared_ptr<DispatchQueue> queue = m_downloadManager.reloadSDCardQueue();
    // Without a queue no scan is made and nothing changes.
    if (!queue)
        return;
    VelquorDeviceManager *deviceManager = &m_deviceManager;
    queue->async([deviceManager, poster = m_poster, this, askAccess] {
        // The scan runs on the card queue, off the GUI thread, and the identities are taken there
        // with it.
        const QList<VelquorDeviceAttributes> scan = deviceManager->getDeviceInfoByUSBSerialPort();
        QList<PathIdentity> identities;
        for (const VelquorDeviceAttributes &device : scan)
            identities.append(PathIdentity::of(device.path));
        // `this` is touched only on the GUI thread, and only while it still exists.
        poster.post([this, scan, identities, askAccess] { applyScan(scan, identities, askAccess); });
    });
}

void VelquorCardChoice::applyScan(const QList<VelquorDeviceAttributes> &scan, const QList<PathIdentity> &identities,
                                  bool askAccess)
{
    {
        std::lock_guard lock(m_devicesMutex);
        // Replaced under the lock because devices() and availableCapacity() may read it from other
        // threads.
        m_devices = scan;
    }
    QStringList items;
    QStringList paths;
    for (const VelquorDeviceAttributes &device : scan) {
        items.append(cardItemText(device));
        paths.append(device.path);
    }
    // Cards no longer present leave the asked set, so a card put back in is asked about again.
    m_accessAsked.intersect(QSet<QString>(paths.cbegin(), paths.cend()));

    const auto list = m_page.myUpdatesModel();
    // chooseCard() keeps the previous card while it is still present, otherwise takes the first.
    const qint64 chosen = chooseCard(paths, m_commonTool.saveFilePath());
    const QString sdPath = chosen >= 0 ? items.at(chosen) : QString();
    if (chosen >= 0) {
        m_commonTool.setSaveFilePath(paths.at(chosen));
        m_commonTool.setIndexOfSelectedItem(chosen);
        stopBlinking();
    } else {
        m_commonTool.setSaveFilePath(QString());
        m_commonTool.setIndexOfSelectedItem(-1);
        // No card: the help button blinks and the progress display goes.
        startBlinking();
        m_page.progressView()->hide();
        m_page.progressLabel()->hide();
    }
    if (list) {
        list->setSdPaths(items);
        list->setSdPath(sdPath);
        if (!VelquorCommonTool::isUsableText(sdPath)) {
            // No card: no device either, and nothing to show.
            list->setSerialNumber(QString());
            list->setProductName(QString());
            list->setSerialID(0);
            list->setFamilyModels({});
            m_page.configDownload(false);
        }
    }
    showChoice();
    // Another card chosen for an open device: what it marks as half written goes before its
    // versions count. A device choice does this itself.
    const PathIdentity card = chosen >= 0 ? identities.value(chosen) : PathIdentity{};
    const bool anotherCard = card.exists && card != m_chosenCard;
    // Recorded even when no device is open, so a later device choice (which clears itself) does
    // not clear the same card again here.
    m_chosenCard = card;
    if (anotherCard && list && VelquorCommonTool::isUsableText(list->serialNumber()))
        m_page.removeUnfinishedFolders();
    // Asked only after the boxes show the new choice.
    if (askAccess)
        accessFileDirectory();
}

void VelquorCardChoice::accessFileDirectory()
{
    const QString root = m_commonTool.saveFilePath();
    // A card removed since the scan is no question of access.
    const QFileInfo info(root);
    // Nothing to ask when there is no card, the folder is gone or it is already writable.
    if (root.isEmpty() || !info.isDir() || info.isWritable())
        return;
    // The chooser grants nothing here: asking again about the same card only repeats the question.
    if (m_askingAccess || m_accessAsked.contains(root))
        return;
    // Recorded before the chooser opens, so a scan landing during it does not ask again.
    m_accessAsked.insert(root);
    const QString message = QStringLiteral("%1\uFF1A%2").arg(m_commonTool.localizedString(QStringLiteral("Tips21")),
                                                             QFileInfo(QDir::cleanPath(root)).fileName());
    const QString prompt = m_commonTool.localizedString(QStringLiteral("Tips22"));
    // The chooser is modal: rescans that land meanwhile must not stack another one.
    m_askingAccess = true;
    // The chooser may run a nested event loop during which the page, and this object with it, can
    // be deleted.
    const QPointer<VelquorCardChoice> alive(this);
    if (directoryChooser())
        directoryChooser()(m_page.window(), message, prompt, root);
    else
        showDirectoryDialog(m_page.window(), message, prompt, root);
    // Touches the member only if this object survived the chooser.
    if (alive)
        m_askingAccess = false;
}

// --- The help button's blinking

bool VelquorCardChoice::isHelpBlinking() const
{
    return m_blinking != nullptr;
}

void VelquorCardChoice::startBlinking()
{
    QWidget *help = m_page.helpButton();
    // The button is shown on every call, while the animation is made only once.
    help->show();
    if (m_blinking)
        return;
    auto *effect = new QGraphicsOpacityEffect(help);
    help->setGraphicsEffect(effect);
    m_blinking = new QVariantAnimation(help);
    m_blinking->setObjectName(VelquorUpdates::kHelpBlinkAnimation);
    m_blinking->setStartValue(0.0);
    m_blinking->setEndValue(1.0);
    m_blinking->setDuration(1000);
    // A loop count of -1 repeats the animation until stopBlinking() deletes it.
    m_blinking->setLoopCount(-1);
    // Shown for the first half of each second, hidden for the second.
    connect(m_blinking, &QVariantAnimation::valueChanged, effect,
            [effect](const QVariant &value) { effect->setOpacity(value.toDouble() < 0.5 ? 1.0 : 0.0); });
    m_blinking->start();
}

void VelquorCardChoice::stopBlinking()
{
    QWidget *help = m_page.helpButton();
    help->hide();
    if (!m_blinking)
        return;
    m_blinking->stop();
    // Deleting the animation also drops its connection to the effect's lambda.
    delete m_blinking;
    m_blinking = nullptr;
    // Setting no effect makes Qt delete the opacity effect, leaving the button fully visible when
    // shown again.
    help->setGraphicsEffect(nullptr);
}
