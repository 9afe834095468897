#include "data/db/MMemoryRelease.h"

#include "data/db/MSqliteHandle.h"

#include <QFile>
#include <QList>

#include <sqlite3.h>
#include <unistd.h>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

constexpr qint64 megabyte = 1024 * 1024;
// Less than this after large work is what any work leaves; it counts a few MB that no
// trim gives back (free blocks smaller than a page, the threads' stacks).
constexpr qint64 largeWorkWorth = 16 * megabyte;
// A sort of 10 000 documents leaves 10-15 MB and one of 100 000 about 50 MB, much of
// it in blocks of a page, each trimmed by a call that takes up to a millisecond on a
// busy machine: as long as the sort. One of 300 000 leaves over 100 MB.
constexpr qint64 sortWorth = 64 * megabyte;

// The connection that a query made on `db` runs on: an invalid one stands for the
// default connection, as it does for QSqlQuery.
QSqlDatabase connectionOf(const QSqlDatabase& db)
{
    return db.isValid() ? db : QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false);
}

// The process's resident anonymous memory in bytes, -1 when it cannot be read:
// /proc/self/statm counts resident pages and, of them, those shared with files.
qint64 residentAnonymous()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readLine().simplified().split(' ');
    bool residentRead = false;
    bool sharedRead = false;
    const qint64 resident = fields.value(1).toLongLong(&residentRead);
    const qint64 shared = fields.value(2).toLongLong(&sharedRead);
    if (!residentRead || !sharedRead)
        return -1;
    return (resident - shared) * sysconf(_SC_PAGESIZE);
}

} // namespace

void MMemoryRelease::afterLargeWork(const QSqlDatabase& db)
{
    giveBack(db, largeWorkWorth);
}

qint64 MMemoryRelease::beforeWork()
{
    return residentAnonymous();
}

void MMemoryRelease::afterWork(qint64 before, const QSqlDatabase& db)
{
    // Without the kernel's figures the work counts as large, as it did before they were read.
    const qint64 after = residentAnonymous();
    if (before >= 0 && after >= 0 && after - before < largeWorkWorth)
        return;
    giveBack(db, largeWorkWorth);
}

void MMemoryRelease::afterSort(const QSqlDatabase& db)
{
    giveBack(db, sortWorth);
}

qint64 MMemoryRelease::cachedPages(const QSqlDatabase& db)
{
    sqlite3* handle = MSqliteHandle::of(connectionOf(db));
    int used = 0;
    int highest = 0;
    if (!handle || sqlite3_db_status(handle, SQLITE_DBSTATUS_CACHE_USED, &used, &highest, 0) != SQLITE_OK)
        return 0;
    return used;
}

qint64 MMemoryRelease::residentFreeHeap()
{
#ifdef __GLIBC__
    const struct mallinfo2 heap = mallinfo2();
    const qint64 anonymous = residentAnonymous();
    if (anonymous < 0)
        return qint64(heap.fordblks);
    // What is resident and not the C library's blocks in use: chiefly its free blocks.
    return qMax<qint64>(0, anonymous - qint64(heap.uordblks) - qint64(heap.hblkhd));
#else
    return 0;
#endif
}

void MMemoryRelease::giveBack(const QSqlDatabase& db, qint64 worth)
{
    // The heap's figures take a walk over its free blocks: not when the pages are enough.
    const qint64 cached = cachedPages(db);
    if (cached < worth && cached + residentFreeHeap() < worth)
        return;
    if (sqlite3* handle = MSqliteHandle::of(connectionOf(db)))
        sqlite3_db_release_memory(handle);
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}
