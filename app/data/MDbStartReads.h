#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QObject;
struct sqlite3;

// The reads of a start that the window does not wait for: the daily check and
// backup, the filter trees' counts. Each runs on a worker thread, on a
// read-only connection of its own to the default connection's file, inside one
// read transaction. While any is open the default connection keeps the file
// locked only during its own transactions (NORMAL locking mode); a write that
// meets the readers' locks waits for them with the wait note shown. Once the
// last read has ended, the connection holds the file for itself again
// (EXCLUSIVE locking mode and the lock taken), so that no other program can
// open it.
class MDbStartReads
{
public:
    // Runs on the worker with the read's connection; returns what the window's
    // thread does with the result.
    using Work = std::function<std::function<void()>(sqlite3* db)>;

    // Reads may be started from now until close(); nothing without an open default connection.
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

    // Interrupts the running reads and waits for their workers; their results
    // are dropped and the default connection holds its file for itself again.
    static void cancel();

    // Called in the window's thread with true when a write begins to wait for
    // the reads, and with false once it went on.
    static void setWaitNote(const std::function<void(bool)>& note);
    // Runs on the worker before each read's work; a test holds a read back with it.
    static void setBeforeWork(const std::function<void()>& hook);

    // The first column of every row of `sql` as text; empty on an error.
    static QStringList firstColumn(sqlite3* db, const QString& sql);
};
