// The filter tree of the real sales list on a generated database after a document
// deleted and after a payment control's OK (a document marked cancelled), both of
// which tell the list to reload without a document. Each case runs as the list now
// reloads (the tree counted beside the window, as the window does once it has
// started) and, in the same run, as it did before (the tree counted on the
// window's thread). Two figures per case: how long the window's thread was held by
// the reload, and how long until the counted tree was shown. Beside them the
// reference: the tree's statement stepped bare. Medians in ms.
//
// Usage: bench_filtertree [--documents N] [--database FILE] [--runs R]
//   --documents N    generates N documents (default 10 000) unless FILE is given;
//   --database FILE  a database as bench_generate writes it; the run works on a copy.

#include "MBenchDatabase.h"
#include "MBenchFigures.h"
#include "MTestDatabase.h"
#include "data/program/MDbStartReads.h"
#include "data/documents/MDocumentDelete.h"
#include "data/program/MOptions.h"
#include "data/documents/MPaymentControl.h"
#include "documents/MInvoiceDbView.h"
#include "views/MFilterDbView.h"
#include "views/MMessageBox.h"
#include "views/MSqlQueryTreeModel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QTreeView>

#include <cstdio>

using MBenchFigures::median;
using MBenchFigures::milliseconds;

namespace {

int scalar(const QString& sql)
{
    QSqlQuery query(sql);
    return query.next() ? query.value(0).toInt() : 0;
}

struct Figures
{
    QVector<double> held;
    QVector<double> shown;
};

// The reload the action ends with, from its call until the tree holds the new counts:
// at once where the tree followed the changed document without counting again, else
// once the count beside the window is shown.
void reload(MInvoiceDbView& view, QTreeView* tree, Figures& figures)
{
    const QAbstractItemModel* before = tree->model();
    QElapsedTimer timer;
    timer.start();
    view.reloadView(7, 0);
    figures.held << timer.nsecsElapsed() / 1e6;
    while (tree->model() == before && MDbStartReads::active() && timer.elapsed() < 600000) {
        QApplication::processEvents();
        QThread::usleep(200);
    }
    figures.shown << timer.nsecsElapsed() / 1e6;
    // The phase of the reads ends once the window's thread sees the count's end.
    while (MDbStartReads::active() && timer.elapsed() < 600000)
        QApplication::processEvents();
}

void print(const char* name, const Figures& beside, const Figures& before, double bare)
{
    std::printf("  %-26s %8.1f %8.1f (%5.2f x) %8.1f %8.1f (%5.2f x) %8.1f\n", name, median(beside.held),
                median(beside.shown), median(beside.shown) / bare, median(before.held), median(before.shown),
                median(before.shown) / bare, bare);
    std::fflush(stdout);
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
    const int documents = MBenchFigures::optionValue(args, QStringLiteral("--documents"), QStringLiteral("10000")).toInt();
    const int runs = qMax(1, MBenchFigures::optionValue(args, QStringLiteral("--runs"), QStringLiteral("5")).toInt());
    const QString databaseFile = MBenchFigures::optionValue(args, QStringLiteral("--database"));

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Invoice.db3"));
    MBenchDatabase::Size size;
    size.documents = documents;
    if (databaseFile.isEmpty() ? !MBenchDatabase::generate(file, dir.path() + QLatin1Char('/'), size)
                               : !QFile::copy(databaseFile, file)) {
        std::fprintf(stderr, "cannot build or copy the database\n");
        return 1;
    }
    if (!MTestDatabase::open(file)) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(file));
        return 1;
    }
    MOptions::loadOptions();
    MOptions::setOption(QStringLiteral("FILTER_SHOW_INVOICE_SELL_DB_VIEW"), QStringLiteral("1"));
    MOptions::setOption(QStringLiteral("FILTER_TREE_SWITCH_INVOICE_SELL_DB_VIEW"), QStringLiteral("1"));
    // As the window once it has started: reads beside it may begin.
    MDbStartReads::open();
    MDbStartReads::close();

    MInvoiceDbView view(nullptr, nullptr, 7);
    view.initWidget();
    view.afterInitWidget();
    view.resize(1200, 800);
    view.show();
    while (MDbStartReads::active())
        QApplication::processEvents();
    auto* tree = view.findChild<MFilterDbView*>()->findChild<QTreeView*>(QStringLiteral("filterTree"));

    const int listed = scalar(QStringLiteral("SELECT COUNT(*) FROM invoice"));
    std::printf("%d documents; ms, median of %d; held = the window's thread in the reload, shown = until the "
                "counted tree is shown (x bare); bare = the tree's statement stepped bare\n",
                listed, runs);
    std::printf("  %-26s %8s %8s %9s %8s %8s %9s %8s\n", "case", "held", "shown", "", "before", "shown", "",
                "bare");

    Figures deleteBeside, deleteBefore, paymentBeside, paymentBefore;
    for (int run = 0; run < runs; ++run) {
        for (bool beside : {true, false}) {
            if (beside) {
                MDbStartReads::open();
                MDbStartReads::close();
            } else {
                // Without reads beside the window the tree is counted on its thread, as before.
                MDbStartReads::cancel();
            }
            // The newest invoice that no document refers to, as the delete action allows it.
            const int id = scalar(QStringLiteral(
                "SELECT max(i.id) FROM invoice i WHERE i.invoice_kind = 0 AND NOT EXISTS "
                "(SELECT 1 FROM invoice c WHERE c.id_parent_invoice = i.id)"));
            if (id < 1 || !MDocumentDelete::remove(id).isStored())
                std::fprintf(stderr, "document %d not deleted\n", id);
            reload(view, tree, beside ? deleteBeside : deleteBefore);

            // An unpaid invoice marked cancelled.
            const int unpaid = scalar(QStringLiteral(
                "SELECT max(id) FROM invoice WHERE invoice_kind = 0 AND is_payed = 0 AND is_cancelled = 0"));
            MPaymentControl::Choice choice;
            choice.cancelled = true;
            if (unpaid < 1 || !MPaymentControl::write({unpaid}, choice).isStored())
                std::fprintf(stderr, "payment of document %d not written\n", unpaid);
            reload(view, tree, beside ? paymentBeside : paymentBefore);
        }
    }
    const QString treeSql = static_cast<MSqlQueryTreeModel*>(tree->model())->query().lastQuery();
    QVector<double> bare;
    for (int run = 0; run < runs; ++run)
        bare << milliseconds([&] { MBenchFigures::bareRows(treeSql, -1); });
    print("tree after a delete", deleteBeside, deleteBefore, median(bare));
    print("tree after a payment", paymentBeside, paymentBefore, median(bare));
    std::printf("ratio held before / held now: delete %.0f x, payment %.0f x\n",
                median(deleteBefore.held) / median(deleteBeside.held),
                median(paymentBefore.held) / median(paymentBeside.held));
    return 0;
}
