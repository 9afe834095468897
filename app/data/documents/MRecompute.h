#pragma once

#include <QString>
#include <QStringList>

// The derived amounts of the stored documents, computed in SQL on the
// default connection: the second price of every product and product
// snapshot from its basis price, the values of every document line, the VAT
// summary per document and rate, the document totals and, for advance, final
// and VAT-MP invoices, the part amounts. Every amount is rounded as
// round(x + 0.0000000001, 2), through round_cents(x) (MRoundCents), which
// the connection must have.
//
// The data repair recomputes the whole database; the invoice editor
// recomputes the document it has just written, with the same statements, so
// that a saved document and a repaired one never differ by a cent.
//
// Neither call opens a transaction: the caller runs it between its own
// "begin" and "commit" (MSqlTransaction). A failing statement is skipped and
// the next one runs, unless the work cannot go on (MSqlTransaction::
// cannotGoOn: SQLite ended the transaction, or the file, the disk or another
// program's lock refused it): then nothing more runs, and the caller must
// roll back. The result tells whether all of them succeeded.
class MRecompute
{
public:
    struct Result
    {
        int failed = 0;       // statements that failed
        QString firstError;   // the database's message of the first failure
        bool stopped = false; // a failure ended the work; the statements after it did not run
        bool ok() const { return failed == 0; }
    };

    // Every product, product snapshot, line, summary and document. The
    // documents are taken in passes of `documentsPerPass` by their ids, so
    // that the work's temporary tables hold the lines of one pass at a time
    // and its memory stays bounded at any size of the database; the values
    // do not depend on the number.
    static Result recomputeAll(int documentsPerPass = 20000);

    // The documents whose ids the table `idTable` (a column id, its primary
    // key) holds, in passes as above, and the product snapshots of their
    // lines; the catalog's products as in recomputeAll. Every other document
    // keeps what it has stored.
    static Result recomputeDocuments(const QString& idTable, int documentsPerPass = 20000);

    // One saved document: its lines, summary rows and totals, from the basis
    // prices of its product snapshots. The snapshots are left as they are
    // (they are fingerprinted and may be shared with other documents), and so
    // are the products of the catalog.
    static Result recomputeDocument(int idInvoice);

    // The statements of recomputeDocument, in the order in which they run;
    // each may need the tables that the ones before it make.
    static QStringList statements(int idInvoice);

    // A SELECT of the VAT summary that recomputing would give the document
    // whose id is the placeholder `idName`, with its amounts converted at the
    // rating whose id is `ratingId`, an SQL expression on the document alias
    // i; no rows unless `condition`, on the document alias c, holds. Nothing
    // is written. Columns: id_invoice, id_vat, netto, brutto, vat,
    // netto_rating, brutto_rating, vat_rating; one row per rate (a rate whose
    // lines mix price bases may give two).
    static QString summarySql(const QString& idName, const QString& ratingId, const QString& condition);
    // The lines under that summary, one row each, converted the same way.
    // Columns: id, summarised, id_invoice, id_vat, method, rate, netto, brutto,
    // vat, netto_rating, brutto_rating, vat_rating.
    static QString linesSql(const QString& idName, const QString& ratingId, const QString& condition);
};
