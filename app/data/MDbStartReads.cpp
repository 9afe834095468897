#include "data/MDbStartReads.h"

#include "data/MDbOpening.h"
#include "data/MSqliteHandle.h"

#include <QCoreApplication>
#include <QMutex>
#include <QPointer>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <sqlite3.h>

namespace {

// How long the default connection waits between tries while the reads hold the file.
const int waitStepMilliseconds = 20;
// How long an end of the phase waits for a transaction of the default connection to end.
const int endRetryMilliseconds = 200;

// The default connection whose locking the phase changed; null outside the phase.
sqlite3* s_main = nullptr;
bool s_accepting = false;
int s_running = 0;
// Reads of a phase that cancel() ended report to nobody.
int s_generation = 0;
bool s_noteShown = false;
std::function<void(bool)> s_note;
std::function<void()> s_beforeWork;

QMutex s_readersMutex;
QSet<sqlite3*> s_readers;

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

// The default connection's busy handler during the phase: the lock in its way
// belongs to a read that ends by itself, so it waits as long as reads run.
// With none running the lock is another program's, waited for as at any time.
int waitForReads(void*, int tries)
{
    if (s_running == 0) {
        QThread::msleep(waitStepMilliseconds);
        return tries * waitStepMilliseconds < MDbOpening::busyMilliseconds;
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
    sqlite3_busy_timeout(s_main, MDbOpening::busyMilliseconds);
    sqlite3_exec(s_main, "PRAGMA locking_mode = EXCLUSIVE", nullptr, nullptr, nullptr);
    // Ended without a commit, which a file that refuses writes would turn down; in
    // EXCLUSIVE mode the lock stays either way.
    if (sqlite3_exec(s_main, "BEGIN EXCLUSIVE; ROLLBACK", nullptr, nullptr, nullptr) != SQLITE_OK) {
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

} // namespace

void MDbStartReads::open()
{
    sqlite3* db = defaultHandle();
    if (!db || s_main)
        return;
    // In NORMAL mode the lock held since the first write goes at the end of the next read.
    QSqlQuery query;
    query.exec(QStringLiteral("PRAGMA locking_mode = NORMAL"));
    query.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"));
    query.finish();
    sqlite3_busy_handler(db, waitForReads, nullptr);
    s_main = db;
    s_accepting = true;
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
    if (!accepting())
        return false;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(sqlite3_db_filename(s_main, "main"), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK
        || sqlite3_exec(db, "BEGIN; SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) != SQLITE_OK) {
        sqlite3_close_v2(db);
        return false;
    }
    {
        QMutexLocker lock(&s_readersMutex);
        s_readers.insert(db);
    }
    ++s_running;
    const int generation = s_generation;
    const QPointer<QObject> receiver(context);
    pool()->start([db, work, receiver, generation] {
        if (s_beforeWork)
            s_beforeWork();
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

void MDbStartReads::cancel()
{
    s_accepting = false;
    {
        QMutexLocker lock(&s_readersMutex);
        for (sqlite3* db : qAsConst(s_readers))
            sqlite3_interrupt(db);
    }
    pool()->waitForDone();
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

void MDbStartReads::setBeforeWork(const std::function<void()>& hook)
{
    s_beforeWork = hook;
}

QStringList MDbStartReads::firstColumn(sqlite3* db, const QString& sql)
{
    QStringList rows;
    sqlite3_stmt* statement = nullptr;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(db, text.constData(), text.size(), &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        return rows;
    }
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(statement)) == SQLITE_ROW)
        rows.append(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)),
                                      sqlite3_column_bytes(statement, 0)));
    sqlite3_finalize(statement);
    return step == SQLITE_DONE ? rows : QStringList();
}
