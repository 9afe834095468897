#include "MTestStatementTrace.h"

#include "data/db/MSqliteHandle.h"

#include <QSqlDatabase>

#include <sqlite3.h>

MTestStatementTrace::MTestStatementTrace()
    : m_db(MSqliteHandle::of(QSqlDatabase::database()))
{
    sqlite3_trace_v2(m_db, SQLITE_TRACE_STMT | SQLITE_TRACE_ROW, &MTestStatementTrace::traced, this);
}

MTestStatementTrace::~MTestStatementTrace()
{
    sqlite3_trace_v2(m_db, 0, nullptr, nullptr);
}

int MTestStatementTrace::traced(unsigned event, void* context, void* statement, void* /*detail*/)
{
    auto* trace = static_cast<MTestStatementTrace*>(context);
    if (event == SQLITE_TRACE_ROW) {
        ++trace->rows;
        if (sqlite3_column_count(static_cast<sqlite3_stmt*>(statement)) > 1)
            ++trace->widerRows;
    } else
        trace->statements << QString::fromUtf8(sqlite3_sql(static_cast<sqlite3_stmt*>(statement)));
    return 0;
}
