#include "data/program/MSqlScriptRunner.h"

#include "data/db/MDbVersion.h"
#include "data/program/MProgramVersion.h"
#include "data/db/MSqlFileEncoding.h"
#include "data/db/MSqlErrorText.h"
#include "data/db/MSqlLineReader.h"
#include "data/db/MSqlTransaction.h"
#include "data/db/MSqliteHandle.h"

#include <QCoreApplication>
#include <QFile>
#include <QSqlDatabase>
#include <QRegularExpression>
#include <QSet>
#include <QTextCodec>
#include <QVariant>

#include <sqlite3.h>

#include <map>
#include <string>

namespace {

const QLatin1String versionKeyword("VERSION");

// Longer lines are no statements of the format; their bytes are never held.
const int maxLineLength = 32 * 1024 * 1024;

QString tr(const char* text)
{
    return QCoreApplication::translate("MSqlScriptRunner", text);
}

// The lines of a watched run kept under one savepoint.
const int batchLines = 256;

// The failures a repeated run of the schema script causes by design.
bool isRepeatFailure(const QString& sqliteText)
{
    const QString text = sqliteText.trimmed();
    return text.startsWith(QLatin1String("duplicate column name"))
        || text.startsWith(QLatin1String("UNIQUE constraint failed"))
        || text.endsWith(QLatin1String(" already exists"));
}

bool gateOpen(int block, const MSqlScriptRunner::Versions& versions)
{
    return block <= versions.program
        && (versions.database == 0 || block <= versions.database)
        && (versions.check == 0 || block <= versions.check);
}

bool isProtectedTable(const char* table)
{
    return table
        && (sqlite3_strnicmp(table, "sqlite_", 7) == 0 || sqlite3_stricmp(table, "_version") == 0);
}

// What became of a line's statement.
struct LineOutcome
{
    bool ran = false;
    int code = SQLITE_OK; // SQLite's extended result code of a failure
    QString text;         // and its text
    QString own;          // why the line was not given to SQLite; empty when it was

    QString reason() const { return own.isEmpty() ? MSqlErrorText::reason(code, text.trimmed()) : own; }
};

// What the authorizer lets through: the lines of a run with their rights,
// the runner's own statements between them with all rights.
struct Gate
{
    MSqlScriptRunner::Rights rights;
    bool own = false;
    // The temporary table a line that met a taken key may insert into when it runs again.
    QByteArray shadow;
};

// No line of a script may end, open or nest the run's transaction, nor
// attach another file. An imported file may besides only read and change
// rows, and not those of the version row, of SQLite's own tables or of the
// program's temporary tables (the temp schema, whose rows tell the lists
// what changed); the program's own temporary triggers on the tables an
// imported line writes still write there.
int scriptAuthorizer(void* data, int action, const char* first, const char*, const char* database,
                     const char* trigger)
{
    const Gate& gate = *static_cast<const Gate*>(data);
    if (gate.own)
        return SQLITE_OK;
    switch (action) {
    case SQLITE_TRANSACTION:
    case SQLITE_SAVEPOINT:
    case SQLITE_ATTACH:
    case SQLITE_DETACH:
        return SQLITE_DENY;
    default:
        break;
    }
    if (gate.rights == MSqlScriptRunner::Rights::Schema)
        return SQLITE_OK;
    switch (action) {
    case SQLITE_SELECT:
    case SQLITE_FUNCTION:
    case SQLITE_RECURSIVE:
        return SQLITE_OK;
    case SQLITE_READ:
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_DELETE:
        if (!trigger && database && sqlite3_stricmp(database, "temp") == 0)
            return action == SQLITE_INSERT && !gate.shadow.isEmpty() && first
                    && sqlite3_stricmp(first, gate.shadow.constData()) == 0
                ? SQLITE_OK
                : SQLITE_DENY;
        return action != SQLITE_READ && isProtectedTable(first) ? SQLITE_DENY : SQLITE_OK;
    default:
        return SQLITE_DENY;
    }
}

// The authorizer for the lines of one run; the runner's own begin and commit run without it.
class ScriptGuard
{
public:
    ScriptGuard(sqlite3* db, MSqlScriptRunner::Rights rights)
        : m_db(db)
    {
        m_gate.rights = rights;
        if (m_db)
            sqlite3_set_authorizer(m_db, scriptAuthorizer, &m_gate);
    }
    ~ScriptGuard()
    {
        dropShadows();
        for (const auto& own : m_own)
            sqlite3_finalize(own.second);
        if (m_db)
            sqlite3_set_authorizer(m_db, nullptr, nullptr);
    }
    ScriptGuard(const ScriptGuard&) = delete;
    ScriptGuard& operator=(const ScriptGuard&) = delete;

    // False once SQLite has ended the transaction: a failing statement with
    // ON CONFLICT ROLLBACK, or an error that rolls back by itself (disk full).
    bool transactionOpen() const { return !m_db || sqlite3_get_autocommit(m_db) == 0; }

    // Runs a line of the file, in UTF-8, with the line's rights. A line of
    // more than one statement runs none: SQLite would take the first alone.
    LineOutcome runLine(const QByteArray& sql)
    {
        LineOutcome outcome;
        sqlite3_stmt* statement = nullptr;
        const char* tail = nullptr;
        if (sqlite3_prepare_v2(m_db, sql.constData(), sql.size(), &statement, &tail) != SQLITE_OK) {
            failed(&outcome);
        } else if (!statement) {
            outcome.own = tr("wiersz nie zawiera polecenia");
        } else if (followedByStatement(tail, int(sql.constData() + sql.size() - tail))) {
            outcome.own = tr("wiersz zawiera więcej niż jedno polecenie; nie wykonano żadnego z nich");
        } else {
            const int stepped = sqlite3_step(statement);
            outcome.ran = stepped == SQLITE_ROW || stepped == SQLITE_DONE;
            if (!outcome.ran)
                failed(&outcome);
        }
        sqlite3_finalize(statement);
        return outcome;
    }

    // Runs one of the runner's own statements between the lines; false when
    // it failed. Each is prepared once for the run: they run around every line.
    bool runOwn(const char* sql)
    {
        m_gate.own = true;
        sqlite3_stmt*& statement = m_own[sql];
        bool ran = statement || sqlite3_prepare_v2(m_db, sql, -1, &statement, nullptr) == SQLITE_OK;
        if (ran) {
            ran = sqlite3_step(statement) == SQLITE_DONE;
            sqlite3_reset(statement);
        }
        m_gate.own = false;
        return ran;
    }

    // Calls the observer with the rights of the runner's own statements:
    // between the lines it reads the file's size and lifts its bound.
    template <typename Call>
    auto own(Call call)
    {
        m_gate.own = true;
        const auto result = call();
        m_gate.own = false;
        return result;
    }

    // Runs a line that failed on the taken key `key` of `table` again, into
    // MSqlScriptRunner::shadowTable, a temporary table of the same columns:
    // the rows whose keys are free go on to the table, the others to
    // MSqlScriptRunner::heldTable. Only a line that begins "INSERT INTO
    // table" runs again. False when it does not or any step failed; the
    // caller undoes the line's changes then.
    bool holdRows(const QByteArray& line, const QString& table, const QString& key)
    {
        static const QRegularExpression insertInto(
            QStringLiteral("^INSERT\\s+INTO\\s+(\"?)(\\w+)\\1\\s*(?=\\(|VALUES\\b|SELECT\\b)"),
            QRegularExpression::CaseInsensitiveOption);
        const QString statement = QString::fromUtf8(line);
        const QRegularExpressionMatch match = insertInto.match(statement);
        if (!match.hasMatch() || match.captured(2).compare(table, Qt::CaseInsensitive) != 0)
            return false;
        const QString shadowName = MSqlScriptRunner::shadowTable(table);
        const QByteArray name = quoted(table);
        const QByteArray column = quoted(key);
        const QByteArray shadow = "temp." + quoted(shadowName);
        const QByteArray held = "temp." + quoted(MSqlScriptRunner::heldTable(table));
        // Made once a run; a line undone takes the tables it made with it.
        const QByteArray create = tableSql(table);
        const int columns = create.indexOf('(');
        if (!create.startsWith("CREATE TABLE ") || columns < 0
            || !runOwn("CREATE TEMP TABLE IF NOT EXISTS " + shadow + ' ' + create.mid(columns))
            || !runOwn("CREATE TEMP TABLE IF NOT EXISTS " + held + " AS SELECT * FROM " + shadow + " WHERE 0"))
            return false;
        m_shadows.insert(table);
        m_gate.shadow = shadowName.toUtf8();
        const bool ran = runLine("INSERT INTO " + shadow + ' ' + statement.mid(match.capturedEnd(0)).toUtf8()).ran;
        m_gate.shadow.clear();
        // Looked up row by row: a list of the table's keys would be built for each line.
        const QByteArray taken =
            " WHERE EXISTS (SELECT 1 FROM main." + name + " m WHERE m." + column + " = " + shadow + "." + column + ")";
        return ran && runOwn("INSERT INTO " + held + " SELECT * FROM " + shadow + taken)
            && runOwn("DELETE FROM " + shadow + taken)
            && runOwn("INSERT INTO main." + name + " SELECT * FROM " + shadow)
            && runOwn("DELETE FROM " + shadow);
    }

    // Drops the temporary tables of the lines run again.
    void dropShadows()
    {
        for (const QString& table : qAsConst(m_shadows))
            runOwn("DROP TABLE IF EXISTS temp." + quoted(MSqlScriptRunner::shadowTable(table)));
        m_shadows.clear();
    }

    bool runOwn(const QByteArray& sql) { return runOwn(sql.constData()); }

    // Whether what follows a line's first statement is more than blanks,
    // comments and semicolons; what SQLite cannot read counts as more.
    bool followedByStatement(const char* tail, int size) const
    {
        if (QByteArray::fromRawData(tail, size).trimmed().isEmpty())
            return false;
        sqlite3_stmt* next = nullptr;
        const bool more = sqlite3_prepare_v2(m_db, tail, size, &next, nullptr) != SQLITE_OK || next;
        sqlite3_finalize(next);
        return more;
    }

    void failed(LineOutcome* outcome) const
    {
        outcome->code = sqlite3_extended_errcode(m_db);
        outcome->text = QString::fromUtf8(sqlite3_errmsg(m_db));
    }

    static QByteArray quoted(const QString& name)
    {
        return '"' + name.toUtf8().replace('"', "\"\"") + '"';
    }

    QByteArray tableSql(const QString& table)
    {
        m_gate.own = true;
        sqlite3_stmt* statement = nullptr;
        QByteArray sql;
        const QByteArray name = table.toUtf8();
        if (sqlite3_prepare_v2(m_db, "SELECT sql FROM main.sqlite_master WHERE type = 'table' AND name = ?1", -1,
                               &statement, nullptr)
                == SQLITE_OK
            && sqlite3_bind_text(statement, 1, name.constData(), name.size(), SQLITE_TRANSIENT) == SQLITE_OK
            && sqlite3_step(statement) == SQLITE_ROW)
            sql = QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
        sqlite3_finalize(statement);
        m_gate.own = false;
        return sql;
    }

    sqlite3* m_db;
    Gate m_gate;
    std::map<std::string, sqlite3_stmt*> m_own;
    QSet<QString> m_shadows;
};

// The table and key column of a failure on a taken primary key
// ("UNIQUE constraint failed: buyer.id"); false for any other failure.
bool takenKey(const LineOutcome& outcome, QString* table, QString* key)
{
    if (!outcome.own.isEmpty()
        || (outcome.code != SQLITE_CONSTRAINT_PRIMARYKEY
            && !outcome.text.startsWith(QLatin1String("UNIQUE constraint failed: "))))
        return false;
    const QString columns = outcome.text.mid(int(qstrlen("UNIQUE constraint failed: "))).trimmed();
    const int dot = columns.indexOf(QLatin1Char('.'));
    if (dot <= 0 || columns.contains(QLatin1Char(',')) || columns.contains(QLatin1Char(' ')))
        return false;
    *table = columns.left(dot);
    *key = columns.mid(dot + 1);
    return true;
}

} // namespace

const int MSqlScriptRunner::programVersion = MProgramVersion::versionNumber;

QString MSqlScriptRunner::heldTable(const QString& table)
{
    return QStringLiteral("import_held_") + table;
}

QString MSqlScriptRunner::shadowTable(const QString& table)
{
    return QStringLiteral("import_shadow_") + table;
}

MSqlScriptRunner::Versions MSqlScriptRunner::databaseVersions(int program)
{
    Versions versions;
    versions.program = program;
    MDbVersion row;
    QString error;
    MDbVersion::read(&row, &error);
    versions.database = row.number();
    versions.check = row.checkNumber();
    return versions;
}

MSqlScriptRunner::Result MSqlScriptRunner::run(const QString& path, bool localEncoding)
{
    return runFile(path, localEncoding, std::nullopt, Rights::Schema, nullptr);
}

MSqlScriptRunner::Result MSqlScriptRunner::run(const QString& path, bool localEncoding, const Versions& versions)
{
    return runFile(path, localEncoding, versions, Rights::Schema, nullptr);
}

int MSqlScriptRunner::headerVersion(const QString& trimmedLine)
{
    if (!trimmedLine.startsWith(QLatin1String("--")))
        return -1;
    const QString comment = trimmedLine.mid(2).trimmed();
    if (!comment.startsWith(versionKeyword))
        return -1;
    const QString version = comment.mid(versionKeyword.size()).trimmed();
    const int dot = version.indexOf(QLatin1Char('.'));
    const int major = version.left(dot).toInt();
    const int minor = dot < 0 ? 0 : version.mid(dot + 1).toInt();
    return major * 1000 + minor;
}

MSqlScriptRunner::Result MSqlScriptRunner::runImport(const QString& path, LineObserver* observer)
{
    return runFile(path, true, std::nullopt, Rights::Import, observer);
}

MSqlScriptRunner::Result MSqlScriptRunner::runFile(const QString& path, bool localEncoding,
                                                   std::optional<Versions> versions, Rights rights,
                                                   LineObserver* observer)
{
    Result result;
    if (path.isEmpty())
        return result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return result;
    result.opened = true;
    const qint64 size = file.size();

    // The encoding is told from the whole file before any line runs.
    MSqlFileEncoding encoding;
    if (localEncoding) {
        MSqlLineReader reader(&file, size, maxLineLength);
        QByteArray line;
        MSqlLineReader::Status status;
        while ((status = reader.next(&line)) != MSqlLineReader::Status::End) {
            if (status == MSqlLineReader::Status::ReadError) {
                result.readFailed = true;
                result.firstError = result.firstCause = tr("nie można odczytać pliku: %1").arg(file.errorString());
                return result;
            }
            if (status == MSqlLineReader::Status::Line && !line.trimmed().startsWith("--"))
                encoding.add(line);
        }
        if (!file.seek(0)) {
            result.readFailed = true;
            result.firstError = result.firstCause = tr("nie można odczytać pliku: %1").arg(file.errorString());
            return result;
        }
    }
    const MSqlFileEncoding::Kind reading = localEncoding ? encoding.reading() : MSqlFileEncoding::Kind::Utf8;
    if (localEncoding)
        result.reading = MSqlFileEncoding::name(reading);
    result.readingGuessed = encoding.isGuessed();
    // Told from the lines counted above, which hold every line the run reads.
    const bool mixedEncodings = localEncoding && encoding.hasUnreadable(reading);

    auto recordError = [&result](const QString& text, const QString& cause) {
        if (result.errors++ == 0) {
            result.firstError = text;
            result.firstCause = cause;
        }
    };
    auto lineError = [&recordError](qint64 lineNumber, const QString& sentence, const QString& detail) {
        recordError(tr("wiersz %1: %2").arg(lineNumber).arg(sentence)
                        + (detail.isEmpty() ? QString() : QStringLiteral(": ") + detail),
                    detail.isEmpty() ? sentence : detail);
    };

    // Without a transaction of its own every line would be written at once
    // and could not be undone: nothing runs then.
    const QString begun = MSqlTransaction::begin();
    if (!begun.isEmpty()) {
        recordError(tr("nie można rozpocząć transakcji: %1").arg(begun), begun);
        result.committed = false;
        return result;
    }
    if (!versions)
        versions = databaseVersions();

    QString lost; // why SQLite ended the transaction
    QString lostCause;
    auto loseLine = [&lost, &lostCause](qint64 lineNumber, const QString& cause) {
        lostCause = cause;
        lost = tr("wiersz %1: %2").arg(lineNumber).arg(cause);
    };
    {
        ScriptGuard guard(MSqliteHandle::of(QSqlDatabase::database()), rights);
        MSqlLineReader reader(&file, size, maxLineLength);
        QByteArray bytes;
        bool open = true;
        // A watched run keeps its lines in batches under one savepoint each.
        // A line the observer refuses after it ran takes its batch back; the
        // batch's lines then run again through the refused one, each under a
        // savepoint of its own, so that the refused line alone is undone.
        struct Batch
        {
            bool open = false;
            int lines = 0;
            MSqlLineReader::Mark start;
            Result result; // the run's result before the batch
            bool gateOpen = true;
        } batch;
        qint64 carefulThrough = 0;
        for (;;) {
            const MSqlLineReader::Mark mark = reader.mark();
            const MSqlLineReader::Status status = reader.next(&bytes);
            if (status == MSqlLineReader::Status::End)
                break;
            if (status == MSqlLineReader::Status::ReadError) {
                result.readFailed = true;
                ++result.errors;
                result.firstError = tr("nie można odczytać pliku do końca (wiersz %1): %2")
                                        .arg(reader.lineNumber() + 1)
                                        .arg(file.errorString());
                result.firstCause = file.errorString();
                break;
            }
            if (status == MSqlLineReader::Status::TooLong) {
                if (open)
                    lineError(reader.lineNumber(), tr("wiersz jest za długi, pominięto go"), QString());
                continue;
            }
            const QByteArray trimmed = bytes.trimmed();
            if (trimmed.isEmpty())
                continue;
            if (trimmed.startsWith("--") || trimmed.startsWith("\xEF\xBB\xBF--")) {
                const int block = headerVersion(MSqlFileEncoding::decode(trimmed, MSqlFileEncoding::Kind::Utf8).trimmed());
                if (block >= 0)
                    open = gateOpen(block, *versions);
                continue;
            }
            if (!open)
                continue;
            const qint64 lineNumber = reader.lineNumber();
            if (mixedEncodings && MSqlFileEncoding::isUnreadable(MSqlFileEncoding::classify(trimmed), reading)) {
                lineError(lineNumber,
                          tr("nie można odczytać tekstu wiersza w kodowaniu %1, w którym odczytano plik; "
                             "pominięto go")
                              .arg(MSqlFileEncoding::name(reading)),
                          QString());
                continue;
            }
            const QByteArray statement = MSqlFileEncoding::utf8(trimmed, reading);
            if (statement.isEmpty())
                continue;
            if (observer && !batch.open) {
                if (!guard.runOwn("SAVEPOINT import_batch")) {
                    loseLine(lineNumber, tr("nie można rozpocząć zapisu wierszy"));
                    break;
                }
                batch = {true, 0, mark, result, open};
            }
            if (observer && !guard.own([&] { return observer->lineStarts(file.pos(), size); })) {
                result.cancelled = true;
                break;
            }
            bool undoable = observer && lineNumber <= carefulThrough && guard.runOwn("SAVEPOINT import_line");
            bool ran = false;
            bool held = false;
            LineOutcome outcome;
            QString refusal;
            for (;;) {
                outcome = guard.runLine(statement);
                ran = outcome.ran;
                QString table;
                QString key;
                if (!ran && observer && guard.transactionOpen() && takenKey(outcome, &table, &key)
                    && observer->holdsTakenKeys(table, key)) {
                    // The failed statement left nothing; what runs again may have to be undone.
                    undoable = undoable || guard.runOwn("SAVEPOINT import_line");
                    held = undoable && guard.holdRows(statement, table, key);
                    if (undoable && !held && !guard.runOwn("ROLLBACK TO import_line")) {
                        loseLine(lineNumber, tr("nie można cofnąć zmian wiersza"));
                        break;
                    }
                    ran = held;
                }
                refusal = observer ? guard.own([&] { return observer->lineEnded(ran, statement); }) : QString();
                // The line's first run stopped with nothing of it kept; it runs once more from its start.
                if (!observer || !observer->lineAgain() || !guard.transactionOpen()
                    || (undoable && !guard.runOwn("ROLLBACK TO import_line"))
                    || !guard.own([&] { return observer->lineStarts(file.pos(), size); }))
                    break;
            }
            if (!lost.isEmpty())
                break;
            if (observer && observer->cancelled()) {
                result.cancelled = true;
                break;
            }
            const QString interruption = observer ? observer->interruption() : QString();
            if (ran && refusal.isEmpty()) {
                // The observer counts the rows set aside.
                if (!held)
                    ++result.executed;
            } else if (ran && !undoable) {
                if (!guard.runOwn("ROLLBACK TO import_batch") || !reader.rewind(batch.start)) {
                    loseLine(lineNumber, tr("nie można cofnąć zmian wierszy"));
                    break;
                }
                observer->batchUndone();
                result = batch.result;
                open = batch.gateOpen;
                batch.lines = 0;
                carefulThrough = lineNumber;
                continue;
            } else if (ran) {
                if (!guard.runOwn("ROLLBACK TO import_line")) {
                    lost = tr("wiersz %1: %2; nie można cofnąć jego zmian").arg(lineNumber).arg(refusal);
                    lostCause = refusal;
                    break;
                }
                lineError(lineNumber, refusal, QString());
            } else if (!interruption.isEmpty()) {
                lineError(lineNumber, interruption, QString());
            } else if (outcome.own.isEmpty() && outcome.code == SQLITE_AUTH) {
                lineError(lineNumber,
                          rights == Rights::Import
                              ? tr("plik importu nie może zmieniać budowy bazy, transakcji, wiersza wersji "
                                   "ani tymczasowych tabel programu; polecenie pominięto")
                              : tr("skrypt nie może sterować transakcją; polecenie pominięto"),
                          outcome.reason());
            } else if (outcome.own.isEmpty() && isRepeatFailure(outcome.text)) {
                ++result.repeatFailures;
            } else {
                lineError(lineNumber, tr("polecenie nie zostało wykonane"), outcome.reason());
            }
            if (!guard.transactionOpen()) {
                lostCause = interruption.isEmpty() ? outcome.reason() : interruption;
                lost = tr("wiersz %1: baza danych wycofała przy tym poleceniu całą transakcję: %2")
                           .arg(lineNumber)
                           .arg(lostCause);
                break;
            }
            if (undoable && !guard.runOwn("RELEASE import_line")) {
                loseLine(lineNumber, tr("nie można zakończyć zapisu wiersza"));
                break;
            }
            // A batch taken back ends after its refused line.
            if (batch.open && (++batch.lines >= batchLines || lineNumber == carefulThrough)) {
                if (!guard.runOwn("RELEASE import_batch")) {
                    loseLine(lineNumber, tr("nie można zakończyć zapisu wierszy"));
                    break;
                }
                observer->batchKept();
                batch.open = false;
            }
        }
        if (batch.open && lost.isEmpty() && !result.cancelled && !result.readFailed) {
            if (guard.runOwn("RELEASE import_batch"))
                observer->batchKept();
            else
                loseLine(reader.lineNumber(), tr("nie można zakończyć zapisu wierszy"));
        }
    }
    file.close();

    if (result.cancelled) {
        MSqlTransaction::rollback();
        return result;
    }
    if (!lost.isEmpty() || result.readFailed) {
        // SQLite rolled the whole run back by itself, or the file could not
        // be read to its end: nothing of it stays, which is what the user
        // must read first.
        if (!lost.isEmpty()) {
            ++result.errors;
            result.firstError = lost;
            result.firstCause = lostCause;
        }
        MSqlTransaction::rollback();
        result.committed = false;
        return result;
    }

    const QString unfinished = observer ? observer->linesDone() : QString();
    if (!unfinished.isEmpty()) {
        ++result.errors;
        result.firstError = result.firstCause = unfinished;
        MSqlTransaction::rollback();
        result.committed = false;
        return result;
    }
    if (observer && !observer->commitWanted()) {
        MSqlTransaction::rollback();
        result.declined = true;
        return result;
    }
    const QString committed = MSqlTransaction::commit();
    result.committed = committed.isEmpty();
    if (!result.committed)
        recordError(tr("nie można zatwierdzić zmian: %1").arg(committed), committed);
    return result;
}
