// Selecting documents in the real sales list on a generated database: the refresh
// after a save that selects the saved document, a document deep in the list, one that
// the list does not show, and re-sorts that keep a selection. The sales view is built
// as the window builds it and shown off-screen; each figure includes the events that
// paint the rows. Each case runs as the list now finds a row (by its keys) and, for
// comparison in the same run, as it did before (reading the list up to the row).
// Beside them the reference: the list's first page stepped bare through the SQLite
// API (the statement every refresh runs), and the ratios. Medians in ms. Then the
// orders that no index gives (buyer, gross): a re-sort with a document selected and
// the refresh after a save, each beside one full sort of the list's statement in that
// order (all its rows stepped bare through the SQLite API); and the process's resident
// memory after them. Last the growth of the process's resident memory over all cases
// of each way.
//
// Usage: bench_listselect [--documents N] [--database FILE] [--runs R] [--way located|read]
//   --documents N    generates N documents (default 10 000) unless FILE exists;
//   --database FILE  uses FILE, generating it first when it does not exist (and keeping it);
//   --way            runs one way only, so that the peak memory is that way's alone.

#include "MBenchDatabase.h"
#include "MBenchDocument.h"
#include "MBenchFigures.h"
#include "MTestDatabase.h"
#include "data/program/MOptions.h"
#include "documents/MInvoiceDbView.h"
#include "views/MMessageBox.h"
#include "views/MSqlQueryModel.h"
#include "views/MTableView.h"

#include <QApplication>
#include <QFileInfo>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

using MBenchFigures::bareRows;

using MBenchFigures::median;
using MBenchFigures::milliseconds;

namespace {

// The sales view, able to find rows as before (without its keys) for comparison.
class MBenchView : public MInvoiceDbView
{
public:
    MBenchView()
        : MInvoiceDbView(nullptr, nullptr, 7)
    {
    }
    bool located = true;
    QString firstPageSql() { return buildSqlQuery(false, false, false); }

protected:
    std::shared_ptr<const MSqlListSeek> listSeek() const override
    {
        return located ? MInvoiceDbView::listSeek() : nullptr;
    }
};

int scalar(const QString& sql)
{
    QSqlQuery query(sql);
    return query.next() ? query.value(0).toInt() : 0;
}

// The id of the view's current row, 0 without one.
int currentId(MBenchView& view)
{
    return view.currentId();
}

void setSort(MBenchView& view, int column)
{
    view.tableView()->horizontalHeader()->setSortIndicator(column, Qt::AscendingOrder);
}

struct Figures
{
    QVector<double> located;
    QVector<double> read;
    QVector<double> bare;
};

void print(const char* name, const Figures& figures)
{
    const double bare = median(figures.bare);
    std::printf("  %-28s", name);
    if (!figures.located.isEmpty())
        std::printf(" %9.1f (%5.2f x)", median(figures.located), median(figures.located) / bare);
    else
        std::printf(" %18s", "");
    if (!figures.read.isEmpty())
        std::printf(" %9.1f (%6.2f x)", median(figures.read), median(figures.read) / bare);
    else
        std::printf(" %19s", "");
    std::printf(" %8.1f\n", bare);
    std::fflush(stdout);
}

// Whether the view's current row lies in its viewport.
bool currentInView(MBenchView& view)
{
    MTableView* table = view.tableView();
    const QRect row = table->visualRect(table->currentIndex());
    return row.isValid() && table->viewport()->rect().intersects(row);
}

// From the order `from` with `deepId` selected: the re-sort to `order`, which must keep
// it selected and in view, then a save and the refresh that selects the saved document;
// gives the saved document's id.
int resortAndSave(MBenchView& view, int from, const QPair<int, const char*>& order, int deepId, int* serial,
                  Figures* resort, Figures* refresh)
{
    setSort(view, from);
    view.setIdSelected(deepId);
    QApplication::processEvents();
    resort->located << milliseconds([&] {
        setSort(view, order.first);
        QApplication::processEvents();
    });
    if (currentId(view) != deepId || !currentInView(view))
        std::fprintf(stderr, "the re-sort by %s lost document %d (%d)\n", order.second, deepId, currentId(view));
    MDocumentSaveState state = MBenchDocument::compose(20, {0, false, 0, false}, ++*serial);
    const int id = MDocumentSave::save(state).id;
    refresh->located << milliseconds([&] {
        view.reloadView(7, id);
        QApplication::processEvents();
    });
    if (currentId(view) != id || !currentInView(view))
        std::fprintf(stderr, "the saved document %d is not selected in view (%d)\n", id, currentId(view));
    return id;
}

// The orders that indexes give, each with the everyday actions: the re-sort to it from
// the order by id (by issue date for the order by id) with `deepId` selected, a save
// and the refresh that selects the saved document, `deepId` selected and a document
// that the list does not show. Beside them the order's own first page stepped bare.
void indexedOrders(MBenchView& view, int runs, int deepId, int* serial)
{
    std::printf("orders with an index; ms, median of %d; bare = the order's first page stepped bare\n", runs);
    std::printf("  %-28s %18s %8s\n", "case", "list (x bare)", "bare");
    const QList<QPair<int, const char*>> orders = {
        {0, "id"}, {8, "issue date"}, {9, "sale date"}, {11, "due date"}};
    for (const auto& order : orders) {
        Figures resort, refresh, deep, hidden;
        for (int run = 0; run < runs; ++run) {
            const int id = resortAndSave(view, order.first == 0 ? 8 : 0, order, deepId, serial, &resort, &refresh);
            deep.located << milliseconds([&] {
                view.setIdSelected(deepId);
                QApplication::processEvents();
            });
            if (currentId(view) != deepId || !currentInView(view))
                std::fprintf(stderr, "the deep document %d is not selected in view (%d)\n", deepId,
                             currentId(view));
            hidden.located << milliseconds([&] {
                view.setIdSelected(id + 1000000);
                QApplication::processEvents();
            });
        }
        const QString statement = view.firstPageSql();
        for (int run = 0; run < runs; ++run) {
            const double bare = milliseconds([&] { bareRows(statement, 256); });
            for (Figures* figures : {&resort, &refresh, &deep, &hidden})
                figures->bare << bare;
        }
        const QString name = QLatin1String(order.second);
        print(qPrintable(QStringLiteral("re-sort by ") + name), resort);
        print(qPrintable(QStringLiteral("refresh after a save, ") + name), refresh);
        print(qPrintable(QStringLiteral("select a deep one, ") + name), deep);
        print(qPrintable(QStringLiteral("select a hidden one, ") + name), hidden);
    }
    setSort(view, 0);
    QApplication::processEvents();
}

// The orders that no index gives, each after the re-sort by id with `deepId` selected:
// the re-sort to it, a save and the refresh that selects the saved document.
void unindexedOrders(MBenchView& view, int runs, int deepId, int* serial)
{
    std::printf("orders without an index; ms, median of %d; sort = one full sort of the list's statement "
                "in that order, stepped bare\n",
                runs);
    std::printf("  %-28s %18s %8s\n", "case", "list (x sort)", "sort");
    const QList<QPair<int, const char*>> orders = {{5, "buyer"}, {15, "gross"}};
    QVector<qint64> memory;
    for (const auto& order : orders) {
        Figures resort, refresh;
        for (int run = 0; run < runs; ++run)
            resortAndSave(view, 0, order, deepId, serial, &resort, &refresh);
        memory.append(MBenchFigures::statusKib("VmRSS"));
        // The references after the list's cases, so that their memory is not the list's.
        const QString statement = view.firstPageSql();
        for (int run = 0; run < runs; ++run) {
            const double sort = milliseconds([&] { bareRows(statement, -1); });
            resort.bare << sort;
            refresh.bare << sort;
        }
        print(qPrintable(QStringLiteral("re-sort by %1").arg(QLatin1String(order.second))), resort);
        print(qPrintable(QStringLiteral("refresh after a save, %1").arg(QLatin1String(order.second))), refresh);
    }
    setSort(view, 0);
    QApplication::processEvents();
    for (int i = 0; i < orders.size(); ++i)
        std::printf("resident memory after the list's sorts by %s: %.1f MB\n", orders.at(i).second,
                    memory.at(i) / 1024.0);
}

// The list sorted by buyer, refreshed after `changes` documents spread over it have moved
// to another buyer: up to a bound the list puts them into its kept order one by one,
// past it the list sorts them all again. Beside it one full sort of the list's statement.
void placedChanges(MBenchView& view, int runs, const QList<int>& counts)
{
    std::printf("refresh by buyer after documents changed; ms, median of %d; sort = one full sort of the "
                "list's statement, stepped bare\n",
                runs);
    std::printf("  %-28s %18s %8s\n", "case", "list (x sort)", "sort");
    setSort(view, 5);
    QApplication::processEvents();
    const QString statement = view.firstPageSql();
    const int documents = scalar(QStringLiteral("SELECT COUNT(*) FROM invoice"));
    const int buyers = scalar(QStringLiteral("SELECT MAX(id) FROM invoice_buyer"));
    int round = 0;
    for (const int changes : counts) {
        Figures refresh;
        for (int run = 0; run < runs; ++run) {
            ++round;
            QSqlQuery move;
            move.exec(QStringLiteral("UPDATE invoice SET id_buyer = 1 + (id_buyer + %1) % %2 WHERE id IN "
                                     "(SELECT id FROM invoice WHERE id % %3 = %4 LIMIT %5)")
                          .arg(round)
                          .arg(buyers)
                          .arg(qMax(1, documents / changes))
                          .arg(round % qMax(1, documents / changes))
                          .arg(changes));
            refresh.located << milliseconds([&] {
                view.refreshFilter();
                QApplication::processEvents();
            });
            refresh.bare << milliseconds([&] { bareRows(statement, -1); });
        }
        print(qPrintable(QStringLiteral("%1 documents changed").arg(changes)), refresh);
    }
    setSort(view, 0);
    QApplication::processEvents();
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    MMessageBox::setAutomatic(true);
    MBenchFigures::useDecimalPoint();
    QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));

    int documents = 10000;
    int runs = 5;
    QString databaseFile;
    QString way;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i + 1 < args.size(); i += 2) {
        if (args.at(i) == QLatin1String("--documents"))
            documents = args.at(i + 1).toInt();
        else if (args.at(i) == QLatin1String("--database"))
            databaseFile = args.at(i + 1);
        else if (args.at(i) == QLatin1String("--runs"))
            runs = qMax(1, args.at(i + 1).toInt());
        else if (args.at(i) == QLatin1String("--way"))
            way = args.at(i + 1);
    }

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

    const int listed = scalar(QStringLiteral("SELECT COUNT(*) FROM invoice"));
    const int deepId = scalar(QStringLiteral("SELECT id FROM invoice WHERE invoice_kind = 0 ORDER BY id LIMIT 1 "
                                             "OFFSET (SELECT COUNT(*) / 2 FROM invoice WHERE invoice_kind = 0)"));
    std::printf("%d documents; ms, median of %d; located = found by its keys, read = read up to the row "
                "(before); bare = the list's first page stepped bare\n",
                listed, runs);
    std::printf("  %-28s %18s %19s %8s\n", "case", "located (x bare)", "read (x bare)", "bare");

    MBenchView view;
    view.initWidget();
    view.afterInitWidget();
    view.resize(1200, 800);
    view.show();
    QApplication::processEvents();

    const QStringList ways = way.isEmpty() ? QStringList{QStringLiteral("located"), QStringLiteral("read")}
                                           : QStringList{way};
    Figures saveRefresh, deep, hidden, resortDate, resortNumber, resortId, save;
    QMap<QString, qint64> growth;
    int serial = 0;
    for (const QString& current : ways) {
        const bool located = current == QLatin1String("located");
        view.located = located;
        const auto pick = [located](Figures& figures) -> QVector<double>& {
            return located ? figures.located : figures.read;
        };
        setSort(view, 0);
        view.refreshFilter();
        QApplication::processEvents();
        const qint64 before = MBenchFigures::statusKib("VmRSS");
        for (int run = 0; run < runs; ++run) {
            // A new 20-line invoice saved, then the list refreshed with it selected, as after the editor's save.
            MDocumentSaveState state = MBenchDocument::compose(20, {0, false, 0, false}, ++serial);
            int id = 0;
            pick(save) << milliseconds([&] { id = MDocumentSave::save(state).id; });
            pick(saveRefresh) << milliseconds([&] {
                view.reloadView(7, id);
                QApplication::processEvents();
            });
            if (currentId(view) != id)
                std::fprintf(stderr, "the saved document %d is not selected (%d)\n", id, currentId(view));

            pick(deep) << milliseconds([&] {
                view.setIdSelected(deepId);
                QApplication::processEvents();
            });
            if (currentId(view) != deepId)
                std::fprintf(stderr, "the deep document %d is not selected (%d)\n", deepId, currentId(view));

            // Re-sorted with the deep document selected: by issue date, by number, by id again.
            pick(resortDate) << milliseconds([&] {
                setSort(view, 8);
                QApplication::processEvents();
            });
            pick(resortNumber) << milliseconds([&] {
                setSort(view, 1);
                QApplication::processEvents();
            });
            pick(resortId) << milliseconds([&] {
                setSort(view, 0);
                QApplication::processEvents();
            });
            if (currentId(view) != deepId)
                std::fprintf(stderr, "the re-sorts lost document %d (%d)\n", deepId, currentId(view));

            pick(hidden) << milliseconds([&] {
                view.setIdSelected(id + 1000000);
                QApplication::processEvents();
            });
        }
        growth.insert(current, MBenchFigures::statusKib("VmRSS") - before);
    }
    const QString firstPage = view.firstPageSql();
    for (int run = 0; run < runs; ++run) {
        const double bare = milliseconds([&] { bareRows(firstPage, 256); });
        for (Figures* figures : {&save, &saveRefresh, &deep, &hidden, &resortDate, &resortNumber, &resortId})
            figures->bare << bare;
    }
    print("save (20 lines)", save);
    print("refresh after the save", saveRefresh);
    print("select a deep document", deep);
    print("select a hidden document", hidden);
    print("re-sort by issue date", resortDate);
    print("re-sort by number", resortNumber);
    print("re-sort by id", resortId);
    if (ways.contains(QStringLiteral("located"))) {
        view.located = true;
        indexedOrders(view, runs, deepId, &serial);
        unindexedOrders(view, runs, deepId, &serial);
        placedChanges(view, runs, {10, 100, 1000});
    }
    for (auto entry = growth.cbegin(); entry != growth.cend(); ++entry)
        std::printf("resident memory grown over the %s cases: %.1f MB\n", qPrintable(entry.key()),
                    entry.value() / 1024.0);
    std::printf("peak resident memory: %.1f MB\n", MBenchFigures::statusKib("VmHWM") / 1024.0);
    // The view stores its layout as it goes, on the open connection.
    return 0;
}
