/*
 * Turns what 7zz prints into structured results. It splits the progress stream into updates, reads
 * a technical listing into items, and sorts an error stream into an LzmaToolError kind. feed is
 * the only member with state: m_pending carries an unfinished update from one call to the next,
 * and each complete piece goes through parseUpdate. The rest work on a whole text at once.
 * errorFor runs the text tests in a fixed order, and the first one that matches decides the kind.
 */
#include "SevenZipOutput.h"

#include <QRegularExpression>

// Works on bytes and cuts them at backspace, CR or LF. None of these bytes can occur inside a
// multi-byte UTF-8 character, so decoding each piece on its own never splits a character. For
// example, " 12% 3 - a\b" yields one update (0.12, "a") and leaves m_pending empty.
QList<SevenZipOutput::Progress> SevenZipOutput::feed(const QByteArray &bytes)
{
    QList<Progress> updates;
    m_pending.append(bytes);
    qsizetype start = 0;
    for (qsizetype i = 0; i < m_pending.size(); ++i) {
        const char c = m_pending.at(i);
        if (c != '\b' && c != '\r' && c != '\n')
            continue;
        Progress progress;
        // The test i > start skips the empty pieces between consecutive separators, such as a run
        // of backspaces. Pieces that are not progress updates, like header lines, are dropped
        // without a trace.
        if (i > start && parseUpdate(QString::fromUtf8(m_pending.constData() + start, i - start), &progress))
            updates.append(progress);
        start = i + 1;
    }
    // Only bytes up to the last separator are consumed. If the input ends mid-update, say " 4",
    // start stays 0, nothing is removed, and the text is parsed whole once the next bytes finish
    // it.
    m_pending.remove(0, start);
    return updates;
}

bool SevenZipOutput::parseUpdate(const QString &text, Progress *progress)
{
    // "NN%" optionally followed by the item count, the operation mark and the item's path.
    static const QRegularExpression update(
        QStringLiteral(R"(^\s*(\d{1,3})%(?:\s+\d+)?(?:\s+(?:[-+=U.]\s+)?(.*?))?\s*$)"));
    // Trailing white space is left out of the path. " 78% 4 - Scan/FORD/big.bin" gives 78 and
    // "Scan/FORD/big.bin", while "  0%" gives an empty path because the group did not take part.
    const auto match = update.match(text);
    if (!match.hasMatch())
        return false;
    const int percent = match.captured(1).toInt();
    // The pattern accepts up to three digits, so a value such as 250 would match. Rejecting it
    // here keeps fraction within 0 to 1.
    if (percent > 100)
        return false;
    progress->fraction = percent / 100.0;
    progress->path = match.captured(2);
    return true;
}

namespace {

// A Unix mode as 7-Zip prints it: "drwxr-xr-x", "lrwxrwxrwx", "-rw-r--r--".
bool isUnixMode(QStringView text)
{
    // Expects one file-type letter followed by exactly nine permission letters. A Windows token
    // such as "D" or "A" fails this test and is read for letters in readProperty instead.
    static const QRegularExpression mode(QStringLiteral(R"(^[-dlcbps?][-rwxsStT]{9}$)"));
    return mode.match(text.toString()).hasMatch();
}

// The Folder key assigns its flag outright. Every other key can only switch a flag on, so once
// Attributes or Mode has marked a folder or a link, later lines of those keys cannot clear it. For
// "D_ drwxr-xr-x", both tokens set folder. Non-numeric or empty Size text reads as 0.
void readProperty(SevenZipOutput::ListedItem &item, QStringView key, QStringView value)
{
    if (key == u"Folder") {
        item.folder = value == u"+";
    } else if (key == u"Attributes") {
        // Windows letters (D: folder, L: reparse point), then the Unix mode when there is one.
        for (const QStringView token : value.split(u' ', Qt::SkipEmptyParts)) {
            if (isUnixMode(token)) {
                item.folder = item.folder || token.front() == u'd';
                item.link = item.link || token.front() == u'l';
            } else {
                item.folder = item.folder || token.contains(u'D');
                item.link = item.link || token.contains(u'L');
            }
        }
    } else if (key == u"Mode") {
        item.folder = item.folder || value.startsWith(u'd');
        item.link = item.link || value.startsWith(u'l');
    } else if (key == u"Symbolic Link" || key == u"Hard Link") {
        item.link = item.link || !value.isEmpty();
    } else if (key == u"Encrypted") {
        item.encrypted = value == u"+";
    } else if (key == u"Size") {
        item.size = value.toULongLong();
    } else if (key == u"Block") {
        item.block = value.toString();
    }
}

} // namespace

QList<SevenZipOutput::ListedItem> SevenZipOutput::parseListing(const QByteArray &listing)
{
    // The archive's own properties come first; its items follow the dashed line, one block of
    // "Key = Value" lines each, every block starting with its path.
    QList<ListedItem> items;
    bool inItems = false;
    // The file is split on LF, and the CR of a Windows line end is removed just below.
    for (const QByteArray &rawLine : listing.split('\n')) {
        QString line = QString::fromUtf8(rawLine);
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (!inItems) {
            // The dashed line only switches into item mode and is not parsed itself. inItems never
            // goes back to false.
            inItems = line == QLatin1String("----------");
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1String(" = "));
        // A property with an empty value is printed as "Key =" with no trailing space. bare
        // catches this case, so "Block =" gives key "Block" with an empty value.
        const qsizetype bare = line.endsWith(QLatin1String(" =")) ? line.size() - 2 : -1;
        // The first " = " wins, so "Path = a = b" gives the path "a = b". Lines with neither form,
        // such as the blank lines between blocks, are skipped.
        const qsizetype split = equals >= 0 ? equals : bare;
        if (split < 0)
            continue;
        const QStringView key = QStringView(line).left(split);
        const QStringView value = equals >= 0 ? QStringView(line).mid(equals + 3) : QStringView();
        if (key == u"Path") {
            ListedItem item;
            item.path = value.toString();
            items.append(item);
            continue;
        }
        // Any property that appears before the first Path line has no item to attach to and is
        // ignored.
        if (!items.isEmpty())
            readProperty(items.last(), key, value);
    }
    return items;
}

bool SevenZipOutput::askedForPassword(const QByteArray &output)
{
    return output.contains("Enter password");
}

bool SevenZipOutput::processedNothing(const QByteArray &output)
{
    return output.contains("No files to process");
}

// The text matches in one of two ways. "Read-only file system" can appear anywhere. Otherwise, a
// single line must mention create or output and errno 30 or 13. MultilineOption makes ^ start each
// line, and [^\n]* keeps that match within one line, so an errno=13 on a line about opening the
// archive does not count.
bool SevenZipOutput::isWriteProtected(const QString &errorText)
{
    // "ERROR: Cannot create folder : errno=30 : Read-only file system : card/Scan", or errno=13
    // (permission denied) at an output file; not a complaint about the archive itself.
    static const QRegularExpression refused(
        QStringLiteral(R"(Read-only file system|^[^\n]*\b(?:create|output)\b[^\n]*errno=(?:30|13)\b)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::MultilineOption);
    return refused.match(errorText).hasMatch();
}

bool SevenZipOutput::isWrongPassword(const QString &errorText)
{
    return errorText.contains(QLatin1String("Wrong password"), Qt::CaseInsensitive);
}

bool SevenZipOutput::isCorruptArchive(const QString &errorText)
{
    static const char *const markers[] = {
        "Data Error",
        "CRC Failed",
        "Headers Error",
        "Unexpected end of archive",
        "Can not open the file as",
        "Cannot open the file as",
        "Can't open as archive",
        "Is not archive",
        "Unsupported Method",
        "There are some data after the end of the payload data",
    };
    // Case-insensitive substring tests; the first marker found decides.
    for (const char *marker : markers) {
        if (errorText.contains(QLatin1String(marker), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

bool SevenZipOutput::isNoSpace(const QString &errorText)
{
    return errorText.contains(QLatin1String("No space left on device"), Qt::CaseInsensitive) ||
           errorText.contains(QLatin1String("not enough space on the disk"), Qt::CaseInsensitive);
}

bool SevenZipOutput::isUnsupportedAttributeComplaint(const QString &line)
{
    // "ERROR: Cannot set file attribute : errno=38 : Function not implemented : card/Scan/FORD"
    static const QRegularExpression complaint(
        QStringLiteral(R"(^\s*ERROR:\s*Can(?:not| not) set file attributes?\s*:\s*errno=(\d+)\b)"),
        QRegularExpression::CaseInsensitiveOption);
    constexpr int NotPermitted = 1;    // EPERM
    constexpr int NotImplemented = 38; // ENOSYS
    constexpr int NotSupported = 95;   // EOPNOTSUPP
    const auto match = complaint.match(line);
    if (!match.hasMatch())
        return false;
    const int error = match.captured(1).toInt();
    return error == NotPermitted || error == NotImplemented || error == NotSupported;
}

// Failures at the destination are tested before markers that describe the archive. An error text
// holding both kinds of line is therefore reported as NoSpace or WriteProtected.
LzmaToolError SevenZipOutput::errorFor(int exitCode, const QString &errorText)
{
    LzmaToolError error;
    error.exitCode = exitCode;
    error.message = errorText.trimmed();
    // The order matters: a wrong password also makes 7-Zip report a data error.
    if (isNoSpace(errorText))
        error.kind = LzmaToolError::Kind::NoSpace;
    else if (isWriteProtected(errorText))
        error.kind = LzmaToolError::Kind::WriteProtected;
    else if (isWrongPassword(errorText))
        error.kind = LzmaToolError::Kind::WrongPassword;
    else if (isCorruptArchive(errorText))
        error.kind = LzmaToolError::Kind::CorruptArchive;
    else
        error.kind = LzmaToolError::Kind::ToolFailed;
    // When the error text is blank, the message falls back to the exit code, for example "7zz
    // ended with exit code 2".
    if (error.message.isEmpty())
        error.message = QStringLiteral("7zz ended with exit code %1").arg(exitCode);
    return error;
}
