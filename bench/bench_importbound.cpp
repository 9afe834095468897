// An import that meets its questions, side by side with the same file
// imported into an empty database without a bound (the reference):
// - the size bound met halfway and answered "Tak": the import goes on from
//   the line reached, so it costs what the reference costs;
// - the same file imported a second time: every row's id is taken by the
//   same row, which is found and skipped;
// - the file imported into a database whose records hold every id of the
//   file with other data: every row brought over under a new id.
// Prints the median of several runs, each on a fresh copy of a new database.
//
// Usage: bench_importbound [lines] [runs]

#include "MBenchDatabase.h"
#include "MBenchFigures.h"

#include "core/MDbOpener.h"
#include "data/program/MSqlScriptRunner.h"
#include "data/import/MSqlImporter.h"
#include "resources/MResources.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

using MBenchFigures::closeConnection;
using MBenchFigures::median;
using MBenchFigures::seconds;

namespace {

void fail(const char* what)
{
    std::fprintf(stderr, "%s\n", what);
    std::exit(1);
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    MBenchFigures::useDecimalPoint();
    initInvoiceResources();
    const QStringList args = app.arguments();
    const int lines = args.value(1, QStringLiteral("100000")).toInt();
    const int runs = qMax(1, args.value(2, QStringLiteral("3")).toInt());

    QTemporaryDir dir;
    const QString sqlFile = dir.filePath(QStringLiteral("mirvole.sql"));
    if (!MBenchDatabase::writeImportFile(sqlFile, lines))
        fail("cannot write the SQL file");
    const QString empty = dir.filePath(QStringLiteral("empty.db3"));
    if (!MDbOpener::createConnection(empty) || !MSqlScriptRunner::run(QStringLiteral(":/sql/invoice.sql"), false).ok())
        fail("cannot make the database");
    closeConnection();
    const QString copy = dir.filePath(QStringLiteral("copy.db3"));
    const QString tempPath = dir.path() + QStringLiteral("/");

    int asked = 0;
    const auto importWith = [&](qint64 maxAddedBytes) {
        MImportWatch::Control control;
        control.maxAddedBytes = maxAddedBytes;
        control.confirm = [&asked](const QString&) {
            ++asked;
            return true;
        };
        const MSqlImporter::Report report = MSqlImporter::importFile(sqlFile, tempPath, control);
        if (!report.ok())
            fail(qPrintable(report.message()));
        return report;
    };
    // A fresh copy of the empty database, open; `filled` imports the file into it first.
    const auto freshCopy = [&](bool filled) {
        closeConnection();
        QFile::remove(copy);
        if (!QFile::copy(empty, copy) || !MDbOpener::createConnection(copy))
            fail("cannot copy the database");
        if (filled)
            importWith(-1);
    };

    QVector<double> reference;
    QVector<double> bounded;
    QVector<double> again;
    QVector<double> moved;
    qint64 added = 0;
    for (int i = 0; i < runs; ++i) {
        freshCopy(false);
        const qint64 before = QFileInfo(copy).size();
        reference << seconds([&] { importWith(-1); });
        added = QFileInfo(copy).size() - before;

        freshCopy(false);
        asked = 0;
        bounded << seconds([&] { importWith(added / 2); });
        if (asked != 1)
            fail("the bound was not met halfway");

        freshCopy(true);
        again << seconds([&] {
            if (importWith(-1).sameRows != lines)
                fail("the second import did not find every row the same");
        });

        // The same ids, other records: made at another time.
        freshCopy(true);
        for (const char* table : {"buyer", "invoice_product", "invoice", "invoice_product_misc"}) {
            QSqlQuery query;
            const QString sql = QString::fromLatin1(table) == QLatin1String("invoice_product_misc")
                ? QStringLiteral("UPDATE invoice_product_misc SET amount = amount + 100")
                : QStringLiteral("UPDATE %1 SET time_create = '2024-01-02 10:00:00'").arg(QLatin1String(table));
            if (!query.exec(sql))
                fail("cannot change the records");
        }
        moved << seconds([&] {
            if (importWith(-1).movedRows != lines)
                fail("the import did not bring every row over");
        });
    }
    closeConnection();

    const double base = median(reference);
    std::printf("%d INSERT lines, %.1f MB added to the database\n", lines, double(added) / (1 << 20));
    std::printf("import into an empty database, no bound:   %.2f s\n", base);
    std::printf("bound met halfway, answered \"Tak\":         %.2f s (%.2f x; restarting cost 1.5 x)\n",
                median(bounded), median(bounded) / base);
    std::printf("the same file again, every row found:      %.2f s (%.2f x)\n", median(again), median(again) / base);
    std::printf("every id held by other records, all moved: %.2f s (%.2f x)\n", median(moved), median(moved) / base);
    return 0;
}
