/*
 * Reads a download record's ";"-separated archive entries and decides what each archive means to
 * its package. The address helpers rebuild the URLs the plan fetched from those entries. roleOf
 * matches a stored record's URL back to them by file name to label the archive whole, append or
 * language. makesWholeVersions groups stored records by upper-cased software and combines roleOf
 * with two caller-supplied card tests. offersNewerPackage compares offered and stored records
 * package by package.
 */
#include "VelquorPackageEntries.h"

#include "core/BaseMainTools.h"
#include "core/VelquorCommonTool.h"
#include "core/VelquorHTTPSessionManager.h"
#include "session/VelquorShellConstants.h"
#include "updates/VelquorUpdatesPageServices.h"

#include <QHash>

#include <algorithm>
#include <iterator>

QStringList VelquorPackageEntries::usableEntries(const QString &filePath)
{
    QStringList entries;
    // Every piece goes through isUsableText, including empty ones from a doubled or trailing ";",
    // and only the pieces it accepts are kept.
    for (const QString &entry : filePath.split(QLatin1Char(';'))) {
        if (VelquorCommonTool::isUsableText(entry))
            entries.append(entry);
    }
    return entries;
}

QString VelquorPackageEntries::downloadURL(const QString &entry)
{
    // This is plain concatenation that adds or removes no separator, so the entry is used exactly
    // as filePath holds it.
    return VelquorHTTPSessionManager::baseAddress() + entry;
}

QString VelquorPackageEntries::dataPackageURL(const QString &entry, bool split)
{
    const QString url = downloadURL(entry);
    return split ? url : VelquorCommonTool::getDataPackageURLFromZipURL(url);
}

bool VelquorPackageEntries::isSystemFamily(const QString &vehicle)
{
    // The installer counts as a system family too, so callers treating system records as whole
    // packages cover both.
    return vehicle.compare(VelquorShell::kOperatingSoftware, Qt::CaseInsensitive) == 0 || isInstaller(vehicle);
}

bool VelquorPackageEntries::isInstaller(const QString &vehicle)
{
    return vehicle.compare(VelquorShell::kInstallerSoftware, Qt::CaseInsensitive) == 0;
}

bool VelquorPackageEntries::hasAppend(const VelquorUpdatesPageServices &page, const VelquorDownloadModelPtr &model)
{
    return BaseMainTools::isHasAppend(page.appendVersions(), model);
}

bool VelquorPackageEntries::offersNewerPackage(const VelquorDownloadModelList &offered,
                                               const VelquorDownloadModelList &stored, const HeldVersion &heldVersion)
{
    // The first offered record of the same software that compareVersion1 ranks past the held
    // version returns true. Null offered records are skipped, and empty lists give false.
    for (const VelquorDownloadModelPtr &row : stored) {
        for (const VelquorDownloadModelPtr &record : offered) {
            if (!record || record->software().compare(row->software(), Qt::CaseInsensitive) != 0)
                continue;
            if (VelquorCommonTool::compareVersion1(record->version(), heldVersion ? heldVersion(row) : row->version()))
                return true;
        }
    }
    return false;
}

namespace {

QString fileNameOf(const QString &path)
{
    // lastIndexOf gives -1 when there is no "/", so adding 1 makes the whole string the name.
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

} // namespace

VelquorPackageEntries::ArchiveRole VelquorPackageEntries::roleOf(const VelquorDownloadModelPtr &stored)
{
    // Both vehicle and software are checked, and a system record is whole whatever its entries
    // say.
    if (isSystemFamily(stored->vehicle()) || isSystemFamily(stored->software()))
        return ArchiveRole::Whole;
    // Compared by file name: the service's address may have changed since the plan was made.
    const QString name = fileNameOf(stored->url());
    const QString filePath = stored->filePath();
    // Splitness belongs to the whole filePath: one part entry makes every non-append entry be
    // compared as it is rather than as a data package URL.
    const bool split = filePath.contains(PartMarker);
    const QStringList entries = usableEntries(filePath);
    // The first pass before the second, as the plan inserts them: an archive both would fetch is the
    // first pass's.
    for (const QString &entry : entries) {
        if (entry.contains(AppendMarker)) {
            if (name == fileNameOf(downloadURL(entry)))
                return ArchiveRole::Append;
        } else if (name == fileNameOf(dataPackageURL(entry, split))) {
            // A split package's first pass takes its language archives along with its parts.
            return !split || entry.contains(PartMarker) ? ArchiveRole::Whole : ArchiveRole::Language;
        }
    }
    // When no entry matches, the archive is taken as an addition, never as the whole package.
    return ArchiveRole::Language;
}

bool VelquorPackageEntries::makesWholeVersions(const VelquorDownloadModelList &stored, const CardTest &appendApplies,
                                               const CardTest &holdsVersion)
{
    // Package by package: one vehicle may bring several.
    QHash<QString, VelquorDownloadModelList> packages;
    // The upper-cased key puts software names differing only in letter case into one package, as
    // the case-insensitive comparisons elsewhere do.
    for (const VelquorDownloadModelPtr &row : stored)
        packages[row->software().toUpper()].append(row);
    // The hash's order is unspecified, but the result does not depend on it because any failing
    // package returns false. No records at all give true.
    for (const VelquorDownloadModelList &rows : std::as_const(packages)) {
        // Each call runs roleOf over every row, so a package is scanned once for Whole and again
        // for Append.
        const auto withRole = [&rows](ArchiveRole role) {
            VelquorDownloadModelList found;
            std::copy_if(rows.begin(), rows.end(), std::back_inserter(found),
                         [role](const VelquorDownloadModelPtr &row) { return roleOf(row) == role; });
            return found;
        };
        // The package's whole data makes the version whatever the card holds.
        if (!withRole(ArchiveRole::Whole).isEmpty())
            continue;
        const VelquorDownloadModelList appends = withRole(ArchiveRole::Append);
        if (!appends.isEmpty()) {
            // Every append row must pass appendApplies. The language rows of that package are not
            // tested with holdsVersion.
            if (!std::all_of(appends.begin(), appends.end(), appendApplies))
                return false;
            continue; // its languages come with the appended version
        }
        // Languages alone: only onto the very version they belong to.
        if (!std::all_of(rows.begin(), rows.end(), holdsVersion))
            return false;
    }
    return true;
}
