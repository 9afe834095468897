#include "data/program/MDbStartReads.h"

#include "data/program/MDbOpening.h"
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

sqlite3* defaultHandle()
{
    return MSqliteHandle::of(QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false));
}

int stopRequested(void* stop)
{
    return static_cast<std::atomic<bool>*>(stop)->load() ? 1 : 0;
}

} // namespace

// Where the reads stand: the phase beside the default connection, the reads under way
// and the window's hooks. The workers touch only `readers` (under its mutex) and
// `beforeWork`; everything else belongs to the window's thread.
struct MDbStartReads::Phase
{
    // The default connection whose locking the phase changed; null outside the phase.
    sqlite3* main = nullptr;
    bool accepting = false;
    // From open() until cancel(): reads that yield may open the phase again.
    bool besideWindow = false;
    int running = 0;
    // Reads of a phase that cancel() ended report to nobody.
    int generation = 0;
    bool noteShown = false;
    std::function<void(bool)> note;
    Hook beforeWork;
    // The connections of the reads not closed yet, each with its stop flag (null for a read that holds).
    QMutex readersMutex;
    QHash<sqlite3*, std::atomic<bool>*> readers;
    // Made at the first read.
    QThreadPool* workers = nullptr;

    QThreadPool* pool();
    bool enter();
    void end();
    void finishOne(int readGeneration);
    bool begin(QObject* context, const Work& work, bool yields);
    static int waitForReads(void* phase, int tries);
};

MDbStartReads::Phase& MDbStartReads::phase()
{
    static Phase reads;
    return reads;
}

QThreadPool* MDbStartReads::Phase::pool()
{
    if (!workers) {
        workers = new QThreadPool(QCoreApplication::instance());
        workers->setExpiryTimeout(1000);
    }
    return workers;
}

// The default connection's busy handler during the phase. A read that yields is
// told to stop and let go at once; a read that holds ends by itself, so the
// write waits as long as it runs. With no read open the lock is another
// program's, waited for as at any time.
int MDbStartReads::Phase::waitForReads(void* phase, int tries)
{
    Phase& reads = *static_cast<Phase*>(phase);
    bool reading = false;
    bool holding = false;
    {
        QMutexLocker lock(&reads.readersMutex);
        for (auto reader = reads.readers.cbegin(); reader != reads.readers.cend(); ++reader) {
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
    if (!reads.noteShown && reads.note) {
        reads.noteShown = true;
        reads.note(true);
        // Runs once the window's thread is back in its event loop, after the write.
        QTimer::singleShot(0, QCoreApplication::instance(), [&reads] {
            reads.noteShown = false;
            if (reads.note)
                reads.note(false);
        });
    }
    QThread::msleep(waitStepMilliseconds);
    return 1;
}

// Lets readers beside the default connection: it keeps the file locked only
// during its own transactions. False without a default connection.
bool MDbStartReads::Phase::enter()
{
    sqlite3* db = defaultHandle();
    if (!db)
        return false;
    if (main)
        return main == db;
    // In NORMAL mode the lock held since the first write goes at the end of the next read.
    QSqlQuery query;
    query.exec(QStringLiteral("PRAGMA locking_mode = NORMAL"));
    query.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"));
    query.finish();
    sqlite3_busy_handler(db, &Phase::waitForReads, this);
    main = db;
    return true;
}

void MDbStartReads::Phase::end()
{
    if (running > 0 || accepting || !main)
        return;
    if (defaultHandle() != main) {
        main = nullptr;
        return;
    }
    // Inside a transaction the lock cannot be taken for good; it is tried again after it.
    if (sqlite3_get_autocommit(main) == 0) {
        QTimer::singleShot(endRetryMilliseconds, QCoreApplication::instance(), [this] { end(); });
        return;
    }
    sqlite3_exec(main, "PRAGMA locking_mode = EXCLUSIVE", nullptr, nullptr, nullptr);
    // Tried without waiting: another program that began to read meanwhile may keep
    // its read for long, and the window must not stand still for it at each try.
    // Ended without a commit, which a file that refuses writes would turn down; in
    // EXCLUSIVE mode the lock stays either way.
    sqlite3_busy_timeout(main, 0);
    const bool taken = sqlite3_exec(main, "BEGIN EXCLUSIVE; ROLLBACK", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_busy_timeout(main, MDbOpening::busyMilliseconds);
    if (!taken) {
        sqlite3_exec(main, "ROLLBACK", nullptr, nullptr, nullptr);
        QTimer::singleShot(endRetryMilliseconds, QCoreApplication::instance(), [this] { end(); });
        return;
    }
    main = nullptr;
}

void MDbStartReads::Phase::finishOne(int readGeneration)
{
    if (readGeneration != generation)
        return;
    --running;
    end();
}

// Starts `work` on a worker, on a connection whose read lock is taken here.
bool MDbStartReads::Phase::begin(QObject* context, const Work& work, bool yields)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(sqlite3_db_filename(main, "main"), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK
        || sqlite3_exec(db, "BEGIN; SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) != SQLITE_OK) {
        sqlite3_close_v2(db);
        return false;
    }
    const std::shared_ptr<std::atomic<bool>> stop = yields ? std::make_shared<std::atomic<bool>>(false) : nullptr;
    if (stop)
        sqlite3_progress_handler(db, stopLookSteps, stopRequested, stop.get());
    {
        QMutexLocker lock(&readersMutex);
        readers.insert(db, stop.get());
    }
    ++running;
    const int readGeneration = generation;
    const QPointer<QObject> receiver(context);
    pool()->start([this, db, work, receiver, readGeneration, stop] {
        if (beforeWork)
            beforeWork(stop.get());
        const std::function<void()> done = work(db);
        // Only read: a commit that fails has nothing to keep, but must not leave the read open.
        if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        {
            QMutexLocker lock(&readersMutex);
            readers.remove(db);
        }
        sqlite3_close_v2(db);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [this, done, receiver, readGeneration] {
                if (readGeneration == generation && receiver && done)
                    done();
                finishOne(readGeneration);
            },
            Qt::QueuedConnection);
    });
    return true;
}

void MDbStartReads::open()
{
    Phase& reads = phase();
    if (!reads.enter())
        return;
    reads.accepting = true;
    reads.besideWindow = true;
}

void MDbStartReads::close()
{
    phase().accepting = false;
    phase().end();
}

bool MDbStartReads::accepting()
{
    const Phase& reads = phase();
    return reads.accepting && reads.main && defaultHandle() == reads.main;
}

bool MDbStartReads::active()
{
    return phase().main != nullptr;
}

bool MDbStartReads::start(QObject* context, const Work& work)
{
    return accepting() && phase().begin(context, work, false);
}

bool MDbStartReads::startYielding(QObject* context, const Work& work)
{
    Phase& reads = phase();
    if (!reads.besideWindow)
        return false;
    if (!reads.main) {
        sqlite3* db = defaultHandle();
        // Its locks cannot be given up inside a transaction.
        if (!db || sqlite3_get_autocommit(db) == 0 || !reads.enter())
            return false;
    }
    if (defaultHandle() != reads.main)
        return false;
    if (reads.begin(context, work, true))
        return true;
    reads.end();
    return false;
}

bool MDbStartReads::stopAsked(sqlite3* reader)
{
    Phase& reads = phase();
    QMutexLocker lock(&reads.readersMutex);
    const auto found = reads.readers.constFind(reader);
    return found != reads.readers.cend() && found.value() && found.value()->load();
}

void MDbStartReads::cancel()
{
    Phase& reads = phase();
    reads.accepting = false;
    {
        QMutexLocker lock(&reads.readersMutex);
        for (auto reader = reads.readers.cbegin(); reader != reads.readers.cend(); ++reader) {
            if (reader.value())
                reader.value()->store(true);
            sqlite3_interrupt(reader.key());
        }
    }
    reads.pool()->waitForDone();
    reads.besideWindow = false;
    ++reads.generation;
    reads.running = 0;
    reads.note = nullptr;
    reads.end();
    reads.main = nullptr;
}

void MDbStartReads::setWaitNote(const std::function<void(bool)>& note)
{
    phase().note = note;
}

void MDbStartReads::setBeforeWork(const Hook& hook)
{
    phase().beforeWork = hook;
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
