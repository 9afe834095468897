#pragma once

#include "data/tax/MJpkDates.h"

#include <QDate>
#include <QList>
#include <QString>

// Fills a new database with realistic data at scale for the benchmarks:
// sellers with a logo, buyers (some with a contact address), products,
// closing texts, exchange rates and documents of mixed kinds with 1 to 20
// lines each (duplicates, as the program writes them, with none) and the
// copies they refer to. The rows are made by SQL statements over a number
// series, not one by one, so that a database of 100 000 documents takes
// seconds; the documents are then numbered by the program's numbering rules
// and their amounts, VAT summaries and totals computed by its recomputation,
// so that they hold what the program itself would store.
class MBenchDatabase
{
public:
    struct Size
    {
        int documents = 100000;
        int buyers = 10000;
        int products = 5000;
    };

    // Creates `path` (which must not exist) with the schema script, fills it
    // and leaves it as the program leaves it after a start: version 2.57,
    // options with their defaults (folders under `pathDocuments`),
    // fingerprints and buyer keys up to date. Uses and then removes the default connection.
    // False with a message on stderr when a statement fails.
    static bool generate(const QString& path, const QString& pathDocuments, const Size& size);

    // What a user selects for a JPK file: the documents of one seller (the one
    // with the most) in the sales list, of whole months, as the export dialog
    // takes them (its seller, its first and last issue day). The months are the
    // fewest, back from the seller's last month, that hold `count` documents that
    // the file takes (exported kinds in PLN, not cancelled), within the period
    // that the file's schema accepts; or all such months.
    struct JpkSelection
    {
        QList<int> ids;
        int idSeller = 0;
        QDate dateFrom;
        QDate dateTo;
    };
    static JpkSelection jpkSelection(int count, const MJpkDates& dates);

    // Writes an SQL file of `lines` INSERT lines as the converter writes its output
    // (Windows-1250 text, CR LF line ends, one statement per line): a tenth each
    // buyers, products and documents, the rest document lines, with ids from `firstId`
    // on. False when it cannot be written.
    static bool writeImportFile(const QString& path, int lines, qint64 firstId = 1);

    // The first plain PLN sales invoice with exactly `lines` lines, or 0.
    static int invoiceWithLines(int lines);
    // Appends copies of the invoice's own lines until it has `lines` of them and
    // recomputes its amounts, as a save of those lines would store them.
    static bool growInvoice(int idInvoice, int lines);
};
