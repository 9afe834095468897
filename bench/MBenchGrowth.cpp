#include "MBenchGrowth.h"

#include "MBenchDatabase.h"
#include "MBenchDocument.h"
#include "MBenchFigures.h"

#include "data/db/MSqlTransaction.h"
#include "data/documents/MDocumentSave.h"
#include "data/program/MDbOpening.h"
#include "data/program/MDbStartReads.h"
#include "data/program/MOptions.h"
#include "documents/MInvoiceDbView.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlQuery>
#include <QVariant>

#include <cstdio>
#include <ctime>

namespace MBenchGrowth {

const char* const usage = "[--small FILE] [--large FILE] [--documents N]\n"
                          "  FILE is a database of 10 000 (--small) or N (--large, 300 000 unless --documents\n"
                          "  says otherwise) documents, generated there when it does not exist and kept, so that\n"
                          "  later runs reuse it; without a file one is generated in a temporary folder. Either\n"
                          "  gets the hundred documents of March 2027 when it does not hold them.";

namespace {

const int hundred = 100;
const int buyersOfMarch = 20;

bool makeReady(const Database& database, const QString& folder)
{
    if (!QFileInfo::exists(database.file)) {
        MBenchDatabase::Size size;
        size.documents = database.documents;
        size.buyers = database.documents / 10;
        size.products = database.documents / 20;
        std::printf("generating %s: %d documents, %d buyers, %d products\n", qPrintable(database.file),
                    size.documents, size.buyers, size.products);
        std::fflush(stdout);
        if (!MBenchDatabase::generate(database.file, folder + QLatin1Char('/'), size)) {
            std::fprintf(stderr, "cannot build the database of %d documents\n", database.documents);
            return false;
        }
    }
    if (!open(database))
        return false;
    const bool ready = march2027Documents() >= hundred || addMarch2027();
    MBenchFigures::closeConnection();
    return ready;
}

} // namespace

bool open(const Database& database)
{
    MDataMessage failure;
    if (!MDbOpening::createConnection(database.file, &failure)) {
        std::fprintf(stderr, "cannot open %s: %s\n", qPrintable(database.file), qPrintable(failure.text));
        return false;
    }
    MOptions::loadOptions();
    return true;
}

QList<Database> databases(const QStringList& args, const QString& folder)
{
    Database small;
    small.file = MBenchFigures::optionValue(args, QStringLiteral("--small"), folder + QStringLiteral("/small.db3"));
    small.documents = smallDocuments;
    Database large;
    large.file = MBenchFigures::optionValue(args, QStringLiteral("--large"), folder + QStringLiteral("/large.db3"));
    large.documents =
        MBenchFigures::optionValue(args, QStringLiteral("--documents"), QString::number(largeDocuments)).toInt();
    if (!makeReady(small, folder) || !makeReady(large, folder))
        return {};
    return {small, large};
}

int march2027Documents()
{
    QSqlQuery query(QStringLiteral("SELECT COUNT(*) FROM invoice WHERE date_put >= '2027-03-01' AND "
                                   "date_put < '2027-04-01'"));
    return query.next() ? query.value(0).toInt() : 0;
}

bool addMarch2027()
{
    // One transaction: the saves nest in it, and the file is written once.
    QString error = MSqlTransaction::begin();
    for (int n = 0; error.isEmpty() && n < hundred; ++n) {
        MDocumentSaveState state;
        error = MBenchDocument::composeOfRecords(1 + n % buyersOfMarch, 1 + n % 10, n,
                                                 QDate(2027, 3, 1 + n * 31 / hundred), &state);
        if (error.isEmpty())
            error = MDocumentSave::save(state).errorText;
    }
    if (!error.isEmpty()) {
        MSqlTransaction::rollback();
        std::fprintf(stderr, "the documents of March 2027 were not saved: %s\n", qPrintable(error));
        return false;
    }
    error = MSqlTransaction::commit().failure();
    if (!error.isEmpty())
        std::fprintf(stderr, "the documents of March 2027 were not kept: %s\n", qPrintable(error));
    return error.isEmpty();
}

int pairsAsked(const QStringList& args, const char* benchmark)
{
    if (args.contains(QStringLiteral("--help"))) {
        std::printf("usage: %s [--runs N] %s\n", benchmark, usage);
        return 0;
    }
    return qMax(1, MBenchFigures::optionValue(args, QStringLiteral("--runs"), QStringLiteral("3")).toInt());
}

std::unique_ptr<MInvoiceDbView> showSalesList(const QList<QPair<QString, QString>>& options)
{
    MOptions::setOption(QStringLiteral("COLUMN_SORT_INVOICE_SELL_DB_VIEW"), QStringLiteral("0;0"));
    MOptions::setOption(QStringLiteral("FILTER_SHOW_INVOICE_SELL_DB_VIEW"), QStringLiteral("1"));
    MOptions::setOption(QStringLiteral("ACTIVE_TABLE_CACHE"), QStringLiteral("1"));
    for (const auto& option : options)
        MOptions::setOption(option.first, option.second);
    MDbStartReads::open();
    auto view = std::make_unique<MInvoiceDbView>(nullptr, nullptr, 7);
    view->initWidget();
    view->afterInitWidget();
    view->resize(1200, 800);
    view->show();
    MDbStartReads::close();
    QElapsedTimer waited;
    waited.start();
    while (MDbStartReads::active() && waited.elapsed() < 120000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    QApplication::processEvents();
    return view;
}

QList<int> pairOrder(int pair)
{
    return pair % 2 == 0 ? QList<int>{0, 1} : QList<int>{1, 0};
}

void measure(Figures* figures, const std::function<void()>& work)
{
    timespec start{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &start);
    figures->wall << MBenchFigures::milliseconds(work);
    timespec end{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &end);
    figures->cpu << (end.tv_sec - start.tv_sec) * 1e3 + (end.tv_nsec - start.tv_nsec) / 1e6;
}

QString medians(const Figures& figures)
{
    return QStringLiteral("wall %1, cpu %2").arg(MBenchFigures::spread(figures.wall), MBenchFigures::spread(figures.cpu));
}

QString ratios(const Figures& large, const Figures& small)
{
    const auto ratio = [](const QVector<double>& over, const QVector<double>& under) {
        return MBenchFigures::median(over) / qMax(MBenchFigures::median(under), 0.001);
    };
    return QStringLiteral("wall %1 x, cpu %2 x")
        .arg(ratio(large.wall, small.wall), 0, 'f', 2)
        .arg(ratio(large.cpu, small.cpu), 0, 'f', 2);
}

} // namespace MBenchGrowth
