// JPK_FA(1) of the PLN documents among about 1 000 and 10 000 sales documents of a
// generated database, selected as a user selects them for the export dialog: one
// seller's documents of a period (MBenchDatabase::jpkSelection), with the seller's
// tax office. Prints the median of several runs in seconds and leaves
// the files of the last run in the output folder, so that they can be checked
// afterwards (schema, amounts, text).
//
// Usage: bench_jpkfa DATABASE OUTPUT_FOLDER [runs]
//        (DATABASE as bench_generate writes it)

#include "MBenchDatabase.h"
#include "MBenchFigures.h"

#include "data/tax/MJpkFaWriter.h"
#include "resources/MResources.h"
#include "views/MMessageBox.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSqlQuery>

#include <cstdio>

using MBenchFigures::median;

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    MMessageBox::setAutomatic(true);
    MBenchFigures::useDecimalPoint();
    initInvoiceResources();
    const QStringList args = app.arguments();
    if (const int failed = MBenchFigures::openDatabaseAndOutput(args, "bench_jpkfa DATABASE OUTPUT_FOLDER [runs]"))
        return failed;
    const QDir out(args.at(2));
    const int runs = qMax(1, args.value(3, QStringLiteral("3")).toInt());

    double seconds[2] = {0.0, 0.0};
    const int sizes[2] = {1000, 10000};
    for (int i = 0; i < 2; ++i) {
        const MBenchDatabase::JpkSelection selection = MBenchDatabase::jpkSelection(sizes[i], MJpkDates::fa());
        MJpkFaRequest request;
        request.ids = selection.ids;
        request.idSeller = selection.idSeller;
        request.dateFrom = selection.dateFrom;
        request.dateTo = selection.dateTo;
        request.currencySymbol = QStringLiteral("PLN");
        // The dialog proposes the seller's own tax office.
        QSqlQuery office;
        office.prepare(QStringLiteral("SELECT financial_office_code FROM seller WHERE id = :id"));
        office.bindValue(QStringLiteral(":id"), request.idSeller);
        request.officeCode = office.exec() && office.next() ? office.value(0).toString() : QString();
        const QString file = out.filePath(QStringLiteral("jpk_fa_%1-PLN.xml").arg(sizes[i]));
        int invoices = 0;
        int rows = 0;
        QVector<double> times;
        for (int run = 0; run < runs; ++run) {
            QElapsedTimer timer;
            timer.start();
            const MJpkFaWriter::Result result = MJpkFaWriter::write(file, request);
            times << timer.nsecsElapsed() / 1e9;
            invoices = result.invoices;
            rows = result.rows;
            if (result.outcome != MJpkFaWriter::Outcome::Written) {
                std::fprintf(stderr, "%s\n", qPrintable(result.message));
                return 1;
            }
        }
        seconds[i] = median(times);
        std::printf("JPK_FA(1) of %d documents of seller %d, %s .. %s (%d invoices, %d rows): %.3f s -> %s\n",
                    request.ids.size(), request.idSeller, qPrintable(request.dateFrom.toString(Qt::ISODate)),
                    qPrintable(request.dateTo.toString(Qt::ISODate)), invoices, rows, seconds[i], qPrintable(file));
    }
    std::printf("10 000 / 1 000: %.1f times (aims: under 8 s, at most 12 times)\n",
                seconds[0] > 0 ? seconds[1] / seconds[0] : 0.0);
    return 0;
}
