/*
 * Checks the download database manager against a real SQLite file. Each table pair is named from a
 * hash of the device serial and the account. The tests cover the column layout and WAL journal,
 * and how damaged, locked, read-only, unreadable or vanished files are handled. They also cover
 * duplicate inserts, how values round-trip, which columns each update mask writes, how the state
 * readers filter and order rows, deletes, the install table, state-change notifications and
 * concurrent writers. The helpers build records, read rows over a second read-only connection, and
 * collect the notifications the manager posts on the workspace centre. They can also make a file
 * or folder refuse writes and return a way to undo it. The fixture picks tables named after the
 * running test, so its cases keep their rows apart inside the shared default file.
 */
#include "core/VelquorDownloadDataBaseManager.h"

#include "core/VelquorDatabaseConstants.h"
#include "platform/NotificationCenter.h"
#include "platform/ChildProcess.h"
#include "platform/StandardLocations.h"

#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QSet>
#include <QTemporaryDir>
#include <QVariantMap>

#include <SQLiteCpp/SQLiteCpp.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace {
// Lower case on purpose: the suffix test and the reopening test show that the serial's case does
// not change which tables are chosen.
const QString kSerial = QStringLiteral("ab12cd");
// Mixed case on purpose: the account's case is kept in the suffix, so "driver" leads to other
// tables.
const QString kAccount = QStringLiteral("Driver");

// The file that managers built without a path use. The lifecycle test opens it directly to check
// the tables those managers created.
QString databasePath()
{
    return QDir(StandardLocations::documentsDirectory()).filePath(QStringLiteral("Velquor.db"));
}

// Builds a download record whose software is derived from the vehicle, for example "FORD" gives
// "ford-sw". Every record gets version "V1.00", and only the state and the last-state stamp vary,
// with both defaulting to 0.
VelquorDownloadModelPtr record(const QString &vehicle, const QString &url, qint64 state = 0, quint64 stamp = 0)
{
    auto model = VelquorDownloadModel::create();
    model->setSoftware(vehicle.toLower() + QStringLiteral("-sw"));
    model->setVehicle(vehicle);
    model->setUrl(url);
    model->setVersion(QStringLiteral("V1.00"));
    model->setState(state);
    model->setLastStateTime(stamp);
    return model;
}

// Keeps the readers' order, so the tests that compare these lists also check how each reader sorts
// its rows.
QStringList urlsOf(const VelquorDownloadModelList &models)
{
    QStringList urls;
    for (const auto &model : models)
        urls << model->url();
    return urls;
}

// Every column of the row with this url, read over a separate connection.
QVariantMap rawRow(const QString &table, const QString &url)
{
    // A second read-only connection on the default file. It shows what the manager has stored,
    // column by column, without going through the manager's own readers.
    SQLite::Database db(databasePath().toStdString(), SQLite::OPEN_READONLY);
    // The table name cannot be bound as a parameter, so it is formatted into the SQL. The url is
    // bound.
    SQLite::Statement query(db, QStringLiteral("SELECT * FROM %1 WHERE url = ?").arg(table).toStdString());
    query.bind(1, url.toStdString());
    QVariantMap row;
    // No matching row gives an empty map. Compared against a filled map, that makes every column
    // of the filled map count as changed.
    if (!query.executeStep())
        return row;
    for (int i = 0; i < query.getColumnCount(); ++i) {
        const SQLite::Column column = query.getColumn(i);
        const QString name = QString::fromUtf8(column.getName());
        // The checks run in order: NULL, integer, float, and then the rest. Text and blob columns
        // both end up as raw bytes, so later comparisons are byte for byte.
        if (column.isNull())
            row.insert(name, QVariant());
        else if (column.isInteger())
            row.insert(name, static_cast<qlonglong>(column.getInt64()));
        else if (column.isFloat())
            row.insert(name, column.getDouble());
        else
            row.insert(name, QByteArray(static_cast<const char *>(column.getBlob()), column.getBytes()));
    }
    return row;
}

// Only the keys of `before` are visited. A key missing from `after` reads as an invalid QVariant
// and counts as changed. Example: before {state: 2, speed: 0} and after {state: 3, speed: 0} give
// {state}.
QSet<QString> changedColumns(const QVariantMap &before, const QVariantMap &after)
{
    QSet<QString> changed;
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        if (after.value(it.key()) != it.value())
            changed.insert(it.key());
    }
    return changed;
}

// Bytes that are no database; `seed` makes other ones.
QByteArray garbage(int size, int seed = 7)
{
    // Each byte is (i*131 + seed) mod 251. With seed 7 the first bytes are 7, 138 and 18 (269 mod
    // 251), and another seed shifts all of them, so a file and its log get different bytes.
    QByteArray bytes;
    for (int i = 0; i < size; ++i)
        bytes.append(char((i * 131 + seed) % 251));
    return bytes;
}

QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    // Gives an empty array when the file cannot be opened.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // True only when the file opens and every byte is written.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A database of 40 download records written at `path`, as its bytes.
QByteArray recordsIn(const QString &path)
{
    {
        // The inner block ends the manager before the file's bytes are read, so what it wrote can
        // be counted on being in the file. The 40 rows with state 4 give a real database that the
        // damage cases then cut or overwrite.
        VelquorDownloadDataBaseManager earlier(path);
        earlier.creatDBWithSerialNumber(kSerial, kAccount);
        for (int i = 0; i < 40; ++i)
            earlier.insertModel(record(QStringLiteral("FORD"), QStringLiteral("old%1").arg(i), 4));
    }
    return contentsOf(path);
}

// A damaged database file and the log left beside it (null: none).
struct Damage
{
    // Bytes written at the database path.
    QByteArray file;
    // Bytes written as the "-wal" file beside it. A null array means no log file is written at
    // all.
    QByteArray log;
};

// The names in `folder` of files set aside as damaged.
QStringList setAsideIn(const QString &folder)
{
    // A set-aside name is the database name plus ".damaged-", eight digits, a dash, six digits,
    // and an optional "-<number>". Its "-wal" and "-shm" companions are not counted, and any other
    // name containing "damaged" fails the test.
    static const QRegularExpression name(QStringLiteral(R"(^Velquor\.db\.damaged-\d{8}-\d{6}(-\d+)?$)"));
    QStringList names;
    for (const QString &entry : QDir(folder).entryList(QDir::Files)) {
        if (entry.contains(QStringLiteral("damaged"))) {
            if (name.match(entry).hasMatch())
                names << entry;
            else if (!entry.endsWith(QStringLiteral("-wal")) && !entry.endsWith(QStringLiteral("-shm")))
                ADD_FAILURE() << "unexpected name " << entry.toStdString();
        }
    }
    return names;
}

// What the database manager tells the workspace centre: files set aside, files it cannot use.
class Announcements
{
public:
    // Listens on the workspace centre, which is where these tests expect the set-aside and
    // unavailable notices to be posted.
    Announcements()
    {
        observe(VelquorDatabase::SetAsideNotification, m_setAside);
        observe(VelquorDatabase::UnavailableNotification, m_unavailable);
    }
    // Unregisters before the lists are destroyed, because the registered lambdas hold references
    // to these members. For the same reason the object cannot be copied.
    ~Announcements() { NotificationCenter::workspace().removeObserver(this); }
    Announcements(const Announcements &) = delete;
    Announcements &operator=(const Announcements &) = delete;

    QStringList setAside() const { return m_setAside; }
    QStringList unavailable() const { return m_unavailable; }
    // const, because the members are mutable. This lets a const instance be reset at the start of
    // each case, so its counts cover only that case.
    void clear() const
    {
        m_setAside.clear();
        m_unavailable.clear();
    }

private:
    void observe(const char *name, QStringList &paths)
    {
        NotificationCenter::workspace().addObserver(this, QString::fromLatin1(name),
                                                    [&paths](const Notification &notification) {
                                                        // The notice's object is expected to be the file
                                                        // path as a QString. Anything else is recorded as
                                                        // "?", so path comparisons fail instead of crashing.
                                                        const auto *path = std::any_cast<QString>(&notification.object);
                                                        paths << (path ? *path : QStringLiteral("?"));
                                                    });
    }

    mutable QStringList m_setAside;
    mutable QStringList m_unavailable;
};

// True only when the program finishes within 10 seconds, exits normally and returns 0. A program
// that cannot start fails the wait, so the answer is false.
bool run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// A file or folder that refuses writes, for root as for anyone. Each answers how to undo it, or
// nothing when no means works here.
namespace ReadOnly {
// Without write permission (not for root), else immutable.
std::function<void()> file(const QString &path)
{
    // Root ignores permission bits, so only a non-root user gets the permission change. Root gets
    // the immutable attribute through chattr instead.
    if (geteuid() != 0) {
        QFile::setPermissions(path, QFile::ReadOwner);
        return [path] { QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner); };
    }
    if (run(QStringLiteral("chattr"), {QStringLiteral("+i"), path}))
        return [path] { run(QStringLiteral("chattr"), {QStringLiteral("-i"), path}); };
    // An empty function tells the caller that no means of locking worked, and the caller then
    // skips.
    return {};
}

// Without write permission (not for root), else a read-only file system on it holding what it held.
std::function<void()> folder(const QString &path)
{
    // Checks whether a file can really be created here, then removes it. Permission bits alone say
    // nothing about root or about some file systems.
    const auto writable = [path] {
        QFile probe(path + QStringLiteral("/probe"));
        const bool written = probe.open(QIODevice::WriteOnly);
        probe.remove();
        return written;
    };
    if (geteuid() != 0) {
        // Keeps read and execute so the folder's files can still be listed and read, while new
        // names cannot be added.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::ExeOwner);
        const auto unlock = [path] {
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        };
        // The permission lock is handed back only if writes are really refused. Otherwise the
        // permissions are restored at once and the caller learns that nothing worked.
        if (!writable())
            return unlock;
        unlock();
        return {};
    }
    // As root, a tmpfs is mounted over the folder, which hides what it held. So the top-level
    // files are copied into memory first and written onto the new mount before it is made
    // read-only.
    QMap<QString, QByteArray> held;
    for (const QString &name : QDir(path).entryList(QDir::Files))
        held.insert(name, contentsOf(path + QLatin1Char('/') + name));
    // A 4 MiB tmpfs. When mounting is not allowed here, the function gives up and returns nothing.
    if (!run(QStringLiteral("mount"), {"-t", "tmpfs", "-o", "size=4m", "tmpfs", path}))
        return {};
    const auto unmount = [path] { run(QStringLiteral("umount"), {path}); };
    for (auto it = held.cbegin(); it != held.cend(); ++it)
        writeFile(path + QLatin1Char('/') + it.key(), it.value());
    // Read-only only counts once a real write fails. If the remount or that check fails, the tmpfs
    // is unmounted, which uncovers the original folder unchanged.
    if (run(QStringLiteral("mount"), {"-o", "remount,ro", path}) && !writable())
        return unmount;
    unmount();
    return {};
}
} // namespace ReadOnly

class DownloadDatabaseTest : public ::testing::Test
{
protected:
    // Each case has its own tables, so the cases also pass when run in one process.
    void SetUp() override
    {
        // Uses the running test's name as the serial, so each test gets its own pair of tables in
        // the shared default file, even when all cases run in one process.
        manager.creatDBWithSerialNumber(
            QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name()), kAccount);
    }
    void TearDown() override
    {
        // Drops any observers a test registered under the fixture. Their lambdas capture that
        // test's locals, which are gone once it ends.
        NotificationCenter::defaultCenter().removeObserver(this);
        NotificationCenter::workspace().removeObserver(this);
    }

    // Built the same way the lifecycle test names tables: the fixed prefix followed by the
    // manager's suffix.
    QString downloadTable() const { return QStringLiteral("t_downloadFiles_") + manager.uniqueIDString(); }

    VelquorDownloadDataBaseManager manager;
};

} // namespace

TEST(DownloadDatabaseSuffix, SerialCaseIgnoredAccountCaseKept)
{
    // The suffix is the hex MD5 of the upper-cased serial, an underscore and the account as given:
    // "ab12cd" and "Driver" hash "AB12CD_Driver".
    const QString suffix = VelquorDownloadDataBaseManager::uniqueIDStringFor(QStringLiteral("ab12cd"), kAccount);
    EXPECT_EQ(suffix, QString::fromLatin1(QCryptographicHash::hash("AB12CD_Driver", QCryptographicHash::Md5).toHex()));
    EXPECT_EQ(suffix, VelquorDownloadDataBaseManager::uniqueIDStringFor(QStringLiteral("AB12CD"), kAccount));
    EXPECT_NE(suffix,
              VelquorDownloadDataBaseManager::uniqueIDStringFor(QStringLiteral("AB12CD"), QStringLiteral("driver")));
    // A 200-character serial with an empty account still gives 32 characters, because an MD5
    // digest is 16 bytes shown as hex.
    EXPECT_EQ(VelquorDownloadDataBaseManager::uniqueIDStringFor(QString(200, QLatin1Char('x')), QString()).size(), 32);
}

TEST(DownloadDatabaseLifecycle, NothingHappensBeforeATableIsChosen)
{
    // No table has been chosen with creatDBWithSerialNumber, so every write below must change
    // nothing, and every reader must answer empty or null.
    VelquorDownloadDataBaseManager manager;
    manager.insertModel(record(QStringLiteral("FORD"), QStringLiteral("u1"), 1));
    manager.updateWithModel(record(QStringLiteral("FORD"), QStringLiteral("u1"), 2), 63);
    manager.deleteAll();
    EXPECT_TRUE(manager.getAllCacheData().isEmpty());
    EXPECT_EQ(manager.getModelWithUrl(QStringLiteral("u1")), nullptr);
    EXPECT_TRUE(manager.getAllCacheDataForInstall().isEmpty());
}

TEST(DownloadDatabaseLifecycle, TablesHaveTheColumnsInOrderAndRowsSurviveReopening)
{
    {
        // Scoped so this manager is gone before the file is opened directly and reopened by
        // another manager.
        VelquorDownloadDataBaseManager manager;
        manager.creatDBWithSerialNumber(kSerial, kAccount);
        manager.insertModel(record(QStringLiteral("FORD"), QStringLiteral("u1"), 3));
        manager.insertModelForInstall(record(QStringLiteral("FORD"), QStringLiteral("u1"), 8));
    }
    // The 25 column names in table order, spelled as the schema spells them ("releaseVerion"
    // included).
    const QStringList expected =
        QStringLiteral(
            "id software version language releaseVerion isUpdate filePath sdPath updateInfo price vehicle zipPath vid "
            "url "
            "resumeData progress state totalFileSize tmpFileSize speed lastSpeedTime intervalFileSize lastStateTime "
            "expectedContentLength ratio")
            .split(QLatin1Char(' '));
    SQLite::Database db(databasePath().toStdString(), SQLite::OPEN_READONLY);
    const QString suffix = VelquorDownloadDataBaseManager::uniqueIDStringFor(kSerial, kAccount);
    for (const QString &table :
         {QStringLiteral("t_downloadFiles_") + suffix, QStringLiteral("t_installFinishFiles_") + suffix}) {
        // The second column (index 1) of table_info holds the column name, and rows come back in
        // declaration order.
        SQLite::Statement info(db, QStringLiteral("PRAGMA table_info(%1)").arg(table).toStdString());
        QStringList columns;
        while (info.executeStep())
            columns << QString::fromUtf8(info.getColumn(1).getText());
        EXPECT_EQ(columns, expected) << table.toStdString();
        SQLite::Statement schema(db, "SELECT sql FROM sqlite_master WHERE name = ?");
        schema.bind(1, table.toStdString());
        ASSERT_TRUE(schema.executeStep());
        const QString created = QString::fromUtf8(schema.getColumn(0).getText());
        const QString statement = QString::fromLatin1(VelquorDatabase::CreateTable).arg(table);
        // Compares from the first parenthesis on, so the table name in the CREATE statement does
        // not matter and only the column definitions must match the CreateTable format.
        EXPECT_EQ(created.mid(created.indexOf(QLatin1Char('('))), statement.mid(statement.indexOf(QLatin1Char('('))));
    }
    SQLite::Statement mode(db, "PRAGMA journal_mode");
    ASSERT_TRUE(mode.executeStep());
    // A WAL journal mode is stored in the file itself, so a fresh read-only connection reports it
    // as well.
    EXPECT_EQ(std::string(mode.getColumn(0).getText()), "wal");

    VelquorDownloadDataBaseManager reopened;
    // The upper-cased serial hashes to the same suffix, so the rows written above are found again.
    reopened.creatDBWithSerialNumber(kSerial.toUpper(), kAccount);
    ASSERT_EQ(reopened.getAllCacheData().size(), 1);
    EXPECT_EQ(reopened.getAllCacheData().first()->state(), 3);
    EXPECT_EQ(reopened.getAllCacheDataForInstall().size(), 1);

    // Another account on the same device sees its own, empty tables.
    reopened.creatDBWithSerialNumber(kSerial, kAccount.toLower());
    EXPECT_TRUE(reopened.getAllCacheData().isEmpty());
}

TEST(DownloadDatabaseLifecycle, ADamagedFileIsSetAsideWithItsBytesAndAFreshOneRecordsFromThen)
{
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    // const is enough, because clear() and the readers are const.
    const Announcements told;
    const struct
    {
        const char *what;
        std::function<Damage(const QString &path)> damage;
    } cases[] = {
        {"garbage bytes with a log beside them",
         [](const QString &) {
             // Nothing in either file is a database, and the two get different bytes through their
             // seeds.
             return Damage{garbage(8192), garbage(4096, 3)};
         }},
        {"a database cut to half its length",
         [](const QString &path) {
             const QByteArray whole = recordsIn(path);
             // Half of a real database file, with its header intact.
             return Damage{whole.left(whole.size() / 2), {}};
         }},
        // Opens well; only a look at every page finds it.
        {"a database whose last page is overwritten",
         [](const QString &path) {
             const QByteArray whole = recordsIn(path);
             // The last 4096 bytes of a real file are replaced by garbage, so a plain open
             // succeeds.
             return Damage{whole.left(whole.size() - 4096) + garbage(4096), {}};
         }},
    };
    for (const auto &testCase : cases) {
        SCOPED_TRACE(testCase.what);
        // Each case gets its own folder, named from its description with spaces replaced by
        // dashes, so set-aside files from one case never show up in another.
        const QString folder = work.filePath(QString::fromLatin1(testCase.what).replace(QLatin1Char(' '), '-'));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString path = folder + QStringLiteral("/Velquor.db");
        const Damage damage = testCase.damage(path);
        ASSERT_TRUE(writeFile(path, damage.file));
        if (!damage.log.isNull()) {
            ASSERT_TRUE(writeFile(path + QStringLiteral("-wal"), damage.log));
        }
        // Resets the collected notices so each case counts only its own.
        told.clear();

        VelquorDownloadDataBaseManager manager(path);
        manager.creatDBWithSerialNumber(kSerial, kAccount);
        const QStringList aside = setAsideIn(folder);
        // Exactly one file must be set aside. On failure the folder's listing is printed.
        ASSERT_EQ(aside.size(), 1) << QDir(folder).entryList(QDir::Files).join(' ').toStdString();
        const QString asidePath = folder + QLatin1Char('/') + aside.first();
        EXPECT_EQ(contentsOf(asidePath), damage.file) << "the damaged bytes are kept";
        if (!damage.log.isNull()) {
            EXPECT_EQ(contentsOf(asidePath + QStringLiteral("-wal")), damage.log) << "its log goes with it";
        }
        // One set-aside notice, carrying the new path of the damaged file, and no unavailable
        // notice.
        EXPECT_EQ(told.setAside(), QStringList{asidePath});
        EXPECT_TRUE(told.unavailable().isEmpty());

        // A press records again, and so does an installation.
        EXPECT_TRUE(manager.insertModel(record(QStringLiteral("FORD"), QStringLiteral("u1"), 2)));
        EXPECT_TRUE(manager.insertModelForInstall(record(QStringLiteral("BMW"), QStringLiteral("b1"), 8)));
        EXPECT_EQ(urlsOf(manager.getAllCacheData()), QStringList{QStringLiteral("u1")});

        // Another device, the same one again and a restart use the fresh file, and tell nothing more.
        manager.creatDBWithSerialNumber(QStringLiteral("OTHER"), kAccount);
        EXPECT_TRUE(manager.insertModel(record(QStringLiteral("AUDI"), QStringLiteral("a1"), 2)));
        manager.creatDBWithSerialNumber(kSerial, kAccount);
        VelquorDownloadDataBaseManager restarted(path);
        restarted.creatDBWithSerialNumber(kSerial, kAccount);
        EXPECT_EQ(urlsOf(restarted.getAllCacheData()), QStringList{QStringLiteral("u1")});
        EXPECT_EQ(restarted.getAllCacheDataForInstall().size(), 1);
        EXPECT_EQ(told.setAside().size(), 1);
        EXPECT_TRUE(told.unavailable().isEmpty());
        EXPECT_EQ(setAsideIn(folder), aside);
        EXPECT_EQ(contentsOf(asidePath), damage.file);
    }
}

// Marks the child run of the next test and carries the damaged database's path to it.
constexpr char kChildDamagedDatabase[] = "VELQUOR_TEST_DAMAGED_DATABASE";

TEST(DownloadDatabaseLifecycle, AKillWhileADamagedFileIsSetAsideLosesNoneOfItsBytes)
{
    // In the child, choosing a table should reach a rename on the watched path, where strace kills
    // the process. Getting past the call means no such rename happened.
    if (qEnvironmentVariableIsSet(kChildDamagedDatabase)) {
        // The child's run, until strace kills it.
        VelquorDownloadDataBaseManager database(qEnvironmentVariable(kChildDamagedDatabase));
        database.creatDBWithSerialNumber(kSerial, kAccount);
        ADD_FAILURE() << "the file was set aside without a kill";
        return;
    }
    const QString strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
    // Without strace the kill cannot be injected, so the test is skipped.
    if (strace.isEmpty())
        GTEST_SKIP() << "strace, which kills the child as it moves the files, is not installed";
    // Killed as it moves the file, then as it moves the log: each leaves the files as a power cut
    // between the moves does.
    for (const QString &moved : {QStringLiteral("Velquor.db"), QStringLiteral("Velquor.db-wal")}) {
        SCOPED_TRACE(moved.toStdString());
        QTemporaryDir work;
        ASSERT_TRUE(work.isValid());
        const QString path = work.filePath(QStringLiteral("Velquor.db"));
        const Damage damage{garbage(8192), garbage(4096, 3)};
        ASSERT_TRUE(writeFile(path, damage.file));
        ASSERT_TRUE(writeFile(path + QStringLiteral("-wal"), damage.log));

        QProcess child;
        child.setProcessChannelMode(QProcess::MergedChannels);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(kChildDamagedDatabase), path);
        // The child gets the parent's home directory under kSharedHomeVariable.
        environment.insert(QString::fromLatin1(kSharedHomeVariable), QDir::homePath());
        child.setProcessEnvironment(environment);
        ChildProcess::bindLifetimeToParent(child);
        const auto *test = ::testing::UnitTest::GetInstance()->current_test_info();
        // -f follows every thread and child, -qq and -o /dev/null silence the trace, and -P limits
        // tracing to calls touching the watched file. The rename calls there get SIGKILL injected.
        // The child is this same test binary, filtered to this one test.
        child.start(strace, {QStringLiteral("-f"), QStringLiteral("-qq"), QStringLiteral("-o"), QStringLiteral("/dev/null"),
                             QStringLiteral("-P"), work.filePath(moved), QStringLiteral("-e"),
                             QStringLiteral("trace=rename,renameat,renameat2"), QStringLiteral("-e"),
                             QStringLiteral("inject=rename,renameat,renameat2:signal=KILL"),
                             QCoreApplication::applicationFilePath(),
                             QStringLiteral("--gtest_filter=%1.%2").arg(test->test_suite_name(), test->name())});
        ASSERT_TRUE(child.waitForStarted());
        ASSERT_TRUE(child.waitForFinished(60000)) << child.readAll().toStdString();
        // Only a crash exit shows that the injected kill happened, rather than a normal finish.
        ASSERT_EQ(child.exitStatus(), QProcess::CrashExit) << child.readAll().toStdString();

        // Started again: the file is set aside (again, if need be) and a fresh one records.
        {
            // A normal start after the kill must set the damaged file aside (again, if needed) and
            // then accept a new record.
            VelquorDownloadDataBaseManager restarted(path);
            restarted.creatDBWithSerialNumber(kSerial, kAccount);
            EXPECT_TRUE(restarted.insertModel(record(QStringLiteral("FORD"), QStringLiteral("u1"), 2)));
        }
        // The damaged file's bytes and its log's are kept, each whole, beside the fresh file.
        const QStringList names = QDir(work.path()).entryList(QDir::Files);
        QList<QByteArray> kept;
        for (const QString &name : names) {
            if (name.contains(QStringLiteral("damaged")))
                kept << contentsOf(work.filePath(name));
        }
        EXPECT_TRUE(kept.contains(damage.file)) << names.join(' ').toStdString();
        EXPECT_TRUE(kept.contains(damage.log)) << names.join(' ').toStdString();
    }
}

TEST(DownloadDatabaseLifecycle, AHealthyFileThatIsLockedOrReadOnlyIsNeverSetAside)
{
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    const Announcements told;
    // Each case locks the file in its own way and answers how it is let go again.
    const struct
    {
        const char *what;
        std::function<std::function<void()>(const QString &path)> lock;
    } cases[] = {
        {"locked by another connection",
         [](const QString &path) -> std::function<void()> {
             // Held through a shared pointer, so the returned lambda keeps the connection, and
             // with it the exclusive lock, alive until unlock runs.
             auto other = std::make_shared<SQLite::Database>(path.toStdString(), SQLite::OPEN_READWRITE);
             other->exec("PRAGMA locking_mode=EXCLUSIVE");
             other->exec("BEGIN EXCLUSIVE");
             // A write inside the exclusive transaction, so the lock is really held on the file.
             other->exec("CREATE TABLE holding (x)");
             return [other]() mutable {
                 other->exec("ROLLBACK");
                 other.reset(); // in exclusive locking mode only the end of the connection lets go
             };
         }},
        {"a read-only file", [](const QString &path) -> std::function<void()> { return ReadOnly::file(path); }},
        {"in a read-only folder",
         [](const QString &path) -> std::function<void()> { return ReadOnly::folder(QFileInfo(path).absolutePath()); }},
    };
    for (const auto &testCase : cases) {
        SCOPED_TRACE(testCase.what);
        const QString folder = work.filePath(QString::fromLatin1(testCase.what).replace(QLatin1Char(' '), '-'));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString path = folder + QStringLiteral("/Velquor.db");
        {
            VelquorDownloadDataBaseManager earlier(path);
            earlier.creatDBWithSerialNumber(kSerial, kAccount);
            ASSERT_TRUE(earlier.insertModel(record(QStringLiteral("FORD"), QStringLiteral("u1"), 3)));
        }
        const QByteArray healthy = contentsOf(path);
        // An empty answer skips the test. GTEST_SKIP returns from the whole test, so any later
        // cases are not run either.
        const std::function<void()> unlock = testCase.lock(path);
        if (!unlock)
            GTEST_SKIP() << testCase.what << ": neither permissions, an immutable file nor a read-only mount work here";
        told.clear();
        {
            // Every table choice while it is locked: the start, a press, another device.
            VelquorDownloadDataBaseManager manager(path);
            // A short busy timeout, so each attempt on the locked file gives up quickly.
            manager.setBusyTimeout(50);
            manager.creatDBWithSerialNumber(kSerial, kAccount);
            manager.getAllCacheData();
            manager.insertModel(record(QStringLiteral("BMW"), QStringLiteral("b1"), 2));
            manager.creatDBWithSerialNumber(QStringLiteral("OTHER"), kAccount);
        }
        EXPECT_TRUE(told.setAside().isEmpty());
        EXPECT_TRUE(setAsideIn(folder).isEmpty());
        // A locked or read-only healthy file must be left byte for byte as it was.
        EXPECT_EQ(contentsOf(path), healthy);
        unlock();

        VelquorDownloadDataBaseManager unlocked(path);
        unlocked.creatDBWithSerialNumber(kSerial, kAccount);
        // Once unlocked, the earlier FORD row is still there, showing that nothing was replaced
        // while the file was locked.
        EXPECT_EQ(urlsOf(unlocked.getModelWithVehicle(QStringLiteral("FORD"))), QStringList{QStringLiteral("u1")});
        EXPECT_TRUE(told.setAside().isEmpty());
    }
}

TEST(DownloadDatabaseLifecycle, AFileThatCannotBeReadAndCannotBeMovedIsToldOncePerTableChoiceAndKept)
{
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    const Announcements told;

    // Garbage bytes where the file should be, in a folder where nothing can be renamed.
    const QString garbled = work.filePath(QStringLiteral("garbled/Velquor.db"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(garbled).absolutePath()));
    const QByteArray bytes = garbage(8192);
    ASSERT_TRUE(writeFile(garbled, bytes));
    // With the folder read-only, the damaged file cannot be renamed, so it cannot be set aside.
    const std::function<void()> unlock = ReadOnly::folder(QFileInfo(garbled).absolutePath());
    if (!unlock)
        GTEST_SKIP() << "neither folder permissions nor a read-only mount work here";
    {
        VelquorDownloadDataBaseManager manager(garbled);
        manager.creatDBWithSerialNumber(kSerial, kAccount);
        // Every page reading and every press writing after it adds nothing.
        for (int i = 0; i < 3; ++i) {
            EXPECT_TRUE(manager.getAllCacheData().isEmpty());
            EXPECT_TRUE(manager.getModelWithVehicle(QStringLiteral("FORD")).isEmpty());
            EXPECT_TRUE(manager.getAllCacheDataForInstall().isEmpty());
            EXPECT_FALSE(manager.insertModel(record(QStringLiteral("FORD"), QStringLiteral("u1"), 1)));
        }
        // Despite all of the rounds above, the unavailable notice has been posted once for this
        // table choice.
        EXPECT_EQ(told.unavailable(), QStringList{garbled});
        manager.creatDBWithSerialNumber(kSerial, kAccount);
        // Choosing tables again retries the file and tells once more.
        EXPECT_EQ(told.unavailable(), (QStringList{garbled, garbled})) << "each choice tries the file again";
    }
    EXPECT_TRUE(told.setAside().isEmpty());
    EXPECT_EQ(contentsOf(garbled), bytes) << "no empty database is made in its place";
    // The folder still holds just the original file: no fresh database and no set-aside copy.
    EXPECT_EQ(QDir(QFileInfo(garbled).absolutePath()).entryList(QDir::Files),
              QStringList{QStringLiteral("Velquor.db")});
    unlock();

    // A file gone since it was opened: its records are not silently replaced by an empty file.
    told.clear();
    const QString gone = work.filePath(QStringLiteral("gone/Velquor.db"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(gone).absolutePath()));
    VelquorDownloadDataBaseManager reopened(gone);
    reopened.creatDBWithSerialNumber(kSerial, kAccount);
    EXPECT_TRUE(reopened.insertModelForInstall(record(QStringLiteral("FORD"), QStringLiteral("u1"), 8)));
    EXPECT_TRUE(told.unavailable().isEmpty());
    // Removes every file in the folder, including any "-wal" or "-shm", while this manager still
    // has the database open.
    for (const QString &name : QDir(QFileInfo(gone).absolutePath()).entryList(QDir::Files))
        ASSERT_TRUE(QFile::remove(QFileInfo(gone).absolutePath() + QLatin1Char('/') + name));
    // The new choice finds the file gone. It must post unavailable and return no rows, and must
    // not create an empty file in its place.
    reopened.creatDBWithSerialNumber(kSerial, kAccount);
    EXPECT_TRUE(reopened.getAllCacheDataForInstall().isEmpty());
    EXPECT_EQ(told.unavailable(), QStringList{gone});
    EXPECT_FALSE(QFileInfo::exists(gone));
}

TEST_F(DownloadDatabaseTest, InsertKeepsOneRowPerSoftwareVehicleAndUrl)
{
    // Three inserts: two share the url and differ only in the case of vehicle and software, the
    // third has a different url.
    manager.insertModel(record(QStringLiteral("Ford"), QStringLiteral("http://h/a.zip"), 2));
    auto again = record(QStringLiteral("FORD"), QStringLiteral("http://h/a.zip"), 5);
    again->setSoftware(again->software().toUpper());
    manager.insertModel(again);
    manager.insertModel(record(QStringLiteral("ford"), QStringLiteral("http://h/b.zip"), 2));

    const auto rows = manager.getModelWithVehicle(QStringLiteral("fOrD"));
    // The second insert matches the first despite case and is dropped, so two rows remain. The
    // first row keeps state 2 and reads back with its vehicle and software upper-cased.
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.at(0)->software(), QStringLiteral("FORD-SW"));
    EXPECT_EQ(rows.at(0)->vehicle(), QStringLiteral("FORD"));
    EXPECT_EQ(rows.at(0)->state(), 2) << "the first row stays unchanged";
    // The software lookup ignores case too, so "ford-sw" finds both rows.
    EXPECT_EQ(manager.getModelWithName(QStringLiteral("ford-sw")).size(), 2);
}

TEST_F(DownloadDatabaseTest, ValuesComeBackAsStored)
{
    auto model = record(QStringLiteral("BMW"), QStringLiteral("http://h/bmw.zip"), 2);
    // An empty QString stands for an absent version here. It is stored as NULL and read back as
    // the text "<null>".
    model->setVersion(QString()); // absent: stored as NULL
    model->setProgress(0.1);
    model->setRatio(0.25f);
    model->setPrice(9.99);
    model->setIsUpdate(true);
    model->setResumeData(QByteArray("\x00\x01resume", 8));
    // 16 MiB is 2^24, the largest range in which a float holds every integer. 16777216 + 12345 is
    // not a float, so an exact read-back shows the size is not stored through a float.
    model->setTotalFileSize(16 * 1024 * 1024 + 12345);
    manager.insertModel(model);

    const auto row = manager.getModelWithUrl(QStringLiteral("http://h/bmw.zip"));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->version(), QStringLiteral("<null>"));
    // 0.1 comes back as 0.10000000149011612, which is 0.1 rounded to single precision and then
    // widened. The raw column below holds that same value.
    EXPECT_EQ(row->progress(), 0.10000000149011612);
    EXPECT_EQ(row->ratio(), 0.25f);
    EXPECT_EQ(row->price(), 9.99);
    EXPECT_TRUE(row->isUpdate());
    EXPECT_EQ(row->resumeData(), QByteArray("\x00\x01resume", 8));
    EXPECT_EQ(rawRow(downloadTable(), QStringLiteral("http://h/bmw.zip")).value(QStringLiteral("progress")).toDouble(),
              0.10000000149011612);

    model->setTotalFileSize(16 * 1024 * 1024 + 54321);
    manager.updateWithModel(model, VelquorDownloadUpdateProgress);
    EXPECT_EQ(manager.getModelWithUrl(QStringLiteral("http://h/bmw.zip"))->totalFileSize(), 16u * 1024 * 1024 + 54321);

    // An empty resume value is written and read back as null.
    model->setResumeData(QByteArray());
    manager.updateWithModel(model, VelquorDownloadUpdateResumeData);
    EXPECT_TRUE(manager.getModelWithUrl(QStringLiteral("http://h/bmw.zip"))->resumeData().isNull());
}

TEST_F(DownloadDatabaseTest, EachMaskWritesExactlyItsColumns)
{
    const QString url = QStringLiteral("http://h/vw.zip");
    // The id, vehicle and url of the row are never expected to change under any mask. Every other
    // column goes into `everything`.
    const QSet<QString> keys = {QStringLiteral("id"), QStringLiteral("vehicle"), QStringLiteral("url")};
    QSet<QString> everything;
    const QVariantMap initial = [&] {
        manager.insertModel(record(QStringLiteral("VW"), url, 2, 1));
        return rawRow(downloadTable(), url);
    }();
    for (auto it = initial.cbegin(); it != initial.cend(); ++it)
        if (!keys.contains(it.key()))
            everything.insert(it.key());

    // A record for the same url in which every column except those keys differs from the inserted
    // row, with state 3 and its own stamp 77.
    auto changedModel = [&] {
        auto model = record(QStringLiteral("vw"), url, 3, 77);
        model->setSoftware(QStringLiteral("other"));
        model->setVersion(QStringLiteral("V2.00"));
        model->setLanguage(QStringLiteral("English"));
        model->setReleaseVerion(QStringLiteral("R2"));
        model->setIsUpdate(true);
        model->setFilePath(QStringLiteral("p/vw.zip"));
        model->setSdPath(QStringLiteral("Scan/VW"));
        model->setUpdateInfo(QStringLiteral("notes"));
        model->setPrice(1.5);
        model->setZipPath(QStringLiteral("/tmp/vw.zip"));
        model->setVid(QStringLiteral("VW"));
        model->setResumeData(QByteArray("r"));
        model->setProgress(0.5);
        model->setTotalFileSize(100);
        model->setTmpFileSize(50);
        model->setSpeed(10);
        model->setLastSpeedTime(123.0);
        model->setIntervalFileSize(5);
        model->setExpectedContentLength(100);
        model->setRatio(1.0f);
        return model;
    };

    const struct
    {
        unsigned mask;
        QSet<QString> columns;
    } cases[] = {
        {1, {QStringLiteral("state")}},
        {2, {QStringLiteral("lastStateTime")}},
        {4, {QStringLiteral("resumeData")}},
        {8,
         {QStringLiteral("tmpFileSize"), QStringLiteral("totalFileSize"), QStringLiteral("progress"),
          QStringLiteral("lastSpeedTime"), QStringLiteral("intervalFileSize"), QStringLiteral("speed")}},
        {16, everything - QSet<QString>{QStringLiteral("zipPath")}},
        {32, everything},
        {5, {QStringLiteral("state"), QStringLiteral("resumeData")}},
    };
    for (const auto &testCase : cases) {
        // Each case starts from a freshly inserted row, so changes from earlier masks do not add
        // up.
        manager.deleteAll();
        manager.insertModel(record(QStringLiteral("VW"), url, 2, 1));
        const QVariantMap before = rawRow(downloadTable(), url);
        // Taken before the update: when the last-state time is written, it must be the current
        // time in microseconds, at least this value, and not the record's 77.
        const qint64 start = VelquorDownloadDataBaseManager::currentTimeMicroseconds();
        auto model = changedModel();
        manager.updateWithModel(model, testCase.mask);
        const QVariantMap after = rawRow(downloadTable(), url);
        EXPECT_EQ(changedColumns(before, after), testCase.columns) << "mask " << testCase.mask;
        if (testCase.columns.contains(QStringLiteral("lastStateTime"))) {
            EXPECT_GE(after.value(QStringLiteral("lastStateTime")).toLongLong(), start);
            EXPECT_EQ(model->lastStateTime(), 77u) << "the record's own stamp is not changed";
        }
    }
}

// Rows s0 to s9 have states 0 to 9 and stamps 1000 plus the state. The W rows add a late and an
// unstamped row in state 1 and in state 2.
TEST_F(DownloadDatabaseTest, ReadersSelectTheirStatesInOrder)
{
    // url "s<state>", stamped so that higher states are later, except the unstamped ones.
    for (qint64 state = 0; state <= 9; ++state)
        manager.insertModel(record(QStringLiteral("V") + QString::number(state), QStringLiteral("s%1").arg(state),
                                   state, 1000 + state));
    manager.insertModel(record(QStringLiteral("W1"), QStringLiteral("d-late"), 1, 5000));
    manager.insertModel(record(QStringLiteral("W2"), QStringLiteral("d-zero"), 1, 0));
    manager.insertModel(record(QStringLiteral("W3"), QStringLiteral("w-zero"), 2, 0));
    manager.insertModel(record(QStringLiteral("W4"), QStringLiteral("w-late"), 2, 9000));

    QStringList undownloaded = urlsOf(manager.getAllUnDownloadedData());
    undownloaded.sort();
    // Sorted before comparing. The undownloaded reader takes states 1, 2, 3 and 5 and leaves out
    // 0, 4 and 6 to 9.
    EXPECT_EQ(undownloaded, QStringList({"d-late", "d-zero", "s1", "s2", "s3", "s5", "w-late", "w-zero"}));
    // State 1 rows newest first by stamp: d-late (5000), s1 (1001), then the unstamped d-zero (0).
    EXPECT_EQ(urlsOf(manager.getAllDownloadingData()), QStringList({"d-late", "s1", "d-zero"}));
    EXPECT_EQ(urlsOf(manager.getAllDownloadedData()), QStringList({"s4"}));
    // State 2 rows come in insertion order, not by stamp: s2 (1002), w-zero (0), w-late (9000).
    EXPECT_EQ(urlsOf(manager.getAllWaitingData()), QStringList({"s2", "w-zero", "w-late"}));
    // Ten s rows plus four W rows.
    EXPECT_EQ(manager.getAllCacheData().size(), 14);

    ASSERT_NE(manager.getWaitingModel(), nullptr);
    // Of the stamped waiting rows s2 (1002) and w-late (9000), the earliest is picked. The
    // unstamped w-zero is skipped, as the next test shows.
    EXPECT_EQ(manager.getWaitingModel()->url(), QStringLiteral("s2"));
    ASSERT_NE(manager.getLastDownloadingModel(), nullptr);
    // The downloading row with the latest stamp, d-late at 5000.
    EXPECT_EQ(manager.getLastDownloadingModel()->url(), QStringLiteral("d-late"));
    // The optional second argument filters by state: s7 has state 7, so asking for 8 finds
    // nothing.
    EXPECT_NE(manager.getModelWithUrl(QStringLiteral("s7"), 7), nullptr);
    EXPECT_EQ(manager.getModelWithUrl(QStringLiteral("s7"), 8), nullptr);

    // None of these option and argument combinations match any row in this data.
    EXPECT_TRUE(manager.getDateWithOption(5).isEmpty());
    EXPECT_EQ(manager.getModelWithOption(4, QStringLiteral("s2")), nullptr);
    EXPECT_TRUE(manager.getDateWithOption(7, QStringLiteral("V1")).isEmpty());
    EXPECT_EQ(manager.getModelWithOption(6, QStringLiteral("s2"), 2), nullptr);
}

TEST_F(DownloadDatabaseTest, WaitingAndDownloadingSingleReadersSkipUnstampedRows)
{
    manager.insertModel(record(QStringLiteral("A"), QStringLiteral("a"), 2, 0));
    manager.insertModel(record(QStringLiteral("B"), QStringLiteral("b"), 1, 0));
    EXPECT_EQ(manager.getWaitingModel(), nullptr);
    EXPECT_EQ(manager.getLastDownloadingModel(), nullptr);
}

TEST_F(DownloadDatabaseTest, DeletesAndInstallTable)
{
    manager.insertModel(record(QStringLiteral("FORD"), QStringLiteral("f1"), 4));
    manager.insertModel(record(QStringLiteral("FORD"), QStringLiteral("f2"), 2));
    manager.insertModel(record(QStringLiteral("BMW"), QStringLiteral("b1"), 2));
    manager.insertModel(record(QStringLiteral("AUDI"), QStringLiteral("a1"), 2));

    // Called with "ford" and 4, this removes only the state-4 FORD row f1 and keeps the state-2
    // row f2.
    manager.deleteModelWithName(QStringLiteral("ford"), 4);
    EXPECT_EQ(urlsOf(manager.getModelWithVehicle(QStringLiteral("FORD"))), QStringList({"f2"}));
    manager.deleteModelWithUrl(QStringLiteral("f2"));
    EXPECT_TRUE(manager.getModelWithVehicle(QStringLiteral("FORD")).isEmpty());
    manager.deleteModelWithSoftware(QStringLiteral("bmw-sw"));
    EXPECT_TRUE(manager.getModelWithVehicle(QStringLiteral("BMW")).isEmpty());
    manager.deleteModelWithVehicle(QStringLiteral("audi"));
    EXPECT_TRUE(manager.getAllCacheData().isEmpty());

    manager.insertModel(record(QStringLiteral("AUDI"), QStringLiteral("a1"), 2));
    manager.deleteAll();
    EXPECT_TRUE(manager.getAllCacheData().isEmpty());

    // "Ford" and "FORD" with the same url make one install row, so three inserts leave two.
    manager.insertModelForInstall(record(QStringLiteral("Ford"), QStringLiteral("f1"), 8));
    manager.insertModelForInstall(record(QStringLiteral("FORD"), QStringLiteral("f1"), 8));
    manager.insertModelForInstall(record(QStringLiteral("BMW"), QStringLiteral("b1"), 8));
    EXPECT_EQ(manager.getAllCacheDataForInstall().size(), 2);
    EXPECT_EQ(manager.getAllDataWithVehicleForInstall(QStringLiteral("ford")).size(), 1);
    // Vehicle and software lookups on the install table also ignore case.
    EXPECT_EQ(manager.getAllDataWithSoftwareForInstall(QStringLiteral("Bmw-Sw")).size(), 1);
    EXPECT_TRUE(manager.getAllCacheData().isEmpty()) << "install rows stay in their own table";
    manager.deleteModelWithVehicleForInstall(QStringLiteral("ford"));
    manager.deleteModelWithSoftwareForInstall(QStringLiteral("bmw-sw"));
    EXPECT_TRUE(manager.getAllCacheDataForInstall().isEmpty());
}

TEST_F(DownloadDatabaseTest, StateChangeNotificationFollowsTheStoredState)
{
    int posted = 0;
    VelquorDownloadModelPtr postedModel;
    NotificationCenter::defaultCenter().addObserver(
        this, QString::fromLatin1(VelquorDatabase::StateChangeNotification), [&](const Notification &note) {
            ++posted;
            postedModel = std::any_cast<VelquorDownloadModelPtr>(note.object);
        });
    NotificationCenter::workspace().addObserver(this, QString::fromLatin1(VelquorDatabase::StateChangeNotification),
                                                [&](const Notification &) { ADD_FAILURE() << "posted on workspace"; });

    // Stores a row with one state, then updates it to another under a mask, and counts the
    // notices. Bits 1, 16 and 32 write the state, so only those masks change the stored value.
    auto update = [&](const QString &url, qint64 stored, qint64 next, unsigned mask) {
        manager.deleteModelWithUrl(url);
        manager.insertModel(record(QStringLiteral("kia"), url, stored));
        posted = 0;
        manager.updateWithModel(record(QStringLiteral("kia"), url, next), mask);
        EXPECT_EQ(manager.getModelWithUrl(url)->state(), (mask & (1 | 16 | 32)) ? next : stored);
        return posted;
    };
    // 1 to 3 posts one notice, and the model it carries already has the new state 3.
    EXPECT_EQ(update(QStringLiteral("k"), 1, 3, 1), 1);
    ASSERT_NE(postedModel, nullptr);
    EXPECT_EQ(postedModel->state(), 3);
    // Writing the same state again posts nothing.
    EXPECT_EQ(update(QStringLiteral("k"), 3, 3, 1), 0);
    for (qint64 next : {7, 5, 0})
        EXPECT_EQ(update(QStringLiteral("k"), 4, next, 1), 0) << "a stored 4 never notifies, to " << next;
    // The full-row masks 16 and 32 also write the state and notify when it changes.
    EXPECT_EQ(update(QStringLiteral("k"), 2, 1, 16), 1);
    EXPECT_EQ(update(QStringLiteral("k"), 2, 1, 32), 1);
    EXPECT_EQ(update(QStringLiteral("k"), 2, 1, 8), 0) << "the progress group checks nothing";
    // 1 together with 16 writes the state twice but posts one notice, because the second step
    // finds the state that bit 1 has already stored.
    EXPECT_EQ(update(QStringLiteral("k"), 2, 1, 1 | 16), 1) << "bit 4 finds the state bit 0 just stored";

    // An observer may read the database from inside the notification.
    NotificationCenter::defaultCenter().removeObserver(this);
    int seenRows = -1;
    NotificationCenter::defaultCenter().addObserver(
        this, QString::fromLatin1(VelquorDatabase::StateChangeNotification),
        [&](const Notification &) { seenRows = manager.getAllCacheData().size(); });
    // The observer calls a reader while the notice is being posted. The expected count of 1 shows
    // that the call returns with the row in place.
    manager.updateWithModel(record(QStringLiteral("kia"), QStringLiteral("k"), 5), 1);
    EXPECT_EQ(seenRows, 1);
    NotificationCenter::defaultCenter().removeObserver(this);
    NotificationCenter::workspace().removeObserver(this);
}

TEST_F(DownloadDatabaseTest, ConcurrentWritersLoseNothing)
{
    // 8 writer threads times 40 rows gives 320 rows, each inserted in state 2 and then updated.
    constexpr int kThreads = 8;
    constexpr int kRows = 40;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([this, t] {
            for (int i = 0; i < kRows; ++i) {
                auto model = record(QStringLiteral("T%1").arg(t), QStringLiteral("u%1-%2").arg(t).arg(i), 2);
                manager.insertModel(model);
                model->setState(1);
                model->setTmpFileSize(static_cast<quint64>(i));
                manager.updateWithModel(model, VelquorDownloadUpdateState | VelquorDownloadUpdateStateTime |
                                                   VelquorDownloadUpdateProgress);
                // Reads between writes, so reading and writing also overlap.
                manager.getAllDownloadingData();
            }
        });
    }
    // A second connection on the same file while the writers run.
    threads.emplace_back([] {
        // A separate manager with its own tables in the same file writes at the same time, using
        // another serial.
        VelquorDownloadDataBaseManager other;
        other.creatDBWithSerialNumber(QStringLiteral("OTHER"), kAccount);
        for (int i = 0; i < kRows; ++i)
            other.insertModel(record(QStringLiteral("O"), QStringLiteral("o%1").arg(i), 2));
    });
    for (auto &thread : threads)
        thread.join();

    // Every writer moved its rows to state 1, so all 320 must be in the downloading list.
    EXPECT_EQ(manager.getAllDownloadingData().size(), kThreads * kRows);
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(manager.getModelWithVehicle(QStringLiteral("t%1").arg(t)).size(), kRows);
    VelquorDownloadDataBaseManager other;
    other.creatDBWithSerialNumber(QStringLiteral("OTHER"), kAccount);
    // The second manager's 40 rows stayed in state 2, so a new manager on the same tables sees
    // them all as waiting.
    EXPECT_EQ(other.getAllWaitingData().size(), kRows);
}
