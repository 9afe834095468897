/*
 * Writes a statement's VAT summary. build() opens a transaction and inserts into
 * __invoice_vat_summary_id to get a fresh run id. fill() then reads each chosen document's kind
 * and parent and inserts one __invoice_vat_summary row per rate that MVatRateRows returns. Any
 * failing statement returns its reason, which undoes the whole run, so build() returns 0 rather
 * than a half-filled id. drop() deletes a run's rows and then its id row, again inside one
 * transaction.
 */
#include "data/MVatSummary.h"

#include "data/MDocKinds.h"
#include "data/MSqlTransaction.h"
#include "data/MVatRateRows.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

namespace {

// A value as the text it is stored from; a missing rate stands as `empty`.
QString boundText(const QVariant& value, const QString& empty)
{
    // A null column, such as a rate name left empty by the LEFT JOIN when no VAT row matches, is
    // stored as `empty`.
    return value.isNull() ? empty : value.toString();
}

} // namespace

int MVatSummary::build(const QList<int>& ids)
{
    if (ids.isEmpty())
        return 0;
    // Stays usable only when the transaction commits; otherwise build() returns 0 whatever was
    // assigned.
    int runId = 0;
    const bool built = MSqlTransaction::run([&] {
        QSqlQuery query;
        const QString error =
            MSqlTransaction::exec(query, QStringLiteral("INSERT INTO __invoice_vat_summary_id (id) VALUES (null)"));
        if (!error.isEmpty())
            return error;
        // The id this insert created, under which all the run's summary rows are filed.
        runId = query.lastInsertId().toInt();
        return fill(runId, ids);
    });
    return built ? runId : 0;
}

QString MVatSummary::fill(int runId, const QList<int>& ids)
{
    QSqlDatabase db = QSqlDatabase::database();

    // Ids with no invoice simply yield no row, and a repeated id still yields that invoice once,
    // since IN matches each row once.
    QStringList idTexts;
    for (int id : ids)
        idTexts << QString::number(id);
    QSqlQuery documents(db);
    documents.setForwardOnly(true);
    QString error = MSqlTransaction::exec(
        documents, QStringLiteral("SELECT id, id_parent_invoice, invoice_kind FROM invoice WHERE id IN (%1)")
                       .arg(idTexts.join(QLatin1Char(','))));
    if (!error.isEmpty())
        return error;

    QSqlQuery insert(db);
    insert.prepare(QStringLiteral(
        "INSERT INTO __invoice_vat_summary (id, id_invoice, vat_text, vat_kind, vat_val, netto, vat, brutto) "
        "VALUES (:id, :id_invoice, :vat_text, :vat_kind, :vat_val, :netto, :vat, :brutto) "));

    // AllRates keeps cancelled documents and every rate kind; only documents with id_currency 0
    // give rows.
    MVatRateRows rateRows(MVatRateRows::Scope::AllRates);
    const QString zero = QStringLiteral("0");
    const QString noName = QStringLiteral("");
    while (documents.next()) {
        const int id = documents.value(0).toInt();
        const int kind = documents.value(2).toInt();
        // A correction is read together with its parent, so its rows are the difference between
        // the two; for other kinds the parent id is not used.
        QSqlQuery& rows = rateRows.rows(id, kind, documents.value(1).toInt());
        error = MSqlTransaction::exec(rows);
        if (!error.isEmpty())
            return error;
        while (rows.next()) {
            // A summary row without amounts has nothing to keep.
            if (rows.value(3).isNull() && rows.value(4).isNull() && rows.value(5).isNull())
                continue;
            insert.bindValue(QStringLiteral(":id"), QString::number(runId));
            insert.bindValue(QStringLiteral(":id_invoice"), QString::number(id));
            insert.bindValue(QStringLiteral(":vat_text"), boundText(rows.value(0), noName));
            insert.bindValue(QStringLiteral(":vat_kind"), boundText(rows.value(1), zero));
            insert.bindValue(QStringLiteral(":vat_val"), boundText(rows.value(2), zero));
            insert.bindValue(QStringLiteral(":netto"), boundText(rows.value(3), zero));
            insert.bindValue(QStringLiteral(":vat"), boundText(rows.value(4), zero));
            insert.bindValue(QStringLiteral(":brutto"), boundText(rows.value(5), zero));
            error = MSqlTransaction::exec(insert);
            if (!error.isEmpty())
                return error;
        }
        // Releases the result set so the same prepared query can be bound and run for the next
        // document.
        rows.finish();
    }
    return QString();
}

void MVatSummary::drop(int runId)
{
    // 0, the result of a failed build, and negative ids are skipped without touching the database.
    if (runId < 1)
        return;
    // The outcome of run() is not returned; if a delete fails, both deletes are undone and the run
    // stays.
    MSqlTransaction::run([runId] {
        QSqlQuery query;
        for (const char* table : {"__invoice_vat_summary", "__invoice_vat_summary_id"}) {
            query.prepare(QStringLiteral("DELETE FROM ") + QLatin1String(table) + QStringLiteral(" WHERE id = :id"));
            query.bindValue(QStringLiteral(":id"), runId);
            const QString failure = MSqlTransaction::exec(query);
            if (!failure.isEmpty())
                return failure;
        }
        return QString();
    });
}
