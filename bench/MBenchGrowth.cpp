/*
 * Prepares and measures the small-versus-large database comparisons. database and databases find
 * or make a generated database per size. On a copy, they add a hundred documents of one month with
 * their lines, parent links and recomputed amounts, and rename the copy into place only when all
 * of that succeeded. The benchmarks then open a database with open, may show the sales list with
 * showSalesList, and time work with measure or alternate, which fill Samples in milliseconds.
 * print, medians and ratios turn those samples into text, and addedIds finds the added documents
 * again by their date alone.
 */
#include "MBenchGrowth.h"

#include "MBenchDatabase.h"

#include "data/db/MRoundCents.h"
#include "data/db/MSqlTransaction.h"
#include "data/documents/MRecompute.h"
#include "data/program/MDbOpening.h"
#include "data/program/MDbStartReads.h"
#include "data/program/MOptions.h"
#include "documents/MInvoiceDbView.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

#include <cstdio>
#include <ctime>

namespace {

// Every {count} in the SQL below becomes this number. The day of document n is March 1 plus (n -
// 1) * 31 / 100 days, so n = 100 falls on day 30, the 31st.
const int addedDocuments = 100;

// The added documents, all of seller 1, one to eight lines each: VAT invoices, a
// correction of the invoice before it, an advance paid on its issue day, a VAT-MP
// invoice paid on its issue day and a correction of it, in every ten. The buyers,
// products and seller copies are the first of the generated ones, which every
// size has.
const char* const addedDocumentsSql = R"SQL(
WITH RECURSIVE seq(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM seq WHERE n < {count})
INSERT INTO invoice (id_parent_invoice, id_seller, id_seller_base, id_buyer, id_end_text, id_pay_form, id_currency,
    invoice_index, id_invoice_index_format, invoice_index_string, invoice_kind, payed, date_put, date_sell, date_pay,
    place_put, pay_text, day_period, count_from_netto, time_create, time_modify, additional, id_buyer2, buyer_kind,
    is_payed, date_payed, date_payed_part, id_end_text2, pay_form_text, id_currency_rating, reduct_percent,
    summary_count, brutto_part, contract_text)
SELECT 0, 1, 1, 1 + n % (SELECT min(50, count(*)) FROM invoice_buyer), 1, 1, 0, n, '1',
    'M/' || n || '/03/2027', kind, kind IN (3, 19), day || ' 00:00:00', day || ' 00:00:00',
    date(day, '+14 days') || ' 00:00:00', 'Warszawa', '14 dni', 14, 1, day || ' 10:00:00', day || ' 10:00:00', '', 0,
    1, kind IN (3, 19), CASE WHEN kind IN (3, 19) THEN day END, CASE WHEN kind = 19 THEN day END, 0, 'przelewem', 0,
    1, 0, CASE WHEN kind = 19 THEN 100 ELSE 0 END, ''
FROM (SELECT n, date('2027-03-01', '+' || ((n - 1) * 31 / {count}) || ' days') AS day,
      CASE n % 10 WHEN 6 THEN 2 WHEN 7 THEN 19 WHEN 8 THEN 3 WHEN 9 THEN 4 ELSE 0 END AS kind FROM seq)
)SQL";

// A correction corrects the last added document before it of the kind it corrects.
const char* const addedParentsSql = R"SQL(
UPDATE invoice SET id_parent_invoice = (SELECT max(p.id) FROM invoice p WHERE p.id < invoice.id
    AND p.date_put >= '2027-03-01' AND p.invoice_kind = CASE invoice.invoice_kind WHEN 2 THEN 0 ELSE 3 END)
WHERE date_put >= '2027-03-01' AND invoice_kind IN (2, 4)
)SQL";

// Each added document gets 1 + invoice_index % 8 lines, joined from the eight numbers in k. For
// index 9 that is two lines, the first with amount 1 + 10 % 10 = 1 and, with at least 100
// products, product 1 + 76 % 100 = 77. All prices go in as zero for the recompute to fill.
const char* const addedLinesSql = R"SQL(
WITH RECURSIVE k(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM k WHERE n < 8)
INSERT INTO invoice_product_misc (id_invoice, id_product, amount, reduct, id_product_base, reduct_percent,
    netto_price, brutto_price, vat_price, netto_rating_price, brutto_rating_price, vat_rating_price)
SELECT id, product, amount, 0, product, 1, 0, 0, 0, 0, 0, 0
FROM (SELECT i.id, k.n, 1 + (i.invoice_index + k.n) % 10 AS amount,
             1 + (i.invoice_index * 7 + k.n * 13) % (SELECT min(100, count(*)) FROM product) AS product
      FROM invoice i JOIN k ON k.n <= 1 + i.invoice_index % 8 WHERE i.date_put >= '2027-03-01')
ORDER BY id, n
)SQL";

QString withCount(const char* sql)
{
    // Every occurrence is replaced, so the recursive sequence and the day spread use the same
    // number.
    return QString::fromLatin1(sql).replace(QLatin1String("{count}"), QString::number(addedDocuments));
}

// Opens path as the default connection for the duration and removes it before returning, leaving
// no default connection behind.
bool addMonth(const QString& path)
{
    bool added = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
        db.setDatabaseName(path);
        QString error;
        // round_cents is installed on the connection first. The inserts, the parent links and the
        // recompute of every added document then run as one transaction step, which stops at the
        // first error text.
        added = db.open() && MRoundCents::install(db)
            && MSqlTransaction::runStep(
                [] {
                    QSqlQuery query;
                    // Order matters: the parents UPDATE needs the documents to exist, and the
                    // lines join on the inserted invoices.
                    for (const QString& sql : {withCount(addedDocumentsSql), withCount(addedParentsSql),
                                               withCount(addedLinesSql)}) {
                        const QString failure = MSqlTransaction::exec(query, sql);
                        if (!failure.isEmpty())
                            return failure;
                    }
                    // addedIds sees the rows inserted in this same step, since it queries the same
                    // default connection.
                    for (int id : MBenchGrowth::addedIds()) {
                        const MRecompute::Result amounts = MRecompute::recomputeDocument(id);
                        if (!amounts.ok())
                            return amounts.firstError;
                    }
                    return QString();
                },
                &error);
        // The message is printed only when there is error text; added alone carries the outcome.
        if (!error.isEmpty())
            std::fprintf(stderr, "the documents of March 2027: %s\n", qPrintable(error));
        db.close();
    }
    QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
    return added;
}

QString ms(double value)
{
    return QString::number(value, 'f', 1);
}

} // namespace

namespace MBenchGrowth {

QDate addedMonth()
{
    return QDate(2027, 3, 1);
}

QList<int> addedIds()
{
    QList<int> ids;
    // Only the date separates the added documents from the generated ones.
    QSqlQuery query(QStringLiteral("SELECT id FROM invoice WHERE date_put >= '2027-03-01' ORDER BY id"));
    while (query.next())
        ids << query.value(0).toInt();
    return ids;
}

QString folder(const QStringList& args)
{
    const QString folder =
        MBenchFigures::optionValue(args, QStringLiteral("--folder"), QDir::temp().filePath(QStringLiteral("morva-bench")));
    QDir().mkpath(folder);
    return folder;
}

QList<int> sizes(const QStringList& args)
{
    // A single value leaves the large size at 0, since the missing second part converts to 0.
    const QStringList given =
        MBenchFigures::optionValue(args, QStringLiteral("--documents"), QStringLiteral("10000,300000"))
            .split(QLatin1Char(','));
    return {given.value(0).toInt(), given.value(1).toInt()};
}

QString database(const QString& folder, int documents)
{
    MBenchDatabase::Size size;
    size.documents = documents;
    // A tenth as many buyers and a twentieth as many products, at least one of each: 10 000
    // documents gives the name documents_10000_1000_500.
    size.buyers = qMax(1, documents / 10);
    size.products = qMax(1, documents / 20);
    const QString name = QStringLiteral("documents_%1_%2_%3").arg(size.documents).arg(size.buyers).arg(size.products);
    const QString generated = QDir(folder).filePath(name + QStringLiteral(".db3"));
    const QString path = QDir(folder).filePath(name + QStringLiteral("_202703.db3"));
    // A finished file with the month is reused as it is.
    if (QFileInfo::exists(path))
        return path;
    // Each is made under another name, so that a run stopped halfway leaves nothing that a
    // later run would take.
    const QString making = path + QStringLiteral(".making");
    // A temporary file left by an interrupted run is discarded first.
    QFile::remove(making);
    if (!QFileInfo::exists(generated)) {
        std::printf("generating %d documents into %s\n", documents, qPrintable(generated));
        std::fflush(stdout);
        // The generated base is also built under the temporary name and renamed only on success,
        // so a partial generation never appears under the generated name.
        if (!MBenchDatabase::generate(making, folder, size) || !QFile::rename(making, generated)) {
            std::fprintf(stderr, "cannot generate %s\n", qPrintable(generated));
            QFile::remove(making);
            return QString();
        }
    }
    // The month is added to a copy so the generated base stays reusable; any failure removes the
    // copy and returns empty text.
    if (!QFile::copy(generated, making) || !addMonth(making) || !QFile::rename(making, path)) {
        std::fprintf(stderr, "cannot add March 2027 to %s\n", qPrintable(path));
        QFile::remove(making);
        return QString();
    }
    return path;
}

QStringList databases(const QStringList& args)
{
    // The first size that cannot be made ends the loop with an empty list, even when the other
    // size was ready.
    const QString kept = folder(args);
    QStringList paths;
    for (int documents : sizes(args)) {
        const QString path = database(kept, documents);
        if (path.isEmpty())
            return QStringList();
        paths << path;
    }
    return paths;
}

void alternate(int runs, const std::function<MBenchFigures::Figure(int)>& work, Samples samples[2])
{
    // What a process makes once (fonts, styles, prepared statements) is made before the figures.
    work(0);
    work(1);
    for (int run = 0; run < runs; ++run) {
        // Swapping which size goes first means neither size always runs right after the other.
        for (int size : pairOrder(run)) {
            const MBenchFigures::Figure figure = work(size);
            // Figures come in seconds and are stored in milliseconds.
            samples[size].wall << figure.wall * 1e3;
            samples[size].cpu << figure.cpu * 1e3;
        }
    }
}

void print(const char* what, const QList<int>& sizes, const Samples samples[2])
{
    using MBenchFigures::median;
    using MBenchFigures::spread;
    const auto ratio = [](const QVector<double>& large, const QVector<double>& small) {
        // The small median is floored at 0.001 ms so that a zero median cannot divide by zero.
        return median(large) / qMax(median(small), 0.001);
    };
    // The pair count is read from the small size's wall samples.
    std::printf("%s, median [smallest .. largest] of %d pairs, ms\n", what, int(samples[0].wall.size()));
    for (int size = 0; size < 2; ++size)
        std::printf("  %7d documents   wall %s   processor %s\n", sizes.value(size),
                    qPrintable(spread(samples[size].wall)), qPrintable(spread(samples[size].cpu)));
    std::printf("  %d / %d: wall %.2f times, processor %.2f times (medians %s / %s ms, %s / %s ms)\n",
                sizes.value(1), sizes.value(0), ratio(samples[1].wall, samples[0].wall),
                ratio(samples[1].cpu, samples[0].cpu), qPrintable(ms(median(samples[1].wall))),
                qPrintable(ms(median(samples[0].wall))), qPrintable(ms(median(samples[1].cpu))),
                qPrintable(ms(median(samples[0].cpu))));
    std::fflush(stdout);
}

double threadCpuSeconds()
{
    timespec now{};
    // The thread clock excludes other threads' time, so work done on helper threads does not show
    // in the processor figure.
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec + now.tv_nsec / 1e9;
}

MBenchFigures::Figure measure(const std::function<void()>& work)
{
    // The processor clock is read outside the wall timer, so the wall figure excludes those reads.
    const double cpuStart = threadCpuSeconds();
    MBenchFigures::Figure figure;
    figure.wall = MBenchFigures::seconds(work);
    figure.cpu = threadCpuSeconds() - cpuStart;
    return figure;
}

int pairsAsked(const QStringList& args, const char* benchmark)
{
    if (args.contains(QStringLiteral("--help"))) {
        std::printf("usage: %s [--runs N] [--folder DIR] [--documents SMALL,LARGE]\n"
                    "  N pairs (3 unless told); the databases of SMALL and LARGE documents (10 000 and\n"
                    "  300 000 unless told) with the hundred documents of March 2027, kept in DIR\n"
                    "  (\"morva-bench\" in the temporary folder unless told), generated there when missing\n",
                    benchmark);
        return 0;
    }
    // Zero, a negative or a non-numeric value all give one pair.
    return qMax(1, MBenchFigures::optionValue(args, QStringLiteral("--runs"), QStringLiteral("3")).toInt());
}

QList<int> pairOrder(int pair)
{
    // Pair 0 runs small then large, pair 1 large then small, and so on.
    return pair % 2 == 0 ? QList<int>{0, 1} : QList<int>{1, 0};
}

bool open(const QString& database)
{
    MDataMessage failure;
    // A failure prints the opening's message; on success the options are loaded before any view
    // reads them.
    if (!MDbOpening::createConnection(database, &failure)) {
        std::fprintf(stderr, "cannot open %s: %s\n", qPrintable(database), qPrintable(failure.text));
        return false;
    }
    MOptions::loadOptions();
    return true;
}

std::unique_ptr<MInvoiceDbView> showSalesList(const QList<QPair<QString, QString>>& options)
{
    // The fixed sort, filter panel and row cache are set first, and the caller's options after
    // them, so they can override any of the three.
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
    // Events are processed in 20 ms slices until the start's reads finish or two minutes pass; the
    // view is returned either way, after one last pass over pending events.
    while (MDbStartReads::active() && waited.elapsed() < 120000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    QApplication::processEvents();
    return view;
}

void measure(Samples* samples, const std::function<void()>& work)
{
    const MBenchFigures::Figure figure = measure(work);
    // The same millisecond conversion as in alternate, for benchmarks that order their runs
    // themselves.
    samples->wall << figure.wall * 1e3;
    samples->cpu << figure.cpu * 1e3;
}

QString medians(const Samples& samples)
{
    // Both columns go through spread, so each needs at least one sample.
    return QStringLiteral("wall %1, cpu %2")
        .arg(MBenchFigures::spread(samples.wall), MBenchFigures::spread(samples.cpu));
}

QString ratios(const Samples& large, const Samples& small)
{
    const auto ratio = [](const QVector<double>& over, const QVector<double>& under) {
        // The same 0.001 floor as in print, e.g. medians of 30 and 12 give 2.50 x.
        return MBenchFigures::median(over) / qMax(MBenchFigures::median(under), 0.001);
    };
    return QStringLiteral("wall %1 x, cpu %2 x")
        .arg(ratio(large.wall, small.wall), 0, 'f', 2)
        .arg(ratio(large.cpu, small.cpu), 0, 'f', 2);
}

} // namespace MBenchGrowth
