#include "MSqlTransaction.h"

#include "data/MSqlErrorText.h"
#include "data/MSqliteHandle.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <sqlite3.h>

namespace {

// The transactions opened by begin() and not yet ended, on the connection they were opened on.
int s_depth = 0;
sqlite3* s_owner = nullptr;

QString tr(const char* text)
{
    return QCoreApplication::translate("MSqlTransaction", text);
}

sqlite3* handle()
{
    return MSqliteHandle::of(QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false));
}

// SQLite itself knows whether a transaction is open; asking it beats trying a
// BEGIN and reading its refusal, which would also fail for other reasons.
bool inTransaction(sqlite3* db)
{
    return db && sqlite3_get_autocommit(db) == 0;
}

QString statement(const QString& sql)
{
    QSqlQuery query(QSqlDatabase::database());
    return MSqlTransaction::exec(query, sql);
}

// A savepoint's name only has to match its own release: nested ones may share it.
const QString savepoint = QStringLiteral("msql_work");

} // namespace

QString MSqlTransaction::begin()
{
    sqlite3* db = handle();
    if (db != s_owner || !inTransaction(db)) {
        // A transaction its owner saw end (SQLite rolls back by itself on
        // some errors) leaves nothing open to nest in.
        s_owner = db;
        s_depth = 0;
    }
    if (s_depth > 0) {
        const QString error = statement(QStringLiteral("SAVEPOINT ") + savepoint);
        if (error.isEmpty())
            ++s_depth;
        return error;
    }
    if (inTransaction(db)) {
        const QString error = statement(QStringLiteral("ROLLBACK"));
        return tr("Połączenie z bazą danych było w transakcji, której program nie zakończył; "
                  "program ją wycofał, a ta zmiana nie została zapisana. Spróbuj ponownie.")
            + (error.isEmpty() ? QString() : QLatin1Char(' ') + error);
    }
    const QString error = statement(QStringLiteral("BEGIN"));
    if (error.isEmpty())
        s_depth = 1;
    return error;
}

QString MSqlTransaction::commit()
{
    sqlite3* db = handle();
    if (db != s_owner || s_depth == 0)
        return tr("nie ma transakcji do zatwierdzenia");
    if (s_depth > 1) {
        --s_depth;
        const QString error = statement(QStringLiteral("RELEASE ") + savepoint);
        return error;
    }
    QString error = statement(QStringLiteral("COMMIT"));
    // A commit that failed keeps the transaction open (another program's
    // lock); it must not stay so, or every later write would go into it.
    if (!error.isEmpty() && inTransaction(db))
        statement(QStringLiteral("ROLLBACK"));
    s_depth = 0;
    return error;
}

QString MSqlTransaction::rollback()
{
    sqlite3* db = handle();
    if (db != s_owner || s_depth == 0)
        return tr("nie ma transakcji do wycofania");
    if (s_depth > 1) {
        --s_depth;
        const QString error = statement(QStringLiteral("ROLLBACK TO ") + savepoint);
        const QString released = statement(QStringLiteral("RELEASE ") + savepoint);
        return error.isEmpty() ? released : error;
    }
    s_depth = 0;
    return inTransaction(db) ? statement(QStringLiteral("ROLLBACK")) : QString();
}

bool MSqlTransaction::run(const std::function<QString()>& work, QString* errorText)
{
    QString error = begin();
    if (error.isEmpty()) {
        error = work();
        if (error.isEmpty())
            error = commit();
        else
            rollback();
    }
    if (errorText)
        *errorText = error;
    return error.isEmpty();
}

bool MSqlTransaction::isIdle()
{
    return !inTransaction(handle());
}

QString MSqlTransaction::exec(QSqlQuery& query)
{
    return query.exec() ? QString() : MSqlErrorText::reason(query.lastError());
}

QString MSqlTransaction::exec(QSqlQuery& query, const QString& sql)
{
    return query.exec(sql) ? QString() : MSqlErrorText::reason(query.lastError());
}
