// Creating a new database from the schema script: the application's runner
// against the sqlite3 shell reading the same statements in one transaction.
// Prints the median of several runs of each, in milliseconds.
//
// Usage: bench_schema [runs]   (default 15)

#include "MBenchFigures.h"

#include "data/program/MSqlScriptRunner.h"
#include "resources/MResources.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cstdio>

using MBenchFigures::median;

namespace {

// Opens the default SQLite connection on dbFile, runs the schema script from the resources through
// MSqlScriptRunner and closes again, so the time counts opening and closing the file as well as
// the statements.
double runApplication(const QString& dbFile)
{
    QElapsedTimer timer;
    timer.start();
    {
        // Each call adds the default connection afresh, which works only because it was removed at
        // the end of the previous call.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
        db.setDatabaseName(dbFile);
        if (!db.open())
            qFatal("cannot open %s", qPrintable(dbFile));
        const MSqlScriptRunner::Result result = MSqlScriptRunner::run(QStringLiteral(":/sql/invoice.sql"), false);
        if (!result.ok())
            qFatal("script failed: %s", qPrintable(result.firstError));
        db.close();
    }
    // The inner block has destroyed the last handle to the connection by now, so removing it finds
    // nothing still in use and the next run can add it again.
    QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
    return timer.nsecsElapsed() / 1e6;
}

// Starts the sqlite3 shell on dbFile and feeds it the statements on its standard input; with empty
// statements and ":memory:" it measures only starting and ending the process.
double runShell(const QString& dbFile, const QByteArray& statements)
{
    QElapsedTimer timer;
    timer.start();
    QProcess shell;
    // With -bail the shell stops at the first failing statement and exits with a nonzero code,
    // which the check below turns into a fatal error.
    shell.start(QStringLiteral("sqlite3"), {QStringLiteral("-bail"), dbFile});
    shell.write(statements);
    // Closing the input ends the shell's reading, so it exits after the last statement instead of
    // waiting for more.
    shell.closeWriteChannel();
    if (!shell.waitForFinished(60000) || shell.exitCode() != 0)
        qFatal("sqlite3 failed: %s", shell.readAllStandardError().constData());
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    MBenchFigures::useDecimalPoint();
    initInvoiceResources();
    // A count that atoi cannot read, or one below 1, becomes 1: "0" or "abc" gives a single run.
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 15;

    QFile script(QStringLiteral(":/sql/invoice.sql"));
    if (!script.open(QIODevice::ReadOnly))
        qFatal("no schema script");
    // The shell would otherwise commit each statement on its own; one BEGIN and COMMIT makes it
    // write the whole schema in one transaction.
    const QByteArray statements = "BEGIN;\n" + script.readAll() + "\nCOMMIT;\n";

    QTemporaryDir dir;
    QVector<double> application;
    QVector<double> shell;
    QVector<double> shellStart;
    for (int i = 0; i < runs; ++i) {
        // Alternate, so that both see the same state of the disk cache.
        application << runApplication(dir.filePath(QStringLiteral("app%1.db3").arg(i)));
        shell << runShell(dir.filePath(QStringLiteral("shell%1.db3").arg(i)), statements);
        shellStart << runShell(QStringLiteral(":memory:"), QByteArray());
    }

    const double a = median(application);
    const double s = median(shell);
    std::printf("new database from the schema script, median of %d runs\n", runs);
    std::printf("  application runner: %8.2f ms\n", a);
    std::printf("  sqlite3 shell:      %8.2f ms (process start included)\n", s);
    std::printf("  sqlite3 start only: %8.2f ms\n", median(shellStart));
    // A ratio over 1 means the application is slower: 30 ms against 20 ms gives 1.50.
    std::printf("  ratio:              %8.2f (aim: at most 1.50)\n", a / s);
    return 0;
}
