#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

struct sqlite3;
struct sqlite3_stmt;

// Statements of the import's own work on its connection, each prepared and
// run at once; the first failure is kept, in Polish, and every statement
// after it is skipped: what is built on a failed step is not built.
class MImportStatements
{
public:
    explicit MImportStatements(sqlite3* db);

    bool run(const QByteArray& sql);
    // Runs `sql`, calling `row` for each row of its result.
    bool each(const QByteArray& sql, const std::function<void(sqlite3_stmt*)>& row);
    // The first column of the first row as an integer; 0 when there is none.
    qint64 number(const QByteArray& sql);

    // The rows the last statement changed.
    qint64 changes() const;
    // Why the first failed statement failed; empty while none has.
    QString error() const { return m_error; }

private:
    sqlite3* m_db;
    QString m_error;
};
