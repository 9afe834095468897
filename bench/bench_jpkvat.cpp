// JPK_VAT(3) of about 1 000 and 10 000 sales documents of a generated database,
// selected as a user selects them for the export dialog: one seller's documents
// of a period (MBenchDatabase::jpkSelection). Prints the median of several runs
// in seconds and leaves
// the files of the last run in the output folder, so that they can be checked
// afterwards (schema, amounts, text).
//
// With --growth it times JPK_VAT(3) of the hundred documents of March 2027 on a
// small and a large database that both hold them (MBenchGrowth), through the
// export dialog as a user makes it, from its opening to the end of its OK, each
// after every document was read with its buyer, which leaves the connection's
// cache as full as a list of that size leaves it; in alternating pairs, with
// their ratio.
//
// Usage: bench_jpkvat DATABASE OUTPUT_FOLDER [runs]
//        bench_jpkvat --growth OUTPUT_FOLDER [--runs N] [--folder DIR] [--documents SMALL,LARGE]
//        (DATABASE as bench_generate writes it; DIR keeps the generated databases,
//        10 000 and 300 000 documents unless said otherwise)

#include "MBenchDatabase.h"
#include "MBenchFigures.h"
#include "MBenchGrowth.h"

#include "core/MDbOpener.h"
#include "data/program/MOptions.h"
#include "data/tax/MJpkVatWriter.h"
#include "export/MJpkVatDlg.h"
#include "resources/MResources.h"
#include "views/MFileDialog.h"
#include "views/MMessageBox.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QSqlQuery>

#include <cstdio>

using MBenchFigures::median;

namespace {

// The rows of a JPK_VAT file.
int fileRows(const QString& file)
{
    QFile xml(file);
    return xml.open(QIODevice::ReadOnly) ? int(xml.readAll().count("<SprzedazWiersz")) : -1;
}

// JPK_VAT(3) of the added month through the dialog, on `database` opened as the program
// opens it, after every document was read with its buyer, as a list reads them.
MBenchFigures::Figure monthFile(const QString& database, const QString& file, int* rows)
{
    if (!MDbOpener::createConnection(database))
        qFatal("cannot open %s", qPrintable(database));
    MOptions::loadOptions();
    const QList<int> ids = MBenchGrowth::addedIds();
    {
        QSqlQuery list;
        list.setForwardOnly(true);
        list.exec(QStringLiteral("SELECT i.id, b.firm FROM invoice i LEFT JOIN invoice_buyer b ON b.id = i.id_buyer"));
        while (list.next()) {
        }
    }
    QFile::remove(file);
    const MBenchFigures::Figure figure = MBenchGrowth::measure([&] {
        MJpkVatDlg dialog;
        dialog.setIdsSelected(ids);
        MFileDialog::setNextFileName(file);
        QPushButton* ok = nullptr;
        for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
            if (button->text() == QLatin1String("OK"))
                ok = button;
        }
        if (!ok || !ok->isEnabled())
            qFatal("the dialog cannot write the file of %s", qPrintable(database));
        ok->click();
    });
    *rows = fileRows(file);
    MBenchFigures::closeConnection();
    return figure;
}

int growth(const QStringList& args)
{
    const QStringList databases = MBenchGrowth::databases(args);
    if (databases.size() != 2 || !QDir().mkpath(args.value(2)))
        return 1;
    const QDir out(args.value(2));
    const int runs = qMax(1, MBenchFigures::optionValue(args, QStringLiteral("--runs"), QStringLiteral("3")).toInt());
    int rows[2] = {0, 0};
    MBenchGrowth::Samples samples[2];
    MBenchGrowth::alternate(
        runs,
        [&](int size) {
            return monthFile(databases.at(size), out.filePath(QStringLiteral("jpk_vat3_202703_%1.xml").arg(size)),
                             &rows[size]);
        },
        samples);
    // Both files hold the same rows, or the figures would compare other work.
    if (rows[0] <= 0 || rows[0] != rows[1]) {
        std::fprintf(stderr, "the files hold %d and %d rows\n", rows[0], rows[1]);
        return 1;
    }
    std::printf("JPK_VAT(3) of March 2027: %d rows in each file -> %s\n", rows[0], qPrintable(out.path()));
    MBenchGrowth::print("JPK_VAT(3) of March 2027 through the dialog after the list was read", MBenchGrowth::sizes(args),
                        samples);
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    MBenchFigures::useOffscreen();
    QApplication app(argc, argv);
    MMessageBox::setAutomatic(true);
    MBenchFigures::useDecimalPoint();
    initInvoiceResources();
    const QStringList args = app.arguments();
    MFileDialog::setAutomatic(true);
    if (args.value(1) == QLatin1String("--growth"))
        return growth(args);
    if (const int failed = MBenchFigures::openDatabaseAndOutput(args, "bench_jpkvat DATABASE OUTPUT_FOLDER [runs]"))
        return failed;
    const QDir out(args.at(2));
    const int runs = qMax(1, args.value(3, QStringLiteral("3")).toInt());

    double seconds[2] = {0.0, 0.0};
    const int sizes[2] = {1000, 10000};
    for (int i = 0; i < 2; ++i) {
        const MBenchDatabase::JpkSelection selection = MBenchDatabase::jpkSelection(sizes[i], MJpkDates::vat(3));
        MJpkVatRequest request;
        request.ids = selection.ids;
        request.idSeller = selection.idSeller;
        request.dateFrom = selection.dateFrom;
        request.dateTo = selection.dateTo;
        const QString file = out.filePath(QStringLiteral("jpk_vat3_%1.xml").arg(sizes[i]));
        QVector<double> times;
        int rows = 0;
        for (int run = 0; run < runs; ++run) {
            QElapsedTimer timer;
            timer.start();
            const MJpkVatWriter::Result result = MJpkVatWriter::write(file, request);
            times << timer.nsecsElapsed() / 1e9;
            rows = result.rows;
            if (result.outcome != MJpkVatWriter::Outcome::Written) {
                std::fprintf(stderr, "%s\n", qPrintable(result.message));
                return 1;
            }
        }
        seconds[i] = median(times);
        std::printf("JPK_VAT(3) of %d documents of seller %d, %s .. %s (%d written): %.3f s -> %s\n",
                    request.ids.size(), request.idSeller, qPrintable(request.dateFrom.toString(Qt::ISODate)),
                    qPrintable(request.dateTo.toString(Qt::ISODate)), rows, seconds[i], qPrintable(file));
    }
    std::printf("10 000 / 1 000: %.1f times (aims: under 3 s, at most 12 times)\n",
                seconds[0] > 0 ? seconds[1] / seconds[0] : 0.0);
    return 0;
}
