// The everyday actions on the document lists at 10 000 and 300 000 documents (MBenchGrowth),
// each through the program's own main window as a user does it, in a process of its own
// that starts the window on a fresh copy of the database (a day's later start: the first
// was made beforehand), does the action once (cold) and again (warm), and ends. The two
// sizes are visited in pairs, in alternating order, after W pairs that are not counted.
// The actions:
//   delete     a new invoice saved and the list's refresh with it current (beside, as
//              "save and refresh"), then "Usuń" of it, its refresh included; a row that
//              took its place but is not current or not in view is told on stderr
//   tree       the filter tree: every year but 2027 and every month of it but March
//              unchecked, then "Odśwież"
//   csv        "Eksportuj do CSV" of the list of that month (the tree set so beforehand)
//   number     the next number of a VAT invoice of March 2027 (as "next number"), then
//              "Nowy", "Faktura", "Faktura" and the new invoice's editor shown, its number
//              proposed
//   order      the list ordered by "Numer", a header click on "Kontrahent"
//   payment    "Kontrola płatności" of an invoice of March 2027: the dialog, "Zapłacone",
//              OK and the refresh
//   purchases  the purchase list's tab opened (the generated documents are all sales)
//   duplicate  "Duplikat" of an invoice of March 2027: the dialog, OK and the refresh
//   editor     "Edytuj" of an invoice of March 2027, until its editor is shown
//   jpkfa      JPK_FA of the hundred documents of March 2027 through its dialog
//   scroll     the list's scroll bar dragged to its end until every row is read
// Each figure: the median [smallest .. largest] of the wall and the window thread's
// processor time in ms at both sizes and their ratio; and the peak resident memory of
// each action's process (VmHWM), start included, at both sizes.
//
// Usage: bench_listactions [--runs N] [--warmup W] [--folder DIR] [--documents SMALL,LARGE]
//                          [--actions a,b,...]
//   N pairs (default 3) after W (default 1); the databases as MBenchGrowth keeps them;
//   every action unless --actions names some.

#include "MBenchDocument.h"
#include "MBenchFigures.h"
#include "MBenchGrowth.h"
#include "MBenchWindow.h"

#include "core/MAppWnd.h"
#include "data/documents/MDocumentSave.h"
#include "data/documents/MInvoiceNumbering.h"
#include "data/program/MDbStartReads.h"
#include "documents/MInvoiceDbView.h"
#include "documents/MInvoiceDuplicateDlg.h"
#include "documents/MInvoicePaymentDlg.h"
#include "editor/MInvoiceDlg.h"
#include "editor/MNewDlg.h"
#include "export/MJpkFaDlg.h"
#include "resources/MResources.h"
#include "views/MFileDialog.h"
#include "views/MFilterDbView.h"
#include "views/MItemRoles.h"
#include "views/MMessageBox.h"
#include "views/MTableView.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QListView>
#include <QMap>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <QtTest>

#include <cstdio>
#include <cstdlib>
#include <memory>

using MBenchWindow::action;
using MBenchWindow::settle;
using MBenchWindow::waitFor;

namespace {

const int salesList = 7;
const int purchaseList = 8;
const int numberColumn = 1;
const int buyerColumn = 5;

const QStringList allActions = {QStringLiteral("delete"),   QStringLiteral("tree"),    QStringLiteral("csv"),
                                QStringLiteral("number"),   QStringLiteral("order"),   QStringLiteral("payment"),
                                QStringLiteral("purchases"), QStringLiteral("duplicate"), QStringLiteral("editor"),
                                QStringLiteral("jpkfa"),    QStringLiteral("scroll")};

[[noreturn]] void fail(const QString& what)
{
    std::fprintf(stderr, "%s\n", qPrintable(what));
    std::exit(1);
}

// A figure of the child's run for the process that started it, in ms.
void printFigure(const QString& name, const MBenchFigures::Figure& figure)
{
    std::printf("figure %s %.3f %.3f\n", qPrintable(name), figure.wall * 1e3, figure.cpu * 1e3);
    std::fflush(stdout);
}

// `work` timed with the events it leaves handled, as the user sees its end.
MBenchFigures::Figure timed(const std::function<void()>& work)
{
    return MBenchGrowth::measure([&] {
        work();
        QApplication::processEvents();
    });
}

QPushButton* buttonOf(const QWidget* dialog, const QString& text)
{
    for (QPushButton* button : dialog->findChildren<QPushButton*>())
        if (button->text() == text && button->isVisibleTo(dialog))
            return button;
    fail(QStringLiteral("no button %1").arg(text));
}

QList<int> idsOf(const QString& sql)
{
    QList<int> ids;
    QSqlQuery query(sql);
    while (query.next())
        ids << query.value(0).toInt();
    return ids;
}

// The two newest VAT invoices of March 2027, unpaid: the documents of the actions on one.
QList<int> newestInvoices()
{
    const QList<int> ids = idsOf(QStringLiteral("SELECT id FROM invoice WHERE date_put >= '2027-03-01' AND "
                                                "invoice_kind = 0 AND is_payed = 0 ORDER BY id DESC LIMIT 2"));
    if (ids.size() != 2)
        fail(QStringLiteral("no invoices of March 2027"));
    return ids;
}

// One action's process: the window started on its own database, the action done cold
// and warm, each figure printed.
class MActionRun
{
public:
    void start()
    {
        m_window = std::make_unique<MAppWnd>();
        if (m_window->hasEnded() || !sales())
            fail(QStringLiteral("the window did not open on the sales list"));
        // Shown as the program shows it, so that the list paints the rows in view and takes clicks.
        m_window->resize(1280, 900);
        m_window->show();
        if (!waitFor([this] { return sales()->tableView()->model()->rowCount() > 0; }))
            fail(QStringLiteral("the sales list shows no rows"));
        // The start's reads beside the window (the filter tree's counts) are over.
        waitFor([] { return !MDbStartReads::active(); });
        settle(100);
    }

    MAppWnd& window() { return *m_window; }
    MInvoiceDbView* sales() const { return MBenchWindow::salesView(*m_window); }

    // The window's command, once it is enabled for the list's current row (the window
    // sets its commands' states a moment after a change).
    QAction* command(const char* text)
    {
        QAction* found = action(*m_window, text);
        if (!waitFor([found] { return found->isEnabled(); }, 10))
            fail(QStringLiteral("the command %1 is disabled").arg(QString::fromUtf8(text)));
        return found;
    }

    // Makes document `id` the list's current one, as the refresh after its save does.
    void makeCurrent(int id)
    {
        m_window->doChangeDbObject(salesList, id);
        settle(100);
        if (sales()->currentId() != id)
            fail(QStringLiteral("document %1 is not current (%2)").arg(id).arg(sales()->currentId()));
    }

    void closeDialogs()
    {
        for (QDialog* dialog : m_window->findChildren<QDialog*>())
            if (dialog->isVisible())
                dialog->done(0);
        settle(100);
    }

private:
    std::unique_ptr<MAppWnd> m_window;
};

void deleteNewest(MActionRun& run)
{
    for (int serial : {1, 2}) {
        const char* pass = serial == 1 ? "cold" : "warm";
        MDocumentSaveState state;
        const QString composed = MBenchDocument::composeOfRecords(1 + serial, 20, serial, QDate(2027, 4, 1), &state);
        if (!composed.isEmpty())
            fail(composed);
        int id = 0;
        printFigure(QStringLiteral("save and refresh %1").arg(QLatin1String(pass)), timed([&] {
                        const MDocumentSave::Result result = MDocumentSave::save(state);
                        if (!result.ok())
                            fail(result.errorText);
                        id = result.id;
                        run.window().doChangeDbObject(salesList, id);
                    }));
        MTableView* table = run.sales()->tableView();
        if (run.sales()->currentId() != id)
            fail(QStringLiteral("the saved document %1 is not current").arg(id));
        const int row = table->currentIndex().row();
        const int neighbour = table->model()->index(row - 1, 0).data().toInt();
        settle(100);
        QAction* remove = run.command("Usuń");
        MMessageBox::setNextAnswer(QMessageBox::Yes);
        printFigure(QStringLiteral("delete %1").arg(QLatin1String(pass)), timed([&] { remove->trigger(); }));
        QSqlQuery left(QStringLiteral("SELECT count(*) FROM invoice WHERE id = %1").arg(id));
        if (!left.next() || left.value(0).toInt() != 0)
            fail(QStringLiteral("document %1 was not deleted").arg(id));
        if (run.sales()->currentId() != neighbour)
            std::fprintf(stderr, "after the delete %d is current, not the neighbour %d\n", run.sales()->currentId(),
                         neighbour);
        else if (!table->viewport()->rect().intersects(table->visualRect(table->currentIndex())))
            std::fprintf(stderr, "the neighbour %d is current but not in view\n", neighbour);
        settle(100);
    }
}

QTreeView* filterTree(MActionRun& run)
{
    auto* tree = run.sales()->findChild<MFilterDbView*>()->findChild<QTreeView*>(QStringLiteral("filterTree"));
    if (!tree || !waitFor([tree] {
            const auto* model = qobject_cast<const QStandardItemModel*>(tree->model());
            return model && model->rowCount() > 0;
        }))
        fail(QStringLiteral("the filter tree is not counted"));
    return tree;
}

// The entries of the tree to click for March 2027 alone: every other year, and every
// month of 2027 but March.
QModelIndexList monthClicks(QTreeView* tree)
{
    QModelIndexList clicks;
    const QAbstractItemModel* model = tree->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex group = model->index(row, 0);
        if (group.data(ItemRole::Value).toString() != QLatin1String("3"))
            continue;
        for (int y = 0; y < model->rowCount(group); ++y) {
            const QModelIndex year = model->index(y, 0, group);
            if (year.data(ItemRole::Value).toInt() != 2027) {
                clicks << year;
                continue;
            }
            for (int m = 0; m < model->rowCount(year); ++m) {
                const QModelIndex month = model->index(m, 0, year);
                if (month.data(ItemRole::Value).toInt() != 3)
                    clicks << month;
            }
        }
    }
    if (clicks.isEmpty())
        fail(QStringLiteral("the filter tree has no other years"));
    return clicks;
}

// The entries clicked (each click turns its state), then "Odśwież".
MBenchFigures::Figure clickTree(MActionRun& run, QTreeView* tree, const QModelIndexList& clicks)
{
    for (const QModelIndex& index : clicks)
        emit tree->clicked(index);
    auto* refresh = run.sales()->findChild<QPushButton*>(QStringLiteral("refreshButton"));
    const MBenchFigures::Figure figure = timed([&] { refresh->click(); });
    waitFor([] { return !MDbStartReads::active(); });
    settle(100);
    return figure;
}

int listedRows(MActionRun& run)
{
    QAbstractItemModel* model = run.sales()->tableView()->model();
    while (model->canFetchMore(QModelIndex()))
        model->fetchMore(QModelIndex());
    return model->rowCount();
}

void showMonth(MActionRun& run, const char* figure)
{
    QTreeView* tree = filterTree(run);
    const MBenchFigures::Figure shown = clickTree(run, tree, monthClicks(tree));
    if (figure)
        printFigure(QString::fromLatin1(figure), shown);
    const int rows = listedRows(run);
    if (rows < 100)
        fail(QStringLiteral("the month lists %1 documents").arg(rows));
}

void treeMonth(MActionRun& run)
{
    showMonth(run, "month cold");
    // The same entries clicked again check them again: every document listed once more.
    QTreeView* tree = filterTree(run);
    clickTree(run, tree, monthClicks(tree));
    showMonth(run, "month warm");
}

void monthCsv(MActionRun& run)
{
    showMonth(run, nullptr);
    const QString file = QDir::temp().filePath(QStringLiteral("lista.csv"));
    for (const char* pass : {"cold", "warm"}) {
        QFile::remove(file);
        QAction* csv = run.command("Eksportuj do CSV");
        MFileDialog::setNextFileName(file);
        printFigure(QStringLiteral("CSV %1").arg(QLatin1String(pass)), timed([&] { csv->trigger(); }));
        QFile written(file);
        if (!written.open(QIODevice::ReadOnly) || written.readAll().count('\n') < 101)
            fail(QStringLiteral("the CSV of the month lacks rows"));
    }
}

void nextNumber(MActionRun& run)
{
    for (const char* pass : {"cold", "warm"}) {
        int number = 0;
        printFigure(QStringLiteral("next number %1").arg(QLatin1String(pass)), timed([&] {
                        number = MInvoiceNumbering::nextNumber(1, 0, MInvoiceNumbering::Monthly, QDate(2027, 3, 31));
                    }));
        if (number < 1)
            fail(QStringLiteral("no next number"));
    }
    // The chooser is modal: "Faktura" chosen, then "Faktura" of its kinds, each with OK.
    QTimer chooser;
    chooser.setInterval(0);
    QObject::connect(&chooser, &QTimer::timeout, [] {
        auto* dialog = qobject_cast<MNewDlg*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        dialog->listView()->setCurrentIndex(dialog->listView()->model()->index(0, 0));
        dialog->okButton()->click();
    });
    for (const char* pass : {"cold", "warm"}) {
        QAction* add = run.command("Nowy");
        chooser.start();
        printFigure(QStringLiteral("new invoice's editor %1").arg(QLatin1String(pass)),
                    timed([&] { add->trigger(); }));
        chooser.stop();
        auto* editor = run.window().findChild<MInvoiceDlg*>();
        if (!editor || !editor->isVisible())
            fail(QStringLiteral("no editor of a new invoice"));
        run.closeDialogs();
    }
}

void clickHeader(MActionRun& run, int column)
{
    QHeaderView* header = run.sales()->tableView()->horizontalHeader();
    const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    if (header->sortIndicatorSection() != column)
        fail(QStringLiteral("the click did not order the list by column %1").arg(column));
}

void buyerOrder(MActionRun& run)
{
    run.makeCurrent(newestInvoices().first());
    for (const char* pass : {"cold", "warm"}) {
        clickHeader(run, numberColumn);
        settle(100);
        printFigure(QStringLiteral("Numer to Kontrahent %1").arg(QLatin1String(pass)),
                    timed([&] { clickHeader(run, buyerColumn); }));
        settle(100);
    }
}

void payment(MActionRun& run)
{
    const QList<int> ids = newestInvoices();
    for (int pass = 0; pass < 2; ++pass) {
        run.makeCurrent(ids.at(pass));
        QAction* control = run.command("Kontrola płatności");
        printFigure(QStringLiteral("payment %1").arg(QLatin1String(pass ? "warm" : "cold")), timed([&] {
                        control->trigger();
                        auto* dialog = run.window().findChild<MInvoicePaymentDlg*>();
                        if (!dialog)
                            fail(QStringLiteral("no payment dialog"));
                        for (QCheckBox* box : dialog->findChildren<QCheckBox*>())
                            if (box->text() == QStringLiteral("Zapłacone"))
                                box->click();
                        buttonOf(dialog, QStringLiteral("OK"))->click();
                    }));
        QSqlQuery paid(QStringLiteral("SELECT is_payed FROM invoice WHERE id = %1").arg(ids.at(pass)));
        if (!paid.next() || paid.value(0).toInt() != 1)
            fail(QStringLiteral("document %1 was not marked paid").arg(ids.at(pass)));
        settle(100);
    }
}

void purchases(MActionRun& run)
{
    for (const char* pass : {"cold", "warm"}) {
        printFigure(QStringLiteral("purchase list %1").arg(QLatin1String(pass)),
                    timed([&] { run.window().loadTab(purchaseList); }));
        if (run.window().indexOfTab(QStringLiteral("MInvoiceDbView_Buy")) < 0)
            fail(QStringLiteral("no purchase list"));
        waitFor([] { return !MDbStartReads::active(); });
        settle(100);
        run.window().doCloseActiveTab();
        settle(100);
    }
}

void duplicate(MActionRun& run)
{
    const QList<int> ids = newestInvoices();
    for (int pass = 0; pass < 2; ++pass) {
        run.makeCurrent(ids.at(pass));
        const int before = idsOf(QStringLiteral("SELECT max(id) FROM invoice")).value(0);
        QAction* copy = run.command("Duplikat");
        printFigure(QStringLiteral("duplicate %1").arg(QLatin1String(pass ? "warm" : "cold")), timed([&] {
                        copy->trigger();
                        auto* dialog = run.window().findChild<MInvoiceDuplicateDlg*>();
                        if (!dialog)
                            fail(QStringLiteral("no duplicate dialog"));
                        buttonOf(dialog, QStringLiteral("OK"))->click();
                    }));
        if (idsOf(QStringLiteral("SELECT max(id) FROM invoice")).value(0) == before)
            fail(QStringLiteral("no duplicate of %1 was saved").arg(ids.at(pass)));
        run.closeDialogs();
    }
}

void editor(MActionRun& run)
{
    const QList<int> ids = newestInvoices();
    for (int pass = 0; pass < 2; ++pass) {
        run.makeCurrent(ids.at(pass));
        QAction* edit = run.command("Edytuj");
        printFigure(QStringLiteral("editor %1").arg(QLatin1String(pass ? "warm" : "cold")),
                    timed([&] { edit->trigger(); }));
        auto* shown = run.window().findChild<MInvoiceDlg*>();
        if (!shown || !shown->isVisible())
            fail(QStringLiteral("no editor of %1").arg(ids.at(pass)));
        run.closeDialogs();
    }
}

void jpkFa(MActionRun& run)
{
    const QList<int> ids = MBenchGrowth::addedIds();
    const QFileInfo chosen(QDir::temp().filePath(QStringLiteral("jpk_fa.xml")));
    const QString written = chosen.completeBaseName() + QStringLiteral("*.xml");
    for (const char* pass : {"cold", "warm"}) {
        for (const QString& old : chosen.dir().entryList({written}))
            chosen.dir().remove(old);
        printFigure(QStringLiteral("JPK_FA %1").arg(QLatin1String(pass)), timed([&] {
                        MJpkFaDlg dialog(run.sales());
                        dialog.setIdsSelected(ids);
                        MFileDialog::setNextFileName(chosen.filePath());
                        buttonOf(&dialog, QStringLiteral("OK"))->click();
                    }));
        if (chosen.dir().entryList({written}).isEmpty())
            fail(QStringLiteral("no JPK_FA file"));
    }
}

// The scroll bar dragged to its end, again each time the list reads its next rows, until
// the list has none left to read.
void scrollToEnd(MActionRun& run)
{
    MTableView* table = run.sales()->tableView();
    QScrollBar* bar = table->verticalScrollBar();
    QAbstractItemModel* model = table->model();
    for (const char* pass : {"cold", "warm"}) {
        bar->setValue(0);
        settle(100);
        printFigure(QStringLiteral("scrolled to the end %1").arg(QLatin1String(pass)), timed([&] {
                        do {
                            bar->setValue(bar->maximum());
                            QApplication::processEvents();
                        } while (model->canFetchMore(QModelIndex()) || bar->value() != bar->maximum());
                    }));
        const int listed = idsOf(QStringLiteral("SELECT count(*) FROM invoice")).value(0);
        if (model->rowCount() < listed * 9 / 10)
            fail(QStringLiteral("the list read %1 rows of %2").arg(model->rowCount()).arg(listed));
    }
}

int childRun(const QString& name)
{
    const QMap<QString, std::function<void(MActionRun&)>> actions = {
        {QStringLiteral("delete"), deleteNewest}, {QStringLiteral("tree"), treeMonth},
        {QStringLiteral("csv"), monthCsv},        {QStringLiteral("number"), nextNumber},
        {QStringLiteral("order"), buyerOrder},    {QStringLiteral("payment"), payment},
        {QStringLiteral("purchases"), purchases}, {QStringLiteral("duplicate"), duplicate},
        {QStringLiteral("editor"), editor},       {QStringLiteral("jpkfa"), jpkFa},
        {QStringLiteral("scroll"), scrollToEnd}};
    if (!actions.contains(name))
        fail(QStringLiteral("no action %1").arg(name));
    MActionRun run;
    run.start();
    actions.value(name)(run);
    std::printf("peak %lld\n", MBenchFigures::statusKib("VmHWM"));
    return 0;
}

// What the children of one action printed at one size.
struct Taken
{
    QStringList names;
    QMap<QString, MBenchGrowth::Samples> figures;
    QVector<double> peaks; // MB
};

QByteArray runChild(const QStringList& args)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QApplication::applicationFilePath(), args);
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        fail(QStringLiteral("the run %1 failed").arg(args.join(QLatin1Char(' '))));
    return child.readAllStandardOutput();
}

void take(const QByteArray& output, Taken* taken)
{
    for (const QByteArray& line : output.split('\n')) {
        if (line.startsWith("peak ")) {
            taken->peaks << line.mid(5).toDouble() / 1024.0;
            continue;
        }
        if (!line.startsWith("figure "))
            continue;
        const QList<QByteArray> fields = line.mid(7).split(' ');
        const QString name = QString::fromUtf8(fields.mid(0, fields.size() - 2).join(' '));
        if (!taken->names.contains(name))
            taken->names << name;
        taken->figures[name].wall << fields.at(fields.size() - 2).toDouble();
        taken->figures[name].cpu << fields.at(fields.size() - 1).toDouble();
    }
}

int measure(const QStringList& args, int runs)
{
    const int warmup = qMax(0, MBenchFigures::optionValue(args, QStringLiteral("--warmup"), QStringLiteral("1")).toInt());
    const QStringList databases = MBenchGrowth::databases(args);
    if (databases.size() != 2)
        return 1;
    const QList<int> documents = MBenchGrowth::sizes(args);
    QStringList chosen = allActions;
    const QString asked = MBenchFigures::optionValue(args, QStringLiteral("--actions"));
    if (!asked.isEmpty())
        chosen = asked.split(QLatin1Char(','), Qt::SkipEmptyParts);

    QTemporaryDir folder;
    QStringList homes;
    QStringList prepared;
    for (int size = 0; size < 2; ++size) {
        homes << folder.filePath(QStringLiteral("home%1").arg(size));
        prepared << folder.filePath(QStringLiteral("prepared%1.db3").arg(size));
        runChild({QStringLiteral("--prepare"), homes.at(size), databases.at(size), prepared.at(size)});
    }
    std::printf("the sales list's actions through the window at %d and %d documents, each action in a process of "
                "its own, %d pairs\n",
                documents.at(0), documents.at(1), runs);
    std::fflush(stdout);
    for (const QString& name : qAsConst(chosen)) {
        Taken taken[2];
        Taken ignored;
        for (int pair = -warmup; pair < runs; ++pair) {
            for (int size : MBenchGrowth::pairOrder(qMax(pair, 0))) {
                const QByteArray output =
                    runChild({QStringLiteral("--child"), name, homes.at(size), prepared.at(size)});
                take(output, pair < 0 ? &ignored : &taken[size]);
            }
        }
        for (const QString& figure : qAsConst(taken[0].names)) {
            const MBenchGrowth::Samples samples[2] = {taken[0].figures.value(figure), taken[1].figures.value(figure)};
            MBenchGrowth::print(qPrintable(QStringLiteral("%1: %2").arg(name, figure)), documents, samples);
        }
        std::printf("  peak resident memory of the process, MB: %d documents %s, %d documents %s (aim: under 250)\n",
                    documents.at(0), qPrintable(MBenchFigures::spread(taken[0].peaks)), documents.at(1),
                    qPrintable(MBenchFigures::spread(taken[1].peaks)));
        std::fflush(stdout);
    }
    std::printf("aims: each within 1.3 x from the small database to the large one, the buyer order within 2 x; a "
                "delete with its refresh no dearer than a save with its refresh; every process under 250 MB (the "
                "scroll to the end reads every row: its aim is its peak)\n");
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    const bool child = mode == QLatin1String("--child") || mode == QLatin1String("--prepare");
    if (child && argc > 3)
        MBenchFigures::useHome(QString::fromLocal8Bit(argv[3 - (mode == QLatin1String("--prepare"))]));
    MBenchFigures::useOffscreen();
    QApplication app(argc, argv);
    MBenchFigures::useDecimalPoint();
    initInvoiceResources();
    QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
    MMessageBox::setAutomatic(true);
    MFileDialog::setAutomatic(true);
    const QStringList args = app.arguments();
    if (mode == QLatin1String("--prepare")) {
        MBenchWindow::prepareHome(args.value(2), args.value(3), args.value(4));
        return 0;
    }
    if (mode == QLatin1String("--child")) {
        MBenchWindow::install(args.value(3), args.value(4));
        return childRun(args.value(2));
    }
    const int runs = MBenchGrowth::pairsAsked(args, "bench_listactions");
    if (runs == 0)
        return 0;
    return measure(args, runs);
}
