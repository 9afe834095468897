#pragma once

#include <QString>

struct sqlite3;
struct sqlite3_context;
struct sqlite3_value;
class QSqlDatabase;

// The sqlite3 connection behind a QSqlDatabase of Qt's SQLite driver, for
// registering our own SQL functions and collations on it.
class MSqliteHandle
{
public:
    // nullptr unless `db` is an open connection of Qt's SQLite driver.
    static sqlite3* of(const QSqlDatabase& db);

    using Function = void (*)(sqlite3_context*, int, sqlite3_value**);
    // Registers `function` on `db` as the SQL function `name` of `argc` arguments
    // in UTF-8, deterministic unless told. False, with the reason in `errorText`
    // when given, if `db` is not an open connection of Qt's SQLite driver or
    // SQLite refused it.
    static bool addFunction(const QSqlDatabase& db, const char* name, int argc, Function function,
                            QString* errorText, bool deterministic = true);
};
