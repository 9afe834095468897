// The process's resident memory after the pieces of whole-database work, done through
// the real window on a generated database with the sales list open in an order: the
// start that upgrades the database, "Napraw bazę", an import of an SQL file, the VAT
// register of a month (its tab shown, then closed), the JPK_VAT and JPK_FA files of a
// month, the CSV of the whole list and the statement of 1/120 of the list (a month's
// share; its tab shown, then closed). Each piece prints the resident memory after it
// and the peak while it ran, beside the reference from the same run: the window just
// opened on the same database, before any work. Then a working hour: every month of a
// year a document saved and the list refreshed, a re-sort by another column and back,
// the month's register shown and closed and its JPK_VAT file, then a statement of 100
// documents; the resident memory at its end and its peak from the window's start on.
// Beside each figure where the memory is: the pages SQLite keeps cached and the free
// heap still resident.
//
// Each run is a process of its own on a fresh copy of the database; figures are the
// medians of the runs, in MB.
//
// Usage: bench_memory [runs] [--database FILE] [--folder DIR] [--large] [--documents N,...] [--orders id,buyer]
//                     [--months N]
//   databases of 100 000 documents (with --large also 300 000; with --documents the
//   sizes given) are taken from DIR as Invoice<documents>.db3, generated there first
//   when missing and kept; with FILE
//   (as bench_generate writes it) only that one is measured. --orders: the sales
//   list's orders (id: the default, by an index; buyer: sorted once by the list);
//   --months: the months of the working hour (default 12).
//
#include "MBenchDatabase.h"
#include "MBenchDocument.h"
#include "MBenchFigures.h"
#include "MBenchWindow.h"
#include "core/MAppWnd.h"
#include "data/db/MMemoryRelease.h"
#include "documents/MInvoiceDbView.h"
#include "export/MJpkFaDlg.h"
#include "export/MJpkVatDlg.h"
#include "printing/MGenerateDlg.h"
#include "printing/MInvoiceRegisterView.h"
#include "resources/MResources.h"
#include "views/MFileDialog.h"
#include "views/MMessageBox.h"
#include "views/MTabWidget.h"
#include "views/MTableView.h"

#include <QAction>
#include <QApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMap>
#include <QProcess>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

using MBenchFigures::median;
using MBenchFigures::resetPeak;
using MBenchFigures::statusKib;
using MBenchWindow::settle;
using MBenchWindow::waitFor;

namespace {

const int salesList = 7;
const int registerTab = 6;
const int buyerColumn = 5;
// The documents of the working hour's statement, a buyer's year of them.
const int hourStatement = 100;
// The year whose months the register, the JPK files and the working hour take.
const int year = 2024;

[[noreturn]] void fail(const QString& what)
{
    std::fprintf(stderr, "%s\n", qPrintable(what));
    std::exit(1);
}

int scalar(const QString& sql)
{
    QSqlQuery query(sql);
    return query.next() ? query.value(0).toInt() : 0;
}

// A figure of this run, printed for the process that started it: the resident
// memory, its peak, the pages SQLite keeps cached and the free heap still resident, in KiB.
void printFigure(const char* name)
{
    std::printf("figure %s %lld %lld %lld %lld\n", name, statusKib("VmRSS"), statusKib("VmHWM"),
                MMemoryRelease::cachedPages(QSqlDatabase()) / 1024, MMemoryRelease::residentFreeHeap() / 1024);
    std::fflush(stdout);
}

// The work of one run, on a window over the program's folders of this process.
class MMemoryRun
{
public:
    explicit MMemoryRun(const QString& column)
        : m_column(column.toInt())
    {
    }

    void start()
    {
        m_window = std::make_unique<MAppWnd>();
        if (m_window->hasEnded() || !salesView())
            fail(QStringLiteral("the window did not open on the sales list"));
        // The list is shown in its order before the window counts as open.
        if (!waitFor([this] { return salesView()->tableView()->model()->rowCount() > 0; }))
            fail(QStringLiteral("the sales list shows no rows"));
        settle(300);
    }

    void repair()
    {
        action("Napraw bazę")->trigger();
        settle(300);
    }

    void import(const QString& sqlFile)
    {
        MFileDialog::setNextFileName(sqlFile);
        action("Importuj do bazy")->trigger();
        settle(300);
    }

    void showRegister(int month)
    {
        const QDate from(year, month, 1);
        MAppWnd::setOption(QStringLiteral("FILTER_INVOICE_REGISTER_DATE_FROM"), from.toString(Qt::ISODate));
        MAppWnd::setOption(QStringLiteral("FILTER_INVOICE_REGISTER_DATE_TO"),
                           from.addMonths(1).addDays(-1).toString(Qt::ISODate));
        m_window->loadTab(registerTab);
        auto* view = qobject_cast<MInvoiceRegisterView*>(m_window->tabMain()->currentWidget());
        if (!view)
            fail(QStringLiteral("no register tab"));
        // As the filter panel's refresh does.
        runJob(view, [view] { QMetaObject::invokeMethod(view, "reloadView"); });
    }

    void closeTab()
    {
        m_window->doCloseActiveTab();
        m_window->loadTab(salesList);
        settle(300);
    }

    void jpkFile(MJpkDlg* dialog, int month, const QString& fileName)
    {
        std::unique_ptr<MJpkDlg> owned(dialog);
        QList<int> ids;
        QSqlQuery query(QStringLiteral("SELECT id FROM invoice WHERE invoice_kind IN (0,2,3,4,19,20,23,24,27,28) "
                                       "AND date_put >= '%1' AND date_put < '%2' ORDER BY id")
                            .arg(QDate(year, month, 1).toString(Qt::ISODate),
                                 QDate(year, month, 1).addMonths(1).toString(Qt::ISODate)));
        while (query.next())
            ids << query.value(0).toInt();
        dialog->setIdsSelected(ids);
        // JPK_FA writes a file for each currency, named after the one chosen.
        const QFileInfo chosen(fileName);
        const QString written = chosen.completeBaseName() + QStringLiteral("*.xml");
        for (const QString& old : chosen.dir().entryList({written}))
            chosen.dir().remove(old);
        MFileDialog::setNextFileName(fileName);
        QPushButton* ok = nullptr;
        for (QPushButton* button : dialog->findChildren<QPushButton*>())
            if (button->text() == QLatin1String("OK"))
                ok = button;
        if (!ok || !ok->isEnabled())
            fail(QStringLiteral("the JPK dialog cannot be confirmed"));
        ok->click();
        if (chosen.dir().entryList({written}).isEmpty())
            fail(QStringLiteral("no JPK file %1").arg(fileName));
        owned.reset();
        settle(300);
    }

    void jpkVat(int month, const QString& folder)
    {
        jpkFile(new MJpkVatDlg(salesView()), month, folder + QStringLiteral("/jpk_vat.xml"));
    }

    void jpkFa(int month, const QString& folder)
    {
        jpkFile(new MJpkFaDlg(salesView()), month, folder + QStringLiteral("/jpk_fa.xml"));
    }

    // The statement of the first `rows` rows of the list.
    void showStatement(int rows)
    {
        MInvoiceDbView* view = salesView();
        MTableView* table = view->tableView();
        QAbstractItemModel* model = table->model();
        while (model->rowCount() < rows && model->canFetchMore(QModelIndex()))
            model->fetchMore(QModelIndex());
        QItemSelection selection(model->index(0, 0), model->index(qMin(rows, model->rowCount()) - 1, 0));
        table->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        const int tabs = m_window->tabMain()->count();
        runJob(view, [this] { action("Zestawienie")->trigger(); });
        if (!waitFor([this, tabs] { return m_window->tabMain()->count() > tabs; }))
            fail(QStringLiteral("the statement got no tab"));
        settle(300);
    }

    void csv(const QString& folder)
    {
        const QString fileName = folder + QStringLiteral("/lista.csv");
        QFile::remove(fileName);
        MFileDialog::setNextFileName(fileName);
        action("Eksportuj do CSV")->trigger();
        if (QFileInfo(fileName).size() == 0)
            fail(QStringLiteral("no CSV file"));
        settle(300);
    }

    // A new document saved and the list refreshed with it selected, as after the editor's save.
    void saveDocument(int serial)
    {
        MDocumentSaveState state = MBenchDocument::compose(20, {0, false, 0, false}, serial);
        const int id = MDocumentSave::save(state).id;
        salesView()->reloadView(salesList, id);
        settle(100);
    }

    void sortBy(int column)
    {
        salesView()->tableView()->horizontalHeader()->setSortIndicator(column, Qt::AscendingOrder);
        settle(100);
    }

    int column() const { return m_column; }

private:
    MInvoiceDbView* salesView() const { return MBenchWindow::salesView(*m_window); }

    QAction* action(const char* text) const { return MBenchWindow::action(*m_window, text); }

    // Starts a job of `owner` by `trigger` and waits until its progress box has been closed.
    static void runJob(QWidget* owner, const std::function<void()>& trigger)
    {
        auto* box = owner->findChild<MGenerateDlg*>();
        if (!box)
            fail(QStringLiteral("no progress box"));
        bool ended = false;
        const QMetaObject::Connection watch = QObject::connect(box, &QDialog::finished, [&ended] { ended = true; });
        trigger();
        const bool done = waitFor([&ended] { return ended; });
        QObject::disconnect(watch);
        if (!done)
            fail(QStringLiteral("the job did not end"));
        settle(300);
    }

    int m_column = 0;
    std::unique_ptr<MAppWnd> m_window;
};

// One run in this process: `mode` "work" (the pieces one after another), "upgrade"
// (a start that upgrades) or "hour"; the database in the program's folders is the run's own.
int childRun(const QString& mode, const QString& column, int months, const QString& folder)
{
    MMemoryRun run(column);
    run.start();
    printFigure("start");
    if (mode == QLatin1String("upgrade"))
        return 0;
    if (mode == QLatin1String("hour")) {
        for (int month = 1; month <= months; ++month) {
            run.saveDocument(month);
            run.sortBy(run.column() == buyerColumn ? 0 : buyerColumn);
            run.sortBy(run.column());
            run.showRegister(month);
            run.closeTab();
            run.jpkVat(month, folder);
        }
        run.showStatement(hourStatement);
        run.closeTab();
        printFigure("hour");
        return 0;
    }
    const int monthShare = qMax(1, scalar(QStringLiteral("SELECT COUNT(*) FROM invoice")) / 120);
    // 1 000 documents with 7 000 lines, whose ids follow the database's.
    const QString sqlFile = folder + QStringLiteral("/import.sql");
    if (!MBenchDatabase::writeImportFile(sqlFile, 10000, 10000000))
        fail(QStringLiteral("cannot write %1").arg(sqlFile));
    const QList<QPair<const char*, std::function<void()>>> pieces = {
        {"repair", [&] { run.repair(); }},
        {"import", [&] { run.import(sqlFile); }},
        {"register-shown", [&] { run.showRegister(5); }},
        {"register-closed", [&] { run.closeTab(); }},
        {"jpk-vat", [&] { run.jpkVat(5, folder); }},
        {"jpk-fa", [&] { run.jpkFa(5, folder); }},
        {"csv", [&] { run.csv(folder); }},
        {"statement-shown", [&] { run.showStatement(monthShare); }},
        {"statement-closed", [&] { run.closeTab(); }},
    };
    for (const auto& piece : pieces) {
        resetPeak();
        piece.second();
        printFigure(piece.first);
    }
    return 0;
}

// The database prepared for the runs of one order: the sales list the tab that the
// start opens, in that order, the day's copy made; and a copy whose version asks for an upgrade.
struct Prepared
{
    QString home;
    QString database;
    QString older;
};

Prepared prepare(const QString& source, const QString& column, const QString& folder)
{
    Prepared prepared{folder + QStringLiteral("/home"), folder + QStringLiteral("/Invoice.db3"),
                      folder + QStringLiteral("/Older.db3")};
    const QString dbFile = MBenchWindow::install(prepared.home, source);
    {
        MAppWnd window;
        if (window.hasEnded())
            fail(QStringLiteral("the window did not open"));
        window.loadTab(salesList, true);
        MAppWnd::setOption(QStringLiteral("COLUMN_SORT_INVOICE_SELL_DB_VIEW"), column + QStringLiteral(";0"));
        QStringList sellers;
        QSqlQuery query(QStringLiteral("SELECT id FROM seller ORDER BY id"));
        while (query.next())
            sellers << query.value(0).toString();
        MAppWnd::setOption(QStringLiteral("FILTER_INVOICE_REGISTER_ID_SELLER_BASE"), sellers.value(0));
        MAppWnd::setOption(QStringLiteral("FILTER_INVOICE_REGISTER_ID_SELLER_BASE_DOC"), sellers.join(QLatin1Char(',')));
        window.saveTabs();
        // The day's copy is made beside the window: the runs find it made.
        const QString backup = MAppWnd::pathData + QStringLiteral("data/backup/Invoice_")
            + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".db3");
        if (!waitFor([&backup] { return QFileInfo(backup).size() > 0; }))
            fail(QStringLiteral("the day's copy was not made"));
    }
    MBenchFigures::closeConnection();
    QFile::remove(prepared.database);
    QFile::remove(prepared.older);
    if (!QFile::copy(dbFile, prepared.database) || !QFile::copy(dbFile, prepared.older))
        fail(QStringLiteral("cannot copy the prepared database"));
    {
        QSqlDatabase older = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("older"));
        older.setDatabaseName(prepared.older);
        if (!older.open()
            || !QSqlQuery(older).exec(QStringLiteral("UPDATE _version SET num_minor = num_minor - 1, "
                                                     "check_num_minor = check_num_minor - 1")))
            fail(QStringLiteral("cannot make an older version"));
        older.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("older"));
    return prepared;
}

// A figure of a run: its name, and in MB the resident memory after it, the peak while
// it ran, the pages SQLite keeps cached and the free heap still resident.
struct Figure
{
    QString name;
    double values[4];
};

// Runs one child process on a fresh copy of `database` and takes its figures.
QVector<Figure> runChild(const QString& mode, const Prepared& prepared, const QString& database,
                         const QString& column, int months)
{
    MBenchWindow::install(prepared.home, database);
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QApplication::applicationFilePath(),
                {QStringLiteral("--child"), mode, prepared.home, column, QString::number(months)});
    if (!child.waitForFinished(-1) || child.exitCode() != 0)
        fail(QStringLiteral("the %1 run failed").arg(mode));
    QVector<Figure> figures;
    for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() != 6 || fields.at(0) != "figure")
            continue;
        Figure figure{QString::fromLatin1(fields.at(1)), {}};
        for (int i = 0; i < 4; ++i)
            figure.values[i] = fields.at(i + 2).toDouble() / 1024.0;
        figures.append(figure);
    }
    return figures;
}

int documentCount(const QString& file)
{
    int count = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("count"));
        db.setDatabaseName(file);
        QSqlQuery query(db);
        if (db.open() && query.exec(QStringLiteral("SELECT COUNT(*) FROM invoice")) && query.next())
            count = query.value(0).toInt();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("count"));
    return count;
}

void measure(const QString& source, const QString& column, int runs, int months)
{
    QTemporaryDir folder;
    const Prepared prepared = prepare(source, column, folder.path());
    QMap<QString, QVector<double>> values[4];
    QStringList order;
    const auto take = [&](const QVector<Figure>& figures, const QString& prefix) {
        for (const Figure& figure : figures) {
            const QString name = prefix + figure.name;
            if (!order.contains(name))
                order << name;
            for (int i = 0; i < 4; ++i)
                values[i][name] << figure.values[i];
        }
    };
    for (int run = 0; run < runs; ++run) {
        take(runChild(QStringLiteral("work"), prepared, prepared.database, column, months), QString());
        take(runChild(QStringLiteral("upgrade"), prepared, prepared.older, column, months),
             QStringLiteral("upgrade:"));
        take(runChild(QStringLiteral("hour"), prepared, prepared.database, column, months), QStringLiteral("hour:"));
    }

    const double reference = median(values[0].value(QStringLiteral("start")));
    std::printf("%d documents, the sales list by %s: MB, median of %d runs; reference = the window just opened, "
                "resident %.1f MB\n",
                documentCount(source), column == QLatin1String("0") ? "id" : "buyer", runs, reference);
    std::printf("  %-44s %9s %9s %9s %9s %9s\n", "after", "resident", "- ref", "peak", "pages", "free");
    const QMap<QString, QString> names = {
        {QStringLiteral("start"), QStringLiteral("the window opened (reference)")},
        {QStringLiteral("upgrade:start"), QStringLiteral("a start that upgrades")},
        {QStringLiteral("repair"), QStringLiteral("Napraw bazę")},
        {QStringLiteral("import"), QStringLiteral("an import of 1 000 documents, 7 000 lines")},
        {QStringLiteral("register-shown"), QStringLiteral("the register of a month, shown")},
        {QStringLiteral("register-closed"), QStringLiteral("  its tab closed")},
        {QStringLiteral("jpk-vat"), QStringLiteral("JPK_VAT of a month")},
        {QStringLiteral("jpk-fa"), QStringLiteral("JPK_FA of a month")},
        {QStringLiteral("csv"), QStringLiteral("CSV of the whole list")},
        {QStringLiteral("statement-shown"), QStringLiteral("a statement of 1/120 of the list, shown")},
        {QStringLiteral("statement-closed"), QStringLiteral("  its tab closed")},
        {QStringLiteral("hour:hour"), QStringLiteral("a working hour of %1 months (peak from start)").arg(months)},
    };
    for (const QString& name : qAsConst(order)) {
        if (!names.contains(name))
            continue;
        const double after = median(values[0].value(name));
        std::printf("  %-44s %9.1f %9.1f %9.1f %9.1f %9.1f\n", qPrintable(names.value(name)), after,
                    after - reference, median(values[1].value(name)), median(values[2].value(name)),
                    median(values[3].value(name)));
    }
    std::fflush(stdout);
}

} // namespace

int main(int argc, char* argv[])
{
    const QStringList raw = [&] {
        QStringList list;
        for (int i = 0; i < argc; ++i)
            list << QString::fromLocal8Bit(argv[i]);
        return list;
    }();
    const bool child = raw.value(1) == QLatin1String("--child");
    if (child)
        MBenchFigures::useHome(raw.value(3));
    MBenchFigures::useOffscreen();
    QApplication app(argc, argv);
    initInvoiceResources();
    QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
    MMessageBox::setAutomatic(true);
    MFileDialog::setAutomatic(true);
    if (child) {
        MAppWnd::initPaths();
        return childRun(raw.value(2), raw.value(4), raw.value(5).toInt(), raw.value(3));
    }

    const QStringList args = app.arguments();
    const int runs = qMax(1, args.value(1, QStringLiteral("3")).toInt());
    const int months = qBound(1, MBenchFigures::optionValue(args, QStringLiteral("--months"), QStringLiteral("12")).toInt(), 12);
    QStringList columns;
    for (const QString& order :
         MBenchFigures::optionValue(args, QStringLiteral("--orders"), QStringLiteral("id,buyer")).split(QLatin1Char(',')))
        columns << (order == QLatin1String("buyer") ? QString::number(buyerColumn) : QStringLiteral("0"));

    QStringList sources;
    const QString database = MBenchFigures::optionValue(args, QStringLiteral("--database"));
    QTemporaryDir generated;
    const QString folder = MBenchFigures::optionValue(args, QStringLiteral("--folder"), generated.path());
    if (!database.isEmpty()) {
        sources << database;
    } else {
        QList<int> sizes = {100000};
        if (args.contains(QStringLiteral("--large")))
            sizes << 300000;
        const QString documents = MBenchFigures::optionValue(args, QStringLiteral("--documents"));
        if (!documents.isEmpty()) {
            sizes.clear();
            for (const QString& count : documents.split(QLatin1Char(','), Qt::SkipEmptyParts))
                sizes << qMax(1, count.toInt());
        }
        for (int documents : qAsConst(sizes)) {
            const QString source = QDir(folder).filePath(QStringLiteral("Invoice%1.db3").arg(documents));
            if (!QFileInfo::exists(source)) {
                MBenchDatabase::Size size;
                size.documents = documents;
                if (!MBenchDatabase::generate(source, generated.path() + QLatin1Char('/'), size))
                    fail(QStringLiteral("cannot generate %1").arg(source));
                MBenchFigures::closeConnection();
            }
            sources << source;
        }
    }
    for (const QString& source : qAsConst(sources))
        for (const QString& column : qAsConst(columns))
            measure(source, column, runs, months);
    return 0;
}
