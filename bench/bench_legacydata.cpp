// Writes a data folder of the old 1.xx program for the converter, of the size
// asked: INVOICES documents of about four lines each, with their buyers,
// products, sellers and the copies the old program kept of them, texts in
// Windows-1250 and in 16-bit characters. The same count always gives the
// same files.
//
// Usage: bench_legacydata FOLDER INVOICES
//
// The files go to FOLDER/data. The converter reads the folder "data" beside
// its own program file, so to get the SQL file that "Importuj do bazy" takes:
//
//   bench_legacydata /tmp/old 100000
//   cp build/bin/mirvole /tmp/old/ && /tmp/old/mirvole
//   # the statements are now in /tmp/old/data/mirvole.sql

#include "CLegacyDataGenerator.h"
#include "MBenchFigures.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>

#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    MBenchFigures::useDecimalPoint();
    const QStringList args = app.arguments();
    bool isNumber = false;
    const int invoices = args.value(2).toInt(&isNumber);
    if (args.size() != 3 || !isNumber || invoices < 1) {
        std::fprintf(stderr, "usage: bench_legacydata FOLDER INVOICES\n");
        return 2;
    }
    const QString dataPath = QDir(args.at(1)).absoluteFilePath(QStringLiteral("data"));

    QElapsedTimer timer;
    timer.start();
    CLegacyDataGenerator::Figures figures;
    QString error;
    if (!CLegacyDataGenerator::write(dataPath, invoices, &figures, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    std::printf("%d invoices: %lld records, %.1f MB in 15 files in %s, written in %.2f s\n", invoices,
                figures.records, figures.bytes / 1e6, qPrintable(QDir::toNativeSeparators(dataPath)),
                timer.nsecsElapsed() / 1e9);
    return 0;
}
