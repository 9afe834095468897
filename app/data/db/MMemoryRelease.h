#pragma once

#include <QSqlDatabase>
#include <QtGlobal>

// Gives back to the system the memory that large work leaves in the process: the
// pages SQLite keeps cached for a connection, and the heap that they and the work
// leave free, which the C library otherwise keeps resident for later allocations.
// Trimming the heap costs by its free blocks rather than by what it gives back, so
// each use says how much it takes to be worth it. An invalid `db` stands for the
// default connection, as for QSqlQuery; a connection that is closed is left closed.
class MMemoryRelease
{
public:
    // After a piece of work over the whole database or a large part of it (a repair,
    // an import, an upgrade, a register, a statement, a list's CSV): gives back all
    // of it unless it comes to little.
    static void afterLargeWork(const QSqlDatabase& db = QSqlDatabase());
    // Before a piece of work that is large or small by what it is given (a file of
    // the selected documents): what is resident, for afterWork.
    static qint64 beforeWork();
    // After such work: gives back all of it, as afterLargeWork, when the work itself
    // left much more resident than `before`, by the pages it read or wrote and the
    // heap it took. Otherwise what earlier work left stays: the pages cached for the
    // next action, the free heap for its allocations, and the work pays no release
    // that grows with them.
    static void afterWork(qint64 before, const QSqlDatabase& db = QSqlDatabase());
    // After a sort of a whole list, which a user repeats: gives back only when much
    // has been left, as the sort of a large list leaves; otherwise the pages stay
    // cached for the next sort and the free heap for its allocations.
    static void afterSort(const QSqlDatabase& db);

    // The bytes SQLite keeps cached for `db`'s pages.
    static qint64 cachedPages(const QSqlDatabase& db);
    // The bytes of the heap that lie free and still resident; the free bytes of the
    // heap where the process's resident memory cannot be read, 0 without the C
    // library's figures.
    static qint64 residentFreeHeap();

private:
    // Gives everything back when the cached pages and the resident free heap come
    // to at least `worth` bytes.
    static void giveBack(const QSqlDatabase& db, qint64 worth);
};
