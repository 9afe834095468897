#include "data/db/MSqliteHandle.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QVariant>

#include <sqlite3.h>

sqlite3* MSqliteHandle::of(const QSqlDatabase& db)
{
    const QVariant handle = db.isOpen() ? db.driver()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(handle.constData());
}

bool MSqliteHandle::addFunction(const QSqlDatabase& db, const char* name, int argc, Function function,
                                QString* errorText, bool deterministic)
{
    sqlite3* handle = of(db);
    const int flags = deterministic ? SQLITE_UTF8 | SQLITE_DETERMINISTIC : SQLITE_UTF8;
    const int rc = handle ? sqlite3_create_function_v2(handle, name, argc, flags, nullptr, function, nullptr,
                                                       nullptr, nullptr)
                          : SQLITE_MISUSE;
    if (rc == SQLITE_OK)
        return true;
    if (errorText)
        *errorText = handle ? QStringLiteral("%1/%2: %3")
                                  .arg(QLatin1String(name))
                                  .arg(argc)
                                  .arg(QString::fromUtf8(sqlite3_errmsg(handle)))
                            : QStringLiteral("not an open SQLite connection");
    return false;
}
