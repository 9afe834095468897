// The filter panel's searches of the sales list at 10 000 and 300 000 documents
// (MBenchGrowth), each as the user runs it in the window: the sales list shown off-screen
// in its default order with a document current, the column chosen in the panel, the text
// typed and Enter pressed, until the list is read again, the current document looked for
// in it and the rows shown painted. By number, by one buyer's name (whose documents stay
// a few tens at every size), by the buyer's tax number and by product name. The sizes
// are visited in pairs, in alternating order, each visit warmed by one search of each
// kind first. Prints the median [smallest .. largest] of the wall and the window thread's
// processor time in ms at each size and how each search grows from the small database to
// the large one.
//
// Usage: bench_listsearch [--runs N] [--folder DIR] [--documents SMALL,LARGE]
//   N pairs (default 3); the databases as MBenchGrowth keeps them

#include "MBenchFigures.h"
#include "MBenchGrowth.h"
#include "data/program/MDbStartReads.h"
#include "documents/MInvoiceDbView.h"
#include "resources/MResources.h"
#include "views/MFilterDbView.h"
#include "views/MMessageBox.h"
#include "views/MSqlQueryModel.h"
#include "views/MTableView.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QSqlQuery>
#include <QtTest>

#include <cstdio>

using Figures = MBenchGrowth::Samples;

namespace {

const QString suffix = QStringLiteral("INVOICE_SELL_DB_VIEW");

struct Search
{
    const char* name;
    int column;
    const char* text;
};

// Part of a number, one buyer's name (the generated names differ in their numbers and
// forms), part of a tax number and of a product's name. The tax number fits a few buyers,
// whose documents grow in number with the database.
const Search searches[] = {
    {"number", 1, "/2023"},
    {"one buyer's name", 5, "nowak nr 3 sp.j"},
    {"tax number", 19, "104-02"},
    {"product name", 20, "śruba"},
};
const int searchCount = int(sizeof(searches) / sizeof(searches[0]));

struct Sizes
{
    Figures figures[searchCount];
    int found[searchCount] = {};
};

// The search as the user runs it: the text typed and Enter pressed, the fourth row of the
// list current. The column was chosen before. Gives the rows found.
int search(MInvoiceDbView& view, QLineEdit* field, const Search& entry, Figures* figures)
{
    view.tableView()->selectRowAt(3);
    QApplication::processEvents();
    field->setText(QString::fromUtf8(entry.text));
    const auto run = [&] {
        QTest::keyClick(field, Qt::Key_Return);
        QApplication::processEvents();
    };
    if (figures)
        MBenchGrowth::measure(figures, run);
    else
        run();
    // Counted as the stored search lists them.
    QSqlQuery count;
    const int found = count.exec(view.buildSqlQuery(true, true, false)) && count.next() ? count.value(0).toInt() : -1;
    count.finish();
    field->clear();
    QTest::keyClick(field, Qt::Key_Return);
    QApplication::processEvents();
    return found;
}

bool visit(const QString& database, Sizes* sizes)
{
    if (!MBenchGrowth::open(database))
        return false;
    {
        const std::unique_ptr<MInvoiceDbView> shown =
            MBenchGrowth::showSalesList({{QStringLiteral("SEARCH_SWITCH_") + suffix, QStringLiteral("1")},
                                         {QStringLiteral("FILTER_SEARCH_TEXT_") + suffix, QString()}});
        MInvoiceDbView& view = *shown;
        auto* panel = view.findChild<MFilterDbView*>();
        auto* field = panel->findChild<QLineEdit*>();
        auto* columns = panel->findChild<QComboBox*>();
        for (bool warm : {true, false}) {
            for (int s = 0; s < searchCount; ++s) {
                columns->setCurrentIndex(columns->findData(searches[s].column));
                QApplication::processEvents();
                const int found = search(view, field, searches[s], warm ? nullptr : &sizes->figures[s]);
                if (warm)
                    sizes->found[s] = found;
            }
        }
    }
    MDbStartReads::cancel();
    MBenchFigures::closeConnection();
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
    initInvoiceResources();
    const QStringList args = app.arguments();
    const int runs = MBenchGrowth::pairsAsked(args, "bench_listsearch");
    if (runs == 0)
        return 0;

    const QStringList databases = MBenchGrowth::databases(args);
    if (databases.isEmpty())
        return 1;
    const QList<int> documents = MBenchGrowth::sizes(args);
    Sizes sizes[2];
    for (int pair = 0; pair < runs; ++pair) {
        for (int size : MBenchGrowth::pairOrder(pair)) {
            if (!visit(databases.at(size), &sizes[size]))
                return 1;
        }
    }

    std::printf("the sales list searched through its filter panel, by id, at %d and %d documents, %d pairs; "
                "ms, median [smallest .. largest] of wall and window thread's processor time\n",
                documents.at(0), documents.at(1), runs);
    for (int s = 0; s < searchCount; ++s) {
        std::printf("  %s: found %d / %d\n", searches[s].name, sizes[0].found[s], sizes[1].found[s]);
        std::printf("    small  %s\n", qPrintable(MBenchGrowth::medians(sizes[0].figures[s])));
        std::printf("    large  %s\n", qPrintable(MBenchGrowth::medians(sizes[1].figures[s])));
        std::printf("    large / small: %s\n",
                    qPrintable(MBenchGrowth::ratios(sizes[1].figures[s], sizes[0].figures[s])));
    }
    std::printf("aim: one buyer's name within 2 x\n");
    return 0;
}
