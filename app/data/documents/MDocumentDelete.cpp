/*
 * Checks whether other documents still point at a document, and deletes a document's rows from
 * invoice and its four dependent tables in one MSqlTransaction::run. The commit result of that run
 * goes back to the caller. The look-ups and the deletes run on Qt's default connection.
 */
#include "MDocumentDelete.h"

#include "data/db/MSqlTransaction.h"

#include <QSqlQuery>
#include <QVariant>
#include <QStringList>

namespace {

bool hasRow(const QString& sql, int id)
{
    QSqlQuery query;
    query.prepare(sql);
    query.bindValue(QStringLiteral(":id"), id);
    // A failed look-up keeps the document rather than risk an orphan.
    return !query.exec() || query.next();
}

} // namespace

bool MDocumentDelete::isReferenced(int id)
{
    // Parents and joins are checked in turn, and the second look-up runs only when the first found
    // nothing. Each one stops at its first matching row.
    return hasRow(QStringLiteral("SELECT 1 FROM invoice WHERE id_parent_invoice = :id LIMIT 1"), id)
        || hasRow(QStringLiteral("SELECT 1 FROM invoice_join WHERE id_invoice_join = :id LIMIT 1"), id);
}

MSqlCommit MDocumentDelete::remove(int id)
{
    static const QStringList statements = {
        QStringLiteral("DELETE FROM invoice WHERE id = :id"),
        QStringLiteral("DELETE FROM invoice_correct_misc WHERE id_invoice = :id"),
        QStringLiteral("DELETE FROM invoice_product_misc WHERE id_invoice = :id"),
        QStringLiteral("DELETE FROM invoice_join WHERE id_invoice = :id"),
        QStringLiteral("DELETE FROM invoice_summary_vat WHERE id_invoice = :id"),
    };
    return MSqlTransaction::run(
        [id]() {
            // The first statement whose exec returns an error text ends the lambda with that text,
            // and the remaining deletes are not run. An empty string tells MSqlTransaction::run
            // that all five succeeded.
            for (const QString& sql : statements) {
                QSqlQuery query;
                query.prepare(sql);
                query.bindValue(QStringLiteral(":id"), id);
                const QString error = MSqlTransaction::exec(query);
                if (!error.isEmpty())
                    return error;
            }
            return QString();
        });
}
