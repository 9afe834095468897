/*
 * Writes the VAT amounts of chosen documents, one row per document and rate, into
 * __invoice_vat_summary under a run id taken from __invoice_vat_summary_id, or sums them per rate
 * in a temporary table without keeping a run. forEachDocument reads each document's id, kind and
 * parent; MVatRateRows gives a bound query of its rate rows; insertRowsWith copies those rows into
 * a prepared insert. An Exec decides how each statement runs: inside MSqlTransaction's step on the
 * default connection, or directly on a separate connection. build() and buildSales() write runs
 * that drop() later deletes, while sumsOn() fills temp.sums_of_rates, reads its groups and empties
 * it again.
 */
#include "data/tax/MVatSummary.h"

#include "data/tax/MJpkSelection.h"
#include "data/db/MSqlErrorText.h"
#include "data/db/MSqlTransaction.h"
#include "data/tax/MVatRateRows.h"

#include <QCoreApplication>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include <functional>

namespace {

// A value as the text it is stored from; a missing rate stands as `empty`.
QString boundText(const QVariant& value, const QString& empty)
{
    // A null name becomes the given text, for example "" for vat_text or "0" for kind, value and
    // amounts.
    return value.isNull() ? empty : value.toString();
}

// The ids are ints, so the text holds only numbers and commas, e.g. {3, 7, 12} gives "3,7,12",
// which is pasted into an IN list rather than bound.
QString idListText(const QList<int>& ids)
{
    QStringList idTexts;
    for (int id : ids)
        idTexts << QString::number(id);
    return idTexts.join(QLatin1Char(','));
}

// Inside a transaction: a new run id, or 0 with `error` set.
int newRun(QString* error)
{
    // Inserting a null id lets SQLite assign the next one, which lastInsertId() returns and which
    // tags every row of the run.
    QSqlQuery run;
    *error = MSqlTransaction::exec(run, QStringLiteral("INSERT INTO __invoice_vat_summary_id (id) VALUES (null)"));
    return error->isEmpty() ? run.lastInsertId().toInt() : 0;
}

// What a sales summary of `selected` documents leaves out, for its note; empty when nothing.
QString leftOutNote(const MJpkSelection& selection, int selected)
{
    // A selection that leaves nothing out gives no note.
    if (selection.leftOutCount() < 1)
        return QString();
    return QCoreApplication::translate("MVatSummary", "Podsumowanie nie obejmuje %1 z %2 zaznaczonych "
                                                      "dokumentów, których nie ujmuje rejestr VAT (%3).")
        .arg(selection.leftOutCount())
        .arg(selected)
        .arg(selection.leftOutReasons());
}

// Runs `each` for every document of `ids` with its id, kind and parent, in the
// order the database returns them; stops at the first error and returns it.
// Runs a prepared query: inside the default connection's transactions, or alone on a
// connection of its own beside the window's; the reason of a failure, empty when it ran.
using Exec = std::function<QString(QSqlQuery&)>;

QString execInTransaction(QSqlQuery& query)
{
    // Failures come back as MSqlTransaction's text, inside the step runStep() opened.
    return MSqlTransaction::exec(query);
}

QString execAlone(QSqlQuery& query)
{
    // No transaction wraps this; the reason is worded for a connection beside the window's.
    return query.exec() ? QString() : MSqlErrorText::reasonBesideWindow(query.lastError());
}

// Declared ahead so the helpers below can share one Exec-taking inserter with
// MVatSummary::insertRows.
QString insertRowsWith(QSqlQuery& insert, QSqlQuery& rows, int runId, int id, const Exec& exec);

// `ids` must not be empty, as "IN ()" would be sent; every caller checks first. A duplicated id
// still yields one row. The query reads id, parent, kind, but `each` takes id, kind, parent, hence
// the swapped value() indexes.
QString forEachDocument(const QList<int>& ids, const std::function<QString(int, int, int)>& each,
                        const QSqlDatabase& db = QSqlDatabase::database(), const Exec& exec = execInTransaction)
{
    QSqlQuery documents(db);
    documents.setForwardOnly(true);
    documents.prepare(
        QStringLiteral("SELECT id, id_parent_invoice, invoice_kind FROM invoice WHERE id IN (%1)").arg(idListText(ids)));
    QString error = exec(documents);
    while (error.isEmpty() && documents.next())
        error = each(documents.value(0).toInt(), documents.value(2).toInt(), documents.value(1).toInt());
    return error;
}

} // namespace

// The placeholders are the ones insertRowsWith() binds.
QString MVatSummary::insertSql(const QString& table)
{
    return QStringLiteral("INSERT INTO ") + table
           + QStringLiteral(" (id, id_invoice, vat_text, vat_kind, vat_val, netto, vat, brutto) "
                            "VALUES (:id, :id_invoice, :vat_text, :vat_kind, :vat_val, :netto, :vat, :brutto) ");
}

namespace {

QString insertRowsWith(QSqlQuery& insert, QSqlQuery& rows, int runId, int id, const Exec& exec)
{
    const QString zero = QStringLiteral("0");
    // The rows query is shared between documents, so it is run again here each time after
    // rebinding.
    QString error = exec(rows);
    while (error.isEmpty() && rows.next()) {
        // A summary row without amounts has nothing to keep.
        if (rows.value(3).isNull() && rows.value(4).isNull() && rows.value(5).isNull())
            continue;
        // Every value is bound as text, and the column affinities of the target table convert them
        // back.
        insert.bindValue(QStringLiteral(":id"), QString::number(runId));
        insert.bindValue(QStringLiteral(":id_invoice"), QString::number(id));
        insert.bindValue(QStringLiteral(":vat_text"), boundText(rows.value(0), QString(QLatin1String(""))));
        insert.bindValue(QStringLiteral(":vat_kind"), boundText(rows.value(1), zero));
        insert.bindValue(QStringLiteral(":vat_val"), boundText(rows.value(2), zero));
        insert.bindValue(QStringLiteral(":netto"), boundText(rows.value(3), zero));
        insert.bindValue(QStringLiteral(":vat"), boundText(rows.value(4), zero));
        insert.bindValue(QStringLiteral(":brutto"), boundText(rows.value(5), zero));
        error = exec(insert);
    }
    // Releases the result set so MVatRateRows can rebind and rerun the same query for the next
    // document.
    rows.finish();
    return error;
}

} // namespace

QString MVatSummary::insertRows(QSqlQuery& insert, QSqlQuery& rows, int runId, int id)
{
    return insertRowsWith(insert, rows, runId, id, execInTransaction);
}

int MVatSummary::build(const QList<int>& ids, QString* error)
{
    // Nothing is written and `error` stays untouched.
    if (ids.isEmpty())
        return 0;
    int runId = 0;
    const bool built = MSqlTransaction::runStep([&] {
        // Shadows the `error` parameter; runStep() reports the step's text through that parameter.
        QString error;
        runId = newRun(&error);
        if (!error.isEmpty())
            return error;
        QSqlQuery insert;
        insert.prepare(insertSql());
        // AllRates with the default Tax basis: every rate of documents in PLN, cancelled ones
        // included.
        MVatRateRows rateRows(MVatRateRows::Scope::AllRates);
        return forEachDocument(ids, [&](int id, int kind, int idParent) {
            return insertRows(insert, rateRows.rows(id, kind, idParent), runId, id);
        });
    }, error);
    return built ? runId : 0;
}

MVatSummary::Sales MVatSummary::buildSales(const QList<int>& ids)
{
    Sales sales;
    if (ids.isEmpty())
        return sales;
    // The selection decides which documents the register counts; its own failure stops everything
    // before a run is created.
    const MJpkSelection selection(ids);
    if (!selection.error().isEmpty()) {
        sales.error = selection.error();
        return sales;
    }
    // A set so each document's lookup in the loop is constant time.
    const QSet<int> counted(selection.ids().cbegin(), selection.ids().cend());
    QString failure;
    const bool built = MSqlTransaction::runStep([&] {
        QString error;
        sales.runId = newRun(&error);
        if (error.isEmpty())
            sales.summaryRunId = newRun(&error);
        if (!error.isEmpty())
            return error;
        QSqlQuery insert;
        insert.prepare(insertSql());
        MVatRateRows listed(MVatRateRows::Scope::AllRates);
        MVatRateRows taxed(MVatRateRows::Scope::Register);
        error = forEachDocument(ids, [&](int id, int kind, int idParent) {
            // For example, with ids {5, 6, 7} and counted {5, 7}, run runId holds rows for all
            // three, 5 and 7 by the register's rules and 6 by build()'s, and the copy below puts
            // only 5 and 7 into summaryRunId.
            return insertRows(insert, (counted.contains(id) ? taxed : listed).rows(id, kind, idParent), sales.runId,
                              id);
        });
        if (!error.isEmpty())
            return error;
        // The summary takes the rows of the counted documents as they are listed.
        QSqlQuery copy;
        copy.prepare(QStringLiteral("INSERT INTO __invoice_vat_summary (id, id_invoice, vat_text, vat_kind, vat_val, "
                                    "netto, vat, brutto) SELECT :summary, id_invoice, vat_text, vat_kind, vat_val, "
                                    "netto, vat, brutto FROM __invoice_vat_summary WHERE id = :run AND id_invoice IN (")
                     + selection.idListText() + QLatin1Char(')'));
        copy.bindValue(QStringLiteral(":summary"), sales.summaryRunId);
        copy.bindValue(QStringLiteral(":run"), sales.runId);
        return MSqlTransaction::exec(copy);
    }, &failure);
    // A fresh Sales, so run ids assigned during the failed step are not handed out.
    if (!built) {
        Sales failed;
        failed.error = failure;
        return failed;
    }
    // The note counts against all selected documents, not only the counted ones.
    sales.note = leftOutNote(selection, ids.size());
    return sales;
}

MVatSummary::Sums MVatSummary::sums(const QList<int>& ids, bool sales)
{
    // A default QSqlDatabase is invalid, which makes sumsOn() use the default connection and its
    // transactions.
    return sumsOn(ids, sales, QSqlDatabase());
}

MVatSummary::Sums MVatSummary::sumsOn(const QList<int>& ids, bool sales, const QSqlDatabase& db)
{
    Sums sums;
    if (ids.isEmpty())
        return sums;
    const bool alone = db.isValid();
    const QSqlDatabase connection = alone ? db : QSqlDatabase::database();
    const Exec exec = alone ? Exec(execAlone) : Exec(execInTransaction);
    // Purchases pass an empty list, so their selection is not used and every id is summed.
    const MJpkSelection selection = alone ? MJpkSelection(sales ? ids : QList<int>(), db)
                                          : MJpkSelection(sales ? ids : QList<int>());
    if (!selection.error().isEmpty()) {
        sums.error = selection.error();
        return sums;
    }
    const QList<int> summed = sales ? selection.ids() : ids;
    const auto run = [&](QSqlQuery& query, const QString& sql) {
        query.prepare(sql);
        return exec(query);
    };
    const auto work = [&] {
        QSqlQuery query(connection);
        query.setForwardOnly(true);
        // The columns and their affinities of the statement's rows, so that rates sort by their values.
        QString error = run(query, QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS sums_of_rates AS "
                                                  "SELECT * FROM __invoice_vat_summary WHERE 0"));
        if (error.isEmpty())
            error = run(query, QStringLiteral("DELETE FROM temp.sums_of_rates"));
        if (error.isEmpty() && !summed.isEmpty()) {
            QSqlQuery insert(connection);
            insert.prepare(insertSql(QStringLiteral("temp.sums_of_rates")));
            MVatRateRows rateRows(sales ? MVatRateRows::Scope::Register : MVatRateRows::Scope::AllRates,
                                  MTaxRows::Basis::Tax, connection);
            error = forEachDocument(
                summed,
                [&](int id, int kind, int idParent) {
                    // Run id 0, as the temporary table holds one sum at a time.
                    return insertRowsWith(insert, rateRows.rows(id, kind, idParent), 0, id, exec);
                },
                connection, exec);
        }
        if (error.isEmpty())
            error = run(query, QStringLiteral("SELECT vat_text, round_cents(SUM(netto)), "
                                              "round_cents(SUM(vat)), round_cents(SUM(brutto)) "
                                              "FROM temp.sums_of_rates GROUP BY vat_text "
                                              "ORDER BY MAX(vat_kind) DESC, MAX(vat_val)"));
        while (error.isEmpty() && query.next()) {
            // Flattened: four values per rate, name, net, VAT and gross, one after another.
            for (int column = 0; column < 4; ++column)
                sums.rates << query.value(column);
        }
        if (error.isEmpty())
            error = run(query, QStringLiteral("SELECT round_cents(SUM(netto)), round_cents(SUM(vat)), "
                                              "round_cents(SUM(brutto)) FROM temp.sums_of_rates "
                                              "HAVING COUNT(*) > 0"));
        if (error.isEmpty() && query.next())
            sums.total << query.value(0) << query.value(1) << query.value(2);
        query.finish();
        // Empties the table after a successful read so the next call starts clean.
        return error.isEmpty() ? run(query, QStringLiteral("DELETE FROM temp.sums_of_rates")) : error;
    };
    QString failure;
    // On its own connection the work runs without a transaction step.
    const bool built = alone ? (failure = work()).isEmpty() : MSqlTransaction::runStep(work, &failure);
    if (!built) {
        Sums failed;
        failed.error = failure;
        return failed;
    }
    if (sales)
        sums.note = leftOutNote(selection, ids.size());
    return sums;
}

void MVatSummary::drop(int runId)
{
    // Run ids start at 1, so 0 from a failed build() and negative ids do nothing.
    if (runId < 1)
        return;
    MSqlTransaction::runStep([runId] {
        QSqlQuery query;
        for (const char* table : {"__invoice_vat_summary", "__invoice_vat_summary_id"}) {
            // The rows go first, then the run id itself; the step stops at the first failing
            // delete.
            query.prepare(QStringLiteral("DELETE FROM ") + QLatin1String(table) + QStringLiteral(" WHERE id = :id"));
            query.bindValue(QStringLiteral(":id"), runId);
            const QString failure = MSqlTransaction::exec(query);
            if (!failure.isEmpty())
                return failure;
        }
        return QString();
    });
}
