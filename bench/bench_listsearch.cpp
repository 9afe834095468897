// The filter panel's searches of the sales list on a small and a large generated
// database, in one process: by number, by buyer name, by the buyer's tax number and by
// product name, each as the list runs it (its own statement through its model, the
// first 256 rows read as shown). Prints the median [smallest .. largest] of several
// runs in ms at each size, how each search grows from the small database to the large
// one, and each search beside the search by number in the same database, the
// reference that reads no buyer.
//
// Usage: bench_listsearch [--runs N] [--small FILE] [--large FILE] [--documents N]
//   FILE is a database of 10 000 (--small) or N (--large, 300 000 unless --documents
//   says otherwise) documents; it is generated first when it does not exist, and
//   kept, so that later runs reuse it. Without a file the databases are generated in
//   a temporary folder.

#include "MBenchDatabase.h"
#include "MBenchFigures.h"
#include "MTestDatabase.h"
#include "data/program/MOptions.h"
#include "documents/MInvoiceDbView.h"
#include "views/MMessageBox.h"
#include "views/MSqlQueryModel.h"

#include <QApplication>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>

using MBenchFigures::median;
using MBenchFigures::milliseconds;
using MBenchFigures::spread;

namespace {

const int firstRows = 256;
const QString suffix = QStringLiteral("INVOICE_SELL_DB_VIEW");

struct Search
{
    const char* name;
    int column;
    const char* text;
};

// Part of a number, of a buyer's name (the names of the generated buyers differ in
// their numbers), of a tax number and of a product's name. The buyer's name and tax
// number each fit a few buyers, whose documents grow in number with the database.
const Search searches[] = {
    {"number", 1, "/2023"},
    {"buyer name", 5, "nowak nr 1040"},
    {"tax number", 19, "104-02"},
    {"product name", 20, "śruba"},
};
const int searchCount = int(sizeof(searches) / sizeof(searches[0]));

// A view that is never shown gives the statements and the column kinds of the list.
class MBenchList : public MInvoiceDbView
{
public:
    MBenchList() : MInvoiceDbView(nullptr, nullptr, 7) {}
    QList<int> kinds() const { return columnKinds(); }
    std::shared_ptr<const MSqlListSeek> seek() const { return listSeek(); }
};

// The list's work for one search: its statement built from the stored panel, its model
// opened and its first rows read.
void searchOnce(const Search& search)
{
    MOptions::setOption(QStringLiteral("SEARCH_SWITCH_") + suffix, QStringLiteral("1"));
    MOptions::setOption(QStringLiteral("FILTER_SEARCH_COLUMN_") + suffix, QString::number(search.column));
    MOptions::setOption(QStringLiteral("FILTER_SEARCH_TEXT_") + suffix, QString::fromUtf8(search.text));
    MBenchList view;
    MSqlQueryModel model;
    model.setColumnKinds(view.kinds());
    model.setQuery(view.buildSqlQuery(true, false, false), QVariantMap(), view.seek());
    const int rows = qMin(model.rowCount(), firstRows);
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < model.columnCount(); ++column)
            model.index(row, column).data();
    }
}

// The number of documents the search finds, as the list counts them.
int found(const Search& search)
{
    searchOnce(search);
    MBenchList view;
    QSqlQuery count;
    return count.exec(view.buildSqlQuery(true, true, false)) && count.next() ? count.value(0).toInt() : -1;
}

struct Figures
{
    QVector<double> ms[searchCount];
    int found[searchCount] = {};
};

bool measure(const QString& file, const QString& folder, int documents, int runs, Figures* figures)
{
    MBenchDatabase::Size size;
    size.documents = documents;
    if (!QFileInfo::exists(file) && !MBenchDatabase::generate(file, folder, size)) {
        std::fprintf(stderr, "cannot build the database of %d documents\n", documents);
        return false;
    }
    if (!MTestDatabase::open(file)) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(file));
        return false;
    }
    MOptions::loadOptions();
    MOptions::setOption(QStringLiteral("COLUMN_SORT_") + suffix, QStringLiteral("0;1"));
    // One search of each first, so that every run meets the same warm file.
    for (int s = 0; s < searchCount; ++s)
        figures->found[s] = found(searches[s]);
    for (int run = 0; run < runs; ++run) {
        for (int s = 0; s < searchCount; ++s)
            figures->ms[s] << milliseconds([s] { searchOnce(searches[s]); });
    }
    MOptions::setOption(QStringLiteral("SEARCH_SWITCH_") + suffix, QStringLiteral("0"));
    MTestDatabase::close();
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    MBenchFigures::useOffscreen();
    QApplication app(argc, argv);
    MMessageBox::setAutomatic(true);
    MBenchFigures::useDecimalPoint();
    QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
    const QStringList args = app.arguments();
    const int runs = qMax(1, MBenchFigures::optionValue(args, QStringLiteral("--runs"), QStringLiteral("5")).toInt());
    const int largeDocuments =
        MBenchFigures::optionValue(args, QStringLiteral("--documents"), QStringLiteral("300000")).toInt();

    QTemporaryDir dir;
    const QString small =
        MBenchFigures::optionValue(args, QStringLiteral("--small"), dir.filePath(QStringLiteral("small.db3")));
    const QString large =
        MBenchFigures::optionValue(args, QStringLiteral("--large"), dir.filePath(QStringLiteral("large.db3")));
    Figures figures[2];
    if (!measure(small, dir.path(), 10000, runs, &figures[0])
        || !measure(large, dir.path(), largeDocuments, runs, &figures[1]))
        return 1;

    std::printf("the sales list searched, newest first, at 10000 and %d documents, %d runs; "
                "ms, median [smallest .. largest]\n",
                largeDocuments, runs);
    std::printf("  search          found (small / large)   small                  large                  "
                "large / small   beside number (small / large)\n");
    for (int s = 0; s < searchCount; ++s) {
        const double smallMs = median(figures[0].ms[s]);
        const double largeMs = median(figures[1].ms[s]);
        std::printf("  %-15s %7d / %-8d       %-22s %-22s %6.2f          %.2f / %.2f\n", searches[s].name,
                    figures[0].found[s], figures[1].found[s], qPrintable(spread(figures[0].ms[s])),
                    qPrintable(spread(figures[1].ms[s])), largeMs / qMax(smallMs, 0.001),
                    smallMs / qMax(median(figures[0].ms[0]), 0.001), largeMs / qMax(median(figures[1].ms[0]), 0.001));
    }
    return 0;
}
