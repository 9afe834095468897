// Saving a document of 20 and of 200 lines into the generated databases of 10 000 and
// 300 000 documents (MBenchGrowth), as a new document and re-saved unchanged: snapshots,
// document row, lines and amounts in one transaction. Beside each figure: the same rows
// inserted bare, the floor of any save. Then the save of a document of 20 lines with the
// refresh of the sales list that follows it in the window (shown off-screen, the saved
// document selected and in view), in the list's default order (by id), by number and by
// buyer. The sizes are visited in pairs, in alternating order; medians in ms, wall and
// the window thread's processor time, and how each figure grows from the small database
// to the large one. The documents are saved, issued in April 2027, into copies of the
// kept databases, removed at the end.
//
// Then, for a last save into the large database: every statement that stepped through
// more rows of a table in a full scan than the document has lines, with that count, and
// the plan of every statement of the document's recomputation that scans a table that is
// not its own working table. Neither list should hold anything.
//
// Usage: bench_documentsave [--runs N] [--folder DIR] [--documents SMALL,LARGE]
//   N pairs (default 3); the databases as MBenchGrowth keeps them

#include "MBenchDocument.h"
#include "MBenchFigures.h"

#include "MBenchGrowth.h"

#include "MTestFullScans.h"
#include "data/documents/MDocumentSave.h"
#include "data/documents/MRecompute.h"
#include "data/program/MDbStartReads.h"
#include "documents/MInvoiceDbView.h"
#include "resources/MResources.h"
#include "views/MMessageBox.h"
#include "views/MTableView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>

#include <cstdio>

using MBenchDocument::compose;
using MBenchDocument::exec;
using MBenchDocument::Mix;
using MBenchFigures::median;
using Figures = MBenchGrowth::Samples;

namespace {

double milliseconds(const MDocumentSaveState& state, int* id)
{
    QElapsedTimer timer;
    timer.start();
    const MDocumentSave::Result result = MDocumentSave::save(state);
    const double ms = timer.nsecsElapsed() / 1e6;
    if (!result.ok()) {
        std::fprintf(stderr, "%s\n", qPrintable(result.errorText));
        std::exit(1);
    }
    *id = result.id;
    return ms;
}

// The rows of a saved document inserted bare, in one transaction, as the
// floor of a save: the document row, a product snapshot and a line for each
// of `lines` lines and a summary row for each of their four rates, by
// prepared statements with bound values, nothing looked up or computed. The
// rows are deleted again afterwards.
double bareMilliseconds(int lines)
{
    QSqlQuery document;
    document.prepare(QStringLiteral(
        "INSERT INTO invoice (id_seller, id_buyer, invoice_index, invoice_index_string, date_put, date_sell, "
        "date_pay, global_netto, global_brutto, time_create, time_modify) VALUES (1, 1, :index, :text, "
        "'2024-05-10 00:00:00', '2024-05-10 00:00:00', '2024-05-24 00:00:00', :netto, :brutto, "
        "current_timestamp, current_timestamp)"));
    QSqlQuery product;
    product.prepare(QStringLiteral(
        "INSERT INTO invoice_product (name, symbol, code, unit, netto_price, brutto_price, vat, reduct, id_currency, "
        "vat_text, vat_kind, count_from_netto, time_create, time_modify, additional, id_md5, profit_brutto) VALUES "
        "(:name, '', '', 'szt.', :netto, :brutto, 23, 0, 0, '23%', 0, 1, current_timestamp, current_timestamp, '', "
        ":md5, 0)"));
    QSqlQuery line;
    line.prepare(QStringLiteral(
        "INSERT INTO invoice_product_misc (id_invoice, id_product, amount, reduct, id_product_base, reduct_percent, "
        "netto_price, brutto_price, vat_price, status, netto_rating_price, brutto_rating_price, vat_rating_price, "
        "position_hide) VALUES (:invoice, :product, 2, 0, 0, 1, :netto, :brutto, :vat, 0, :netto, :brutto, :vat, 0)"));
    QSqlQuery summary;
    summary.prepare(QStringLiteral(
        "INSERT INTO invoice_summary_vat (id_invoice, id_vat, netto_price, brutto_price, vat_price, "
        "netto_rating_price, brutto_rating_price, vat_rating_price) VALUES (:invoice, :vat, :netto, :brutto, "
        ":amount, :netto, :brutto, :amount)"));
    const auto run = [](QSqlQuery& query) {
        if (!query.exec()) {
            std::fprintf(stderr, "bare insert failed: %s\n", qPrintable(query.lastQuery()));
            std::exit(1);
        }
        return query.lastInsertId().toInt();
    };

    QElapsedTimer timer;
    timer.start();
    exec(QStringLiteral("begin"));
    document.bindValue(QStringLiteral(":index"), lines);
    document.bindValue(QStringLiteral(":text"), QStringLiteral("%1/2024").arg(lines));
    document.bindValue(QStringLiteral(":netto"), 100.0);
    document.bindValue(QStringLiteral(":brutto"), 123.0);
    const int id = run(document);
    int firstProduct = 0;
    for (int i = 0; i < lines; ++i) {
        const double netto = 1.25 + i * 3.17;
        product.bindValue(QStringLiteral(":name"), QStringLiteral("Towar %1").arg(i));
        product.bindValue(QStringLiteral(":netto"), netto);
        product.bindValue(QStringLiteral(":brutto"), netto * 1.23);
        product.bindValue(QStringLiteral(":md5"), QStringLiteral("%1").arg(i, 32, 10, QLatin1Char('0')));
        const int idProduct = run(product);
        if (i == 0)
            firstProduct = idProduct;
        line.bindValue(QStringLiteral(":invoice"), id);
        line.bindValue(QStringLiteral(":product"), idProduct);
        line.bindValue(QStringLiteral(":netto"), 2 * netto);
        line.bindValue(QStringLiteral(":brutto"), 2 * netto * 1.23);
        line.bindValue(QStringLiteral(":vat"), 2 * netto * 0.23);
        run(line);
    }
    for (int rate = 0; rate < 4; ++rate) {
        summary.bindValue(QStringLiteral(":invoice"), id);
        summary.bindValue(QStringLiteral(":vat"), rate);
        summary.bindValue(QStringLiteral(":netto"), 100.0);
        summary.bindValue(QStringLiteral(":brutto"), 123.0);
        summary.bindValue(QStringLiteral(":amount"), 23.0);
        run(summary);
    }
    exec(QStringLiteral("commit"));
    const double ms = timer.nsecsElapsed() / 1e6;

    exec(QStringLiteral("begin"));
    for (const QString& table : {QStringLiteral("invoice_product_misc"), QStringLiteral("invoice_summary_vat")})
        exec(QStringLiteral("DELETE FROM %1 WHERE id_invoice = %2").arg(table).arg(id));
    exec(QStringLiteral("DELETE FROM invoice_product WHERE id >= %1").arg(firstProduct));
    exec(QStringLiteral("DELETE FROM invoice WHERE id = %1").arg(id));
    exec(QStringLiteral("commit"));
    return ms;
}

// The steps of the plans of the document's recomputation that scan a table
// other than its working tables, each statement planned just before it runs
// (it needs the working tables of the statements before it). The statements'
// own subqueries (numbered, or named ratio and sums) hold the document's rows.
QStringList recomputeScans(int idInvoice)
{
    QStringList scans;
    QSqlQuery query;
    for (const QString& statement : MRecompute::statements(idInvoice)) {
        if (query.exec(QStringLiteral("EXPLAIN QUERY PLAN ") + statement)) {
            while (query.next()) {
                const QString step = query.value(3).toString();
                static const QRegularExpression ownRows(
                    QStringLiteral("^SCAN (\\(subquery-\\d+\\)|ratio|sums)|recompute_"));
                if (step.startsWith(QLatin1String("SCAN ")) && !ownRows.match(step).hasMatch())
                    scans << step + QStringLiteral(" in: ") + statement.simplified().left(100);
            }
        }
        query.exec(statement);
    }
    return scans;
}


const Mix mixes[] = {{0, false, 0, false}, {0, true, 2, true},  {19, true, 0, false},
                     {27, true, 0, false}, {2, false, 3, true}, {23, false, 2, false}};

// The orders of the sales list that the refresh is measured in: its default, an order
// that indexes give and one that none gives.
const QList<QPair<int, const char*>> orders = {{0, "by id"}, {1, "by number"}, {5, "by buyer"}};

struct Sizes
{
    int documents = 0;
    QVector<double> fresh[2];
    QVector<double> again[2];
    QVector<double> bare[2];
    Figures saved[3];
    Figures refreshed[3];
};

// The saves alone: new and re-saved, 20 and 200 lines, beside their rows inserted bare.
void saveAlone(int serial, Sizes* sizes)
{
    const int lines[] = {20, 200};
    for (int l = 0; l < 2; ++l) {
        MDocumentSaveState state = compose(lines[l], mixes[serial % 6], serial);
        int id = 0;
        sizes->fresh[l] << milliseconds(state, &id);
        state.idInvoice = id;
        sizes->again[l] << milliseconds(state, &id);
        sizes->bare[l] << bareMilliseconds(lines[l]);
    }
}

// A document of 20 lines saved as the editor saves it and the sales list's refresh after
// it, in each order: one to warm the list, then the measured one.
void saveAndRefresh(int* serial, Sizes* sizes)
{
    {
        const std::unique_ptr<MInvoiceDbView> shown =
            MBenchGrowth::showSalesList({{QStringLiteral("SEARCH_SWITCH_INVOICE_SELL_DB_VIEW"), QStringLiteral("0")}});
        MInvoiceDbView& view = *shown;
        for (int o = 0; o < orders.size(); ++o) {
            view.tableView()->horizontalHeader()->setSortIndicator(orders.at(o).first, Qt::AscendingOrder);
            QApplication::processEvents();
            for (bool warm : {true, false}) {
                MDocumentSaveState state;
                // Twenty buyers in turn, so that no buyer's documents pile up over the runs.
                const int n = ++*serial;
                const QString composed =
                    MBenchDocument::composeOfRecords(21 + n % 20, 20, n, QDate(2027, 4, 1), &state);
                if (!composed.isEmpty()) {
                    std::fprintf(stderr, "%s\n", qPrintable(composed));
                    std::exit(1);
                }
                int id = 0;
                const auto save = [&] {
                    const MDocumentSave::Result result = MDocumentSave::save(state);
                    if (!result.ok()) {
                        std::fprintf(stderr, "%s\n", qPrintable(result.errorText));
                        std::exit(1);
                    }
                    id = result.id;
                };
                const auto refresh = [&] {
                    view.reloadView(7, id);
                    QApplication::processEvents();
                };
                if (warm) {
                    save();
                    refresh();
                } else {
                    MBenchGrowth::measure(&sizes->saved[o], save);
                    MBenchGrowth::measure(&sizes->refreshed[o], refresh);
                }
                if (view.currentId() != id)
                    std::fprintf(stderr, "the saved document %d is not current (%d)\n", id, view.currentId());
            }
        }
    }
    MDbStartReads::cancel();
}

// The save and the refresh after it, one figure.
Figures together(const Figures& saved, const Figures& refreshed)
{
    Figures sum;
    for (int run = 0; run < saved.wall.size(); ++run) {
        sum.wall << saved.wall.at(run) + refreshed.wall.at(run);
        sum.cpu << saved.cpu.at(run) + refreshed.cpu.at(run);
    }
    return sum;
}

void printSaves(const Sizes& small, const Sizes& large)
{
    const int lines[] = {20, 200};
    for (const Sizes* sizes : {&small, &large}) {
        for (int l = 0; l < 2; ++l) {
            std::printf("%d documents, %3d lines: new %.1f ms, re-saved %.1f ms; its rows inserted bare %.1f ms "
                        "(new %.2f x, re-saved %.2f x bare)\n",
                        sizes->documents, lines[l], median(sizes->fresh[l]), median(sizes->again[l]),
                        median(sizes->bare[l]), median(sizes->fresh[l]) / median(sizes->bare[l]),
                        median(sizes->again[l]) / median(sizes->bare[l]));
        }
    }
    for (int l = 0; l < 2; ++l)
        std::printf("%d lines, %d against %d documents: new %.2f x, re-saved %.2f x\n", lines[l], large.documents,
                    small.documents, median(large.fresh[l]) / median(small.fresh[l]),
                    median(large.again[l]) / median(small.again[l]));

    std::printf("a new document of 20 lines saved and the sales list's refresh after it; ms, median [smallest .. "
                "largest] of wall and window thread's processor time\n");
    for (int o = 0; o < orders.size(); ++o) {
        const Figures smallBoth = together(small.saved[o], small.refreshed[o]);
        const Figures largeBoth = together(large.saved[o], large.refreshed[o]);
        std::printf("  %s\n", orders.at(o).second);
        std::printf("    small  save and refresh %s; refresh %s\n", qPrintable(MBenchGrowth::medians(smallBoth)),
                    qPrintable(MBenchGrowth::medians(small.refreshed[o])));
        std::printf("    large  save and refresh %s; refresh %s\n", qPrintable(MBenchGrowth::medians(largeBoth)),
                    qPrintable(MBenchGrowth::medians(large.refreshed[o])));
        std::printf("    large / small: save and refresh %s; refresh %s\n",
                    qPrintable(MBenchGrowth::ratios(largeBoth, smallBoth)),
                    qPrintable(MBenchGrowth::ratios(large.refreshed[o], small.refreshed[o])));
    }
    std::printf("aims: 200 lines within 3 x bare; a save with its refresh within 1.3 x from the small database to "
                "the large one\n");
}

// Every statement of a new and a re-saved 200-line document that scanned a table, and the
// scans in the plans of its recomputation.
void printScans(int serial)
{
    const int lines = 200;
    MDocumentSaveState state = compose(lines, mixes[0], serial);
    int id = 0;
    QStringList scanned;
    {
        MTestFullScans scans(lines);
        milliseconds(state, &id);
        state.idInvoice = id;
        milliseconds(state, &id);
        scanned = scans.found();
    }
    std::printf("statements of a new and a re-saved %d-line document that scanned more than %d rows: %s\n", lines,
                lines, scanned.isEmpty() ? "none" : "");
    for (const QString& statement : qAsConst(scanned))
        std::printf("  %s\n", qPrintable(statement.left(160)));
    const QStringList planned = recomputeScans(id);
    std::printf("scans of a table in the plans of its recomputation: %s\n", planned.isEmpty() ? "none" : "");
    for (const QString& step : planned)
        std::printf("  %s\n", qPrintable(step));
}

} // namespace

int main(int argc, char* argv[])
{
    MBenchFigures::useOffscreen();
    QApplication app(argc, argv);
    MMessageBox::setAutomatic(true);
    MBenchFigures::useDecimalPoint();
    QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
    initInvoiceResources();
    const QStringList args = app.arguments();
    const int runs = MBenchGrowth::pairsAsked(args, "bench_documentsave");
    if (runs == 0)
        return 0;
    // The saves go into copies: the kept databases stay as the other benchmarks expect them.
    QTemporaryDir dir;
    QStringList databases;
    for (const QString& kept : MBenchGrowth::databases(args)) {
        const QString copy = dir.filePath(QFileInfo(kept).fileName());
        if (!QFile::copy(kept, copy)) {
            std::fprintf(stderr, "cannot copy %s into %s\n", qPrintable(kept), qPrintable(dir.path()));
            return 1;
        }
        databases << copy;
    }
    if (databases.size() != 2)
        return 1;
    const QList<int> documents = MBenchGrowth::sizes(args);

    Sizes sizes[2];
    int serial = 0;
    for (int pair = 0; pair < runs; ++pair) {
        for (int size : MBenchGrowth::pairOrder(pair)) {
            if (!MBenchGrowth::open(databases.at(size)))
                return 1;
            sizes[size].documents = documents.at(size);
            saveAlone(++serial, &sizes[size]);
            saveAndRefresh(&serial, &sizes[size]);
            MBenchFigures::closeConnection();
        }
    }
    printSaves(sizes[0], sizes[1]);
    if (!MBenchGrowth::open(databases.at(1)))
        return 1;
    printScans(++serial);
    MBenchFigures::closeConnection();
    return 0;
}
