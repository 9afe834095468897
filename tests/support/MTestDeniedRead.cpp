/*
 * Installs an SQLite authorizer on the default connection's raw handle that denies reading one
 * table's column, and removes it when the object goes. The denied pair is kept in a single
 * namespace variable, so the pointer handed to SQLite stays valid for the whole process.
 */
#include "MTestDeniedRead.h"

#include "data/db/MSqliteHandle.h"

#include <QPair>
#include <QSqlDatabase>

#include <sqlite3.h>

namespace {

int denyRead(void* data, int action, const char* table, const char* column, const char*, const char*)
{
    const auto* denied = static_cast<const QPair<QString, QString>*>(data);
    // Reads not tied to a table and column come with null names and pass.
    if (action == SQLITE_READ && table && column && denied->first == QLatin1String(table)
        && denied->second == QLatin1String(column))
        return SQLITE_DENY;
    return SQLITE_OK;
}

sqlite3* defaultHandle()
{
    return MSqliteHandle::of(QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false));
}

// The table and column the authorizer reads; it outlives every object that sets it.
QPair<QString, QString> deniedColumn;

} // namespace

MTestDeniedRead::MTestDeniedRead(const QString& table, const QString& column)
{
    sqlite3* handle = defaultHandle();
    if (!handle)
        return;
    deniedColumn = qMakePair(table, column);
    m_active = sqlite3_set_authorizer(handle, denyRead, &deniedColumn) == SQLITE_OK;
}

MTestDeniedRead::~MTestDeniedRead()
{
    if (sqlite3* handle = defaultHandle(); handle && m_active)
        sqlite3_set_authorizer(handle, nullptr, nullptr);
}

bool MTestDeniedRead::isActive() const
{
    return m_active;
}
