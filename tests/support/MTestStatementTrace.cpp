/*
 * Registers a SQLite trace callback on the default connection for the life of the object. Each
 * event is routed to traced(), which collects the statements, counts the rows, and sums the VM
 * steps of single-column statements.
 */
#include "MTestStatementTrace.h"

#include "data/db/MSqliteHandle.h"

#include <QSqlDatabase>

#include <sqlite3.h>

MTestStatementTrace::MTestStatementTrace()
    : m_db(MSqliteHandle::of(QSqlDatabase::database()))
{
    sqlite3_trace_v2(m_db, SQLITE_TRACE_STMT | SQLITE_TRACE_ROW | SQLITE_TRACE_PROFILE, &MTestStatementTrace::traced,
                     this);
}

MTestStatementTrace::~MTestStatementTrace()
{
    // Unregistering keeps SQLite from calling back into a destroyed object.
    sqlite3_trace_v2(m_db, 0, nullptr, nullptr);
}

qint64 MTestStatementTrace::narrowStepsOf(const QString& part) const
{
    qint64 steps = 0;
    // With runs ("SELECT count(*) FROM a", 40) and ("SELECT id FROM b", 5), the part "count" gives
    // 40.
    for (const QPair<QString, qint64>& run : m_narrowRuns) {
        if (run.first.contains(part))
            steps += run.second;
    }
    return steps;
}

int MTestStatementTrace::traced(unsigned event, void* context, void* statement, void* /*detail*/)
{
    auto* trace = static_cast<MTestStatementTrace*>(context);
    auto* stmt = static_cast<sqlite3_stmt*>(statement);
    // A row event fires once for each row a statement returns.
    if (event == SQLITE_TRACE_ROW) {
        ++trace->rows;
        if (sqlite3_column_count(stmt) > 1)
            ++trace->widerRows;
    } else if (event == SQLITE_TRACE_PROFILE) {
        // Read and set back to 0: a statement prepared once counts each run on its own.
        const int steps = sqlite3_stmt_status(stmt, SQLITE_STMTSTATUS_VM_STEP, 1);
        if (sqlite3_column_count(stmt) == 1) {
            trace->narrowSteps += steps;
            trace->m_narrowRuns.append({QString::fromUtf8(sqlite3_sql(stmt)), steps});
        }
    } else {
        // A statement is starting: its step counter is reset, so the profile event that follows
        // reads only this run's steps.
        sqlite3_stmt_status(stmt, SQLITE_STMTSTATUS_VM_STEP, 1);
        trace->statements << QString::fromUtf8(sqlite3_sql(stmt));
    }
    // SQLite ignores the value that a trace callback returns.
    return 0;
}
