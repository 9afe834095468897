/*
 * Keeps invoice.buyer_order filled with a Polish sort key of the buyer's firm name. fill() writes
 * every missing key in one UPDATE, and complete() checks that none is missing. refreshAtStart()
 * compares the collation version stored in buyer_order_collation with the current one. When they
 * differ it empties all keys and records the new version, then calls fill(). The lookups of
 * documents still lacking a key go through the index invoice__buyer_order_missing.
 */
#include "data/db/MBuyerOrderKeys.h"

#include "data/db/MSqlTransaction.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

namespace MBuyerOrderKeys {

// Spliced into IN (...) as it stands, so it must stay a comma-separated list of numbers.
const char* const duplicateKinds = "5,6,7,8,10,13,14,17,18,21,22,25,26,29,30";

QString fill()
{
    // The documents without a key are found through the index that holds only them.
    QSqlQuery query;
    // A duplicate takes its parent's id_buyer through id_parent_invoice; when no buyer row
    // matches, the firm subquery yields NULL.
    return MSqlTransaction::exec(
        query,
        QStringLiteral("UPDATE invoice INDEXED BY invoice__buyer_order_missing SET buyer_order = "
                       "polish_sort_key((SELECT b.firm FROM invoice_buyer b WHERE b.id = CASE WHEN "
                       "invoice.invoice_kind IN (%1) THEN (SELECT p.id_buyer FROM invoice p "
                       "WHERE p.id = invoice.id_parent_invoice) ELSE invoice.id_buyer END)) "
                       "WHERE buyer_order IS NULL")
            .arg(QLatin1String(duplicateKinds)));
}

bool complete(const QSqlDatabase& db)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    // Through the index of the documents without a key: one look-up, however many have theirs.
    return query.exec(QStringLiteral("SELECT NOT EXISTS (SELECT 1 FROM invoice INDEXED BY invoice__buyer_order_missing "
                                     "WHERE buyer_order IS NULL)"))
        && query.next() && query.value(0).toBool();
}

QString refreshAtStart()
{
    QString failure;
    MSqlTransaction::runStep(
        [] {
            QSqlQuery query;
            QString error = MSqlTransaction::exec(
                query, QStringLiteral("SELECT polish_collation_version(), (SELECT version FROM buyer_order_collation "
                                      "WHERE id = 1)"));
            // A SELECT that ran but returned no row is reported under the function's name.
            if (!error.isEmpty() || !query.next())
                return error.isEmpty() ? QStringLiteral("polish_collation_version()") : error;
            const QString version = query.value(0).toString();
            const bool sameVersion = query.value(1).toString() == version;
            // Ends the SELECT before the same query object runs the UPDATE.
            query.finish();
            if (!sameVersion) {
                // Every key is emptied, so fill() below rewrites all of them within the same step.
                error = MSqlTransaction::exec(
                    query, QStringLiteral("UPDATE invoice SET buyer_order = NULL WHERE buyer_order IS NOT NULL"));
                if (!error.isEmpty())
                    return error;
                // INSERT OR REPLACE on id 1 keeps a single row holding the version the keys now
                // follow.
                query.prepare(QStringLiteral(
                    "INSERT OR REPLACE INTO buyer_order_collation (id, version) VALUES (1, :version)"));
                query.bindValue(QStringLiteral(":version"), version);
                error = MSqlTransaction::exec(query);
                if (!error.isEmpty())
                    return error;
            }
            return fill();
        },
        &failure);
    return failure;
}

} // namespace MBuyerOrderKeys
