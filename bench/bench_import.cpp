// "Importuj do bazy" of the converter's output, side by side with the sqlite3
// shell reading the same file in one transaction. For each size an old data
// folder is generated and converted by mirvole; then, on fresh copies of a new
// database, each run times
//   - the shell: BEGIN, .read of the file, COMMIT (the reference);
//   - the repair alone on the database the shell left, as it follows an
//     import (its share of the whole);
//   - the whole import through MSqlImporter::importFile, repair included,
//     with the peak resident memory it reaches and its growth over the
//     program's memory before it.
// With --used, the same on a database that already holds the user's own
// documents under the ids the file gives its rows, whose rows the import
// brings over under new ids: the import into a copy of it, against the shell
// storing the file into a copy whose own ids were first moved out of the
// file's way (so that both end with the same rows).
// Prints the medians of the runs and the ratios to the shell, and the growth
// from the smallest size to the largest.
//
// Usage: bench_import [runs] [--invoices 1000,10000,100000] [--used DOCUMENTS] [--folder DIR]
//        bench_import --import FILE DATABASE
//        the second form imports FILE into DATABASE once, repair included,
//        and exits: the whole import as one process, to be timed from
//        outside against the sqlite3 shell on a copy of the same database.
//        With --folder, DIR keeps empty.db3, each size's converted file and,
//        with --used, used.db3 and used-moved.db3.

#include "CLegacyDataGenerator.h"
#include "MBenchDatabase.h"
#include "MBenchFigures.h"

#include "core/MDbOpener.h"
#include "data/db/MMemoryRelease.h"
#include "data/program/MSqlScriptRunner.h"
#include "data/documents/MDataRepair.h"
#include "data/import/MImportKeys.h"
#include "data/import/MSqlImporter.h"
#include "resources/MResources.h"
#include "views/MMessageBox.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <functional>

using MBenchFigures::closeConnection;
using MBenchFigures::median;
using MBenchFigures::optionValue;
using MBenchFigures::resetPeak;
using MBenchFigures::seconds;
using MBenchFigures::spread;
using MBenchFigures::statusKib;

namespace {

[[noreturn]] void fail(const QString& what)
{
    std::fprintf(stderr, "%s\n", qPrintable(what));
    std::exit(1);
}

// The converter's output for a generated old data folder of `invoices` documents.
QString convertedFile(const QString& folder, int invoices)
{
    const QString dataPath = folder + QStringLiteral("/data");
    CLegacyDataGenerator::Figures generated;
    QString error;
    if (!CLegacyDataGenerator::write(dataPath, invoices, &generated, &error))
        fail(error);
    // The converter reads the folder "data" beside its own program file.
    const QString program = folder + QStringLiteral("/mirvole");
    const QString converter = QStringLiteral(MIRVOLE_PATH);
    if ((QFile::exists(program) && !QFile::remove(program)) || !QFile::copy(converter, program) || !QFile::setPermissions(program, QFile::permissions(converter)))
        fail(QStringLiteral("cannot stage the converter in %1").arg(folder));
    QProcess run;
    run.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    run.start(program, QStringList());
    if (!run.waitForFinished(-1) || run.exitStatus() != QProcess::NormalExit || run.exitCode() != 0)
        fail(QStringLiteral("the converter failed on %1 invoices").arg(invoices));
    const QString sqlFile = dataPath + QStringLiteral("/mirvole.sql");
    if (QFileInfo(sqlFile).size() == 0)
        fail(QStringLiteral("the converter wrote no statements"));
    return sqlFile;
}

int documentCount()
{
    QSqlQuery query(QStringLiteral("SELECT count(*) FROM invoice"));
    return query.next() ? query.value(0).toInt() : -1;
}

// The import of `sqlFile` into the open database, as "Importuj do bazy" runs
// it when every question is answered "Tak".
void importFile(const QString& sqlFile, const QString& tempPath)
{
    MImportWatch::Control control;
    control.confirm = [](const QString&) { return true; };
    const MSqlImporter::Report report = MSqlImporter::importFile(sqlFile, tempPath, control);
    if (!report.ok())
        fail(report.message());
}

int importOnce(const QString& sqlFile, const QString& database)
{
    QTemporaryDir temporary;
    if (!MDbOpener::createConnection(database))
        fail(QStringLiteral("cannot open %1").arg(database));
    importFile(sqlFile, temporary.path() + QStringLiteral("/"));
    closeConnection();
    return 0;
}

// The user's database of `documents` documents at `used`, and at `moved` a
// copy of it whose own ids are moved out of the way of any file's: each
// table whose rows an import brings over, and every link to its rows, one
// step up.
void makeUsedDatabases(const QString& used, const QString& moved, int documents, const QString& documentsFolder)
{
    QFile::remove(used);
    QFile::remove(moved);
    MBenchDatabase::Size size;
    size.documents = documents;
    size.buyers = qMax(10, documents / 10);
    size.products = qMax(10, documents / 20);
    if (!MBenchDatabase::generate(used, documentsFolder, size))
        fail(QStringLiteral("cannot make the user's database"));
    if (!QFile::copy(used, moved) || !MDbOpener::createConnection(moved))
        fail(QStringLiteral("cannot copy the user's database"));
    const QString step = QStringLiteral("1000000000");
    QStringList moves{QStringLiteral("BEGIN")};
    for (const QString& table : MImportKeys::movedTableNames())
        moves << QStringLiteral("UPDATE %1 SET id = id + %2").arg(table, step);
    for (const MImportKeys::Link& link : MImportKeys::followedLinks())
        moves << QStringLiteral("UPDATE %1 SET %2 = %2 + %3 WHERE %2 <> 0")
                     .arg(QLatin1String(link.table), QLatin1String(link.column), step);
    // Packed again, as the user's own file is: the moves leave half-empty pages behind.
    moves << QStringLiteral("COMMIT") << QStringLiteral("VACUUM");
    for (const QString& move : qAsConst(moves)) {
        QSqlQuery query;
        if (!query.exec(move))
            fail(QStringLiteral("cannot move the ids: %1").arg(move));
    }
    closeConnection();
}

// The sqlite3 shell reading `sqlFile` into `database` in one transaction.
void shellReads(const QString& sqlFile, const QString& database)
{
    QProcess sqlite;
    // The file's rows of the schema's own tables (countries, kinds) fail
    // on their keys, as they do in the import, and the shell goes on.
    sqlite.start(QStringLiteral("sqlite3"), {database});
    sqlite.write("BEGIN;\n.read '" + QFile::encodeName(sqlFile) + "'\nCOMMIT;\n");
    sqlite.closeWriteChannel();
    if (!sqlite.waitForFinished(-1) || sqlite.exitStatus() != QProcess::NormalExit)
        fail(QStringLiteral("the sqlite3 shell failed"));
}

struct Figures
{
    int invoices = 0;
    qint64 bytes = 0;
    double shell = 0;
    double import = 0;
    double peak = 0;
};

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    MBenchFigures::useDecimalPoint();
    initInvoiceResources();
    const QStringList args = app.arguments();
    // A failure is told on stderr and ends the run; no box waits for a click.
    MMessageBox::setAutomatic(true);
    const int importAt = args.indexOf(QStringLiteral("--import"));
    if (importAt > 0) {
        if (args.size() != importAt + 3)
            fail(QStringLiteral("usage: bench_import --import FILE DATABASE"));
        return importOnce(args.at(importAt + 1), args.at(importAt + 2));
    }
    const int runs = qMax(1, args.value(1).startsWith(QLatin1String("--")) ? 3 : args.value(1, QStringLiteral("3")).toInt());
    QList<int> sizes;
    for (const QString& size :
         optionValue(args, QStringLiteral("--invoices"), QStringLiteral("1000")).split(QLatin1Char(','), Qt::SkipEmptyParts))
        sizes << size.toInt();
    QTemporaryDir temporary;
    const QString root = optionValue(args, QStringLiteral("--folder"), temporary.path());
    const QString tempPath = root + QStringLiteral("/");
    if (!QDir().mkpath(root))
        fail(QStringLiteral("cannot make %1").arg(root));

    const QString empty = root + QStringLiteral("/empty.db3");
    QFile::remove(empty);
    if (!MDbOpener::createConnection(empty) || !MSqlScriptRunner::run(QStringLiteral(":/sql/invoice.sql"), false).ok())
        fail(QStringLiteral("cannot make the database"));
    closeConnection();
    const QString copy = root + QStringLiteral("/copy.db3");
    auto freshCopy = [&](const QString& from = QString()) {
        QFile::remove(copy);
        if (!QFile::copy(from.isEmpty() ? empty : from, copy))
            fail(QStringLiteral("cannot copy the database"));
    };
    const int usedDocuments = optionValue(args, QStringLiteral("--used"), QStringLiteral("0")).toInt();
    const QString used = root + QStringLiteral("/used.db3");
    const QString usedMoved = root + QStringLiteral("/used-moved.db3");
    if (usedDocuments > 0)
        makeUsedDatabases(used, usedMoved, usedDocuments, tempPath);

    QList<Figures> all;
    for (const int invoices : qAsConst(sizes)) {
        const QString folder = root + QStringLiteral("/invoices_%1").arg(invoices);
        const QString sqlFile = convertedFile(folder, invoices);
        QVector<double> shell;
        QVector<double> repair;
        QVector<double> import;
        QVector<double> ratios;
        QVector<double> peaks;
        QVector<double> growths;
        QVector<double> usedShell;
        QVector<double> usedImport;
        QVector<double> usedRatios;
        for (int run = 0; run < runs; ++run) {
            freshCopy();
            shell << seconds([&] { shellReads(sqlFile, copy); });

            // The rows the shell wrote are the rows an import writes: the repair that follows it.
            if (!MDbOpener::createConnection(copy))
                fail(QStringLiteral("cannot open the imported database"));
            const int shellDocuments = documentCount();
            if (shellDocuments != invoices)
                fail(QStringLiteral("the sqlite3 shell stored %1 documents of %2").arg(shellDocuments).arg(invoices));
            repair << seconds([&] {
                const MDataRepair::Result result = MDataRepair::run(0, tempPath);
                if (!result.ok())
                    fail(QStringLiteral("the repair failed: %1").arg(result.firstError));
            });
            closeConnection();

            freshCopy();
            if (!MDbOpener::createConnection(copy))
                fail(QStringLiteral("cannot open the database"));
            // What the runs before left cached and free goes back first: the peak is this import's.
            MMemoryRelease::afterLargeWork();
            resetPeak();
            const qint64 before = statusKib("VmRSS");
            import << seconds([&] { importFile(sqlFile, tempPath); });
            const qint64 peak = statusKib("VmHWM");
            if (documentCount() != invoices)
                fail(QStringLiteral("the import stored %1 documents of %2").arg(documentCount()).arg(invoices));
            peaks << peak / 1024.0;
            growths << (peak - before) / 1024.0;
            ratios << import.last() / shell.last();
            closeConnection();

            if (usedDocuments > 0) {
                freshCopy(usedMoved);
                usedShell << seconds([&] { shellReads(sqlFile, copy); });
                freshCopy(used);
                if (!MDbOpener::createConnection(copy))
                    fail(QStringLiteral("cannot open the user's database"));
                usedImport << seconds([&] { importFile(sqlFile, tempPath); });
                if (documentCount() != usedDocuments + invoices)
                    fail(QStringLiteral("the import into the user's database holds %1 documents of %2")
                             .arg(documentCount())
                             .arg(usedDocuments + invoices));
                usedRatios << usedImport.last() / usedShell.last();
                closeConnection();
            }
        }
        Figures figures{invoices, QFileInfo(sqlFile).size(), median(shell), median(import), median(peaks)};
        all << figures;
        std::printf("%d invoices, the converter's file of %.1f MB; seconds, median [least .. most] of %d runs\n",
                    invoices, figures.bytes / 1e6, runs);
        std::printf("  sqlite3 shell, one transaction (reference)  %s\n", qPrintable(spread(shell, 3)));
        std::printf("  import, repair included                     %s  = %s x the shell (aim: 1.5)\n",
                    qPrintable(spread(import, 3)), qPrintable(spread(ratios, 2)));
        std::printf("  of it the repair, timed alone               %s  = %.0f %% of the import\n",
                    qPrintable(spread(repair, 3)), 100.0 * median(repair) / figures.import);
        std::printf("  peak resident memory of the import          %s MB, %s MB above the program's before it\n",
                    qPrintable(spread(peaks)), qPrintable(spread(growths)));
        if (usedDocuments > 0) {
            std::printf("  into the user's %d documents, whose ids the file's rows take:\n", usedDocuments);
            std::printf("  sqlite3 shell, the user's ids moved first   %s\n", qPrintable(spread(usedShell, 3)));
            std::printf("  import, repair included                     %s  = %s x the shell (aim: 1.5)\n",
                        qPrintable(spread(usedImport, 3)), qPrintable(spread(usedRatios, 2)));
        }
        std::fflush(stdout);
        if (root == temporary.path())
            QDir(folder).removeRecursively();
    }
    if (all.size() > 1) {
        const Figures& small = all.first();
        const Figures& large = all.last();
        std::printf("growth from %d to %d invoices: file x%.1f, shell x%.1f, import x%.1f\n", small.invoices,
                    large.invoices, double(large.bytes) / small.bytes, large.shell / small.shell,
                    large.import / small.import);
    }
    return 0;
}
