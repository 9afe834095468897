#include "data/program/MSqlScriptGuard.h"

#include "data/db/MSqlErrorText.h"
#include "data/db/MSqlInsertLine.h"

#include <QCoreApplication>

#include <sqlite3.h>

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("MSqlScriptRunner", text);
}

bool isProtectedTable(const char* table)
{
    return table
        && (sqlite3_strnicmp(table, "sqlite_", 7) == 0 || sqlite3_stricmp(table, "_version") == 0);
}

QByteArray quoted(const QString& name)
{
    return '"' + name.toUtf8().replace('"', "\"\"") + '"';
}

QByteArray literal(const QByteArray& text)
{
    return '\'' + QByteArray(text).replace('\'', "''") + '\'';
}

} // namespace

QString MSqlScriptGuard::Outcome::reason() const
{
    return own.isEmpty() ? MSqlErrorText::reason(code, text.trimmed()) : own;
}

bool MSqlScriptGuard::Outcome::takenKey(QString* table, QString* key) const
{
    if (!own.isEmpty()
        || (code != SQLITE_CONSTRAINT_PRIMARYKEY && !text.startsWith(QLatin1String("UNIQUE constraint failed: "))))
        return false;
    const QString columns = text.mid(int(qstrlen("UNIQUE constraint failed: "))).trimmed();
    const int dot = columns.indexOf(QLatin1Char('.'));
    if (dot <= 0 || columns.contains(QLatin1Char(',')) || columns.contains(QLatin1Char(' ')))
        return false;
    *table = columns.left(dot);
    *key = columns.mid(dot + 1);
    return true;
}

bool MSqlScriptGuard::Outcome::isFileFailure() const
{
    return own.isEmpty() && MSqlErrorText::isFileFailure(code);
}

int MSqlScriptGuard::authorize(void* data, int action, const char* first, const char*, const char* database,
                               const char* trigger)
{
    Gate& gate = *static_cast<Gate*>(data);
    if (gate.own)
        return SQLITE_OK;
    // SQLite names the table whatever the line's quotes, comments or schema.
    if (action == SQLITE_INSERT && !trigger && gate.inserts.isEmpty() && first && database
        && sqlite3_stricmp(database, "main") == 0)
        gate.inserts = first;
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
        // A conflict clause kept on a line run again may read and update the rows it put there.
        if (!trigger && database && sqlite3_stricmp(database, "temp") == 0)
            return action != SQLITE_DELETE && !gate.shadow.isEmpty() && first
                    && sqlite3_stricmp(first, gate.shadow.constData()) == 0
                ? SQLITE_OK
                : SQLITE_DENY;
        return action != SQLITE_READ && isProtectedTable(first) ? SQLITE_DENY : SQLITE_OK;
    default:
        return SQLITE_DENY;
    }
}

MSqlScriptGuard::MSqlScriptGuard(sqlite3* db, MSqlScriptRunner::Rights rights)
    : m_db(db)
{
    m_gate.rights = rights;
    if (m_db)
        sqlite3_set_authorizer(m_db, authorize, &m_gate);
}

MSqlScriptGuard::~MSqlScriptGuard()
{
    for (sqlite3_stmt* row : qAsConst(m_rows))
        sqlite3_finalize(row);
    for (sqlite3_stmt* make : qAsConst(m_heldMakers))
        sqlite3_finalize(make);
    dropShadows();
    for (const auto& own : m_own)
        sqlite3_finalize(own.second);
    if (m_db)
        sqlite3_set_authorizer(m_db, nullptr, nullptr);
}

bool MSqlScriptGuard::transactionOpen() const
{
    return !m_db || sqlite3_get_autocommit(m_db) == 0;
}

MSqlScriptGuard::Outcome MSqlScriptGuard::runLine(const QByteArray& sql)
{
    return run(sql, nullptr);
}

MSqlScriptGuard::Outcome MSqlScriptGuard::run(const QByteArray& sql, const MSqlInsertLine* insert)
{
    Outcome outcome;
    sqlite3_stmt* statement = nullptr;
    const char* tail = nullptr;
    m_gate.inserts.clear();
    const bool prepared = sqlite3_prepare_v2(m_db, sql.constData(), sql.size(), &statement, &tail) == SQLITE_OK;
    const QByteArray inserts = m_gate.inserts;
    outcome.table = QString::fromUtf8(inserts);
    const bool holds = !inserts.isEmpty() && m_holds && m_holds(outcome.table);
    if (!prepared) {
        failed(&outcome);
    } else if (!statement) {
        outcome.own = tr("wiersz nie zawiera polecenia");
    } else if (followedByStatement(tail, int(sql.constData() + sql.size() - tail))) {
        outcome.own = tr("wiersz zawiera więcej niż jedno polecenie; nie wykonano żadnego z nich");
    } else if (insert && holds && !insert->inserts()) {
        // Its rows could be neither set aside nor told apart from the user's.
        outcome.own = tr("wiersz wpisuje dane do tabeli %1 w postaci, której import nie odczytuje").arg(outcome.table);
    } else if (insert && holds && insert->skipsTakenRows()) {
        outcome.setAside = outcome.table;
    } else {
        const int stepped = sqlite3_step(statement);
        outcome.ran = stepped == SQLITE_ROW || stepped == SQLITE_DONE;
        if (!outcome.ran)
            failed(&outcome);
    }
    sqlite3_finalize(statement);
    // Counted when the statement ends, after the rows it returned.
    if (outcome.ran && insert && insert->skipsTakenRows())
        outcome.stored = sqlite3_changes(m_db);
    return outcome;
}

MSqlScriptGuard::Outcome MSqlScriptGuard::runLine(const QByteArray& sql, const MSqlInsertLine& insert)
{
    Outcome outcome;
    // A conflict clause may skip a row where rows are set aside: SQLite tells the line's table first.
    if (insert.isValueRow() && (!insert.skipsTakenRows() || !m_holds)
        && runRow(sql.left(insert.rowStart() + 1), insert, &outcome))
        return outcome;
    return run(sql, &insert);
}

bool MSqlScriptGuard::readsTable(const QByteArray& line, const MSqlInsertLine& insert, const QString& table)
{
    if (!insert.inserts() || insert.tableCut() || !insert.inMain() || insert.tableStart() < 0
        || QString::fromUtf8(insert.table()).compare(table, Qt::CaseInsensitive) != 0)
        return false;
    const QByteArray head = line.left(insert.tableEnd());
    auto found = m_insertTables.constFind(head);
    if (found == m_insertTables.cend()) {
        // Prepared, never run: the head alone, with a row SQLite always reads.
        const QByteArray sql = head + " DEFAULT VALUES";
        sqlite3_stmt* statement = nullptr;
        m_gate.inserts.clear();
        const bool prepared =
            sqlite3_prepare_v2(m_db, sql.constData(), sql.size(), &statement, nullptr) == SQLITE_OK && statement;
        sqlite3_finalize(statement);
        found = m_insertTables.insert(head, prepared ? m_gate.inserts : QByteArray());
    }
    return QString::fromUtf8(*found).compare(table, Qt::CaseInsensitive) == 0;
}

bool MSqlScriptGuard::runRow(const QByteArray& head, const MSqlInsertLine& insert, Outcome* outcome)
{
    const auto& values = insert.values();
    QByteArray key = head;
    key += '\0';
    for (const MSqlInsertLine::Value& value : values)
        key += char(value.kind);
    sqlite3_stmt*& statement = m_rows[key];
    if (!statement) {
        // A real is read by SQLite's own reading of a number, as in the line.
        QByteArray sql = head;
        for (int i = 0; i < values.size(); ++i)
            sql += (i > 0 ? ", " : "") + QByteArray(values[i].kind == MSqlInsertLine::Kind::Real ? "CAST(? AS REAL)" : "?");
        sql += ')';
        if (sqlite3_prepare_v2(m_db, sql.constData(), sql.size(), &statement, nullptr) != SQLITE_OK) {
            sqlite3_finalize(statement);
            m_rows.remove(key);
            return false;
        }
    }
    const char* line = insert.line().constData();
    for (int i = 0; i < values.size(); ++i) {
        const MSqlInsertLine::Value& value = values[i];
        switch (value.kind) {
        case MSqlInsertLine::Kind::Integer:
            sqlite3_bind_int64(statement, i + 1, value.integer);
            break;
        case MSqlInsertLine::Kind::Real:
            sqlite3_bind_text(statement, i + 1, line + value.start, value.size, SQLITE_STATIC);
            break;
        case MSqlInsertLine::Kind::Text:
            if (insert.isVerbatim(value)) {
                sqlite3_bind_text(statement, i + 1, line + value.start, value.size, SQLITE_STATIC);
            } else {
                const QByteArray text = insert.text(value);
                sqlite3_bind_text(statement, i + 1, text.constData(), text.size(), SQLITE_TRANSIENT);
            }
            break;
        case MSqlInsertLine::Kind::Null:
            sqlite3_bind_null(statement, i + 1);
            break;
        }
    }
    const int stepped = sqlite3_step(statement);
    outcome->ran = stepped == SQLITE_ROW || stepped == SQLITE_DONE;
    if (!outcome->ran)
        failed(outcome);
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    if (outcome->ran && insert.skipsTakenRows())
        outcome->stored = sqlite3_changes(m_db);
    return true;
}

bool MSqlScriptGuard::runOwn(const char* sql)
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

bool MSqlScriptGuard::runIntoShadow(const QByteArray& line, const MSqlInsertLine& insert, const QString& table)
{
    if (!readsTable(line, insert, table))
        return false;
    const QString shadowName = MSqlScriptRunner::shadowTable(table);
    const QByteArray shadow = "temp." + quoted(shadowName);
    // Made once a run; a line undone takes the tables it made with it.
    const QByteArray create = tableSql(table);
    const int columns = create.indexOf('(');
    if (!create.startsWith("CREATE TABLE ") || columns < 0
        || !runOwn("CREATE TEMP TABLE IF NOT EXISTS " + shadow + ' ' + create.mid(columns)))
        return false;
    m_shadows.insert(table);
    m_gate.shadow = shadowName.toUtf8();
    const bool ran = runLine(line.left(insert.tableStart()) + shadow + line.mid(insert.tableEnd())).ran;
    m_gate.shadow.clear();
    return ran;
}

bool MSqlScriptGuard::holdRows(const QByteArray& line, const MSqlInsertLine& insert, const QString& table,
                               const QString& key)
{
    if (!makeHeld(table) || !runIntoShadow(line, insert, table))
        return false;
    const QByteArray name = quoted(table);
    const QByteArray column = quoted(key);
    const QByteArray shadow = "temp." + quoted(MSqlScriptRunner::shadowTable(table));
    const QByteArray held = "temp." + quoted(MSqlScriptRunner::heldTable(table));
    // Looked up row by row: a list of the table's keys would be built for each line.
    const QByteArray taken =
        " WHERE EXISTS (SELECT 1 FROM main." + name + " m WHERE m." + column + " = " + shadow + "." + column + ")";
    return runOwn("INSERT INTO " + held + " SELECT * FROM " + shadow + taken)
        && runOwn("DELETE FROM " + shadow + taken)
        && runOwn("INSERT INTO main." + name + " SELECT * FROM " + shadow)
        && runOwn("DELETE FROM " + shadow);
}

MSqlScriptGuard::Comparison MSqlScriptGuard::compareRows(const QByteArray& line, const MSqlInsertLine& insert,
                                                         const QString& table)
{
    Comparison comparison;
    QList<QByteArray> columns;
    QList<QList<QByteArray>> keys;
    const QByteArray shadow = "temp." + quoted(MSqlScriptRunner::shadowTable(table));
    if (!readKeys(table, &columns, &keys) || keys.isEmpty() || !runIntoShadow(line, insert, table)) {
        // A line that failed in the shadow table leaves what it stored before its failing row.
        if (m_shadows.contains(table))
            runOwn("DELETE FROM " + shadow);
        return comparison;
    }
    // A NULL never holds a unique key; every other value of the row compares, NULL to NULL as well.
    QByteArray holdsKey;
    for (const QList<QByteArray>& key : qAsConst(keys)) {
        QByteArray all;
        for (const QByteArray& name : key) {
            const QByteArray column = quoted(QString::fromUtf8(name));
            all += (all.isEmpty() ? "" : " AND ") + ("m." + column + " = s." + column);
        }
        holdsKey += (holdsKey.isEmpty() ? "(" : " OR (") + all + ')';
    }
    QByteArray equal;
    QByteArray differing;
    for (const QByteArray& name : qAsConst(columns)) {
        const QByteArray column = quoted(QString::fromUtf8(name));
        equal += (equal.isEmpty() ? "" : " AND ") + ("m." + column + " IS s." + column);
        differing += (differing.isEmpty() ? "" : " || ") + ("CASE WHEN m." + column + " IS s." + column
                                                           + " THEN '' ELSE " + literal(", " + name) + " END");
    }
    const QByteArray from = " FROM " + shadow + " s";
    const QByteArray stored = "main." + quoted(table) + " m";
    QByteArray rows;
    QByteArray unheld;
    QByteArray missing;
    QByteArray names;
    if (ownValue("SELECT count(*)" + from, &rows)
        && ownValue("SELECT count(*)" + from + " WHERE NOT EXISTS (SELECT 1 FROM " + stored + " WHERE " + holdsKey
                        + ')',
                    &unheld)
        && ownValue("SELECT count(*)" + from + " WHERE NOT EXISTS (SELECT 1 FROM " + stored + " WHERE (" + holdsKey
                        + ") AND " + equal + ')',
                    &missing)) {
        comparison.rows = rows.toInt();
        if (rows == "0" || unheld != "0") {
            comparison.stored = Comparison::Stored::Missing;
        } else if (missing == "0") {
            comparison.stored = Comparison::Stored::Same;
        } else if (ownValue("SELECT coalesce((SELECT substr(" + differing + ", 3)" + from + " JOIN " + stored
                                + " ON " + holdsKey + " WHERE NOT (" + equal + ") LIMIT 1), '')",
                            &names)) {
            comparison.stored = Comparison::Stored::Differs;
            comparison.columns = QString::fromUtf8(names);
        }
    }
    if (!runOwn("DELETE FROM " + shadow))
        comparison.stored = Comparison::Stored::Unknown;
    return comparison;
}

bool MSqlScriptGuard::readKeys(const QString& table, QList<QByteArray>* columns, QList<QList<QByteArray>>* keys)
{
    m_gate.own = true;
    const QByteArray name = table.toUtf8();
    bool read = true;
    const auto each = [&](const char* sql, const QByteArray& argument, const std::function<void(sqlite3_stmt*)>& row) {
        sqlite3_stmt* statement = nullptr;
        read = read && sqlite3_prepare_v2(m_db, sql, -1, &statement, nullptr) == SQLITE_OK
            && sqlite3_bind_text(statement, 1, argument.constData(), argument.size(), SQLITE_TRANSIENT) == SQLITE_OK;
        int status = SQLITE_DONE;
        while (read && (status = sqlite3_step(statement)) == SQLITE_ROW)
            row(statement);
        read = read && status == SQLITE_DONE;
        sqlite3_finalize(statement);
    };
    const auto text = [](sqlite3_stmt* statement, int column) {
        return QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(statement, column)));
    };
    // The primary key, also one that names the row id and has no index of its own.
    QList<QByteArray> primary;
    each("SELECT name FROM pragma_table_info(?1, 'main') ORDER BY cid", name,
         [&](sqlite3_stmt* row) { *columns << text(row, 0); });
    each("SELECT name FROM pragma_table_info(?1, 'main') WHERE pk > 0 ORDER BY pk", name,
         [&](sqlite3_stmt* row) { primary << text(row, 0); });
    if (!primary.isEmpty())
        *keys << primary;
    QList<QByteArray> indexes;
    each("SELECT name FROM pragma_index_list(?1, 'main') WHERE \"unique\" AND NOT partial", name,
         [&](sqlite3_stmt* row) { indexes << text(row, 0); });
    for (const QByteArray& index : qAsConst(indexes)) {
        QList<QByteArray> key;
        bool ofColumns = true;
        each("SELECT cid, name FROM pragma_index_info(?1, 'main') ORDER BY seqno", index, [&](sqlite3_stmt* row) {
            // A key of an expression is not compared column by column.
            ofColumns = ofColumns && sqlite3_column_int(row, 0) >= 0;
            key << text(row, 1);
        });
        if (ofColumns && !key.isEmpty())
            *keys << key;
    }
    m_gate.own = false;
    return read && !columns->isEmpty();
}

bool MSqlScriptGuard::ownValue(const QByteArray& sql, QByteArray* value)
{
    m_gate.own = true;
    sqlite3_stmt* statement = nullptr;
    const bool read = sqlite3_prepare_v2(m_db, sql.constData(), sql.size(), &statement, nullptr) == SQLITE_OK
        && sqlite3_step(statement) == SQLITE_ROW;
    *value = read ? QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))) : QByteArray();
    sqlite3_finalize(statement);
    m_gate.own = false;
    return read;
}

MSqlScriptGuard::Outcome MSqlScriptGuard::holdTakenRows(const QByteArray& line, const MSqlInsertLine& insert,
                                                        const QString& table)
{
    Outcome outcome;
    if (!insert.isPlain() || !readsTable(line, insert, table) || !makeHeld(table)) {
        outcome.own = tr("nie można odłożyć wierszy o zajętych identyfikatorach");
        return outcome;
    }
    const QByteArray heldName = MSqlScriptRunner::heldTable(table).toUtf8();
    const QByteArray into = "INSERT INTO temp." + quoted(QString::fromUtf8(heldName));
    m_gate.shadow = heldName;
    if (!insert.isValueRow()
        || !runRow(into + line.mid(insert.tableEnd(), insert.rowStart() + 1 - insert.tableEnd()), insert, &outcome))
        outcome = runLine(into + line.mid(insert.tableEnd()));
    m_gate.shadow.clear();
    return outcome;
}

bool MSqlScriptGuard::makeHeld(const QString& table)
{
    // Prepared once a table: a line undone may take the table with it, so each line makes sure of it.
    sqlite3_stmt*& make = m_heldMakers[table];
    if (!make) {
        m_gate.own = true;
        sqlite3_stmt* statement = nullptr;
        const QByteArray name = table.toUtf8();
        QByteArray columns;
        if (sqlite3_prepare_v2(m_db, "SELECT name, type, \"notnull\", dflt_value FROM pragma_table_info(?1, 'main')",
                               -1, &statement, nullptr)
                == SQLITE_OK
            && sqlite3_bind_text(statement, 1, name.constData(), name.size(), SQLITE_TRANSIENT) == SQLITE_OK) {
            while (sqlite3_step(statement) == SQLITE_ROW) {
                const auto text = [statement](int column) {
                    return QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(statement, column)));
                };
                columns += (columns.isEmpty() ? "" : ", ") + quoted(QString::fromUtf8(text(0))) + ' ' + text(1)
                    + (sqlite3_column_int(statement, 2) ? " NOT NULL" : "")
                    + (sqlite3_column_type(statement, 3) == SQLITE_NULL ? QByteArray() : " DEFAULT (" + text(3) + ')');
            }
        }
        sqlite3_finalize(statement);
        const QByteArray create =
            "CREATE TEMP TABLE IF NOT EXISTS temp." + quoted(MSqlScriptRunner::heldTable(table)) + " (" + columns + ')';
        if (columns.isEmpty() || sqlite3_prepare_v2(m_db, create.constData(), create.size(), &make, nullptr) != SQLITE_OK) {
            sqlite3_finalize(make);
            m_heldMakers.remove(table);
            m_gate.own = false;
            return false;
        }
        m_gate.own = false;
    }
    m_gate.own = true;
    const bool made = sqlite3_step(make) == SQLITE_DONE;
    sqlite3_reset(make);
    m_gate.own = false;
    return made;
}

void MSqlScriptGuard::dropShadows()
{
    for (const QString& table : qAsConst(m_shadows))
        runOwn("DROP TABLE IF EXISTS temp." + quoted(MSqlScriptRunner::shadowTable(table)));
    m_shadows.clear();
}

bool MSqlScriptGuard::followedByStatement(const char* tail, int size) const
{
    if (QByteArray::fromRawData(tail, size).trimmed().isEmpty())
        return false;
    sqlite3_stmt* next = nullptr;
    const bool more = sqlite3_prepare_v2(m_db, tail, size, &next, nullptr) != SQLITE_OK || next;
    sqlite3_finalize(next);
    return more;
}

void MSqlScriptGuard::failed(Outcome* outcome) const
{
    outcome->code = sqlite3_extended_errcode(m_db);
    outcome->text = QString::fromUtf8(sqlite3_errmsg(m_db));
}

QByteArray MSqlScriptGuard::tableSql(const QString& table)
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
