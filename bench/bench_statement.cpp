// The statement of selected documents: the busiest year's documents of a
// generated database chosen as in the document list, their statement laid out
// by its template on the preview's template object and written as PDF by the
// preview's PDF job (MTemplateRun::output), once a process so that its peak
// memory can be taken (/usr/bin/time -v). Leaves the PDF and its text
// (pdftotext, when installed) in the output folder to compare runs.
//
// Beside the program's figure it prints Qt alone laying out and printing the
// same final pages (each page's HTML imported into a text document, laid out
// and drawn onto a PDF printer, one after another), which no layout of these
// pages can go below. The peak memory of the program alone is printed before
// Qt's run starts.
//
// Usage: bench_statement DATABASE OUTPUT_FOLDER
//        (DATABASE as bench_generate writes it; the run's figures are written
//        into it, so give it a copy)

#include "MBenchFigures.h"

#include "data/program/MOptions.h"
#include "data/tax/MVatSummary.h"
#include "printing/MDocTemplate.h"
#include "printing/MHtmlPageList.h"
#include "printing/MHtmlPages.h"
#include "printing/MStatementTemplate.h"
#include "printing/MTemplateRun.h"
#include "resources/MResources.h"
#include "views/MMessageBox.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLocale>
#include <QProcess>
#include <QScriptEngine>
#include <QSqlQuery>
#include <QTextEdit>

#include <cstdio>

using MBenchFigures::pdfPages;

namespace {

// The year with the most documents; 0 when there is none.
int busiestYear()
{
    QSqlQuery query(QStringLiteral("SELECT strftime('%Y', date_put) AS y, count(*) AS n FROM invoice "
                                   "GROUP BY y ORDER BY n DESC LIMIT 1"));
    return query.next() ? query.value(0).toInt() : 0;
}

QList<int> documentsOf(int year)
{
    QList<int> ids;
    QSqlQuery query(QStringLiteral("SELECT id FROM invoice WHERE strftime('%Y', date_put) = '%1' ORDER BY id")
                        .arg(year));
    while (query.next())
        ids << query.value(0).toInt();
    return ids;
}

// The statement's final pages: those handed over one by one, or the one HTML
// split at its page breaks.
QStringList finalPages(const MDocTemplate* docTemplate)
{
    const MHtmlPageList* list = docTemplate->pageList();
    QStringList pages;
    for (int i = 0; i < list->count(); ++i)
        pages << list->page(i);
    return pages.isEmpty() ? MHtmlPages::split(docTemplate->heldHtml()) : pages;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    MMessageBox::setAutomatic(true);
    MBenchFigures::useDecimalPoint();
    initInvoiceResources();
    QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
    const QStringList args = app.arguments();
    if (const int failed = MBenchFigures::openDatabaseAndOutput(args, "bench_statement DATABASE OUTPUT_FOLDER"))
        return failed;
    const QDir out(args.at(2));
    MOptions::loadOptions();
    const int year = busiestYear();
    const QList<int> ids = documentsOf(year);
    QElapsedTimer timer;
    timer.start();
    // The sales statement, as the sales list makes it.
    const MVatSummary::Sales runs = MVatSummary::buildSales(ids);
    if (runs.runId == 0) {
        std::fprintf(stderr, "no statement run could be created\n");
        return 1;
    }
    std::printf("statement data of %d documents of %d: %.3f s\n", int(ids.size()), year, timer.nsecsElapsed() / 1e9);
    std::fflush(stdout);

    const QString file = out.filePath(QStringLiteral("zestawienie_%1.pdf").arg(year));
    QScriptEngine engine;
    engine.setProcessEventsInterval(1);
    MDocTemplate docTemplate(QPrinter::ScreenResolution, nullptr);
    MStatementTemplate::prepare(&docTemplate, runs, QStringLiteral("INVOICE_SELL"), true);
    QPrinter* printer = docTemplate.getPrinter();
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(file);

    QElapsedTimer clock;
    clock.start();
    const double cpuStart = MBenchFigures::cpuSeconds();
    if (!MTemplateRun::run(&engine, &docTemplate, QStringLiteral(":/template/invoice_set_selected.js"), nullptr)) {
        std::fprintf(stderr, "the template run failed\n");
        return 1;
    }
    const double layout = clock.nsecsElapsed() / 1e9;
    if (!MTemplateRun::output(&docTemplate, printer, nullptr)) {
        std::fprintf(stderr, "the PDF could not be written\n");
        return 1;
    }
    const double total = clock.nsecsElapsed() / 1e9;
    const double cpu = MBenchFigures::cpuSeconds() - cpuStart;
    const qint64 peak = MBenchFigures::statusKib("VmHWM");
    const int pages = docTemplate.getPageGenerated();
    std::printf("PDF: %.2f s (template %.2f s, printed %.2f s), processor %.2f s, %d pages (pdfinfo: %d), "
                "peak memory %lld KiB -> %s\n",
                total, layout, total - layout, cpu, pages, pdfPages(file), peak, qPrintable(file));
    std::fflush(stdout);
    QProcess::execute(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file});

    QStringList finals = finalPages(&docTemplate);
    const QString floorFile = out.filePath(QStringLiteral("zestawienie_%1_qt.pdf").arg(year));
    MDocTemplate floorTemplate(QPrinter::ScreenResolution, nullptr);
    MStatementTemplate::prepare(&floorTemplate, runs, QStringLiteral("INVOICE_SELL"), true);
    floorTemplate.getPrinter()->setOutputFormat(QPrinter::PdfFormat);
    floorTemplate.getPrinter()->setOutputFileName(floorFile);
    int next = 0;
    int floorPages = 0;
    const MBenchFigures::Figure floor = MBenchFigures::qtFloor(
        [&finals, &next](QString* page) {
            if (next >= finals.size())
                return false;
            *page = finals.at(next);
            finals[next++].clear();
            return true;
        },
        floorTemplate.textEditAsSet(), floorTemplate.getPrinter(), &floorPages);
    std::printf("the program %.2f s, processor %.2f s; Qt alone on the same %d pages %.2f s, processor %.2f s "
                "(pdfinfo: %d) -> %s\n",
                total, cpu, floorPages, floor.wall, floor.cpu, pdfPages(floorFile), qPrintable(floorFile));
    std::printf("program / Qt alone: %.2f times, processor %.2f times\n", total / floor.wall, cpu / floor.cpu);
    MVatSummary::drop(runs.runId);
    MVatSummary::drop(runs.summaryRunId);
    return 0;
}
