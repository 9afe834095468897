#pragma once

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

class QObject;
struct sqlite3;

// The reads that the window does not wait for: at the start the daily check and
// backup and the filter trees' counts, later a filter tree counted again. Each
// runs on a worker thread, on a read-only connection of its own to the default
// connection's file, inside one read transaction. While any is open the default
// connection keeps the file locked only during its own transactions (NORMAL
// locking mode); a write that meets the lock of a read that holds (the daily
// check) waits for it with the wait note shown, one that meets a read that
// yields (a count) stops that read and goes on as soon as its lock is gone.
// Once the last read has ended, the connection holds the file for itself again
// (EXCLUSIVE locking mode and the lock taken), so that no other program can
// open it.
class MDbStartReads
{
public:
    // Runs on the worker with the read's connection; returns what the window's
    // thread does with the result.
    using Work = std::function<std::function<void()>(sqlite3* db)>;

    // Reads may be started from now until close(); nothing without an open default connection.
    // Reads that yield may also be started after close(), until cancel().
    static void open();
    // No reads start any more; the phase ends when those running have ended.
    static void close();
    // Between open() and close().
    static bool accepting();
    // Reads accepted or still running.
    static bool active();

    // Starts `work` on a worker. Its read lock is taken here, in the window's
    // thread: a worker that asked for it while the default connection waits to
    // commit would never get it. What the work returns runs in the window's
    // thread unless `context` is gone by then. False when reads are not
    // accepted or the read could not begin: the caller reads as usual.
    static bool start(QObject* context, const Work& work);
    // As start(), for a read that a write of the default connection stops: its
    // statements then fail with SQLITE_INTERRUPT and the work is expected to
    // tell so, so that its caller reads again. After close() it opens the phase
    // again for itself, which ends with it; false outside open() .. cancel(), or
    // while the default connection is inside a transaction.
    static bool startYielding(QObject* context, const Work& work);

    // Whether a write of the default connection has asked the read that yields on
    // `reader` to stop; false for any other connection.
    static bool stopAsked(sqlite3* reader);

    // Interrupts the running reads and waits for their workers; their results
    // are dropped and the default connection holds its file for itself again.
    static void cancel();

    // Called in the window's thread with true when a write begins to wait for
    // the reads, and with false once it went on.
    static void setWaitNote(const std::function<void(bool)>& note);
    // Runs on the worker before each read's work with the read's stop flag (null
    // for a read that holds); a test holds a read back with it.
    using Hook = std::function<void(const std::atomic<bool>* stop)>;
    static void setBeforeWork(const Hook& hook);

    // How a read of firstColumn() went.
    enum class Outcome { Read, Stopped, Failed };
    // The first column of every row of `sql` as text; empty when it was not
    // read to its end, and then `outcome` (when given) tells why.
    static QStringList firstColumn(sqlite3* db, const QString& sql, Outcome* outcome = nullptr);

private:
    struct Phase;
    // The one state of the reads, made at its first use and kept until the program ends.
    static Phase& phase();
};
