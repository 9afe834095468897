// Many documents selected in the real sales list on a generated database: 1, 500 (the
// first rows of the order, as a shift-click leaves them), 2, 16, 32 and 64 spread over
// the whole list (as Ctrl+clicks leave them) and all (Ctrl+A), in an order that an index
// gives (number) and one that no index gives (buyer). For each: the header click to
// that order from the other one, and the refresh after a save, each beside one full
// sort of the list's statement in that order (all its rows stepped bare through the
// SQLite API, in the same run); the resident memory after them. Then the quick view with
// all selected: the time the window is held when the selection changes, and the longest
// stall of the window over a second with the selection unchanged. Medians in ms.
//
// Usage: bench_listmanyselected [--documents N] [--database FILE] [--runs R]
//   --documents N    generates N documents (default 2 000) unless FILE exists;
//   --database FILE  uses FILE, generating it first when it does not exist (and keeping it).

#include "MBenchDatabase.h"
#include "MBenchDocument.h"
#include "MBenchFigures.h"
#include "MTestDatabase.h"
#include "data/program/MDbStartReads.h"
#include "data/program/MOptions.h"
#include "documents/MFastView.h"
#include "documents/MInvoiceDbView.h"
#include "views/MTableView.h"
#include "views/MMessageBox.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMap>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>

using MBenchFigures::bareRows;
using MBenchFigures::median;
using MBenchFigures::milliseconds;

namespace {

void setSort(MInvoiceDbView& view, int column)
{
    view.tableView()->horizontalHeader()->setSortIndicator(column, Qt::AscendingOrder);
    QApplication::processEvents();
}

// Selects `count` documents (-1: all, by the table's select-all) from the top of the list,
// the row `count / 2` current; gives the number selected.
int select(MInvoiceDbView& view, int count)
{
    MTableView* table = view.tableView();
    QAbstractItemModel* rows = table->model();
    while (rows->rowCount() < qMax(count, 1) && rows->canFetchMore(QModelIndex()))
        rows->fetchMore(QModelIndex());
    table->selectionModel()->clearSelection();
    const int current = qMax(0, qMin(count, rows->rowCount()) / 2);
    table->selectionModel()->setCurrentIndex(rows->index(current, 0), QItemSelectionModel::NoUpdate);
    if (count < 0)
        table->selectAll();
    else
        table->selectionModel()->select(QItemSelection(rows->index(count == 1 ? current : 0, 0),
                                                       rows->index(count == 1 ? current : count - 1, 0)),
                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QApplication::processEvents();
    return view.selectedRowCount();
}

QString statementOf(MInvoiceDbView& view)
{
    return view.buildSqlQuery(false, false, false);
}

// Selects `count` documents spread evenly over the list in its order, as Ctrl+clicks
// leave them, the middle one current; gives the number selected.
int selectSpread(MInvoiceDbView& view, int count)
{
    QVector<int> ids;
    {
        QSqlQuery all(view.buildSqlQuery(false, false, true));
        while (all.next())
            ids << all.value(0).toInt();
    }
    if (ids.isEmpty())
        return 0;
    const auto spreadId = [&ids, count](int i) { return ids.at(int((i + 0.5) * ids.size() / count)); };
    QMap<int, int> chosen;
    for (int i = 0; i < count; ++i)
        chosen.insert(spreadId(i), 1);
    MTableView* table = view.tableView();
    table->selectionModel()->clearSelection();
    table->selectIds(chosen, spreadId(count / 2));
    QApplication::processEvents();
    return view.selectedRowCount();
}

// A selection of the table: a count, -1 for all; spread or from the top.
struct Selection
{
    int count;
    bool spread;
};

} // namespace

int main(int argc, char* argv[])
{
    MBenchFigures::useOffscreen();
    QApplication app(argc, argv);
    MMessageBox::setAutomatic(true);
    MBenchFigures::useDecimalPoint();
    QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));

    const QStringList args = app.arguments();
    const int documents = MBenchFigures::optionValue(args, QStringLiteral("--documents"), QStringLiteral("2000")).toInt();
    const int runs = qMax(1, MBenchFigures::optionValue(args, QStringLiteral("--runs"), QStringLiteral("3")).toInt());
    const QString databaseFile = MBenchFigures::optionValue(args, QStringLiteral("--database"));

    QTemporaryDir dir;
    const QString file = databaseFile.isEmpty() ? dir.filePath(QStringLiteral("Invoice.db3")) : databaseFile;
    MBenchDatabase::Size size;
    size.documents = documents;
    if (!QFileInfo::exists(file) && !MBenchDatabase::generate(file, dir.path() + QLatin1Char('/'), size)) {
        std::fprintf(stderr, "cannot build the database\n");
        return 1;
    }
    if (!MTestDatabase::open(file)) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(file));
        return 1;
    }
    MOptions::loadOptions();
    MOptions::setOption(QStringLiteral("COLUMN_SORT_INVOICE_SELL_DB_VIEW"), QStringLiteral("0;0"));
    MOptions::setOption(QStringLiteral("FILTER_SHOW_INVOICE_SELL_DB_VIEW"), QStringLiteral("1"));
    MOptions::setOption(QStringLiteral("ACTIVE_TABLE_CACHE"), QStringLiteral("1"));
    MDbStartReads::open();

    MInvoiceDbView view(nullptr, nullptr, 7);
    view.initWidget();
    view.afterInitWidget();
    view.resize(1200, 800);
    view.show();
    QApplication::processEvents();

    int listed = 0;
    {
        // Finished before any save: a statement left open would keep its tables from changing.
        QSqlQuery count(QStringLiteral("SELECT COUNT(*) FROM invoice"));
        listed = count.next() ? count.value(0).toInt() : 0;
    }
    std::printf("%d documents; ms, median of %d; sort = one full sort of the list's statement in the order "
                "clicked, stepped bare\n",
                listed, runs);
    std::printf("  %-40s %18s %18s %8s %9s\n", "case", "click (x sort)", "refresh (x sort)", "sort", "RSS MB");
    const QList<QPair<int, const char*>> orders = {{1, "number (indexed)"}, {5, "buyer (unindexed)"}};
    int serial = 0;
    for (const auto& order : orders) {
        const int other = order.first == 1 ? 5 : 1;
        setSort(view, order.first);
        const QString statement = statementOf(view);
        QVector<double> sort;
        for (int run = 0; run < runs; ++run)
            sort << milliseconds([&] { bareRows(statement, -1); });
        for (const Selection selected : {Selection{1, false}, Selection{500, false}, Selection{2, true},
                                         Selection{16, true}, Selection{32, true}, Selection{64, true},
                                         Selection{-1, false}}) {
            const auto choose = [&view, &selected] {
                return selected.spread ? selectSpread(view, selected.count) : select(view, selected.count);
            };
            QVector<double> click, refresh;
            int kept = 0;
            for (int run = 0; run < runs; ++run) {
                setSort(view, other);
                const int chosen = choose();
                const int current = view.currentId();
                click << milliseconds([&] { setSort(view, order.first); });
                kept = view.selectedRowCount();
                if (kept != chosen || view.currentId() != current)
                    std::fprintf(stderr, "the click lost the selection: %d of %d, current %d of %d\n", kept, chosen,
                                 view.currentId(), current);
                choose();
                MDocumentSaveState state = MBenchDocument::compose(20, {0, false, 0, false}, ++serial);
                const MDocumentSave::Result saved = MDocumentSave::save(state);
                if (!saved.ok())
                    std::fprintf(stderr, "the save failed: %s\n", qPrintable(saved.errorText));
                const int id = saved.id;
                refresh << milliseconds([&] {
                    view.reloadView(7, id);
                    QApplication::processEvents();
                });
                if (view.currentId() != id)
                    std::fprintf(stderr, "the saved document %d is not current (%d)\n", id, view.currentId());
            }
            const double reference = median(sort);
            const QString name =
                QStringLiteral("%1, %2 selected")
                    .arg(QLatin1String(order.second),
                         selected.count < 0 ? QStringLiteral("all %1").arg(kept)
                                            : QString::number(selected.count)
                                 + (selected.spread ? QStringLiteral(" spread") : QString()));
            std::printf("  %-40s %9.1f (%5.2f x) %9.1f (%5.2f x) %8.1f %9.1f\n", qPrintable(name), median(click),
                        median(click) / reference, median(refresh), median(refresh) / reference, reference,
                        MBenchFigures::statusKib("VmRSS") / 1024.0);
            std::fflush(stdout);
        }
    }

    // The quick view with every document selected.
    std::printf("quick view, all selected, order by number; ms, median of %d\n", runs);
    setSort(view, 1);
    MFastView* pane = view.fastView();
    QVector<double> first, held, stall;
    for (int run = 0; run < runs; ++run) {
        view.tableView()->selectionModel()->clearSelection();
        QApplication::processEvents();
        select(view, -1);
        // The summary's first build, from a selection that the pane does not know yet: the
        // window is held for the ids and the start of the work beside it.
        pane->reloadView();
        first << milliseconds([&] { QMetaObject::invokeMethod(pane, "doTimeoutRefreshTimer"); });
        QElapsedTimer summed;
        summed.start();
        while (pane->isSumming() && summed.elapsed() < 600000)
            QApplication::processEvents(QEventLoop::AllEvents, 50);
        held << summed.elapsed();
        // A second with the selection unchanged, after the shown summary has settled: the
        // longest the window waits on one pass of its events.
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 500)
            QApplication::processEvents(QEventLoop::AllEvents, 50);
        double longest = 0;
        QElapsedTimer second;
        second.start();
        while (second.elapsed() < 1000)
            longest = qMax(longest, milliseconds([] { QApplication::processEvents(); }));
        stall << longest;
    }
    std::printf("  %-34s %9.1f\n", "first build, window held", median(first));
    std::printf("  %-34s %9.1f\n", "summary beside the window, done in", median(held));
    std::printf("  %-34s %9.1f\n", "unchanged, longest stall in 1 s", median(stall));
    std::printf("resident memory at the end: %.1f MB, peak %.1f MB\n", MBenchFigures::statusKib("VmRSS") / 1024.0,
                MBenchFigures::statusKib("VmHWM") / 1024.0);
    MDbStartReads::cancel();
    return 0;
}
