#pragma once

#include <QString>

#include <functional>

class QSqlQuery;

// Writes that go in as a whole or not at all, on the default connection.
// Every transaction of the program is opened and ended here, so that it is
// known which of them a caller owns: a connection found inside a transaction
// that nobody opened here (a commit that failed and was never rolled back)
// would take every later write into a transaction nobody commits.
namespace MSqlTransaction {

// Opens a transaction owned by the caller, who ends it with commit() or
// rollback(). Inside one that a caller opened, a savepoint of it. Inside a
// transaction nobody owns, that transaction is rolled back and the caller's
// write refused. Empty text when it opened, else the reason in Polish.
QString begin();

// Ends the caller's transaction (or savepoint) by keeping its writes. A commit
// that fails, after the busy handler's wait for another program's lock, is
// rolled back: the reason in Polish comes back and nothing stays open.
QString commit();

// Undoes and ends the caller's transaction (or savepoint); empty text when it did.
QString rollback();

// Runs `work` between begin() and commit(); `work` returns the reason of its
// first failure, or empty text when all its statements ran. On any failure
// the work's writes are undone and `errorText` (when given) receives the reason.
bool run(const std::function<QString()>& work, QString* errorText = nullptr);

// True while the connection is in autocommit mode: no transaction is open.
bool isIdle();

// Executes a prepared or plain query: empty text when it ran, else the reason in Polish.
QString exec(QSqlQuery& query);
QString exec(QSqlQuery& query, const QString& sql);

} // namespace MSqlTransaction
