// Times the Polish-language SQLite layer on 100 000 firm names:
// sorting with COLLATE POLISH (against the built-in byte order), the list
// search condition and lower().
#include "data/db/MSqlitePolish.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>
#include <QVariant>

#include <cstdio>

namespace {

// Builds a firm name of 2 to 7 syllables with Polish letters, upper-cased in about one case of
// three, then a space and a number from 0 to 999, such as "żaŁko 42".
QString randomName(QRandomGenerator& random)
{
    static const QStringList syllables = {"ża", "łó", "dź", "ka", "ść", "rze", "sz", "ą", "mi", "ę", "ń",
                                          "Zo", "Ł", "Ć", "Śr", "ba", "wo", "ko", "le", "pi", "cz", "Ź"};
    QString name;
    const int count = 2 + random.bounded(6);
    for (int i = 0; i < count; ++i)
        name += syllables.at(random.bounded(syllables.size()));
    if (random.bounded(3) == 0)
        name = name.toUpper();
    return name + QLatin1Char(' ') + QString::number(random.bounded(1000));
}

// The time covers both executing the query and stepping through every row, and the rows counted
// let the output show how many each query returned; a failing query is reported on stderr and
// returns 0 rows.
qint64 timeQuery(const QString& sql, int* rows)
{
    QElapsedTimer timer;
    timer.start();
    QSqlQuery query;
    // Forward only, so the driver need not keep the rows already read while the loop walks all of
    // them.
    query.setForwardOnly(true);
    if (!query.exec(sql))
        std::fprintf(stderr, "%s\n", qPrintable(query.lastError().text()));
    *rows = 0;
    while (query.next())
        ++*rows;
    return timer.elapsed();
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    constexpr int nameCount = 100000;

    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
    db.setDatabaseName(QStringLiteral(":memory:"));
    QString error;
    // When open() fails, install is not called and error stays empty.
    if (!db.open() || !MSqlitePolish::install(db, &error)) {
        std::fprintf(stderr, "cannot open the database: %s\n", qPrintable(error));
        return 1;
    }
    QSqlQuery query;
    // Registers the POLISH collation for pl_PL, which every query below with COLLATE POLISH needs.
    query.exec(QStringLiteral("SELECT icu_load_collation('pl_PL', 'POLISH')"));
    query.exec(QStringLiteral("CREATE TABLE buyer (id INTEGER PRIMARY KEY, firm TEXT)"));
    // One transaction around the 100 000 inserts spares a commit for each row.
    query.exec(QStringLiteral("begin"));
    query.prepare(QStringLiteral("INSERT INTO buyer (firm) VALUES (?)"));
    // A fixed seed gives the same names on every run, so timings stay comparable.
    QRandomGenerator random(53);
    for (int i = 0; i < nameCount; ++i) {
        query.addBindValue(randomName(random));
        query.exec();
    }
    // The temporary query runs the commit as soon as it is built.
    QSqlQuery(QStringLiteral("commit"));

    // Each query ends its order with id, so rows with equal names still come out in a fixed order;
    // the descending sort reverses both keys.
    const struct
    {
        const char* label;
        const char* sql;
    } runs[] = {
        {"ORDER BY firm (bytes)", "SELECT firm FROM buyer ORDER BY firm, id"},
        {"ORDER BY firm COLLATE POLISH", "SELECT firm FROM buyer ORDER BY firm COLLATE POLISH, id"},
        {"ORDER BY firm COLLATE POLISH DESC", "SELECT firm FROM buyer ORDER BY firm COLLATE POLISH DESC, id DESC"},
        {"LIKE '%łó%' ESCAPE", "SELECT firm FROM buyer WHERE (firm LIKE '%łó%' ESCAPE '\\' COLLATE POLISH)"},
        {"LIKE '%żałó\\_%' ESCAPE", "SELECT firm FROM buyer WHERE (firm LIKE '%żałó\\_%' ESCAPE '\\' COLLATE POLISH)"},
        {"lower(firm)", "SELECT lower(firm) FROM buyer"},
        {"upper(firm)", "SELECT upper(firm) FROM buyer"},
    };
    QTextStream out(stdout);
    out << nameCount << " names\n";
    for (const auto& run : runs) {
        int rows = 0;
        const qint64 ms = timeQuery(QString::fromUtf8(run.sql), &rows);
        // The label is padded to 36 characters and the time to 6, so the columns line up.
        out << QString::fromUtf8(run.label).leftJustified(36) << QString::number(ms).rightJustified(6)
            << " ms  " << rows << " rows\n";
    }
    return 0;
}
