#include "MSqlTransaction.h"

#include "data/db/MSqlErrorText.h"
#include "data/db/MSqliteHandle.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <sqlite3.h>

namespace {

// The transactions opened by begin() and not yet ended, on the connection they were opened on.
int s_depth = 0;
sqlite3* s_owner = nullptr;
// SQLite rolled the owned transaction back by itself, as its rollback hook
// told; and the reason of the statement that made it, when exec() ran it.
bool s_ended = false;
QString s_endedCause;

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

// The owner's own ROLLBACK runs with no transaction counted any more.
void noteRollback(void* db)
{
    if (db == s_owner && s_depth > 0)
        s_ended = true;
}

void forgetTransaction()
{
    s_depth = 0;
    s_ended = false;
    s_endedCause.clear();
}

// The program's own statements around the work, which run whatever the work's state.
QString statement(const QString& sql)
{
    QSqlQuery query(QSqlDatabase::database());
    return query.exec(sql) ? QString() : MSqlErrorText::reason(query.lastError());
}

QString endedReason()
{
    const QString text = tr("baza danych wycofała całą zmianę po błędzie, nic z niej nie zostało zapisane");
    return s_endedCause.isEmpty() ? text : text + QStringLiteral(": ") + s_endedCause;
}

// What exec() tells of a statement that ran (`ran`) or failed; the failure
// that ended the work's transaction is remembered as its cause.
QString outcome(bool ran, const QSqlQuery& query)
{
    if (ran)
        return QString();
    const QString reason = MSqlErrorText::reason(query.lastError());
    if (MSqlTransaction::ended() && s_endedCause.isEmpty())
        s_endedCause = reason;
    return reason;
}

// A savepoint's name only has to match its own release: nested ones may share it.
const QString savepoint = QStringLiteral("msql_work");

QString openTransaction(const QString& beginSql)
{
    sqlite3* db = handle();
    // Nested in work whose transaction ended: a savepoint could only open a
    // new transaction, and what the work writes next would be kept alone.
    if (MSqlTransaction::ended())
        return endedReason();
    if (db != s_owner || !inTransaction(db)) {
        s_owner = db;
        forgetTransaction();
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
    const QString error = statement(beginSql);
    if (error.isEmpty()) {
        s_depth = 1;
        if (db)
            sqlite3_rollback_hook(db, noteRollback, db);
    }
    return error;
}

} // namespace

QString MSqlTransaction::begin()
{
    return openTransaction(QStringLiteral("BEGIN"));
}

QString MSqlTransaction::beginWriting()
{
    return openTransaction(QStringLiteral("BEGIN IMMEDIATE"));
}

QString MSqlTransaction::commit()
{
    sqlite3* db = handle();
    if (db != s_owner || s_depth == 0)
        return tr("nie ma transakcji do zatwierdzenia");
    if (ended()) {
        const QString reason = endedReason();
        if (--s_depth == 0)
            forgetTransaction();
        return reason;
    }
    if (s_depth > 1) {
        --s_depth;
        const QString error = statement(QStringLiteral("RELEASE ") + savepoint);
        return error;
    }
    s_depth = 0;
    QString error = statement(QStringLiteral("COMMIT"));
    // A commit that failed keeps the transaction open (another program's
    // lock); it must not stay so, or every later write would go into it.
    if (!error.isEmpty() && inTransaction(db))
        statement(QStringLiteral("ROLLBACK"));
    forgetTransaction();
    return error;
}

QString MSqlTransaction::rollback()
{
    sqlite3* db = handle();
    if (db != s_owner || s_depth == 0)
        return tr("nie ma transakcji do wycofania");
    if (ended()) {
        // SQLite has undone it all already.
        if (--s_depth == 0)
            forgetTransaction();
        return QString();
    }
    if (s_depth > 1) {
        --s_depth;
        const QString error = statement(QStringLiteral("ROLLBACK TO ") + savepoint);
        const QString released = statement(QStringLiteral("RELEASE ") + savepoint);
        return error.isEmpty() ? released : error;
    }
    forgetTransaction();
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

bool MSqlTransaction::ended()
{
    sqlite3* db = handle();
    return s_depth > 0 && db && db == s_owner && (s_ended || !inTransaction(db));
}

bool MSqlTransaction::cannotGoOn()
{
    return ended() || MSqlErrorText::lastFailureIsFile();
}

QString MSqlTransaction::exec(QSqlQuery& query)
{
    return ended() ? endedReason() : outcome(query.exec(), query);
}

QString MSqlTransaction::exec(QSqlQuery& query, const QString& sql)
{
    return ended() ? endedReason() : outcome(query.exec(sql), query);
}
