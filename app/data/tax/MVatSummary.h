#pragma once

#include <QList>
#include <QString>
#include <QVariantList>

class QSqlDatabase;
class QSqlQuery;

// The VAT summary of chosen documents for a statement: one run of
// __invoice_vat_summary_id and the rows of __invoice_vat_summary carrying its
// id, one per document and VAT rate, on the default connection.
//
// Only documents in PLN count. Advance and final documents and their
// corrections count by their part amounts; a correction (kinds 2, 4, 16, 20,
// 24, 28) counts as its difference to the document it corrects, per rate
// name. A line whose VAT text has no rate row keeps its amounts under an
// empty rate name, kind 0 and value 0.
class MVatSummary
{
public:
    // Writes a new run in one transaction and returns its id; 0 when `ids` is
    // empty (nothing is written) or no run could be created, then with the
    // reason in `error` (when given).
    static int build(const QList<int>& ids, QString* error = nullptr);

    // The statement of sales documents: the run it lists and the run its tax
    // summary sums, with the note on what the summary leaves out.
    struct Sales
    {
        int runId = 0;
        int summaryRunId = 0;
        // "Podsumowanie nie obejmuje ..." with the reasons; empty when it leaves out nothing.
        QString note;
        // Why the runs could not be written, in Polish; empty when they were.
        QString error;
    };
    // The documents that the VAT register would count (MJpkSelection without
    // seller and period) are listed and summed as the register counts them, in
    // PLN; the others are listed as build() lists them and left out of the
    // summary. Both runs are written in one transaction; none when `ids` is
    // empty or a statement fails, the selection's included.
    static Sales buildSales(const QList<int>& ids);

    // A statement's tax summary of `ids` worked out without a run: per rate the
    // rate's name, net, VAT and gross, ordered as the templates order rates,
    // and the net, VAT and gross of all. Sales are summed as buildSales() sums
    // them, with its note; purchases as build() lists them, with no note. Only
    // temporary tables are written. Empty lists when there is nothing to sum
    // or a statement fails, then with the reason.
    struct Sums
    {
        QVariantList rates;
        QVariantList total;
        QString note;
        // Why the documents could not be summed, in Polish; empty when they were.
        QString error;
    };
    static Sums sums(const QList<int>& ids, bool sales);
    // The same on `db`, a connection of its own beside the window's (its temporary
    // tables are its own); the default connection's when `db` is not valid.
    static Sums sumsOn(const QList<int>& ids, bool sales, const QSqlDatabase& db);

    // Inserts the rate rows that `rows` yields (name, kind, value, net, VAT,
    // gross) for document `id` under run `runId` with `insert`, prepared on
    // the columns of __invoice_vat_summary. A rate without a name keeps an
    // empty one, kind 0 and value 0; a row without amounts is passed over.
    // Returns the error of a failed statement, empty when all went in.
    static QString insertRows(QSqlQuery& insert, QSqlQuery& rows, int runId, int id);
    // The statement that insertRows() expects, into `table` (with the columns
    // of __invoice_vat_summary).
    static QString insertSql(const QString& table = QStringLiteral("__invoice_vat_summary"));

    // Deletes the rows of the run `runId`, made here or by MRegisterData,
    // once nothing shows it any more, so that the scratch tables do not grow
    // with every statement and register built. Nothing happens for 0.
    static void drop(int runId);
};
