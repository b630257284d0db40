#include "core/VelquorUnfinishedFolder.h"

#include "core/VelquorCardWriteProbe.h"
#include "platform/FileSync.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <algorithm>
#include <functional>
#include <mutex>

#include <stdio.h>

namespace {

// One change of a mark or a marked folder at a time, in the whole application: a failed vehicle's
// removal must never interleave with the marking of the same folder by the next extraction, nor two
// removals of one folder with each other.
std::mutex &folderChanges()
{
    static std::mutex mutex;
    return mutex;
}

// Package folders lie at most this deep below the card root ("Vehicles/Europe/BENZ").
constexpr int kPackageDepth = 3;

// Bytes of a marker read at most; a whole one is far shorter.
constexpr qint64 kMarkerReadLimit = 4096;

QString markerPath(const QString &folder)
{
    return QDir(folder).filePath(VelquorUnfinishedFolder::markerName());
}

QString pendingPath(const QString &folder)
{
    return QDir(folder).filePath(VelquorUnfinishedFolder::pendingName());
}

// The marker a folder carries, under whichever name it was written; empty when none.
QString foundMarkerPath(const QString &folder)
{
    for (const QString &name : VelquorUnfinishedFolder::markerNames()) {
        const QString path = QDir(folder).filePath(name);
        if (QFileInfo(path).isFile())
            return path;
    }
    return {};
}

// Removes the folder's marker under every name it may carry.
bool removeMarkers(const QString &folder)
{
    for (QString marker = foundMarkerPath(folder); !marker.isEmpty(); marker = foundMarkerPath(folder)) {
        if (!QFile::remove(marker))
            return false;
    }
    return true;
}

bool isRealFolder(const QString &path)
{
    const QFileInfo info(path);
    return info.isDir() && !info.isSymLink();
}

enum class MarkerText { Whole, Broken, Unreadable };

// A marker is whole when it names its extraction and vehicle on lines of their own, each ended:
// "token\nVEHICLE\ndevice\n" (earlier builds ended after the vehicle). Anything shorter was never
// renamed into place whole. A marker that cannot be read at all says nothing either way.
MarkerText readMarker(const QString &folder, const QString &path, VelquorUnfinishedFolder::Mark *mark)
{
    QFile file(path);
    if (QFileInfo(path).isSymLink() || !file.open(QIODevice::ReadOnly))
        return MarkerText::Unreadable;
    const QByteArray bytes = file.read(kMarkerReadLimit);
    if (file.error() != QFileDevice::NoError)
        return MarkerText::Unreadable;
    if (!bytes.endsWith('\n'))
        return MarkerText::Broken;
    QStringList lines = QString::fromUtf8(bytes).split(u'\n');
    lines.removeLast();
    if (lines.size() < 2 || lines.at(0).trimmed().isEmpty() || lines.at(1).trimmed().isEmpty())
        return MarkerText::Broken;
    *mark = {QDir::cleanPath(folder), lines.at(1).trimmed().toUpper(), lines.at(0).trimmed(), lines.value(2).trimmed()};
    return MarkerText::Whole;
}

// The topmost folder of the path that does not exist yet; empty when the folder exists.
QString firstMissing(const QString &folder)
{
    QString path = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    QString top;
    while (!QFileInfo::exists(path)) {
        top = path;
        const QString up = QFileInfo(path).absolutePath();
        if (up == path)
            break;
        path = up;
    }
    return top;
}

// Removes the folder and the folders above it up to `top`, while they are empty.
bool removeEmptyUpTo(const QString &folder, const QString &top)
{
    const QString last = QDir::cleanPath(top);
    for (QString path = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());;) {
        if (!QDir().rmdir(path))
            return false;
        const QString up = QFileInfo(path).absolutePath();
        if (path == last || up == path || !path.startsWith(last))
            return true;
        path = up;
    }
}

bool writeWhole(const QString &path, const QByteArray &text)
{
    QFile file(path);
    const bool written =
        file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size() && file.flush();
    file.close();
    return written && file.error() == QFileDevice::NoError && FileSync::flushEntry(path);
}

// Visits the folders of a card's package layout below `folder`; `visit` says whether to look below one.
void walk(const QString &folder, int depth, const std::function<bool(const QString &)> &visit)
{
    const QStringList children =
        QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks | QDir::Hidden, QDir::Name);
    for (const QString &name : children) {
        const QString child = QDir(folder).filePath(name);
        if (visit(child) && depth + 1 < kPackageDepth)
            walk(child, depth + 1, visit);
    }
}

} // namespace

const QString &VelquorUnfinishedFolder::markerName()
{
    return markerNames().first();
}

const QStringList &VelquorUnfinishedFolder::markerNames()
{
    static const QStringList names{QStringLiteral("VELQUOR.UNF"), QStringLiteral(".velquor-unfinished")};
    return names;
}

const QString &VelquorUnfinishedFolder::pendingName()
{
    static const QString name = QStringLiteral("VELQUOR.UNP");
    return name;
}

const QStringList &VelquorUnfinishedFolder::reservedNames()
{
    static const QStringList names = markerNames() + QStringList{pendingName(), VelquorCardWriteProbe::probeName()};
    return names;
}

QString VelquorUnfinishedFolder::newToken()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

bool VelquorUnfinishedFolder::mark(const QString &folder, const QString &vehicle, const QString &token,
                                   const QString &device, QString *made)
{
    if (made)
        made->clear();
    if (folder.isEmpty() || token.trimmed().isEmpty() || vehicle.trimmed().isEmpty() || QFileInfo(folder).isSymLink())
        return false;
    const std::lock_guard lock(folderChanges());
    const QString top = firstMissing(folder);
    if (!top.isEmpty() && !QDir().mkpath(folder)) {
        removeEmptyUpTo(folder, top);
        return false;
    }
    // A marker there already (of work cut short) stays if this one cannot be put in its place whole.
    const bool wasMarked = read(folder).has_value();
    const QString pending = pendingPath(folder);
    const QString marker = markerPath(folder);
    const QByteArray text = (token.trimmed() + u'\n' + vehicle.trimmed().toUpper() + u'\n' + device + u'\n').toUtf8();
    if (writeWhole(pending, text) &&
        ::rename(QFile::encodeName(pending).constData(), QFile::encodeName(marker).constData()) == 0) {
        // The marker and the folders naming it on the card before anything else is written there.
        if (FileSync::flushEntry(folder) &&
            (top.isEmpty() || FileSync::flushParents(folder, QFileInfo(top).absolutePath()))) {
            if (made)
                *made = top;
            return true;
        }
        if (!wasMarked)
            QFile::remove(marker);
    }
    QFile::remove(pending);
    if (!top.isEmpty())
        removeEmptyUpTo(folder, top);
    return false;
}

bool VelquorUnfinishedFolder::isMarked(const QString &folder)
{
    return !folder.isEmpty() && !foundMarkerPath(folder).isEmpty();
}

std::optional<VelquorUnfinishedFolder::Mark> VelquorUnfinishedFolder::read(const QString &folder)
{
    if (folder.isEmpty() || !isRealFolder(folder))
        return std::nullopt;
    const QString path = foundMarkerPath(folder);
    Mark mark;
    if (path.isEmpty() || readMarker(folder, path, &mark) != MarkerText::Whole)
        return std::nullopt;
    return mark;
}

bool VelquorUnfinishedFolder::unmark(const QString &folder, const QString &token)
{
    const std::lock_guard lock(folderChanges());
    const auto mark = read(folder);
    if (!mark || mark->token != token)
        return false;
    return removeMarkers(folder) && FileSync::flushEntry(folder);
}

bool VelquorUnfinishedFolder::withdraw(const QString &folder, const QString &token, const QString &made)
{
    const std::lock_guard lock(folderChanges());
    const auto mark = read(folder);
    if (!mark || mark->token != token || !removeMarkers(folder))
        return false;
    if (!made.isEmpty())
        return removeEmptyUpTo(folder, made);
    return FileSync::flushEntry(folder);
}

bool VelquorUnfinishedFolder::remove(const QString &folder, const QString &token)
{
    const std::lock_guard lock(folderChanges());
    return removeMarked(folder, token);
}

bool VelquorUnfinishedFolder::emptyMarked(const QString &folder, const QString &token)
{
    const auto mark = read(folder);
    if (!mark || token.isEmpty() || mark->token != token)
        return false;
    QDir dir(folder);
    bool removed = true;
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QFileInfo &entry : entries) {
        if (VelquorUnfinishedFolder::markerNames().contains(entry.fileName(), Qt::CaseInsensitive))
            continue;
        // A link goes itself, never what it points to.
        if (entry.isDir() && !entry.isSymLink())
            removed = QDir(entry.filePath()).removeRecursively() && removed;
        else
            removed = QFile::remove(entry.filePath()) && removed;
    }
    return removed; // when not, the marker stays: a later clean-up tries again
}

bool VelquorUnfinishedFolder::removeMarked(const QString &folder, const QString &token)
{
    return emptyMarked(folder, token) && removeMarkers(folder) && QDir().rmdir(folder);
}

bool VelquorUnfinishedFolder::remove(const Removal &removal, const std::function<bool()> &forget)
{
    // Each folder's token is read with the lock held, right before anything of it goes.
    QStringList emptied;
    for (const QString &folder : removal.folders) {
        const std::lock_guard lock(folderChanges());
        if (emptyMarked(folder, removal.token))
            emptied.append(folder);
    }
    const bool all = emptied.size() == removal.folders.size();
    if (all && forget && !forget())
        return false; // the records stay, and so do the marks that say their folders are not whole
    bool removed = all;
    for (const QString &folder : std::as_const(emptied)) {
        const std::lock_guard lock(folderChanges());
        removed = removeMarked(folder, removal.token) && removed;
    }
    return removed;
}

bool VelquorUnfinishedFolder::Removal::onItsCard() const
{
    return !token.isEmpty() && std::all_of(folders.begin(), folders.end(), [this](const QString &folder) {
        const auto mark = read(folder);
        return mark && mark->token == token;
    });
}

QList<VelquorUnfinishedFolder::Mark> VelquorUnfinishedFolder::find(const QString &cardRoot,
                                                                   const QStringList &furtherFolders)
{
    QList<Mark> found;
    if (cardRoot.isEmpty() || !isRealFolder(cardRoot))
        return found;
    walk(cardRoot, 0, [&found](const QString &folder) {
        if (const auto mark = read(folder)) {
            found.append(*mark);
            return false; // what lies below goes with it
        }
        return true;
    });
    for (const QString &folder : furtherFolders) {
        const QString clean = QDir::cleanPath(folder);
        const bool known = std::any_of(found.begin(), found.end(), [&](const Mark &m) { return m.folder == clean; });
        if (!known)
            if (const auto mark = read(clean))
                found.append(*mark);
    }
    return found;
}

void VelquorUnfinishedFolder::removeStrays(const QString &cardRoot, const QStringList &furtherFolders)
{
    if (cardRoot.isEmpty() || !isRealFolder(cardRoot))
        return;
    // A write probe cut short by a kill; the folder it stood in was there before it and stays.
    const auto dropProbe = [](const QString &folder) {
        const QFileInfo probe(QDir(folder).filePath(VelquorCardWriteProbe::probeName()));
        if (probe.isFile() && !probe.isSymLink() && QFile::remove(probe.filePath()))
            FileSync::flushEntry(folder);
    };
    const auto clear = [&dropProbe](const QString &folder) {
        const std::lock_guard lock(folderChanges());
        if (!isRealFolder(folder))
            return;
        bool took = false;
        const QFileInfo pending(pendingPath(folder));
        if (pending.isFile() && !pending.isSymLink())
            took = QFile::remove(pending.filePath()) || took;
        for (const QString &name : markerNames()) {
            const QString path = QDir(folder).filePath(name);
            Mark ignored;
            if (QFileInfo(path).isFile() && readMarker(folder, path, &ignored) == MarkerText::Broken)
                took = QFile::remove(path) || took;
        }
        if (took && !QDir().rmdir(folder))
            FileSync::flushEntry(folder);
        dropProbe(folder);
    };
    dropProbe(cardRoot);
    walk(cardRoot, 0, [&clear](const QString &folder) {
        clear(folder);
        return true;
    });
    for (const QString &folder : furtherFolders)
        clear(QDir::cleanPath(folder));
}
