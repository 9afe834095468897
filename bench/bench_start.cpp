// The start of the program on a generated database with the sales list open: from
// the window's construction to the first rows of the sales list, on a start with the
// day's check and copy due (the first start of a day) beside a later start of the
// day (the reference), in turn, with the ratio of each pair. Beside it, how long
// the day's copy took to be whole, counted from the same moment. The splash's
// fixed wait is left out: the window is measured as soon as it could be shown.
// Prints the median [smallest .. largest] of several pairs, in milliseconds.
//
// With --growth it times later starts of a small and a large database with the
// same documents of March 2027 (MBenchGrowth) instead, in alternating pairs, wall
// and the window thread's processor time, with their ratio.
//
// Usage: bench_start [runs] [--large] [--folder DIR] [--database FILE]
//        bench_start [runs] --growth [--folder DIR] [--documents SMALL,LARGE]
//   databases of 10 000 and 100 000 documents (with --large also 300 000) are
//   taken from DIR as Invoice<documents>.db3, generated there first when missing
//   and kept for later runs (without DIR, generated for this run alone); each run
//   works on a copy of its own. With FILE, a database as bench_generate writes it,
//   only that one is measured. With --growth the databases of 10 000 and 300 000
//   documents unless said otherwise, kept in DIR (MBenchGrowth::folder).
//
// Figures of 2026-12-12 on the shared machine, 5 pairs each, ms, median
// (due / later start, ratio, copy whole), before and after the check, the copy
// and the filter trees' counts were read beside the window:
//   10 000 documents    before  239 / 93, 2.50, 239     after  129 / 110, 1.17, 330
//   100 000 documents   before 1630 / 437, 3.70, 1630   after  117 / 110, 1.01, 1432

#include "MBenchFigures.h"

#include "MBenchDatabase.h"
#include "MBenchGrowth.h"
#include "core/MAppWnd.h"
#include "documents/MInvoiceDbView.h"
#include "resources/MResources.h"
#include "views/MMessageBox.h"
#include "views/MTabWidget.h"
#include "views/MTableView.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>

using MBenchFigures::closeConnection;
using MBenchFigures::median;
using MBenchFigures::spread;

namespace {

int salesListRows(MAppWnd& window)
{
    auto* list = qobject_cast<MInvoiceDbView*>(window.tabMain()->currentWidget());
    MTableView* table = list ? list->findChild<MTableView*>() : nullptr;
    return table && table->model() ? table->model()->rowCount() : 0;
}

struct Start
{
    double firstRows = 0;
    double firstRowsCpu = 0; // of the window's thread
    double copyWhole = 0;
};

// One start: the window built until its sales list shows rows, then the events
// handled until the day's copy is whole when it was due, and the window closed.
Start start(bool backupDue)
{
    const QString backup = MAppWnd::pathData + QStringLiteral("data/backup/Invoice_")
        + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".db3");
    if (backupDue)
        QFile::remove(backup);
    Start figures;
    QElapsedTimer timer;
    const double cpuStart = MBenchGrowth::threadCpuSeconds();
    timer.start();
    auto window = std::make_unique<MAppWnd>();
    figures.firstRows = timer.nsecsElapsed() / 1e6;
    figures.firstRowsCpu = (MBenchGrowth::threadCpuSeconds() - cpuStart) * 1e3;
    if (window->hasEnded() || salesListRows(*window) == 0)
        qFatal("the window did not open on the sales list");
    while (backupDue && QFileInfo(backup).size() == 0 && timer.elapsed() < 120000)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    figures.copyWhole = timer.nsecsElapsed() / 1e6;
    if (QFileInfo(backup).size() == 0)
        qFatal("the day's copy was not made");
    window.reset();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    closeConnection();
    return figures;
}

QString databaseFile()
{
    return MAppWnd::pathData + QStringLiteral("data/Invoice.db3");
}

// Puts a copy of `source` in the program's place and opens it once with the sales list,
// the tab that every later start then opens; returns its documents.
int prepare(const QString& source)
{
    int documents = 0;
    const QString dbFile = databaseFile();
    QFile::remove(dbFile);
    if (!QFile::copy(source, dbFile))
        qFatal("cannot copy %s", qPrintable(source));
    QFile::setPermissions(dbFile, QFile::ReadOwner | QFile::WriteOwner);
    {
        MAppWnd window;
        if (window.hasEnded())
            qFatal("the window did not open");
        window.loadTab(7, true);
        window.saveTabs();
        QSqlQuery count(QStringLiteral("SELECT COUNT(*) FROM invoice"));
        documents = count.next() ? count.value(0).toInt() : 0;
    }
    closeConnection();
    return documents;
}

void measure(const QString& source, int runs)
{
    const int documents = prepare(source);
    const QString dbFile = databaseFile();

    QVector<double> due, later, ratio, copy;
    start(true); // warm-up: the file in the system's cache
    for (int run = 0; run < runs; ++run) {
        const Start first = start(true);
        const Start next = start(false);
        due.append(first.firstRows);
        copy.append(first.copyWhole);
        later.append(next.firstRows);
        ratio.append(first.firstRows / next.firstRows);
    }
    std::printf("%d documents, %.1f MB: median [min .. max] of %d pairs, ms\n", documents,
                QFileInfo(dbFile).size() / 1048576.0, runs);
    std::printf("  start to first rows, the day's copy due   %s\n", qPrintable(spread(due)));
    std::printf("  start to first rows, a later start        %s\n", qPrintable(spread(later)));
    std::printf("  ratio due / later                         %s\n", qPrintable(spread(ratio, 2)));
    std::printf("  start to the day's copy whole             %s\n", qPrintable(spread(copy)));
    std::fflush(stdout);
}

// Later starts of the small and the large database in turn: each waits beside the
// program's file under a name of its own and takes its place for its start.
void growth(const QStringList& args, int runs)
{
    const QStringList sources = MBenchGrowth::databases(args);
    if (sources.size() != 2)
        qFatal("cannot make the databases");
    const QString waiting[2] = {MAppWnd::pathData + QStringLiteral("data/growth_small.db3"),
                                MAppWnd::pathData + QStringLiteral("data/growth_large.db3")};
    const auto put = [](const QString& from, const QString& to) {
        if (!QFile::rename(from, to))
            qFatal("cannot move %s to %s", qPrintable(from), qPrintable(to));
    };
    for (int size = 0; size < 2; ++size) {
        prepare(sources.at(size));
        start(true); // the day's check and copy, and the file in the system's cache
        put(databaseFile(), waiting[size]);
    }
    MBenchGrowth::Samples samples[2];
    MBenchGrowth::alternate(
        runs,
        [&](int size) {
            put(waiting[size], databaseFile());
            const Start later = start(false);
            put(databaseFile(), waiting[size]);
            MBenchFigures::Figure figure;
            figure.wall = later.firstRows / 1e3;
            figure.cpu = later.firstRowsCpu / 1e3;
            return figure;
        },
        samples);
    MBenchGrowth::print("a later start to the sales list's first rows, March 2027 added", MBenchGrowth::sizes(args),
                        samples);
}

} // namespace

int main(int argc, char* argv[])
{
    MBenchFigures::useOffscreen();
    QTemporaryDir home;
    MBenchFigures::useHome(home.path());
    QApplication app(argc, argv);
    MBenchFigures::useDecimalPoint();
    initInvoiceResources();
    MMessageBox::setAutomatic(true);
    const QStringList args = app.arguments();
    const int runs = qMax(1, args.value(1, QStringLiteral("5")).toInt());
    const int folderAt = args.indexOf(QStringLiteral("--folder"));
    const QString folder = folderAt > 0 ? args.value(folderAt + 1) : home.path();

    MAppWnd::initPaths();
    if (args.contains(QStringLiteral("--growth"))) {
        growth(args, runs);
        return 0;
    }
    const QString database = MBenchFigures::optionValue(args, QStringLiteral("--database"));
    if (!database.isEmpty()) {
        measure(database, runs);
        return 0;
    }
    QList<int> sizes = {10000, 100000};
    if (args.contains(QStringLiteral("--large")))
        sizes.append(300000);
    for (int documents : qAsConst(sizes)) {
        const QString source = QDir(folder).filePath(QStringLiteral("Invoice%1.db3").arg(documents));
        if (!QFileInfo::exists(source)) {
            MBenchDatabase::Size size;
            size.documents = documents;
            if (!MBenchDatabase::generate(source, MAppWnd::pathTemp, size))
                qFatal("cannot generate %s", qPrintable(source));
            closeConnection();
        }
        measure(source, runs);
    }
    return 0;
}
