#pragma once

#include <QPair>
#include <QStringList>
#include <QVector>

struct sqlite3;

// The statements that the default connection runs while it lives, and the rows they return.
class MTestStatementTrace
{
public:
    MTestStatementTrace();
    ~MTestStatementTrace();
    MTestStatementTrace(const MTestStatementTrace&) = delete;
    MTestStatementTrace& operator=(const MTestStatementTrace&) = delete;

    QStringList statements;
    int rows = 0;
    // The rows of statements that return more than one column.
    int widerRows = 0;
    // The steps of SQLite's machine through statements of one column (counts, keys): a
    // count steps through every row it counts.
    qint64 narrowSteps = 0;
    // The steps of the statements of one column whose SQL contains `part`.
    qint64 narrowStepsOf(const QString& part) const;

private:
    static int traced(unsigned event, void* context, void* statement, void* detail);

    sqlite3* m_db;
    // Each run of a statement of one column: its SQL and its steps.
    QVector<QPair<QString, qint64>> m_narrowRuns;
};
