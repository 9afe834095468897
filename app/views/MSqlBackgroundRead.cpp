/*
 * start() stops any earlier read, then runs the statement on a thread that has its own read-only
 * clone of the default connection. stop() sets the shared Interrupt's flag under its mutex,
 * interrupts the SQLite handle if one is set, then waits for the thread and deletes it. The
 * generation counter lets a queued result reach finished only when no later start() came.
 */
#include "MSqlBackgroundRead.h"

#include "data/MSqliteHandle.h"

#include <QMutex>
#include <QMutexLocker>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QVariant>

#include <sqlite3.h>

// The reading connection while its statement runs, so that the owner can stop it.
struct MSqlBackgroundRead::Interrupt
{
    QMutex mutex;
    sqlite3* db = nullptr;
    bool stopped = false;
};

MSqlBackgroundRead::MSqlBackgroundRead(QObject* parent)
    : QObject(parent)
{
}

MSqlBackgroundRead::~MSqlBackgroundRead()
{
    stop();
}

bool MSqlBackgroundRead::isRunning() const
{
    return m_thread && m_thread->isRunning();
}

void MSqlBackgroundRead::stop()
{
    if (!m_thread)
        return;
    {
        QMutexLocker lock(&m_interrupt->mutex);
        m_interrupt->stopped = true;
        if (m_interrupt->db)
            sqlite3_interrupt(m_interrupt->db);
    }
    // The thread is deleted only after it has ended.
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
}

void MSqlBackgroundRead::start(const QString& sql)
{
    stop();
    const int generation = ++m_generation;
    m_interrupt = std::make_shared<Interrupt>();
    const std::shared_ptr<Interrupt> interrupt = m_interrupt;
    // The name is unique per object and per read, for example generation 3 ends in "_3".
    const QString connection = QStringLiteral("MSqlBackgroundRead_%1_%2").arg(quintptr(this)).arg(generation);
    m_thread = QThread::create([this, sql, generation, interrupt, connection] {
        QStringList rows;
        bool ok = false;
        {
            QSqlDatabase db = QSqlDatabase::cloneDatabase(QLatin1String(QSqlDatabase::defaultConnection), connection);
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=10000"));
            if (db.open()) {
                {
                    QMutexLocker lock(&interrupt->mutex);
                    // When stop() came first, db stays null and the statement never runs; after
                    // this point, stop() interrupts the running statement.
                    interrupt->db = interrupt->stopped ? nullptr : MSqliteHandle::of(db);
                }
                if (interrupt->db) {
                    QSqlQuery query(db);
                    query.setForwardOnly(true);
                    ok = query.exec(sql);
                    while (ok && query.next())
                        rows << query.value(0).toString();
                    // An error met while stepping through the rows also makes ok false.
                    ok = ok && !query.lastError().isValid();
                }
                QMutexLocker lock(&interrupt->mutex);
                // The handle is cleared under the mutex before close, so stop() never interrupts a
                // connection that is closing.
                interrupt->db = nullptr;
            }
            db.close();
        }
        // The connection is removed outside the block that held `db`, once no handle to it is
        // left.
        QSqlDatabase::removeDatabase(connection);
        {
            QMutexLocker lock(&interrupt->mutex);
            // A stopped read hands nothing over, even rows that were read in full.
            if (interrupt->stopped)
                return;
        }
        // Queued to the owner's thread; the owner waits for this thread before it goes.
        QMetaObject::invokeMethod(
            this,
            [this, rows, ok, generation] {
                // A read started before a later start() has an older generation and emits nothing.
                if (generation == m_generation)
                    emit finished(rows, ok);
            },
            Qt::QueuedConnection);
    });
    m_thread->start();
}
