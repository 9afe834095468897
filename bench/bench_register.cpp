// The VAT register of the busiest year of a generated database, all sellers
// checked: the register data (median of several runs), also of the year's busiest
// month beside a reading of the whole table, and the whole register
// laid out by its template and written as PDF, with the layout's time per page
// over the first and over the last hundred pages. Leaves the PDF in the output folder,
// with its text beside it (pdftotext, when installed), so that both can be
// checked afterwards (amounts, text), and the register's final pages as HTML
// (one document per page, a form feed between two pages).
//
// Beside the program's figure it prints Qt's floor: Qt alone laying out and
// printing the same final pages (each page's HTML imported into a text document,
// laid out and drawn onto a PDF printer, one after another), which no layout
// of these pages can go below. With --qt-floor the program prints only that
// floor for the pages an earlier run wrote, reading them one at a time as a
// printer that streams its pages would, so that its peak memory can be taken
// alone; the whole run starts it so, and prints its peak resident memory beside
// the peak of the program's making of the PDF.
//
// With --growth it times the register rows of March 2027 on a small and a large
// database with the same documents of that month (MBenchGrowth), in alternating
// pairs, the first run after the opening and the one after it, and their ratio;
// with --pdf N it then makes the whole run above, in a process of its own, on the
// database of N documents of the same kind.
//
// Usage: bench_register DATABASE OUTPUT_FOLDER [runs]
//        bench_register --growth OUTPUT_FOLDER [--runs N] [--folder DIR] [--documents SMALL,LARGE] [--pdf N]
//        bench_register --qt-floor PAGES_FILE OUTPUT_FOLDER
//        (DATABASE as bench_generate writes it; DIR keeps the generated databases,
//        10 000 and 300 000 documents unless said otherwise)

#include "MBenchFigures.h"
#include "MBenchGrowth.h"

#include "core/MDbOpener.h"
#include "data/db/MMemoryRelease.h"
#include "data/program/MOptions.h"
#include "data/tax/MRegisterData.h"
#include "data/tax/MTaxPoint.h"
#include "printing/MDocTemplate.h"
#include "printing/MHtmlPageList.h"
#include "printing/MTemplateRun.h"
#include "resources/MResources.h"
#include "views/MMessageBox.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QScriptEngine>
#include <QSqlQuery>
#include <QTextEdit>
#include <QTimer>

#include <cstdio>

using MBenchFigures::cpuSeconds;
using MBenchFigures::Figure;
using MBenchFigures::median;
using MBenchFigures::qtFloor;
using MBenchFigures::pdfPages;

namespace {

// The year with the most documents the register lists; 0 when there is none.
int busiestYear()
{
    QSqlQuery query(QStringLiteral("SELECT strftime('%Y', date_put) AS y, count(*) AS n FROM invoice "
                                   "WHERE invoice_kind IN (0,2,3,4,19,20,23,24,27,28) AND is_cancelled = 0 "
                                   "AND id_currency = 0 GROUP BY y ORDER BY n DESC LIMIT 1"));
    return query.next() ? query.value(0).toInt() : 0;
}

// The month of `year` with the most documents the register lists; 1 when there is none.
int busiestMonth(int year)
{
    QSqlQuery query(QStringLiteral("SELECT strftime('%m', date_put) AS m, count(*) AS n FROM invoice "
                                   "WHERE invoice_kind IN (0,2,3,4,19,20,23,24,27,28) AND is_cancelled = 0 "
                                   "AND strftime('%Y', date_put) = '%1' GROUP BY m ORDER BY n DESC LIMIT 1")
                        .arg(year));
    return query.next() ? query.value(0).toInt() : 1;
}

// Seconds to compute the tax point of every document and count those in the
// period: what a selection that reads the whole table pays.
double wholeTableTaxPoints(const QDate& from, const QDate& to)
{
    QElapsedTimer timer;
    timer.start();
    QSqlQuery query;
    query.prepare(QStringLiteral("SELECT count(*) FROM invoice i WHERE (%1) BETWEEN :from AND :to")
                      .arg(MTaxPoint::daySql(MTaxPoint::Rule::TaxPoint, QStringLiteral("i"))));
    query.bindValue(QStringLiteral(":from"), from.toString(Qt::ISODate));
    query.bindValue(QStringLiteral(":to"), to.toString(Qt::ISODate));
    if (query.exec())
        query.next();
    return timer.nsecsElapsed() / 1e9;
}

// Seconds of each of `runs` register data runs of the period; *runId is the last run,
// 0 when one could not be created.
QVector<double> timedBuilds(const QDate& from, const QDate& to, const QStringList& sellers, int runs, int* runId)
{
    QVector<double> seconds;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        *runId = MRegisterData::build(from, to, sellers);
        seconds << timer.nsecsElapsed() / 1e9;
        if (*runId == 0)
            break;
    }
    return seconds;
}

QStringList allSellers()
{
    QStringList ids;
    QSqlQuery query(QStringLiteral("SELECT id FROM seller ORDER BY id"));
    while (query.next())
        ids << query.value(0).toString();
    return ids;
}

int scalar(const QString& sql)
{
    QSqlQuery query(sql);
    return query.next() ? query.value(0).toInt() : 0;
}

// Seconds per page over the pages [first, last) from the moments each page was begun.
double perPage(const QVector<double>& pageStart, int first, int last)
{
    if (first < 0 || last >= pageStart.size() || last <= first)
        return 0.0;
    return (pageStart.at(last) - pageStart.at(first)) / (last - first);
}

// A template object set up as the register's PDF job sets up its own: landscape,
// margins of 10 mm, a text edit of its own and the page size it gives.
void prepareTemplate(MDocTemplate* docTemplate, const QString& file)
{
    docTemplate->isPdf(true);
    docTemplate->getPrinter()->setOutputFormat(QPrinter::PdfFormat);
    docTemplate->getPrinter()->setOutputFileName(file);
    docTemplate->setPageOrientation(QPrinter::Landscape);
    docTemplate->setTextEdit(nullptr, true);
    docTemplate->setImportDeferred(true);
    docTemplate->setPageMargins(10, 10, 10, 10);
    docTemplate->isPaging(true);
    MTemplateRun::setPageSize(docTemplate);
}

// The pages of a pages file one at a time, as a printer that streams them holds
// them: never the whole file.
class MPagesFileReader
{
public:
    explicit MPagesFileReader(QFile* file)
        : m_file(file)
    {
    }

    bool next(QString* page)
    {
        for (;;) {
            const int end = m_buffer.indexOf('\f');
            if (end >= 0) {
                *page = QString::fromUtf8(m_buffer.constData(), end);
                m_buffer.remove(0, end + 1);
                return true;
            }
            const QByteArray block = m_file->read(1 << 16);
            if (block.isEmpty())
                break;
            m_buffer += block;
        }
        if (m_buffer.isEmpty() || m_done)
            return false;
        *page = QString::fromUtf8(m_buffer);
        m_buffer.clear();
        m_done = true;
        return true;
    }

private:
    QFile* m_file;
    QByteArray m_buffer;
    bool m_done = false;
};

// --qt-floor PAGES_FILE OUTPUT_FOLDER: the floor alone.
int floorOnly(const QStringList& args)
{
    QFile in(args.value(2));
    if (args.size() < 4 || !in.open(QIODevice::ReadOnly) || !QDir().mkpath(args.at(3))) {
        std::fprintf(stderr, "usage: bench_register --qt-floor PAGES_FILE OUTPUT_FOLDER\n");
        return 2;
    }
    MPagesFileReader reader(&in);
    const QString file = QDir(args.at(3)).filePath(QStringLiteral("rejestr_qt.pdf"));
    MDocTemplate docTemplate(QPrinter::ScreenResolution, nullptr);
    prepareTemplate(&docTemplate, file);
    int pages = 0;
    const Figure floor = qtFloor([&reader](QString* page) { return reader.next(page); },
                                 docTemplate.textEditAsSet(), docTemplate.getPrinter(), &pages);
    std::printf("Qt alone: %.2f s, processor %.2f s, %d pages (pdfinfo: %d) -> %s\n", floor.wall, floor.cpu, pages,
                pdfPages(file), qPrintable(file));
    std::printf("peak resident memory: %.1f MB\n", MBenchFigures::statusKib("VmHWM") / 1024.0);
    return 0;
}

// DATABASE OUTPUT_FOLDER [runs]: the year's and the month's register data, the PDF.
int wholeRun(const QStringList& args)
{
    if (const int failed = MBenchFigures::openDatabaseAndOutput(args, "bench_register DATABASE OUTPUT_FOLDER [runs]"))
        return failed;
    const QDir out(args.at(2));
    MOptions::loadOptions();
    const int runs = qMax(1, args.value(3, QStringLiteral("3")).toInt());
    const int year = busiestYear();
    if (year == 0) {
        std::fprintf(stderr, "no register documents in %s\n", qPrintable(args.at(1)));
        return 1;
    }
    const QDate from(year, 1, 1);
    const QDate to(year, 12, 31);
    const QStringList sellers = allSellers();

    int runId = 0;
    const QVector<double> buildTimes = timedBuilds(from, to, sellers, runs, &runId);
    if (runId == 0) {
        std::fprintf(stderr, "no register run could be created\n");
        return 1;
    }
    const int documents =
        scalar(QStringLiteral("SELECT count(DISTINCT id_invoice) FROM __invoice_vat_summary WHERE id = %1").arg(runId));
    const int rows = scalar(QStringLiteral("SELECT count(*) FROM __invoice_vat_summary WHERE id = %1").arg(runId));
    std::printf("register data of %d: %d documents, %d rate rows, %d sellers: %.3f s (median of %d)\n", year,
                documents, rows, sellers.size(), median(buildTimes), runs);
    // A month, the period a register is mostly made for: its selection should
    // not cost a reading of the whole table, the reference beside it.
    const QDate monthFrom(year, busiestMonth(year), 1);
    const QDate monthTo = monthFrom.addMonths(1).addDays(-1);
    int monthRunId = 0;
    const QVector<double> monthTimes = timedBuilds(monthFrom, monthTo, sellers, runs, &monthRunId);
    QVector<double> scanTimes;
    for (int run = 0; run < runs; ++run)
        scanTimes << wholeTableTaxPoints(monthFrom, monthTo);
    std::printf("register data of %s: %d documents: %.3f s (median of %d); the tax point of every document "
                "computed, a whole-table reading: %.3f s\n",
                qPrintable(monthFrom.toString(QStringLiteral("MM.yyyy"))),
                scalar(QStringLiteral("SELECT count(DISTINCT id_invoice) FROM __invoice_vat_summary WHERE id = %1")
                           .arg(monthRunId)),
                median(monthTimes), runs, median(scanTimes));
    // The layout takes long: the data's figures are shown while it runs.
    std::fflush(stdout);

    const QString file = out.filePath(QStringLiteral("rejestr_%1.pdf").arg(year));
    QScriptEngine engine;
    engine.setProcessEventsInterval(1);
    MDocTemplate docTemplate(QPrinter::ScreenResolution, nullptr);
    prepareTemplate(&docTemplate, file);
    docTemplate.setIdRecord(runId);
    docTemplate.setIdSellerBase(sellers.value(0).toInt());
    docTemplate.setDateFrom(from);
    docTemplate.setDateTo(to);
    docTemplate.setDatePrint(to);
    docTemplate.setPageGenerated(1);

    // The moment each page was begun, seen while the script processes events,
    // as the program's progress box sees it.
    QElapsedTimer clock;
    QVector<double> pageStart;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&]() {
        while (pageStart.size() < docTemplate.getPageGenerated()) {
            pageStart << clock.nsecsElapsed() / 1e9;
            // A long layout shows how far it got, so that a stopped run still gives figures.
            if (pageStart.size() % 100 == 0) {
                std::printf("  page %d begun at %.1f s\n", pageStart.size(), pageStart.last());
                std::fflush(stdout);
            }
        }
    });
    // The peak of the PDF's making alone. The register tab gives back what building its
    // run read before it lays the register out (MInvoiceRegisterView), and so does this.
    MMemoryRelease::afterLargeWork();
    MBenchFigures::resetPeak();
    const qint64 residentBefore = MBenchFigures::statusKib("VmRSS");
    clock.start();
    const double cpuStart = cpuSeconds();
    pageStart << 0.0;
    watch.start(2);
    const bool laidOut =
        MTemplateRun::run(&engine, &docTemplate, QStringLiteral(":/template/invoice_register.js"), nullptr);
    const double layout = clock.nsecsElapsed() / 1e9;
    watch.stop();
    if (!laidOut) {
        std::fprintf(stderr, "the template run failed\n");
        return 1;
    }
    MTemplateRun::printDocument(&docTemplate, docTemplate.getPrinter(), false);
    const double total = clock.nsecsElapsed() / 1e9;
    const double cpu = cpuSeconds() - cpuStart;
    const qint64 peak = MBenchFigures::statusKib("VmHWM");
    const int pages = docTemplate.getPageGenerated();
    // The pages seen begun while the script still handled events; the last
    // ones may begin after that.
    const int seen = qMin(pages, pageStart.size());

    QProcess::execute(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file});
    // Pages by the moments they were begun; the summary and the whole HTML at the
    // end are no page's paging, so the last page seen (which ends with them) is left out.
    const int span = qMin(100, (seen - 1) / 2);
    const double firstPages = perPage(pageStart, 0, span);
    const double lastPages = perPage(pageStart, seen - 1 - span, seen - 1);
    std::printf("PDF: %.1f s (template %.1f s, printed page by page %.1f s), %d pages (pdfinfo: %d) -> %s\n", total,
                layout, total - layout, pages, pdfPages(file), qPrintable(file));
    std::printf("per page: first %d %.3f s, last %d %.3f s, last / first %.2f times; the last page and the whole "
                "HTML %.1f s\n",
                span, firstPages, span, lastPages, firstPages > 0 ? lastPages / firstPages : 0.0,
                layout - pageStart.value(seen - 1));

    // Written and read a page at a time, so that neither adds a copy of the
    // register to the program's peak memory.
    const MHtmlPageList* list = docTemplate.pageList();
    QFile htmlFile(out.filePath(QStringLiteral("rejestr_%1_pages.html").arg(year)));
    if (htmlFile.open(QIODevice::WriteOnly)) {
        for (int i = 0; i < list->count(); ++i)
            htmlFile.write((i > 0 ? QStringLiteral("\f") : QString()).toUtf8() + list->page(i).toUtf8());
    }
    htmlFile.close();

    // The reference for memory: Qt streaming the same pages, in a process of its own,
    // so that nothing of this one's is counted with it.
    QProcess streaming;
    streaming.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--qt-floor"), htmlFile.fileName(), out.filePath(QStringLiteral("streamed"))});
    streaming.waitForFinished(-1);
    const QString streamed = QString::fromUtf8(streaming.readAllStandardOutput());
    const QRegularExpression peakLine(QStringLiteral("peak resident memory: ([0-9.]+) MB"));
    const double streamedPeak = peakLine.match(streamed).captured(1).toDouble();
    std::printf("peak resident memory of the PDF: %.1f MB (%.1f MB before it); Qt streaming the same pages in a "
                "process of its own: %.1f MB; program / Qt streaming %.2f times\n",
                peak / 1024.0, residentBefore / 1024.0, streamedPeak, peak / 1024.0 / qMax(streamedPeak, 0.1));
    const QString floorFile = out.filePath(QStringLiteral("rejestr_%1_qt.pdf").arg(year));
    MDocTemplate floorTemplate(QPrinter::ScreenResolution, nullptr);
    prepareTemplate(&floorTemplate, floorFile);
    int floorPages = 0;
    int next = 0;
    const Figure floor = qtFloor(
        [list, &next](QString* page) {
            if (next >= list->count())
                return false;
            *page = list->page(next++);
            return true;
        },
        floorTemplate.textEditAsSet(), floorTemplate.getPrinter(), &floorPages);
    std::printf("the program %.2f s, processor %.2f s; Qt alone on the same %d pages %.2f s, processor %.2f s "
                "(pdfinfo: %d) -> %s\n",
                total, cpu, floorPages, floor.wall, floor.cpu, pdfPages(floorFile), qPrintable(floorFile));
    std::printf("program / Qt alone: %.2f times, processor %.2f times\n", total / floor.wall, cpu / floor.cpu);
    std::printf("aims: register data under 2 s, PDF under 90 s, last / first at most 1.5 times, "
                "program / Qt alone at most 1.3 times, the PDF's peak at most 100 MB\n");
    return 0;
}

// The register rows of March 2027, all sellers, on the default connection opened as the
// program opens it: the first run after the opening and a second one.
MBenchFigures::Figure monthRows(const QString& database, bool again)
{
    if (!MDbOpener::createConnection(database))
        qFatal("cannot open %s", qPrintable(database));
    const QStringList sellers = allSellers();
    const QDate from = MBenchGrowth::addedMonth();
    const QDate to = from.addMonths(1).addDays(-1);
    int runId = 0;
    if (again)
        runId = MRegisterData::build(from, to, sellers);
    const MBenchFigures::Figure figure = MBenchGrowth::measure([&] { runId = MRegisterData::build(from, to, sellers); });
    // Both sizes list the same documents, those added, or the figures would compare other work.
    const int documents =
        scalar(QStringLiteral("SELECT count(DISTINCT id_invoice) FROM __invoice_vat_summary WHERE id = %1").arg(runId));
    if (runId == 0 || documents != MBenchGrowth::addedIds().size())
        qFatal("the register of %s lists %d documents", qPrintable(database), documents);
    MBenchFigures::closeConnection();
    return figure;
}

// --growth OUTPUT_FOLDER ...: the month's register rows at both sizes, then the whole run
// at the size of --pdf.
int growth(const QStringList& args)
{
    const QStringList databases = MBenchGrowth::databases(args);
    if (databases.size() != 2)
        return 1;
    const QList<int> sizes = MBenchGrowth::sizes(args);
    const int runs = qMax(1, MBenchFigures::optionValue(args, QStringLiteral("--runs"), QStringLiteral("3")).toInt());
    for (const bool again : {false, true}) {
        MBenchGrowth::Samples samples[2];
        MBenchGrowth::alternate(runs, [&](int size) { return monthRows(databases.at(size), again); }, samples);
        MBenchGrowth::print(again ? "register rows of March 2027, all sellers, run again"
                                  : "register rows of March 2027, all sellers, the first run after the opening",
                            sizes, samples);
    }
    const int pdfDocuments = MBenchFigures::optionValue(args, QStringLiteral("--pdf")).toInt();
    if (pdfDocuments <= 0)
        return 0;
    const QString pdfDatabase = MBenchGrowth::database(MBenchGrowth::folder(args), pdfDocuments);
    if (pdfDatabase.isEmpty())
        return 1;
    // On a copy: the runs it stores would stay in the kept database.
    const QString copy = QDir(args.value(2)).filePath(QStringLiteral("register.db3"));
    QFile::remove(copy);
    if (!QDir().mkpath(args.value(2)) || !QFile::copy(pdfDatabase, copy)) {
        std::fprintf(stderr, "cannot copy %s\n", qPrintable(pdfDatabase));
        return 1;
    }
    std::printf("the whole register of %d documents, in a process of its own:\n", pdfDocuments);
    std::fflush(stdout);
    // What the pairs left resident here would count in the PDF's peak.
    QProcess whole;
    whole.setProcessChannelMode(QProcess::ForwardedChannels);
    whole.start(QCoreApplication::applicationFilePath(), {copy, args.value(2), QString::number(runs)});
    const bool ran = whole.waitForFinished(-1) && whole.exitStatus() == QProcess::NormalExit;
    QFile::remove(copy);
    return ran ? whole.exitCode() : 1;
}

} // namespace

int main(int argc, char* argv[])
{
    MBenchFigures::useOffscreen();
    QApplication app(argc, argv);
    MMessageBox::setAutomatic(true);
    MBenchFigures::useDecimalPoint();
    initInvoiceResources();
    QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
    const QStringList args = app.arguments();
    if (args.value(1) == QLatin1String("--qt-floor"))
        return floorOnly(args);
    if (args.value(1) == QLatin1String("--growth"))
        return growth(args);
    return wholeRun(args);
}
