#include "data/db/MDbStartReads.h"

#include "data/db/MDbOpening.h"
#include "data/db/MSqliteHandle.h"

#include <QCoreApplication>
#include <QMutex>
#include <QPointer>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <sqlite3.h>

#include <memory>

namespace {

// How long the default connection waits between tries while the reads hold the file.
const int waitStepMilliseconds = 20;
// How long it waits between tries for a read that it has stopped to let go.
const int yieldStepMilliseconds = 1;
// How long an end of the phase waits for a transaction of the default connection to end.
const int endRetryMilliseconds = 200;
// How many virtual machine steps a read that yields makes between looks at its stop flag.
const int stopLookSteps = 200;

// The default connection whose locking the phase changed; null outside the phase.
sqlite3* s_main = nullptr;
bool s_accepting = false;
// From open() until cancel(): reads that yield may open the phase again.
bool s_besideWindow = false;
int s_running = 0;
// Reads of a phase that cancel() ended report to nobody.
int s_generation = 0;
bool s_noteShown = false;
std::function<void(bool)> s_note;
MDbStartReads::Hook s_beforeWork;

// The connections of the reads not closed yet, each with its stop flag (null for a read that holds).
QMutex s_readersMutex;
QHash<sqlite3*, std::atomic<bool>*> s_readers;

QThreadPool* pool()
{
    static QThreadPool* const readers = [] {
        auto* created = new QThreadPool(QCoreApplication::instance());
        created->setExpiryTimeout(1000);
        return created;
    }();
    return readers;
}

sqlite3* defaultHandle()
{
    return MSqliteHandle::of(QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false));
}

int stopRequested(void* stop)
{
    return static_cast<std::atomic<bool>*>(stop)->load() ? 1 : 0;
}

// The default connection's busy handler during the phase. A read that yields is
// told to stop and let go at once; a read that holds ends by itself, so the
// write waits as long as it runs. With no read open the lock is another
// program's, waited for as at any time.
int waitForReads(void*, int tries)
{
    bool reading = false;
    bool holding = false;
    {
        QMutexLocker lock(&s_readersMutex);
        for (auto reader = s_readers.cbegin(); reader != s_readers.cend(); ++reader) {
            reading = true;
            if (reader.value())
                reader.value()->store(true);
            else
                holding = true;
        }
    }
    if (!reading) {
        QThread::msleep(waitStepMilliseconds);
        return tries * waitStepMilliseconds < MDbOpening::busyMilliseconds;
    }
    if (!holding) {
        QThread::msleep(yieldStepMilliseconds);
        return 1;
    }
    if (!s_noteShown && s_note) {
        s_noteShown = true;
        s_note(true);
        // Runs once the window's thread is back in its event loop, after the write.
        QTimer::singleShot(0, QCoreApplication::instance(), [] {
            s_noteShown = false;
            if (s_note)
                s_note(false);
        });
    }
    QThread::msleep(waitStepMilliseconds);
    return 1;
}

// Lets readers beside the default connection: it keeps the file locked only
// during its own transactions. False without a default connection.
bool enterPhase()
{
    sqlite3* db = defaultHandle();
    if (!db)
        return false;
    if (s_main)
        return s_main == db;
    // In NORMAL mode the lock held since the first write goes at the end of the next read.
    QSqlQuery query;
    query.exec(QStringLiteral("PRAGMA locking_mode = NORMAL"));
    query.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"));
    query.finish();
    sqlite3_busy_handler(db, waitForReads, nullptr);
    s_main = db;
    return true;
}

void end()
{
    if (s_running > 0 || s_accepting || !s_main)
        return;
    if (defaultHandle() != s_main) {
        s_main = nullptr;
        return;
    }
    // Inside a transaction the lock cannot be taken for good; it is tried again after it.
    if (sqlite3_get_autocommit(s_main) == 0) {
        QTimer::singleShot(endRetryMilliseconds, QCoreApplication::instance(), &end);
        return;
    }
    sqlite3_exec(s_main, "PRAGMA locking_mode = EXCLUSIVE", nullptr, nullptr, nullptr);
    // Tried without waiting: another program that began to read meanwhile may keep
    // its read for long, and the window must not stand still for it at each try.
    // Ended without a commit, which a file that refuses writes would turn down; in
    // EXCLUSIVE mode the lock stays either way.
    sqlite3_busy_timeout(s_main, 0);
    const bool taken = sqlite3_exec(s_main, "BEGIN EXCLUSIVE; ROLLBACK", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_busy_timeout(s_main, MDbOpening::busyMilliseconds);
    if (!taken) {
        sqlite3_exec(s_main, "ROLLBACK", nullptr, nullptr, nullptr);
        QTimer::singleShot(endRetryMilliseconds, QCoreApplication::instance(), &end);
        return;
    }
    s_main = nullptr;
}

void finishOne(int generation)
{
    if (generation != s_generation)
        return;
    --s_running;
    end();
}

// Starts `work` on a worker, on a connection whose read lock is taken here.
bool begin(QObject* context, const MDbStartReads::Work& work, bool yields)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(sqlite3_db_filename(s_main, "main"), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK
        || sqlite3_exec(db, "BEGIN; SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) != SQLITE_OK) {
        sqlite3_close_v2(db);
        return false;
    }
    const std::shared_ptr<std::atomic<bool>> stop = yields ? std::make_shared<std::atomic<bool>>(false) : nullptr;
    if (stop)
        sqlite3_progress_handler(db, stopLookSteps, stopRequested, stop.get());
    {
        QMutexLocker lock(&s_readersMutex);
        s_readers.insert(db, stop.get());
    }
    ++s_running;
    const int generation = s_generation;
    const QPointer<QObject> receiver(context);
    pool()->start([db, work, receiver, generation, stop] {
        if (s_beforeWork)
            s_beforeWork(stop.get());
        const std::function<void()> done = work(db);
        // Only read: a commit that fails has nothing to keep, but must not leave the read open.
        if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        {
            QMutexLocker lock(&s_readersMutex);
            s_readers.remove(db);
        }
        sqlite3_close_v2(db);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [done, receiver, generation] {
                if (generation == s_generation && receiver && done)
                    done();
                finishOne(generation);
            },
            Qt::QueuedConnection);
    });
    return true;
}

} // namespace

void MDbStartReads::open()
{
    if (!enterPhase())
        return;
    s_accepting = true;
    s_besideWindow = true;
}

void MDbStartReads::close()
{
    s_accepting = false;
    end();
}

bool MDbStartReads::accepting()
{
    return s_accepting && s_main && defaultHandle() == s_main;
}

bool MDbStartReads::active()
{
    return s_main != nullptr;
}

bool MDbStartReads::start(QObject* context, const Work& work)
{
    return accepting() && begin(context, work, false);
}

bool MDbStartReads::startYielding(QObject* context, const Work& work)
{
    if (!s_besideWindow)
        return false;
    if (!s_main) {
        sqlite3* db = defaultHandle();
        // Its locks cannot be given up inside a transaction.
        if (!db || sqlite3_get_autocommit(db) == 0 || !enterPhase())
            return false;
    }
    if (defaultHandle() != s_main)
        return false;
    if (begin(context, work, true))
        return true;
    end();
    return false;
}

void MDbStartReads::cancel()
{
    s_accepting = false;
    {
        QMutexLocker lock(&s_readersMutex);
        for (auto reader = s_readers.cbegin(); reader != s_readers.cend(); ++reader) {
            if (reader.value())
                reader.value()->store(true);
            sqlite3_interrupt(reader.key());
        }
    }
    pool()->waitForDone();
    s_besideWindow = false;
    ++s_generation;
    s_running = 0;
    s_note = nullptr;
    end();
    s_main = nullptr;
}

void MDbStartReads::setWaitNote(const std::function<void(bool)>& note)
{
    s_note = note;
}

void MDbStartReads::setBeforeWork(const Hook& hook)
{
    s_beforeWork = hook;
}

QStringList MDbStartReads::firstColumn(sqlite3* db, const QString& sql, Outcome* outcome)
{
    QStringList rows;
    sqlite3_stmt* statement = nullptr;
    const QByteArray text = sql.toUtf8();
    int step = sqlite3_prepare_v2(db, text.constData(), text.size(), &statement, nullptr);
    if (step == SQLITE_OK) {
        while ((step = sqlite3_step(statement)) == SQLITE_ROW)
            rows.append(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)),
                                          sqlite3_column_bytes(statement, 0)));
    }
    sqlite3_finalize(statement);
    if (outcome)
        *outcome = step == SQLITE_DONE ? Outcome::Read : step == SQLITE_INTERRUPT ? Outcome::Stopped : Outcome::Failed;
    return step == SQLITE_DONE ? rows : QStringList();
}
