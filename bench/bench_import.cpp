// Importing an SQL file of 200 000 INSERT lines through the program's
// import, side by side with the sqlite3 shell reading the same file in one
// transaction. The file is written as the converter writes its output:
// Windows-1250 text, CR LF line ends, one statement per line (buyers,
// products, documents and, most of all, document lines). Prints the median
// of several runs, each on a fresh copy of a new database, and the peak
// memory the import adds to the program.
//
// Usage: bench_import [lines] [runs]

#include "MBenchDatabase.h"
#include "MBenchFigures.h"

#include "core/MDbOpener.h"
#include "core/MSqlImport.h"
#include "data/db/MSqlScriptRunner.h"
#include "resources/MResources.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

using MBenchFigures::closeConnection;
using MBenchFigures::median;
using MBenchFigures::resetPeak;
using MBenchFigures::statusKib;

namespace {

void fail(const char* what)
{
    std::fprintf(stderr, "%s\n", what);
    std::exit(1);
}

double seconds(const std::function<void()>& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    MBenchFigures::useDecimalPoint();
    initInvoiceResources();
    const QStringList args = app.arguments();
    const int lines = args.value(1, QStringLiteral("200000")).toInt();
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
    auto freshCopy = [&] {
        QFile::remove(copy);
        if (!QFile::copy(empty, copy))
            fail("cannot copy the database");
    };

    QVector<double> shell;
    QVector<double> runner;
    QVector<double> import;
    QVector<double> importMemory;
    for (int i = 0; i < runs; ++i) {
        freshCopy();
        shell << seconds([&] {
            QProcess sqlite;
            sqlite.start(QStringLiteral("sqlite3"), {copy});
            sqlite.write("BEGIN;\n.read '" + sqlFile.toUtf8() + "'\nCOMMIT;\n");
            sqlite.closeWriteChannel();
            if (!sqlite.waitForFinished(-1) || sqlite.exitCode() != 0)
                fail("the sqlite3 shell failed");
        });

        freshCopy();
        MDbOpener::createConnection(copy);
        runner << seconds([&] {
            const MSqlScriptRunner::Result result = MSqlScriptRunner::run(sqlFile, true);
            if (!result.ok() || result.executed != lines)
                fail("the script runner did not run every line");
        });
        closeConnection();

        freshCopy();
        MDbOpener::createConnection(copy);
        resetPeak();
        const qint64 before = statusKib("VmRSS");
        import << seconds([&] {
            const MSqlImport::Report report = MSqlImport::importFile(sqlFile, dir.path() + QStringLiteral("/"));
            if (!report.ok())
                fail(qPrintable(report.message()));
            MDbOpener::cleanDb();
        });
        importMemory << double(statusKib("VmHWM") - before) / 1024.0;
        closeConnection();
    }
    const double base = median(shell);
    std::printf("%d INSERT lines\n", lines);
    std::printf("sqlite3 shell, one transaction:      %.2f s\n", base);
    std::printf("import, statements only:             %.2f s (%.2f x the shell; aim: 1.5 x)\n", median(runner),
                median(runner) / base);
    std::printf("import with repair and clean-up:     %.2f s (%.2f x the shell)\n", median(import),
                median(import) / base);
    std::printf("peak memory of the import:           %.1f MB above the program's before it (aim: 30 MB)\n",
                median(importMemory));
    return 0;
}
