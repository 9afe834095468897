#pragma once

#include "data/db/MDataMessage.h"
#include "data/db/MDbBackup.h"

#include <QCoreApplication>
#include <QString>

struct sqlite3;

// The day's check and copy of a start that does not wait for them: SQLite's
// quick check of every page and, when it finds nothing wrong, the day's copy,
// both inside the one read transaction of a connection of their own
// (MDbStartReads), so that the copy is the database as checked.
class MDbDailyCheck
{
    Q_DECLARE_TR_FUNCTIONS(MDbDailyCheck)

public:
    struct Result
    {
        // What the check found, in SQLite's words, one finding a line; empty when every page is sound.
        QString damage;
        // Failed with an empty message when no copy was tried.
        MDbBackup::Result backup;
    };

    // Checks the database file `source` through `db` and copies it to `target` when sound.
    static Result run(sqlite3* db, const QString& source, const QString& target);

    // What the user is told of a damaged file found after the start's own writes; SQLite's
    // words of `damage` go into the box's details.
    static MDataMessage damaged(const QString& path, const QString& damage);
};
