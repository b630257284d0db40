#include "StandinServer.h"

#include "ByteRange.h"
#include "FormBody.h"
#include "ServedFile.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace standin {

namespace {

using Clock = std::chrono::steady_clock;

// The operation name is the rest of the path after this prefix; answerOperation rejects an empty
// rest or one that contains '/'.
const QString operationPrefix = QStringLiteral("/webs/WebService.asmx/");
const QString uploadPath = QStringLiteral("/function/upload.ashx");
// Each content-provider call reads and writes at most this much, so a file body streams without
// ever being held in memory whole.
constexpr qint64 chunkSize = 64 * 1024;
// Size of the httplib thread pool, so at most this many requests are handled at the same time.
constexpr int workerThreads = 16;
// Bounds how long a connected client that never sends its request can hold up stop().
constexpr time_t requestWaitSeconds = 2;

const std::string xmlType = "text/xml; charset=utf-8";
const std::string jsonType = "application/json; charset=utf-8";
const std::string textType = "text/plain; charset=utf-8";

// What an answer sends before a fault shapes its delivery: bytes in memory or a range of a file.
struct Answer
{
    int status = 200;
    std::string contentType = textType;
    std::vector<std::pair<std::string, std::string>> headers;
    QByteArray bytes;
    QString filePath; // set for package files
    qint64 fileOffset = 0;
    qint64 fileLength = 0;

    // A 416 answer clears filePath, so it falls back to its empty bytes and a length of 0.
    bool isFile() const { return !filePath.isEmpty(); }
    qint64 length() const { return isFile() ? fileLength : bytes.size(); }

    static Answer text(int status, const QByteArray &text, const std::string &type = textType)
    {
        Answer answer;
        answer.status = status;
        answer.bytes = text;
        answer.contentType = type;
        return answer;
    }
};

// These kinds only change how the body goes out; takeFault passes them by for HEAD, which has no
// body, so the fault stays unspent for the next GET.
bool isBodyFault(Fault::Kind kind)
{
    return kind == Fault::Kind::Garbage || kind == Fault::Kind::NotXml || kind == Fault::Kind::DropAfter ||
           kind == Fault::Kind::Throttle || kind == Fault::Kind::Overlong || kind == Fault::Kind::IgnoreIfRange;
}

// What an Overlong answer sends from `start` on: the file's bytes up to its end, then `extra` bytes
// that belong to no file.
struct OverlongBody
{
    QFile file;
    qint64 fileSize = 0;
    qint64 start = 0;
    qint64 extra = 0;

    // With fileSize 100, start 150 and extra 10, end is 160, so only padding bytes lie past start.
    qint64 end() const { return qMax(start, fileSize) + extra; }

    // Up to `count` bytes at `position`; empty at the end or when the file cannot be read.
    QByteArray read(qint64 position, qint64 count)
    {
        // Example: fileSize 100, extra 10, start 0, position 96, count 64 → count becomes 14: 4
        // bytes from the file, then 10 padding bytes.
        count = qMin(count, end() - position);
        if (count <= 0)
            return {};
        // Pre-filled with 'Z', so whatever lies past the file stays padding and only the part
        // inside the file is overwritten.
        QByteArray bytes(count, 'Z');
        if (position < fileSize) {
            const qint64 fromFile = qMin(count, fileSize - position);
            // Opened lazily on the first read and left open for later chunks.
            if (!file.isOpen() && !file.open(QIODevice::ReadOnly))
                return {};
            if (!file.seek(position) || file.read(bytes.data(), fromFile) != fromFile)
                return {};
        }
        return bytes;
    }
};

// Gives Undefined on a parse error or when the document is neither an object nor an array.
QJsonValue parseJson(const QByteArray &text)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError)
        return QJsonValue(QJsonValue::Undefined);
    if (document.isObject())
        return document.object();
    if (document.isArray())
        return document.array();
    return QJsonValue(QJsonValue::Undefined);
}

// A prefix match on the trimmed, lower-cased type, so a charset parameter after it still counts.
bool hasFormType(const httplib::Request &request)
{
    const QByteArray type = QByteArray::fromStdString(request.get_header_value("Content-Type")).trimmed().toLower();
    return type.startsWith("application/x-www-form-urlencoded");
}

LoggedRequest describe(const httplib::Request &request)
{
    LoggedRequest entry;
    entry.method = QString::fromStdString(request.method);
    entry.path = QString::fromUtf8(request.path.data(), qsizetype(request.path.size()));
    for (const auto &[name, value] : request.headers) {
        const QString key = QString::fromStdString(name).toLower();
        const QString text = QString::fromUtf8(value.data(), qsizetype(value.size()));
        // Repeated headers are joined with ", " under the lower-cased name, which is why later
        // lookups use keys such as "range".
        if (entry.headers.contains(key))
            entry.headers[key] += QStringLiteral(", ") + text;
        else
            entry.headers.insert(key, text);
    }
    entry.body = QByteArray(request.body.data(), qsizetype(request.body.size()));
    entry.json = QJsonValue(QJsonValue::Undefined);
    // Only the first form field is kept; its value is parsed as JSON and stays Undefined when it
    // is not JSON.
    if (request.method == "POST" && hasFormType(request)) {
        const auto fields = FormBody::parse(entry.body);
        if (!fields.empty()) {
            entry.formKey = QString::fromUtf8(fields.front().first);
            entry.formValue = fields.front().second;
            entry.json = parseJson(entry.formValue);
        }
    }
    for (const auto &[name, file] : request.files) {
        FormPart part;
        part.name = QString::fromStdString(name);
        part.fileName = QString::fromStdString(file.filename);
        part.contentType = QString::fromStdString(file.content_type);
        part.content = QByteArray(file.content.data(), qsizetype(file.content.size()));
        entry.parts.push_back(std::move(part));
    }
    return entry;
}

// Takes the first part that has a file name, but a later part named "Filedata" replaces it; with
// parts "x"/a.txt and then "Filedata"/b.bin, b.bin is answered.
QByteArray defaultUploadAnswer(const LoggedRequest &request)
{
    const FormPart *file = nullptr;
    for (const FormPart &part : request.parts) {
        if (!part.fileName.isEmpty() && (!file || part.name == QLatin1String("Filedata")))
            file = &part;
    }
    QJsonObject answer;
    if (!file) {
        answer.insert(QStringLiteral("status"), false);
        answer.insert(QStringLiteral("msg"), QStringLiteral("No file received"));
    } else {
        const QString suffix = QFileInfo(file->fileName).suffix();
        answer.insert(QStringLiteral("status"), true);
        answer.insert(QStringLiteral("msg"), QStringLiteral("Upload successful"));
        answer.insert(QStringLiteral("name"), file->fileName);
        answer.insert(QStringLiteral("path"), QStringLiteral("/upload/") + file->fileName);
        answer.insert(QStringLiteral("thumb"), QString());
        // ext carries a leading dot, or is empty for a name with no suffix; size is the byte count
        // received.
        answer.insert(QStringLiteral("ext"), suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
        answer.insert(QStringLiteral("size"), file->content.size());
    }
    return QJsonDocument(answer).toJson(QJsonDocument::Compact);
}

} // namespace

struct StandinServer::Private
{
    std::unique_ptr<httplib::Server> server;
    std::thread thread;
    // Atomic because port() reads it from any thread without the mutex.
    std::atomic<quint16> port{0};
    // Counts file bodies the client stopped reading; a write that fails while the server is
    // stopping is not counted.
    std::atomic<int> aborted{0};

    mutable std::mutex mutex; // guards the configuration and the log below
    QMap<QString, OperationHandler> operations;
    OperationHandler uploadHandler;
    QString fileRoot;
    bool fileValidators = true;
    bool rangeValidators = true;
    QMap<QString, Fault> faults;
    QMap<QString, int> faultUses; // requests each fault has shaped since it was set
    // Each entry is paired with its id so recordStatus can still find it after other requests have
    // been appended; ids start at 1 and only grow.
    std::vector<std::pair<quint64, LoggedRequest>> log;
    quint64 nextLogId = 1;

    // Stalls and throttled streams sleep on this so that stop() wakes them at once.
    std::mutex stopMutex;
    std::condition_variable stopSignal;
    bool stopping = false;

    bool rangeValidatorsSent()
    {
        std::lock_guard lock(mutex);
        return rangeValidators;
    }

    bool isStopping()
    {
        std::lock_guard lock(stopMutex);
        return stopping;
    }

    // Sleeps until `until`; false when the server began to stop meanwhile.
    bool sleepUntil(Clock::time_point until)
    {
        std::unique_lock lock(stopMutex);
        // The predicate's value is returned when the wait ends, so true means stopping; if
        // stopping is already set, this returns false at once.
        return !stopSignal.wait_until(lock, until, [this] { return stopping; });
    }

    quint64 record(const LoggedRequest &entry)
    {
        std::lock_guard lock(mutex);
        const quint64 id = nextLogId++;
        log.emplace_back(id, entry);
        return id;
    }

    void recordStatus(quint64 id, int status)
    {
        std::lock_guard lock(mutex);
        // Searches from the newest end, where the entry just recorded usually sits; if
        // clearRequests removed it, the status is dropped.
        for (auto it = log.rbegin(); it != log.rend(); ++it) {
            if (it->first == id) {
                it->second.status = status;
                return;
            }
        }
    }

    // The fault for this request, used up by it; body faults pass HEAD requests by.
    std::optional<Fault> takeFault(const QString &path, bool isHead)
    {
        std::lock_guard lock(mutex);
        auto it = faults.find(path);
        if (it == faults.end())
            return std::nullopt;
        if (isHead && isBodyFault(it->kind))
            return std::nullopt;
        // A count of 0 means used up, so the fault is erased and nothing is returned; a negative
        // count never counts down and shapes every request.
        if (it->times == 0) {
            faults.erase(it);
            return std::nullopt;
        }
        Fault fault = *it;
        // Counts uses since setFault; with three bytesInTurn entries, the fourth request uses the
        // first entry again.
        const int use = faultUses[path]++;
        if (!fault.bytesInTurn.isEmpty())
            fault.bytes = fault.bytesInTurn.at(use % fault.bytesInTurn.size());
        // With times 2, the first use leaves 1 and the second erases the fault.
        if (it->times > 0 && --it->times == 0)
            faults.erase(it);
        return fault;
    }

    void handle(const httplib::Request &request, httplib::Response &response);
    // `honourIfRange` false: a Range is served whatever If-Range names.
    Answer answerFor(const httplib::Request &request, const LoggedRequest &entry, bool honourIfRange = true);
    Answer answerOperation(const httplib::Request &request, const LoggedRequest &entry);
    Answer answerUpload(const httplib::Request &request, const LoggedRequest &entry);
    // The served file the request names, and whether answers carry its validators.
    std::optional<ServedFile> locateFile(const LoggedRequest &entry, bool *validators);
    Answer answerFile(const LoggedRequest &entry, bool honourIfRange);
    Answer answerFault(const Fault &fault, const httplib::Request &request, const LoggedRequest &entry);
    // Plays an Overlong fault; answers the status sent.
    int deliverOverlong(const Fault &fault, const LoggedRequest &entry, httplib::Response &response);
    void deliver(const Answer &answer, const std::optional<Fault> &fault, httplib::Response &response);
};

void StandinServer::Private::handle(const httplib::Request &request, httplib::Response &response)
{
    // The engine answers ranges itself; httplib would otherwise cut the body a second time.
    const_cast<httplib::Request &>(request).ranges.clear();

    const LoggedRequest entry = describe(request);
    // Recorded before any fault is played, so a stalled request already shows in the log; its
    // status is filled in later.
    const quint64 id = record(entry);
    const bool isHead = request.method == "HEAD";

    std::optional<Fault> fault = takeFault(entry.path, isHead);
    // A Stall only delays the request, which is then served normally; the fault is reset so that
    // it does not also shape the delivery.
    if (fault && fault->kind == Fault::Kind::Stall) {
        if (!sleepUntil(Clock::now() + std::chrono::milliseconds(fault->stallMs))) {
            deliver(Answer::text(503, "Service stopping"), std::nullopt, response);
            recordStatus(id, 503);
            return;
        }
        fault.reset();
    }

    // HEAD never reaches this branch, because takeFault withholds body faults from it; a POST with
    // an Overlong fault is answered normally.
    if (fault && fault->kind == Fault::Kind::Overlong && request.method != "POST") {
        recordStatus(id, deliverOverlong(*fault, entry, response));
        return;
    }

    Answer answer;
    // These kinds replace the whole answer, so the fault is dropped before deliver; DropAfter and
    // Throttle go on to deliver, and IgnoreIfRange goes to answerFor.
    if (fault && (fault->kind == Fault::Kind::Status || fault->kind == Fault::Kind::Garbage ||
                  fault->kind == Fault::Kind::NotXml)) {
        answer = answerFault(*fault, request, entry);
        fault.reset();
    } else {
        answer = answerFor(request, entry, !(fault && fault->kind == Fault::Kind::IgnoreIfRange));
    }
    deliver(answer, fault, response);
    recordStatus(id, answer.status);
}

Answer StandinServer::Private::answerFor(const httplib::Request &request, const LoggedRequest &entry,
                                         bool honourIfRange)
{
    // Any POST outside the operation prefix and the upload path is a 404; every other method is
    // served as a file.
    if (request.method == "POST") {
        if (entry.path.startsWith(operationPrefix))
            return answerOperation(request, entry);
        if (entry.path == uploadPath)
            return answerUpload(request, entry);
        return Answer::text(404, "Not found");
    }
    return answerFile(entry, honourIfRange);
}

Answer StandinServer::Private::answerOperation(const httplib::Request &request, const LoggedRequest &entry)
{
    const QString name = entry.path.mid(operationPrefix.size());
    OperationHandler handler;
    {
        std::lock_guard lock(mutex);
        handler = operations.value(name);
    }
    // The handler was copied under the lock and is called after it is released, so a slow handler
    // does not block configuration changes or other requests.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || !handler)
        return Answer::text(404, "Unknown web method " + name.toUtf8() + ".");
    // The web service reads its parameter from the form only.
    if (!hasFormType(request))
        return Answer::text(500, "Request format is invalid: " +
                                     QByteArray::fromStdString(request.get_header_value("Content-Type")) + ".");
    return Answer::text(200, envelope(handler(entry)), xmlType);
}

Answer StandinServer::Private::answerUpload(const httplib::Request &request, const LoggedRequest &entry)
{
    // An upload that is not multipart gets a 500 before any handler runs.
    if (!request.is_multipart_form_data())
        return Answer::text(500, "Expected multipart/form-data.");
    OperationHandler handler;
    {
        std::lock_guard lock(mutex);
        handler = uploadHandler;
    }
    // When no upload handler is set, the built-in JSON answer describes the received file.
    return Answer::text(200, handler ? handler(entry) : defaultUploadAnswer(entry), jsonType);
}

std::optional<ServedFile> StandinServer::Private::locateFile(const LoggedRequest &entry, bool *validators)
{
    QString root;
    {
        std::lock_guard lock(mutex);
        root = fileRoot;
        *validators = fileValidators;
    }
    return ServedFile::locate(root, entry.path);
}

Answer StandinServer::Private::answerFile(const LoggedRequest &entry, bool honourIfRange)
{
    bool validators = true;
    const std::optional<ServedFile> file = locateFile(entry, &validators);
    if (!file)
        return Answer::text(404, "Not found");

    Answer answer;
    // Accept-Ranges is always sent; the validators are sent only when setFileValidators left them
    // on.
    answer.contentType = "application/octet-stream";
    answer.filePath = file->path();
    answer.fileLength = file->size();
    answer.headers = {{"Accept-Ranges", "bytes"}};
    if (validators) {
        answer.headers.emplace_back("ETag", file->etag().toStdString());
        answer.headers.emplace_back("Last-Modified", file->lastModified().toStdString());
    }

    const QString rangeHeader = entry.headers.value(QStringLiteral("range"));
    if (rangeHeader.isEmpty())
        return answer;
    // A range is only valid against the file the client began with; otherwise it gets it whole.
    const QString ifRange = entry.headers.value(QStringLiteral("if-range"));
    // An If-Range that does not match gives the whole file as a 200; honourIfRange false skips
    // this check.
    if (honourIfRange && !ifRange.isEmpty() && !file->matchesValidator(ifRange.toLatin1()))
        return answer;

    // Whole means the header did not narrow the file, so the plain 200 answer built above is kept.
    const ByteRange range = ByteRange::resolve(rangeHeader.toLatin1(), file->size());
    const std::string size = std::to_string(file->size());
    switch (range.outcome) {
    case ByteRange::Outcome::Whole:
        break;
    case ByteRange::Outcome::Unsatisfiable:
        answer.status = 416;
        // Clearing the path makes the body the empty bytes, so deliver sends Content-Length 0.
        answer.filePath.clear();
        answer.headers.emplace_back("Content-Range", "bytes */" + size);
        break;
    case ByteRange::Outcome::Partial:
        answer.status = 206;
        answer.fileOffset = range.first;
        answer.fileLength = range.length();
        // For a 1000-byte file and first 200, last 499, this reads "bytes 200-499/1000".
        answer.headers.emplace_back("Content-Range", "bytes " + std::to_string(range.first) + '-' +
                                                         std::to_string(range.last) + '/' + size);
        // setRangeValidators(false) strips validators only from 206 answers; whole-file answers
        // keep them.
        if (!rangeValidatorsSent()) {
            std::erase_if(answer.headers, [](const auto &header) {
                return header.first == "ETag" || header.first == "Last-Modified";
            });
        }
        break;
    }
    return answer;
}

Answer StandinServer::Private::answerFault(const Fault &fault, const httplib::Request &request,
                                           const LoggedRequest &entry)
{
    const bool isOperation = entry.path.startsWith(operationPrefix);
    switch (fault.kind) {
    case Fault::Kind::Status: {
        const QByteArray message = "Fault " + QByteArray::number(fault.status);
        // An operation gets the message inside its usual envelope as JSON with MSG_CODE 0; any
        // other path gets it as plain text.
        if (isOperation)
            return Answer::text(fault.status, envelope(R"({"MSG_CODE":0,"MSG_INFO":")" + message + R"("})"), xmlType);
        return Answer::text(fault.status, message);
    }
    case Fault::Kind::Garbage:
        // A fixed body that is neither the envelope nor JSON, sent with a success status.
        return Answer::text(200, QByteArray("\x89GARBAGE<<\x01\xfe{{ not an answer ]]>"), "text/html");
    case Fault::Kind::NotXml: {
        OperationHandler handler;
        if (isOperation) {
            std::lock_guard lock(mutex);
            // An unknown operation, or a path that is not an operation, falls back to the fixed
            // JSON below.
            handler = operations.value(entry.path.mid(operationPrefix.size()));
        }
        // The operation's own JSON, without the envelope around it.
        const QByteArray json = handler ? handler(entry) : QByteArray(R"({"MSG_CODE":1,"MSG_INFO":"Plain JSON"})");
        return Answer::text(200, json, jsonType);
    }
    default:
        // Any other kind is answered as if no fault had been set.
        return answerFor(request, entry);
    }
}

int StandinServer::Private::deliverOverlong(const Fault &fault, const LoggedRequest &entry, httplib::Response &response)
{
    bool validators = true;
    const std::optional<ServedFile> file = locateFile(entry, &validators);
    if (!file) {
        deliver(Answer::text(404, "Not found"), std::nullopt, response);
        return 404;
    }
    const std::string type = "application/octet-stream";
    response.set_header("Accept-Ranges", "bytes");
    if (validators) {
        response.set_header("ETag", file->etag().toStdString());
        response.set_header("Last-Modified", file->lastModified().toStdString());
    }
    auto body = std::make_shared<OverlongBody>();
    body->file.setFileName(file->path());
    body->fileSize = file->size();
    // A negative byte count adds no padding.
    body->extra = qMax<qint64>(0, fault.bytes);

    // With no announced size, the body is streamed chunked with no length: the whole file, then
    // the extra bytes, ending with done(). Range headers are ignored in this case.
    if (fault.announcedSize <= 0) {
        response.status = 200;
        response.set_chunked_content_provider(type, [this, body](size_t offset, httplib::DataSink &sink) {
            if (isStopping())
                return false;
            const QByteArray chunk = body->read(qint64(offset), chunkSize);
            if (chunk.isEmpty()) {
                sink.done();
                return true;
            }
            return sink.write(chunk.constData(), size_t(chunk.size()));
        });
        return 200;
    }

    const std::string announced = std::to_string(fault.announcedSize);
    response.status = 200;
    qint64 first = 0;
    // By default the whole announced size is sent; a range is resolved against the announced size,
    // not against the file.
    qint64 last = fault.announcedSize - 1;
    const QString rangeHeader = entry.headers.value(QStringLiteral("range"));
    const QString ifRange = entry.headers.value(QStringLiteral("if-range"));
    // An If-Range that does not match leaves the full 200 from byte 0.
    if (!rangeHeader.isEmpty() && (ifRange.isEmpty() || file->matchesValidator(ifRange.toLatin1()))) {
        const ByteRange range = ByteRange::resolve(rangeHeader.toLatin1(), fault.announcedSize);
        if (range.outcome == ByteRange::Outcome::Unsatisfiable) {
            response.status = 416;
            response.set_header("Content-Range", "bytes */" + announced);
            response.set_header("Content-Length", "0");
            return 416;
        }
        if (range.outcome == ByteRange::Outcome::Partial) {
            response.status = 206;
            first = range.first;
            last = range.last;
            response.set_header("Content-Range",
                                "bytes " + std::to_string(first) + '-' + std::to_string(last) + '/' + announced);
        }
    }
    body->start = first;
    // Example: announced 1000, file 950 bytes, extra 20 and range 900-999 give length 100, end
    // 970; the first read yields 50 file bytes and 20 padding bytes, and the next read is empty,
    // so the connection closes at 70 of 100.
    const qint64 length = last - first + 1;
    response.set_content_provider(
        size_t(length), type, [this, body, first, length](size_t offset, size_t, httplib::DataSink &sink) {
            if (isStopping())
                return false;
            const QByteArray chunk = body->read(first + qint64(offset), qMin(chunkSize, length - qint64(offset)));
            if (chunk.isEmpty())
                return false; // ends the connection short of the length it announced
            return sink.write(chunk.constData(), size_t(chunk.size()));
        });
    return response.status;
}

void StandinServer::Private::deliver(const Answer &answer, const std::optional<Fault> &fault,
                                     httplib::Response &response)
{
    response.status = answer.status;
    for (const auto &[name, value] : answer.headers)
        response.set_header(name, value);
    const qint64 total = answer.length();
    if (total == 0) {
        // httplib sends no length for an empty provider; say it outright.
        response.set_header("Content-Length", "0");
        response.set_header("Content-Type", answer.contentType);
        return;
    }

    struct Transfer
    {
        Answer answer;
        QFile file;
        QByteArray buffer;
        qint64 stopAt = 0;         // DropAfter: close the connection here
        qint64 bytesPerSecond = 0; // Throttle
        std::optional<Clock::time_point> started;
    };
    auto transfer = std::make_shared<Transfer>();
    transfer->answer = answer;
    transfer->stopAt = total;
    if (fault && fault->kind == Fault::Kind::DropAfter)
        transfer->stopAt = qBound<qint64>(0, fault->bytes, total);
    if (fault && fault->kind == Fault::Kind::Throttle && fault->bytesPerSecond > 0)
        transfer->bytesPerSecond = fault->bytesPerSecond;

    response.set_content_provider(
        size_t(total), answer.contentType, [this, transfer](size_t offset, size_t, httplib::DataSink &sink) {
            Transfer &t = *transfer;
            const qint64 position = qint64(offset);
            // Once position reaches stopAt, exactly stopAt bytes have been sent.
            if (isStopping() || position >= t.stopAt)
                return false; // ends the connection short of Content-Length
            qint64 count = qMin(chunkSize, t.stopAt - position);
            if (t.bytesPerSecond > 0) {
                if (!t.started)
                    t.started = Clock::now();
                // Chunks are capped at a twentieth of the rate (at least 1 byte), and each one
                // waits until position/rate seconds after the first call. At 1000 B/s, chunks are
                // 50 bytes and the one at position 500 is due 0.5 s in.
                count = qMin(count, qMax<qint64>(1, t.bytesPerSecond / 20));
                const auto due = *t.started + std::chrono::microseconds(position * 1000000 / t.bytesPerSecond);
                if (!sleepUntil(due))
                    return false;
            }

            const char *data = nullptr;
            if (t.answer.isFile()) {
                // Streamed chunk by chunk: package files may be far larger than memory allows.
                if (!t.file.isOpen()) {
                    t.file.setFileName(t.answer.filePath);
                    if (!t.file.open(QIODevice::ReadOnly))
                        return false;
                }
                // Seeks only when the file is not already at the byte this chunk needs.
                if (t.file.pos() != t.answer.fileOffset + position && !t.file.seek(t.answer.fileOffset + position))
                    return false;
                t.buffer.resize(count);
                if (t.file.read(t.buffer.data(), count) != count)
                    return false; // the file shrank under us
                data = t.buffer.constData();
            } else {
                data = t.answer.bytes.constData() + position;
            }

            if (!sink.is_writable() || !sink.write(data, size_t(count))) {
                // Only file bodies that failed outside a stop count as aborted.
                if (t.answer.isFile() && !isStopping())
                    aborted.fetch_add(1);
                return false;
            }
            return true;
        });
}

StandinServer::StandinServer() : d(std::make_unique<Private>()) {}

StandinServer::~StandinServer()
{
    stop();
}

bool StandinServer::start(quint16 port)
{
    // A second start without stop fails and leaves the running server as it is.
    if (d->server)
        return false;
    auto server = std::make_unique<httplib::Server>();
    // Each server gets its own pool of workerThreads threads.
    server->new_task_queue = [] { return new httplib::ThreadPool(workerThreads); };
    // One request per connection: an idle keep-alive connection would hold stop() for seconds.
    server->set_keep_alive_max_count(1);
    server->set_keep_alive_timeout(requestWaitSeconds);
    const auto handler = [this](const httplib::Request &request, httplib::Response &response) {
        d->handle(request, response);
    };
    server->Get(".*", handler); // HEAD is routed here too
    server->Post(".*", handler);

    int bound = -1;
    // Port 0 lets the system choose a free port; a result of 0 or less counts as a failure to
    // bind.
    if (port == 0)
        bound = server->bind_to_any_port("127.0.0.1");
    else if (server->bind_to_port("127.0.0.1", port))
        bound = port;
    if (bound <= 0)
        return false;

    {
        std::lock_guard lock(d->stopMutex);
        d->stopping = false;
    }
    // Shared with the listen thread so the wait loop below also ends when listening fails before
    // the loop ever runs.
    auto listenEnded = std::make_shared<std::atomic<bool>>(false);
    httplib::Server *raw = server.get();
    d->server = std::move(server);
    d->thread = std::thread([raw, listenEnded] {
        raw->listen_after_bind();
        *listenEnded = true;
    });
    // httplib's stop() is a no-op until the loop runs, so wait for it before anyone may stop us.
    while (!raw->is_running() && !*listenEnded)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Listening ended without running; stop() joins the thread and drops the server.
    if (*listenEnded) {
        stop();
        return false;
    }
    // Set only once the loop runs, so port() stays 0 until the server can answer.
    d->port = quint16(bound);
    return true;
}

// Sets stopping and notifies first, so stalls and throttled streams return at once, then stops
// httplib, joins the listen thread and drops the server. It can be called again; the destructor
// calls it. stopping stays set until the next start.
void StandinServer::stop()
{
    {
        std::lock_guard lock(d->stopMutex);
        d->stopping = true;
    }
    d->stopSignal.notify_all();
    if (d->server)
        d->server->stop();
    if (d->thread.joinable())
        d->thread.join();
    d->server.reset();
    d->port = 0;
}

quint16 StandinServer::port() const
{
    return d->port;
}

QString StandinServer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1/").arg(port());
}

void StandinServer::setOperation(const QString &name, OperationHandler handler)
{
    std::lock_guard lock(d->mutex);
    d->operations.insert(name, std::move(handler));
}

void StandinServer::setUploadHandler(OperationHandler handler)
{
    std::lock_guard lock(d->mutex);
    d->uploadHandler = std::move(handler);
}

void StandinServer::setFileRoot(const QString &directory)
{
    std::lock_guard lock(d->mutex);
    d->fileRoot = directory;
}

void StandinServer::setFileValidators(bool send)
{
    std::lock_guard lock(d->mutex);
    d->fileValidators = send;
}

void StandinServer::setRangeValidators(bool send)
{
    std::lock_guard lock(d->mutex);
    d->rangeValidators = send;
}

// Replaces any fault on the path and resets its use count, so bytesInTurn starts again at its
// first entry.
void StandinServer::setFault(const QString &path, const Fault &fault)
{
    std::lock_guard lock(d->mutex);
    d->faults.insert(path, fault);
    d->faultUses.remove(path);
}

void StandinServer::clearFaults()
{
    std::lock_guard lock(d->mutex);
    d->faults.clear();
    d->faultUses.clear();
}

// Copies the entries in arrival order, without their ids.
std::vector<LoggedRequest> StandinServer::requests() const
{
    std::lock_guard lock(d->mutex);
    std::vector<LoggedRequest> result;
    result.reserve(d->log.size());
    for (const auto &[id, entry] : d->log)
        result.push_back(entry);
    return result;
}

// Matches the exact path, query string and all, as httplib reports it.
std::vector<LoggedRequest> StandinServer::requestsTo(const QString &path) const
{
    std::lock_guard lock(d->mutex);
    std::vector<LoggedRequest> result;
    for (const auto &[id, entry] : d->log) {
        if (entry.path == path)
            result.push_back(entry);
    }
    return result;
}

// Ids keep growing after a clear; a status that arrives for a cleared entry is dropped.
void StandinServer::clearRequests()
{
    std::lock_guard lock(d->mutex);
    d->log.clear();
}

int StandinServer::abortedTransfers() const
{
    return d->aborted.load();
}

// Escapes &, < and > for element content, and CR as a character reference so XML line-end handling
// does not turn it into LF.
QByteArray StandinServer::envelope(const QByteArray &json)
{
    QByteArray escaped;
    escaped.reserve(json.size() + json.size() / 8);
    for (const char c : json) {
        switch (c) {
        case '&':
            escaped.append("&amp;");
            break;
        case '<':
            escaped.append("&lt;");
            break;
        case '>':
            escaped.append("&gt;");
            break;
        case '\r':
            escaped.append("&#xD;");
            break;
        default:
            escaped.append(c);
        }
    }
    // Wraps the escaped text in a string element, in the form an XML web service returns for a
    // string result.
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<string xmlns=\"http://tempuri.org/\">" + escaped +
           "</string>";
}

} // namespace standin
