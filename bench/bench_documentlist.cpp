// The sales list on a generated database of 100 000 documents: the first rows under
// the default sort, by number, by sale date and by due date (descending), the searches
// by tax number and by product name, the sorts by buyer in Polish order and by gross
// amount (orders that no index gives: the list sorts their ids once and reads the rows
// by id, the bare statement sorts its first rows; the resident memory is printed as the
// list's sort leaves it) and the row of one id, each as the list runs it (the
// list's own statement through its model, the first 256 rows read as shown) beside the
// same statement run bare through the SQLite API on the same connection (its first
// 256 rows stepped, every column read as text); then the quick view of one and of
// 1 000 selected documents. Prints the median [smallest .. largest] of several runs in
// ms and the median of the run-by-run ratios list / bare. The list's statement and
// model are the ones the sales list's view runs: its own SQL, set on MSqlQueryModel
// as the view sets it.
//
// Usage: bench_documentlist [runs] [--database FILE] [--only CASE | --only CASE:bare]
//   --database FILE  uses FILE, generating it first when it does not exist (and keeping
//                    it), so that several runs of the program share one database;
//   --only CASE      runs one case `runs` times and prints its figure, so that two
//                    processes can be timed against each other as a whole (the list
//                    against CASE:bare, the bare statement); --only none opens the
//                    database and runs nothing: the fixed part of such a process.
//
// Figures of 2026-12-11 on a shared, loaded machine (load 15-20 on 8 cores): each case
// run 3 times in one process, 5 processes of the list paired with 5 of the bare
// statement, medians; per run, the fixed part (0.13 s) taken off; ratio list / bare of
// the paired processes' CPU time.
//   first rows by id          list 0.69 s   bare 0.90 s   0.77
//   first rows by number      list 0.75 s   bare 1.19 s   0.60
//   tax-number search         list 0.49 s   bare 0.49 s   1.03
//   product-name search       list 1.53 s   bare 1.69 s   0.90  (2.06 s in a cold process; 6.05 s
//                                                                 with the former joins and grouping)
//   sort by buyer, Polish     list 1.14 s   bare 1.63 s   0.71
//   row of one id             list 0.34 s   bare 0.32 s   1.10  (0.37 of the former whole-column form)
//   quick view                one document 0.2 ms, 1 000 documents 14-17 ms (in one process)
// Of 2026-12-12: 1 000 documents summed as their statement sums them, by the register's rules, 41-48 ms
// beside 13-17 ms of the former rules of the quick view's own, the same process and database.

#include "MBenchDatabase.h"
#include "MBenchFigures.h"
#include "MTestDatabase.h"
#include "data/program/MOptions.h"
#include "data/paper/MQuickViewHtml.h"
#include "documents/MInvoiceDbView.h"
#include "views/MMessageBox.h"
#include "views/MSqlQueryModel.h"

#include <QApplication>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>

#include <functional>

using MBenchFigures::bareRows;
using MBenchFigures::milliseconds;
using MBenchFigures::spread;

namespace {

const int firstRows = 256;
const QString suffix = QStringLiteral("INVOICE_SELL_DB_VIEW");

// The list's model on the statement, its first rows read as the table shows them.
void listRows(const QString& sql, const QList<int>& kinds, const std::shared_ptr<const MSqlListSeek>& seek)
{
    MSqlQueryModel model;
    model.setColumnKinds(kinds);
    model.setQuery(sql, QVariantMap(), seek);
    const int rows = qMin(model.rowCount(), firstRows);
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < model.columnCount(); ++column)
            model.index(row, column).data();
    }
}

// The list's stored settings for one case; the statement is the list's own.
struct ListCase
{
    QString name;
    QStringList options;
};

void setListOptions(const QStringList& options)
{
    for (const char* key : {"COLUMN_SORT_", "SEARCH_SWITCH_", "FILTER_SEARCH_COLUMN_", "FILTER_SEARCH_TEXT_",
                            "FILTER_TREE_SWITCH_", "FILTER_TREE_UNCHECKED_"})
        MOptions::setOption(QLatin1String(key) + suffix, QString());
    for (const QString& option : options) {
        const int split = option.indexOf(QLatin1Char('='));
        MOptions::setOption(option.left(split) + suffix, option.mid(split + 1));
    }
}

const QList<ListCase>& listCases()
{
    static const QList<ListCase> cases = {
        {QStringLiteral("by-id"), {QStringLiteral("COLUMN_SORT_=0;0")}},
        {QStringLiteral("by-number"), {QStringLiteral("COLUMN_SORT_=1;0")}},
        {QStringLiteral("by-sale-date"), {QStringLiteral("COLUMN_SORT_=9;0")}},
        {QStringLiteral("by-due-date"), {QStringLiteral("COLUMN_SORT_=11;1")}},
        {QStringLiteral("tax-number"),
         {QStringLiteral("SEARCH_SWITCH_=1"), QStringLiteral("FILTER_SEARCH_COLUMN_=19"),
          QStringLiteral("FILTER_SEARCH_TEXT_=123-4")}},
        {QStringLiteral("product-name"),
         {QStringLiteral("SEARCH_SWITCH_=1"), QStringLiteral("FILTER_SEARCH_COLUMN_=20"),
          QStringLiteral("FILTER_SEARCH_TEXT_=śruba")}},
        {QStringLiteral("buyer"), {QStringLiteral("COLUMN_SORT_=5;0")}},
        {QStringLiteral("gross"), {QStringLiteral("COLUMN_SORT_=15;0")}},
    };
    return cases;
}

// A view that is never shown gives the statements and the column kinds of the list.
class MBenchList : public MInvoiceDbView
{
public:
    MBenchList() : MInvoiceDbView(nullptr, nullptr, 7) {}
    QList<int> kinds() const { return columnKinds(); }
    std::shared_ptr<const MSqlListSeek> seek() const { return listSeek(); }
};

struct Work
{
    std::function<void()> list;
    std::function<void()> bare; // empty: no bare counterpart
};

// The work of one case by name, its statements built once beforehand.
bool caseWork(const QString& name, MBenchList& view, Work* work)
{
    for (const ListCase& c : listCases()) {
        if (c.name != name)
            continue;
        setListOptions(c.options);
        const QString sql = view.buildSqlQuery(true, false, false);
        const QList<int> kinds = view.kinds();
        const std::shared_ptr<const MSqlListSeek> seek = view.seek();
        work->list = [sql, kinds, seek] { listRows(sql, kinds, seek); };
        work->bare = [sql] { bareRows(sql, firstRows); };
        return true;
    }
    if (name == QLatin1String("row-of-id")) {
        // A document near the end of the list, as after saving a new one.
        setListOptions({QStringLiteral("COLUMN_SORT_=1;0")});
        const QString ids = view.buildSqlQuery(true, false, true);
        QSqlQuery last(QStringLiteral("SELECT max(id) - 7 FROM invoice"));
        const int target = last.next() ? last.value(0).toInt() : 0;
        work->list = [&view, target] { view.rowOfId(target, true); };
        work->bare = [ids] { bareRows(ids, -1); };
        return true;
    }
    if (name == QLatin1String("quick-view-one")) {
        work->list = [] { MQuickViewHtml::oneDocument(12345); };
        return true;
    }
    if (name == QLatin1String("quick-view-1000")) {
        QList<int> thousand;
        for (int id = 1; id <= 1000; ++id)
            thousand << id * 50;
        work->list = [thousand] { MQuickViewHtml::severalDocuments(thousand); };
        return true;
    }
    if (name == QLatin1String("none")) {
        work->list = [] {};
        work->bare = [] {};
        return true;
    }
    return false;
}

bool openDatabase(const QString& file, QTemporaryDir& dir, QTextStream& out)
{
    const QString dbFile = file.isEmpty() ? dir.filePath(QStringLiteral("Invoice.db3")) : file;
    if (!QFileInfo::exists(dbFile) && !MBenchDatabase::generate(dbFile, dir.path(), MBenchDatabase::Size())) {
        out << "cannot build the database of documents\n";
        return false;
    }
    if (!MTestDatabase::open(dbFile)) {
        out << "cannot open " << dbFile << "\n";
        return false;
    }
    MOptions::loadOptions();
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    MMessageBox::setAutomatic(true);
    QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
    QTextStream out(stdout);

    int runs = 5;
    QString databaseFile;
    QString only;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--database") && i + 1 < args.size())
            databaseFile = args.at(++i);
        else if (args.at(i) == QLatin1String("--only") && i + 1 < args.size())
            only = args.at(++i);
        else
            runs = qMax(1, args.at(i).toInt());
    }

    QTemporaryDir dir;
    if (!openDatabase(databaseFile, dir, out))
        return 1;
    int status = 0;
    {
        MBenchList view;
        if (!only.isEmpty()) {
            const bool bare = only.endsWith(QLatin1String(":bare"));
            const QString name = bare ? only.chopped(5) : only;
            Work work;
            if (!caseWork(name, view, &work) || (bare && !work.bare)) {
                out << "no case " << only << "\n";
                status = 2;
            } else {
                QVector<double> ms;
                for (int run = 0; run < runs; ++run)
                    ms << milliseconds(bare ? work.bare : work.list);
                out << "  " << only << "  " << spread(ms) << "\n";
            }
        } else {
            out << "  case             list (model)             bare statement          list / bare\n";
            const QStringList names = {"by-id", "by-number", "by-sale-date", "by-due-date", "tax-number",
                                       "product-name", "buyer", "gross",
                                       "row-of-id", "quick-view-one", "quick-view-1000"};
            for (const QString& name : names) {
                Work work;
                caseWork(name, view, &work);
                QVector<double> list, bare, ratio;
                qint64 memory = 0;
                for (int run = 0; run < runs; ++run) {
                    list << milliseconds(work.list);
                    // The list's own, before the bare statement fills SQLite's pages again.
                    memory = MBenchFigures::statusKib("VmRSS");
                    if (work.bare) {
                        bare << milliseconds(work.bare);
                        ratio << list.last() / qMax(bare.last(), 0.001);
                    }
                }
                out << "  " << name.leftJustified(16) << ' ' << spread(list).leftJustified(24);
                if (work.bare)
                    out << ' ' << spread(bare).leftJustified(24) << ' '
                        << QString::number(MBenchFigures::median(ratio), 'f', 2);
                out << "\n";
                if (name == QLatin1String("buyer") || name == QLatin1String("gross"))
                    out << "  resident memory after the list's sort by " << name << ": "
                        << QString::number(memory / 1024.0, 'f', 1) << " MB\n";
                out.flush();
            }
        }
    }
    MTestDatabase::close();
    return status;
}
