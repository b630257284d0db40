// Download of a 1 GiB file from the stand-in over loopback by the download manager against
// `curl -o` (and a plain QNetworkAccessManager, Qt's floor), in rounds that take turns at going first
// (`--rounds N`, five by default), and the peak memory while three 1 GiB vehicles download at once.
#include "BenchSupport.h"

#include "core/VelquorCommonTool.h"
#include "core/VelquorDownloadConstants.h"
#include "core/VelquorDownloadDataBaseManager.h"
#include "core/VelquorDownloadManager.h"
#include "platform/AppInfo.h"
#include "platform/DispatchQueue.h"
#include "platform/NotificationCenter.h"
#include "standin/StandinServer.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSemaphore>

#include <condition_variable>
#include <mutex>

namespace {

// Two to the thirtieth, 1,073,741,824 bytes: the served file is this long, the rows declare it as
// their expected and total size, and a fetched file counts as whole only at exactly this size.
constexpr qint64 FileSize = qint64(1) << 30;

// Names of the vehicles whose download has completed. The notification observer appends under the
// mutex and main waits on the condition variable, so the two may run on different threads.
struct Completions
{
    std::mutex mutex;
    std::condition_variable changed;
    QStringList vehicles;

    // Blocks with no timeout until every expected name has been appended; extra or repeated names
    // do no harm, but a download that never completes hangs the bench here.
    void waitFor(const QStringList &expected)
    {
        std::unique_lock lock(mutex);
        // The predicate is checked under the lock before sleeping, so a completion that arrives
        // before the wait begins is not missed.
        changed.wait(lock, [&] {
            for (const QString &vehicle : expected) {
                if (!vehicles.contains(vehicle))
                    return false;
            }
            return true;
        });
    }
};

// Records a waiting row that getModelWithUrl later finds by this URL; the zip path set here is
// where the bench afterwards checks the size and removes the file.
void addVehicle(const QString &vehicle, const QString &url)
{
    auto row = VelquorDownloadModel::create();
    row->setSoftware(vehicle);
    row->setVehicle(vehicle);
    row->setUrl(url);
    row->setZipPath(VelquorCommonTool::sharedTool().get7ZResourcePath(url));
    row->setState(VelquorDownloadStateWaiting);
    row->setExpectedContentLength(FileSize);
    row->setTotalFileSize(FileSize);
    row->setRatio(1);
    VelquorDownloadDataBaseManager::sharedManager().insertModel(row);
}

// The floor set by Qt: one plain QNetworkAccessManager GET on a queue thread, streamed to a file.
double plainQtDownload(const QString &url, const QString &path)
{
    // The timer starts before the hand-off to the queue, so the hand-off counts as transfer time,
    // as it does for the manager.
    DispatchQueue queue(QStringLiteral("bench.plainQt"));
    QSemaphore done;
    QElapsedTimer timer;
    timer.start();
    queue.async([&] {
        // Built on the queue thread and parented to its context, so the manager and its reply live
        // there; the file is parented to the manager and goes with it at deleteLater.
        auto *network = new QNetworkAccessManager(queue.context());
        auto *file = new QFile(path, network);
        file->open(QIODevice::WriteOnly);
        QNetworkRequest request{QUrl(url)};
        request.setRawHeader("Accept-Encoding", "identity");
        QNetworkReply *reply = network->get(request);
        // Caps what the reply buffers at 1 MiB before readyRead drains it to the file.
        reply->setReadBufferSize(1024 * 1024);
        QObject::connect(reply, &QNetworkReply::readyRead, network, [reply, file] { file->write(reply->readAll()); });
        // Capturing done by reference holds because main stays blocked in acquire until this
        // release.
        QObject::connect(reply, &QNetworkReply::finished, network, [&, reply, file, network] {
            file->write(reply->readAll());
            file->close();
            network->deleteLater();
            done.release();
        });
    });
    done.acquire();
    return timer.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char **argv)
{
    // Called before the application exists, so every path and setting it derives already sees the
    // private HOME.
    bench::privateHome();
    QCoreApplication app(argc, argv);
    AppInfo::applyToApplication();

    QTemporaryDir served(QDir::tempPath() + QStringLiteral("/velquor-bench-served-XXXXXX"));
    const QString original = served.filePath(QStringLiteral("files/BIG_V1.00.zip"));
    if (!bench::writeRandomFile(original, FileSize, 1))
        return 1;
    // The same bytes under several names: one URL per transfer.
    auto serve = [&](const QString &name) {
        // Symbolic links, so each name serves the same gigabyte without writing another.
        QFile::link(original, served.filePath(QStringLiteral("files/%1_V1.00.zip").arg(name)));
    };
    for (const char *name : {"CAR1", "CAR2", "CAR3"})
        serve(name);

    standin::StandinServer server;
    server.setFileRoot(served.path());
    if (!server.start())
        return 1;
    // The name is appended straight after baseUrl, so that URL is taken to end in a slash.
    auto urlOf = [&](const QString &name) { return server.baseUrl() + QStringLiteral("files/%1_V1.00.zip").arg(name); };

    // The database must exist before addVehicle inserts rows into it.
    VelquorDownloadDataBaseManager::sharedManager().creatDBWithSerialNumber(QStringLiteral("BENCH"),
                                                                            QStringLiteral("bench"));
    Completions completions;
    NotificationCenter::workspace().addObserver(
        &completions, QString::fromLatin1(VelquorDownload::RequestCompleteNotification),
        [&](const Notification &notification) {
            // Throws if the notification carries anything other than a row pointer.
            const auto row = std::any_cast<VelquorDownloadModelPtr>(notification.object);
            std::lock_guard lock(completions.mutex);
            completions.vehicles.append(row->vehicle());
            completions.changed.notify_all();
        });
    int result = 0;
    {
        // Scoped so the manager is gone before the observer is removed, the server stops and the
        // queues shut down.
        VelquorDownloadManager manager;
        // The settling waits before a vehicle and its rows start are no transfer time.
        manager.setStartDelays(0, 0);
        const QString out = served.filePath(QStringLiteral("out.zip"));
        // Rounds taking turns at going first, each after the disk settled (the gigabyte written before
        // would otherwise slow down whichever side comes next). Every side fetches a name of its own.
        bool whole = true;
        // Once any file comes out short, whole stays false; removing the file keeps the next round
        // from sharing the disk with it.
        auto fetched = [&](const QString &path) {
            whole = whole && QFileInfo(path).size() == FileSize;
            QFile::remove(path);
        };
        bench::Side ours{QStringLiteral("VelquorDownloadManager"), [&](int round) {
                             // A fresh name each round (RUN1, RUN2, …) gives a new URL and row, so
                             // the manager never reuses the previous round's record or archive.
                             const QString run = QStringLiteral("RUN%1").arg(round + 1);
                             serve(run);
                             addVehicle(run, urlOf(run));
                             const double seconds = bench::timed([&] {
                                 manager.startDownloadTask(
                                     VelquorDownloadDataBaseManager::sharedManager().getModelWithUrl(urlOf(run)));
                                 completions.waitFor({run});
                             });
                             fetched(VelquorCommonTool::sharedTool().get7ZResourcePath(urlOf(run)));
                             return seconds;
                         }};
        bench::Side curl{
            QStringLiteral("curl -o"), [&](int round) {
                const QString run = QStringLiteral("CURL%1").arg(round + 1);
                serve(run);
                const double seconds = bench::timed([&] {
                    // curl's exit code is ignored; a failed fetch shows up only in the size check.
                    bench::run(QStringLiteral("curl"), {QStringLiteral("-s"), QStringLiteral("-o"), out, urlOf(run)});
                });
                fetched(out);
                return seconds;
            }};
        // The floor set by Qt itself, reported beside them.
        bench::Side plain{QStringLiteral("plain QNetworkAccessManager"), [&](int round) {
                              const QString run = QStringLiteral("QT%1").arg(round + 1);
                              serve(run);
                              const double seconds = plainQtDownload(urlOf(run), out);
                              fetched(out);
                              return seconds;
                          }};
        // With three sides, round 0 runs ours, curl, plain and round 1 runs curl, plain, ours.
        bench::alternate(bench::rounds(app.arguments()), {&ours, &curl, &plain});
        // Throughput at least 0.9 of curl's: a time ratio of at most 1 / 0.9.
        const bench::Spread ratio = bench::compare("download 1 GiB (target median <= 1.11)", ours, curl);
        bench::compare("download 1 GiB, Qt's floor (reported)", plain, curl);
        if (!whole) {
            std::fprintf(stderr, "a download did not give the whole file\n");
            result = 1;
        }

        // Clears the high-water mark, so the peak read afterwards covers only the three concurrent
        // downloads.
        bench::resetPeakRss();
        const qint64 before = bench::peakRss();
        const QStringList cars{"CAR1", "CAR2", "CAR3"};
        for (const QString &car : cars)
            addVehicle(car, urlOf(car));
        const double three = bench::timed([&] {
            for (const QString &car : cars)
                manager.startDownloadTask(VelquorDownloadDataBaseManager::sharedManager().getModelWithUrl(urlOf(car)));
            completions.waitFor(cars);
        });
        const qint64 peak = bench::peakRss();
        for (const QString &car : cars)
            QFile::remove(VelquorCommonTool::sharedTool().get7ZResourcePath(urlOf(car)));
        bench::report("three 1 GiB vehicles at once", three, "s");
        bench::report("peak RSS before the three vehicles", before / 1e6, "MB");
        bench::report("peak RSS while three vehicles download (target < 150)", peak / 1e6, "MB");
        // A short file keeps result 1; otherwise 0 needs a median ratio of at most about 1.111 and
        // a peak under 150 MB, else 3.
        if (result == 0)
            result = ratio.median <= 1 / 0.9 && peak < 150 * 1000 * 1000 ? 0 : 3;
    }
    // Removed before main returns, since the handler refers to completions by reference.
    NotificationCenter::workspace().removeObserver(&completions);
    server.stop();
    DispatchQueue::shutdownAll();
    return result;
}
