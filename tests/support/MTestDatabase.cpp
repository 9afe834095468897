/*
 * Builds and drives SQLite test databases on the default Qt connection. Helpers in the anonymous
 * namespace connect, install the program's SQL functions and ICU collation, and run the schema
 * script; each returns an empty text on success. The class chains these steps for its own folder,
 * while the static members act on whatever default connection is open at the time, so a test must
 * connect or build first. build() keeps one template of the current schema per process and copies
 * it, so the script does not run again. Other members insert rows, read values as text, break
 * writes with temporary triggers, and reach files through raw connections of their own.
 */
#include "MTestDatabase.h"

#include "data/db/MDataResources.h"
#include "data/program/MOptions.h"
#include "data/program/MProgramVersion.h"
#include "data/db/MPartyAddress.h"
#include "data/db/MRoundCents.h"
#include "data/db/MSqlitePolish.h"
#include "data/program/MSqlScriptRunner.h"
#include "data/db/MSqlValue.h"
#include "data/db/MSqliteHandle.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <sqlite3.h>

namespace {

const QString schemaScript = QStringLiteral(":/sql/invoice.sql");

// Each step gives an empty text when it succeeds, otherwise what failed.

QString connectDefault(const QString& path, const QString& connectOptions = QString())
{
    // Any earlier default connection is closed and removed first, so the new one takes the default
    // name without an old one still registered under it.
    MTestDatabase::close();
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
    db.setConnectOptions(connectOptions);
    db.setDatabaseName(path);
    return db.open() ? QString() : db.lastError().text();
}

QString installFunctions()
{
    const QSqlDatabase db = QSqlDatabase::database();
    QString errorText;
    // The chain short-circuits: once an install returns false, the later ones are skipped and
    // errorText is returned.
    if (!MSqlitePolish::install(db, &errorText) || !MRoundCents::install(db, &errorText)
        || !MPartyAddress::install(db, &errorText))
        return errorText;
    QSqlQuery collation(db);
    // Loads ICU's Polish collation under the name POLISH on this connection; the query fails if
    // icu_load_collation is not available on it.
    if (!collation.exec(QStringLiteral("SELECT icu_load_collation('pl_PL', 'POLISH')")))
        return collation.lastError().text();
    return QString();
}

// Version 0 runs the script as the database's own version row allows,
// another version runs the blocks up to it only.
QString runSchema(int version = 0)
{
    initDataResources();
    const MSqlScriptRunner::Result result =
        version == 0 ? MSqlScriptRunner::run(schemaScript, false)
                     : MSqlScriptRunner::run(schemaScript, false,
                                             {MSqlScriptRunner::programVersion, version, version});
    // Only the first error of the run is passed on.
    return result.ok() ? QString() : result.firstError;
}

// A default connection like the program's own, on a new file with the whole schema.
QString prepareDefault(const QString& path)
{
    QString errorText = connectDefault(path);
    if (errorText.isEmpty())
        errorText = installFunctions();
    if (errorText.isEmpty())
        errorText = runSchema();
    return errorText;
}

// Turns a step's text into a bool; a non-empty text is logged with the step's name.
bool warnUnless(const QString& errorText, const char* step)
{
    if (errorText.isEmpty())
        return true;
    qWarning("%s: %s", step, qPrintable(errorText));
    return false;
}

} // namespace

MTestDatabase::MTestDatabase()
{
    // A failed step leaves its message in m_errorText and isOpen() false; the temporary folder
    // exists either way.
    m_errorText = prepareDefault(m_dir.filePath(QStringLiteral("Invoice.db3")));
    m_open = m_errorText.isEmpty();
}

MTestDatabase::~MTestDatabase()
{
    // Closes the default connection whatever file it points to by then, since the static calls may
    // have replaced it.
    close();
}

bool MTestDatabase::isOpen() const
{
    return m_open;
}

QString MTestDatabase::errorText() const
{
    return m_errorText;
}

QString MTestDatabase::path(const QString& name) const
{
    return m_dir.filePath(name);
}

bool MTestDatabase::reopen()
{
    // The schema is not run again, because the file already has it. Only the per-connection
    // functions and the collation must be installed anew.
    m_errorText = connectDefault(m_dir.filePath(QStringLiteral("Invoice.db3")));
    if (m_errorText.isEmpty())
        m_errorText = installFunctions();
    m_open = m_errorText.isEmpty();
    return m_open;
}

bool MTestDatabase::connect(const QString& path, const QString& connectOptions)
{
    return warnUnless(connectDefault(path, connectOptions), "connection");
}

bool MTestDatabase::connectWithOptions(const QString& path)
{
    // The options table is dropped and made again, so loadOptions always reads it empty, whatever
    // the file held before.
    if (!connect(path) || !exec(QStringLiteral("DROP TABLE IF EXISTS _options")) ||
        !exec(QStringLiteral("CREATE TABLE _options (id VARCHAR(255) PRIMARY KEY, content TEXT NOT NULL DEFAULT '')")))
        return false;
    MOptions::loadOptions();
    return true;
}

bool MTestDatabase::runSchemaScript()
{
    return warnUnless(runSchema(), "schema script");
}

bool MTestDatabase::prepare(const QString& path)
{
    return warnUnless(prepareDefault(path), "test database");
}

void MTestDatabase::close()
{
    {
        // The inner scope lets this handle go before removeDatabase, which warns about connections
        // still in use. Passing false avoids opening a connection that is about to be closed.
        QSqlDatabase db = QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false);
        db.close();
    }
    QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
}

bool MTestDatabase::build(const QString& path, int upToVersion)
{
    // A database of the current program is made once per process and copied.
    static QTemporaryDir templateDir;
    const QString templatePath = templateDir.filePath(QStringLiteral("template.db3"));
    close();
    // The template serves only builds of the current schema (upToVersion 0), and only once an
    // earlier such build has saved it. The first such build runs the script and saves its file at
    // the end.
    const bool copy = upToVersion == 0 && QFile::exists(templatePath);
    // QFile::copy does not overwrite, so an existing file at path makes the build fail.
    if (copy && !QFile::copy(templatePath, path))
        return false;
    // The program's functions and collation, which its writes of documents use.
    if (!connect(path) || !warnUnless(installFunctions(), "functions"))
        return false;
    // A copied file already has its schema; it only needed the per-connection functions.
    if (copy)
        return true;
    if (!warnUnless(runSchema(upToVersion), "schema script"))
        return false;
    // If this copy fails, no template exists, and the next build simply runs the script again.
    if (upToVersion == 0)
        QFile::copy(path, templatePath);
    return true;
}

bool MTestDatabase::create(const QString& path, int version)
{
    bool created = build(path, version);
    if (created) {
        QSqlQuery query;
        query.prepare(QStringLiteral("UPDATE _version SET num_major = :major, num_minor = :minor, "
                                     "check_num_major = :check_major, check_num_minor = :check_minor WHERE id = 1"));
        // The version is split as major * 1000 + minor: 2015 gives major 2 and minor 15, and the
        // check columns get the same values.
        query.bindValue(QStringLiteral(":major"), version / 1000);
        query.bindValue(QStringLiteral(":minor"), version % 1000);
        query.bindValue(QStringLiteral(":check_major"), version / 1000);
        query.bindValue(QStringLiteral(":check_minor"), version % 1000);
        created = query.exec();
    }
    // The connection is closed on failure too.
    close();
    return created;
}

MSqlScriptRunner::Result MTestDatabase::upgrade()
{
    initDataResources();
    QSqlQuery query;
    query.exec(QStringLiteral("UPDATE _version SET num_major = %1, num_minor = %2, num_special = '', "
                              "check_num_major = %1, check_num_minor = %2 WHERE id = 1")
                   .arg(MProgramVersion::versionMajor)
                   .arg(MProgramVersion::versionMinor));
    return MSqlScriptRunner::run(schemaScript, false);
}

qint64 MTestDatabase::insert(const QString& table, const QVariantMap& values)
{
    QVariantMap row = values;
    QSqlQuery info(QStringLiteral("PRAGMA table_info(%1)").arg(table));
    while (info.next()) {
        const QString name = info.value(1).toString();
        const bool notNull = info.value(3).toInt() == 1;
        const bool noDefault = info.value(4).isNull();
        const bool key = info.value(5).toInt() > 0;
        // Key columns are skipped even when NOT NULL, so SQLite assigns them. A column whose name
        // starts with time_ gets a date with a time; any other such column gets a date only.
        if (notNull && noDefault && !key && !row.contains(name))
            row.insert(name, name.startsWith(QLatin1String("time_")) ? QStringLiteral("2024-01-15 12:00:00")
                                                                      : QStringLiteral("2024-01-15"));
    }

    // Names come from the map in sorted order, and the placeholders are built in that same order.
    // Each key serves as both a column name and a placeholder, so keys must be plain identifiers.
    const QStringList names = row.keys();
    QStringList holders;
    for (const QString& name : names)
        holders << QLatin1Char(':') + name;
    QSqlQuery query;
    query.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(table, names.join(QStringLiteral(", ")), holders.join(QStringLiteral(", "))));
    for (const QString& name : names)
        query.bindValue(QLatin1Char(':') + name, row.value(name));
    // A failed insert ends the test process instead of returning.
    if (!query.exec())
        qFatal("insert into %s: %s", qPrintable(table), qPrintable(query.lastError().text()));
    // For SQLite this id is the rowid of the new row.
    return query.lastInsertId().toLongLong();
}

bool MTestDatabase::exec(const QString& sql)
{
    QSqlQuery query;
    if (query.exec(sql))
        return true;
    qWarning("%s: %s", qPrintable(sql), qPrintable(query.lastError().text()));
    return false;
}

QVariant MTestDatabase::value(const QString& sql)
{
    return sqlValue(sql);
}

QStringList MTestDatabase::rows(const QString& sql)
{
    QStringList result;
    QSqlQuery query;
    if (!query.exec(sql))
        qFatal("%s: %s", qPrintable(sql), qPrintable(query.lastError().text()));
    while (query.next()) {
        QStringList values;
        // NULL shows as the word NULL, so it stays apart from an empty string: the row (1, NULL,
        // 'a') gives 1|NULL|a.
        for (int i = 0; i < query.record().count(); ++i)
            values << (query.isNull(i) ? QStringLiteral("NULL") : query.value(i).toString());
        result << values.join(QLatin1Char('|'));
    }
    return result;
}

int MTestDatabase::count(const QString& table)
{
    // The table name goes into the SQL as given.
    return value(QStringLiteral("SELECT count(*) FROM ") + table).toInt();
}

bool MTestDatabase::failWritesAfter(const QString& event, const QString& table, int passing)
{
    // With passing 2 on INSERT into t, the first two inserts each add a row 'INSERT t' to
    // test_writes_seen, and the third finds a count of 2 >= 2 and aborts. Counts are kept per
    // event and table, and IF NOT EXISTS lets several triggers share the table. TEMP objects
    // belong to this connection only. A second call for the same event and table fails, because
    // the trigger name is already taken.
    return exec(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS test_writes_seen (event TEXT)"))
        && exec(QStringLiteral("CREATE TEMP TRIGGER test_fail_%1_%2 BEFORE %1 ON %2 BEGIN "
                               "SELECT RAISE(ABORT, 'write stopped by the test') WHERE (SELECT count(*) FROM "
                               "test_writes_seen WHERE event = '%1 %2') >= %3; "
                               "INSERT INTO test_writes_seen VALUES ('%1 %2'); END")
                    .arg(event, table)
                    .arg(passing));
}

void MTestDatabase::stopFailingWrites()
{
    // Triggers are found by their test_fail_ prefix in the temp schema, so all of them go,
    // whatever their event or table.
    const QStringList triggers = rows(QStringLiteral(
        "SELECT name FROM sqlite_temp_master WHERE type = 'trigger' AND name LIKE 'test_fail_%'"));
    for (const QString& trigger : triggers)
        exec(QStringLiteral("DROP TRIGGER temp.") + trigger);
    // Dropping the table also resets the counts for a later failWritesAfter().
    exec(QStringLiteral("DROP TABLE IF EXISTS temp.test_writes_seen"));
}

QStringList MTestDatabase::tableRows(const QStringList& tables)
{
    QStringList result;
    for (const QString& table : tables) {
        // A line "name:" comes before each table's rows, so rows of different tables cannot be
        // mixed up in a comparison.
        result << table + QLatin1Char(':');
        // Ordering by rowid keeps two readings of an unchanged table identical.
        result << rows(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" ORDER BY rowid"));
    }
    return result;
}

QString MTestDatabase::storedOption(const QString& key)
{
    QSqlQuery query;
    query.prepare(QStringLiteral("SELECT content FROM _options WHERE id = :id"));
    query.bindValue(QStringLiteral(":id"), key);
    // A failed query and a missing row both give <absent>.
    if (!query.exec() || !query.next())
        return QStringLiteral("<absent>");
    return query.value(0).toString();
}

QString MTestDatabase::versionRow()
{
    QSqlQuery query(QStringLiteral("SELECT num_major, num_minor, check_num_major, check_num_minor FROM _version"));
    QStringList rows;
    while (query.next())
        rows.append(QStringLiteral("%1.%2/%3.%4")
                        .arg(query.value(0).toInt())
                        .arg(query.value(1).toInt())
                        .arg(query.value(2).toInt())
                        .arg(query.value(3).toInt()));
    return rows.join(QLatin1Char(';'));
}

QStringList MTestDatabase::unfinishedStatements()
{
    QStringList statements;
    // The raw handle of the default connection; without one, the list is empty.
    sqlite3* db = MSqliteHandle::of(QSqlDatabase::database());
    for (sqlite3_stmt* statement = db ? sqlite3_next_stmt(db, nullptr) : nullptr; statement;
         statement = sqlite3_next_stmt(db, statement)) {
        // A statement counts as busy once it has been stepped and until it is reset or has run to
        // completion.
        if (sqlite3_stmt_busy(statement))
            statements << QString::fromUtf8(sqlite3_sql(statement));
    }
    return statements;
}

QString MTestDatabase::writeApart(const QString& path, const QString& sql)
{
    sqlite3* db = nullptr;
    QString error;
    // READWRITE without CREATE means a missing file fails instead of being made. A failed open can
    // still yield a handle carrying the message, which is read here and closed below.
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        error = QString::fromUtf8(sqlite3_errmsg(db));
    } else {
        // Waits up to ten seconds for locks held elsewhere, such as by the default connection,
        // before giving up with a busy error.
        sqlite3_busy_timeout(db, 10000);
        char* message = nullptr;
        // sqlite3_exec runs the statements in turn and stops at the first error, whose message it
        // allocates; sqlite3_free then releases it.
        if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &message) != SQLITE_OK)
            error = message ? QString::fromUtf8(message) : QStringLiteral("?");
        sqlite3_free(message);
    }
    sqlite3_close_v2(db);
    return error;
}

QString MTestDatabase::readApart(const QString& path, const char* sql)
{
    sqlite3* db = nullptr;
    QString value;
    // A file that cannot be opened gives an empty text.
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        const int prepared = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
        // Only the first row's first column is read; a failed prepare is handled like a failed
        // step.
        const int step = prepared == SQLITE_OK ? sqlite3_step(statement) : prepared;
        if (step == SQLITE_ROW)
            value = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
        else
            value = (step & 0xFF) == SQLITE_BUSY ? QStringLiteral("busy") : QString::fromUtf8(sqlite3_errmsg(db));
        // Finalizing a null statement does nothing, so this also covers a failed prepare.
        sqlite3_finalize(statement);
    }
    sqlite3_close_v2(db);
    return value;
}
