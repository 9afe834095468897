// The opening of a database at start-up with two seller logos of a foreign file
// beside the same opening without them, in turn, with the ratio of each pair:
// a row of about a hundred bytes whose image declares 23000 × 23000 pixels (and
// whose stored width and height say the same), and a whole 16000 × 16000 PNG
// stored as 100 × 50. Each opening writes the logo files as every start does.
// Prints the median [smallest .. largest] of the time of the opening and of the
// memory it added at its peak (the process's high-water mark over its size
// before), of several pairs.
//
// Usage: bench_logostart [runs] [--side N] [--documents N]
//   N of --side is the side of the whole PNG (16000); the database holds
//   --documents generated documents (1000).
//
// Figures of 2026-12-13 on the shared machine, 1000 documents, median of the pairs
// (with the logos / without them):
//   decoded at their declared size (3 pairs)   opening 2285 / 27 ms, ratio 84,
//                                              peak added 244 / 0 MB
//   left out by their header's size (5 pairs)  opening 25.5 / 25.0 ms, ratio 1.02,
//                                              peak added 0 / 0 MB

#include "MBenchFigures.h"

#include "MBenchDatabase.h"
#include "MTestPng.h"
#include "core/MDbOpener.h"
#include "resources/MResources.h"
#include "views/MMessageBox.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>

#include <cstdio>

using MBenchFigures::closeConnection;
using MBenchFigures::median;
using MBenchFigures::milliseconds;
using MBenchFigures::spread;

namespace {

struct Figures
{
    double milliseconds = 0.0;
    double peakMegabytes = 0.0;
    // The logos the opening left out, as its note tells them.
    int skippedLogos = 0;
};

bool storeLogo(int idSeller, int zoom, const QSize& stored, const QByteArray& image)
{
    QSqlQuery seller;
    seller.prepare(QStringLiteral("INSERT INTO seller (id, firm, time_create, time_modify) "
                                  "VALUES (:id, :firm, current_timestamp, current_timestamp)"));
    seller.bindValue(QStringLiteral(":id"), idSeller);
    seller.bindValue(QStringLiteral(":firm"), QStringLiteral("Obcy %1").arg(idSeller));
    QSqlQuery logo;
    logo.prepare(QStringLiteral("INSERT OR REPLACE INTO seller_logo (id_seller, zoom, width, height, data) "
                                "VALUES (:id, :zoom, :width, :height, :data)"));
    logo.bindValue(QStringLiteral(":id"), idSeller);
    logo.bindValue(QStringLiteral(":zoom"), zoom);
    logo.bindValue(QStringLiteral(":width"), stored.width());
    logo.bindValue(QStringLiteral(":height"), stored.height());
    logo.bindValue(QStringLiteral(":data"), image);
    return seller.exec() && logo.exec();
}

Figures open(const QString& dbFile, const QString& pathTemp)
{
    MDbOpener::Steps steps;
    steps.cleanDisk = [&pathTemp] {
        for (const QString& folder : {QStringLiteral("temp"), QStringLiteral("template/logo")}) {
            QDir dir(pathTemp + folder);
            for (const QString& name : dir.entryList(QDir::Files))
                dir.remove(name);
        }
    };
    if (!MDbOpener::createConnection(dbFile))
        qFatal("cannot open %s", qPrintable(dbFile));
    const qint64 before = MBenchFigures::statusKib("VmRSS");
    MBenchFigures::resetPeak();
    Figures figures;
    figures.milliseconds = milliseconds([&] {
        if (MDbOpener(nullptr, pathTemp, steps).open() != MDbOpener::Outcome::Opened)
            qFatal("the database did not open");
    });
    figures.peakMegabytes = qMax<qint64>(0, MBenchFigures::statusKib("VmHWM") - before) / 1024.0;
    for (const MMessageBox::Shown& shown : MMessageBox::takeShown())
        figures.skippedLogos += shown.text.count(QStringLiteral("„Obcy"));
    closeConnection();
    return figures;
}

} // namespace

int main(int argc, char* argv[])
{
    MBenchFigures::useOffscreen();
    QApplication app(argc, argv);
    MBenchFigures::useDecimalPoint();
    initInvoiceResources();
    // The note of the logos left out is counted, not shown.
    MMessageBox::setAutomatic(true);
    const QStringList args = app.arguments();
    const int runs = qMax(1, args.value(1, QStringLiteral("5")).toInt());
    const int side = MBenchFigures::optionValue(args, QStringLiteral("--side"), QStringLiteral("16000")).toInt();
    MBenchDatabase::Size size;
    size.documents =
        MBenchFigures::optionValue(args, QStringLiteral("--documents"), QStringLiteral("1000")).toInt();
    size.buyers = qMax(10, size.documents / 10);
    size.products = qMax(10, size.documents / 20);

    QTemporaryDir work;
    const QString pathTemp = work.path() + QStringLiteral("/");
    QDir(pathTemp).mkpath(QStringLiteral("template/logo"));
    QDir(pathTemp).mkpath(QStringLiteral("temp"));
    const QString without = work.filePath(QStringLiteral("without.db3"));
    const QString with = work.filePath(QStringLiteral("with.db3"));
    if (!MBenchDatabase::generate(without, work.filePath(QStringLiteral("dokumenty")), size)
        || !QFile::copy(without, with))
        qFatal("cannot generate the databases");
    if (!MDbOpener::createConnection(with)
        || !storeLogo(9001, 1, QSize(23000, 23000), MTestPng::declaring(QSize(23000, 23000)))
        || !storeLogo(9002, 1, QSize(100, 50), MTestPng::blank(QSize(side, side))))
        qFatal("cannot store the logos");
    closeConnection();
    std::printf("%d documents; logos of 23000 x 23000 declared and of %d x %d whole\n", size.documents, side, side);

    QVector<double> withTime, withoutTime, ratios, withPeak, withoutPeak;
    int skipped = 0;
    for (int run = 0; run < runs; ++run) {
        const Figures a = open(with, pathTemp);
        const Figures b = open(without, pathTemp);
        skipped = a.skippedLogos;
        withTime << a.milliseconds;
        withoutTime << b.milliseconds;
        ratios << a.milliseconds / qMax(b.milliseconds, 0.001);
        withPeak << a.peakMegabytes;
        withoutPeak << b.peakMegabytes;
    }
    std::printf("logos left out with a note: %d of 2\n", skipped);
    std::printf("median [min .. max] of %d pairs\n", runs);
    std::printf("  opening with the logos, ms          %s\n", qPrintable(spread(withTime)));
    std::printf("  opening without them, ms            %s\n", qPrintable(spread(withoutTime)));
    std::printf("  ratio                               %s\n", qPrintable(spread(ratios, 2)));
    std::printf("  peak added with the logos, MB       %s\n", qPrintable(spread(withPeak)));
    std::printf("  peak added without them, MB         %s\n", qPrintable(spread(withoutPeak)));
    return 0;
}
