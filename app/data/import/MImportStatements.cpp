/*
 * Runs the import's own statements on one connection, each prepared, stepped to its end and
 * finalized in one call, keeping the first error.
 */
#include "data/import/MImportStatements.h"

#include "data/db/MSqlErrorText.h"

#include <sqlite3.h>

MImportStatements::MImportStatements(sqlite3* db)
    : m_db(db)
{
}

bool MImportStatements::run(const QByteArray& sql)
{
    return each(sql, nullptr);
}

bool MImportStatements::each(const QByteArray& sql, const std::function<void(sqlite3_stmt*)>& row)
{
    // Once an error is kept, later statements are not even prepared.
    if (!m_error.isEmpty())
        return false;
    sqlite3_stmt* statement = nullptr;
    int status = sqlite3_prepare_v2(m_db, sql.constData(), sql.size(), &statement, nullptr);
    // A failed prepare never enters the loop, so its status is recorded as the error.
    while (status == SQLITE_OK || status == SQLITE_ROW) {
        status = sqlite3_step(statement);
        if (status == SQLITE_ROW && row)
            row(statement);
    }
    if (status != SQLITE_DONE)
        m_error = MSqlErrorText::reason(sqlite3_extended_errcode(m_db), QString::fromUtf8(sqlite3_errmsg(m_db)));
    sqlite3_finalize(statement);
    return m_error.isEmpty();
}

qint64 MImportStatements::number(const QByteArray& sql)
{
    qint64 value = 0;
    // Every row is still stepped, but only the first one is read.
    bool first = true;
    each(sql, [&](sqlite3_stmt* statement) {
        if (first)
            value = sqlite3_column_int64(statement, 0);
        first = false;
    });
    return value;
}

// Counts rows of the connection's most recent INSERT, UPDATE or DELETE.
qint64 MImportStatements::changes() const
{
    return sqlite3_changes(m_db);
}
