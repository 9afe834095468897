#include "data/import/MImportKeys.h"

#include "data/db/MSqlErrorText.h"
#include "data/db/MSqlInsertLine.h"
#include "data/import/MImportStatements.h"
#include "data/program/MSqlScriptRunner.h"

#include <QSet>
#include <QVector>

#include <sqlite3.h>

#include <functional>
#include <iterator>
#include <map>

namespace {

// The tables whose rows are brought over under new ids, parents before the
// rows that link to them.
const char* const movedTables[] = {
    "buyer_address", "invoice_buyer_address", "buyer", "seller", "product", "end_text", "product_catalog",
    "buyer_catalog", "invoice_buyer", "invoice_seller", "invoice_end_text", "invoice_product",
    "invoice_currency_rating", "currency_rating", "invoice", "invoice_product_misc", "invoice_correct_misc",
    "invoice_summary_vat", "invoice_join", "seller_bank", "product_catalog_join", "buyer_catalog_join",
};

using Link = MImportKeys::Link;

const Link links[] = {
    {"buyer", "id_address_contact", "buyer_address"},
    {"invoice_buyer", "id_address_contact", "invoice_buyer_address"},
    {"product_catalog", "id_parent", "product_catalog"},
    {"buyer_catalog", "id_parent", "buyer_catalog"},
    {"invoice", "id_parent_invoice", "invoice"},
    {"invoice", "id_seller", "invoice_seller"},
    {"invoice", "id_seller_base", "seller"},
    {"invoice", "id_buyer", "invoice_buyer"},
    {"invoice", "id_buyer_base", "buyer"},
    {"invoice", "id_buyer2", "invoice_buyer"},
    {"invoice", "id_buyer2_base", "buyer"},
    {"invoice", "id_end_text", "invoice_end_text"},
    {"invoice", "id_end_text2", "invoice_end_text"},
    {"invoice", "id_currency_rating", "invoice_currency_rating"},
    {"invoice_product_misc", "id_invoice", "invoice"},
    {"invoice_product_misc", "id_product", "invoice_product"},
    {"invoice_product_misc", "id_product_base", "product"},
    {"invoice_correct_misc", "id_invoice", "invoice"},
    {"invoice_summary_vat", "id_invoice", "invoice"},
    {"invoice_join", "id_invoice", "invoice"},
    {"invoice_join", "id_invoice_join", "invoice"},
    {"seller_bank", "id_seller", "seller"},
    {"product_catalog_join", "id_product", "product"},
    {"product_catalog_join", "id_catalog", "product_catalog"},
    {"buyer_catalog_join", "id_buyer", "buyer"},
    {"buyer_catalog_join", "id_catalog", "buyer_catalog"},
    {"buyer_defaults", "id_buyer", "buyer"},
    {"seller_logo", "id_seller", "seller"},
};

// How many moved ids a table's line names before it only counts the rest.
const int namedIds = 10;

// The old and new ids of the rows brought over, by table.
const char* const keyMap = "temp.import_key_map";

QByteArray quoted(const QByteArray& name)
{
    return '"' + QByteArray(name).replace('"', "\"\"") + '"';
}

// Whether rows of other tables link to rows of `table`.
bool isParent(const QString& table)
{
    for (const Link& link : links) {
        if (table == QLatin1String(link.parent))
            return true;
    }
    return false;
}

// Stores the runs of `ids` as rows (tbl, first, last) of `into`.
void insertRuns(MImportStatements& sql, const QByteArray& into, const QByteArray& table, const MRowIdRanges& ids)
{
    // Many runs go in a few statements.
    const int runsAStatement = 500;
    QByteArray values;
    int runs = 0;
    const auto store = [&] {
        if (!values.isEmpty())
            sql.run("INSERT INTO " + into + " VALUES " + values);
        values.clear();
        runs = 0;
    };
    ids.forEachRun([&](qint64 first, qint64 last) {
        values += (values.isEmpty() ? "('" : ", ('") + table + "', " + QByteArray::number(first) + ", "
            + QByteArray::number(last) + ')';
        if (++runs == runsAStatement)
            store();
    });
    store();
}

// Deletes the rows of `table` (with its schema) whose row ids are `rows`.
void deleteRows(MImportStatements& sql, const QByteArray& table, const QVector<qint64>& rows)
{
    const int rowsAStatement = 500;
    for (int from = 0; from < rows.size(); from += rowsAStatement) {
        QByteArray list;
        for (int i = from; i < qMin(rows.size(), from + rowsAStatement); ++i)
            list += (list.isEmpty() ? "" : ",") + QByteArray::number(rows[i]);
        sql.run("DELETE FROM " + table + " WHERE rowid IN (" + list + ")");
    }
}

// The runs of the rows the lines stored under their own ids, by table; a
// row of the file is told from the user's by them.
const char* const ownRuns = "temp.import_own";

// Sets aside the file's rows, stored under their own ids (ownRuns) or held
// for a taken id (`heldNames`), that link to a row of `failed`, or into a
// table of `unread` to an id the file did not insert, and the rows that link
// to those in turn; counts them by table.
void setAside(MImportStatements& sql, const QHash<QString, MRowIdRanges>& failed, const QSet<QString>& unread,
              const QHash<QByteArray, QByteArray>& heldNames, std::map<QByteArray, qint64>* counts)
{
    const QByteArray failedRuns = "temp.import_failed";
    sql.run("CREATE TEMP TABLE IF NOT EXISTS " + failedRuns
            + " (tbl TEXT NOT NULL, first INTEGER NOT NULL, last INTEGER NOT NULL)");
    QSet<QByteArray> parents;
    for (auto table = failed.cbegin(); table != failed.cend(); ++table) {
        parents.insert(table.key().toUtf8());
        insertRuns(sql, failedRuns, table.key().toUtf8(), *table);
    }
    for (const QString& table : unread)
        parents.insert(table.toUtf8());
    for (bool more = true; more && sql.error().isEmpty();) {
        more = false;
        for (const Link& link : links) {
            if (!parents.contains(link.parent))
                continue;
            const QByteArray child(link.table);
            const QByteArray parent(link.parent);
            const QByteArray parentHeld = heldNames.value(parent);
            // The link `column` leads to a row set aside, or into an unread
            // table to a row that is not the file's.
            const auto fails = [&](const QByteArray& column) {
                QByteArray condition = "EXISTS (SELECT 1 FROM " + failedRuns + " f WHERE f.tbl = '" + parent + "' AND "
                    + column + " BETWEEN f.first AND f.last)";
                if (unread.contains(QString::fromUtf8(parent)))
                    condition = "(" + condition + " OR (" + column + " <> 0 AND NOT IFNULL((SELECT o.last FROM "
                        + ownRuns + " o WHERE o.tbl = '" + parent + "' AND o.first <= " + column
                        + " ORDER BY o.first DESC LIMIT 1) >= " + column + ", 0)"
                        + (parentHeld.isEmpty()
                               ? QByteArray()
                               : " AND NOT EXISTS (SELECT 1 FROM " + parentHeld + " h WHERE h.id = " + column + ")")
                        + "))";
                return condition;
            };
            // Read before any is deleted: a row set aside may be the one another row links to.
            MRowIdRanges ids;
            QVector<qint64> own;
            sql.each("SELECT c.rowid FROM " + QByteArray(ownRuns) + " o JOIN main." + quoted(child)
                         + " c ON c.rowid BETWEEN o.first AND o.last WHERE o.tbl = '" + child + "' AND "
                         + fails("c." + quoted(link.column)),
                     [&](sqlite3_stmt* statement) {
                         own << sqlite3_column_int64(statement, 0);
                         ids.insert(own.last());
                     });
            QVector<qint64> held;
            const QByteArray heldName = heldNames.value(child);
            if (!heldName.isEmpty())
                sql.each("SELECT rowid, id FROM " + heldName + " WHERE " + fails(heldName + "." + quoted(link.column)),
                         [&](sqlite3_stmt* statement) {
                             held << sqlite3_column_int64(statement, 0);
                             ids.insert(sqlite3_column_int64(statement, 1));
                         });
            deleteRows(sql, "main." + quoted(child), own);
            deleteRows(sql, heldName, held);
            insertRuns(sql, failedRuns, child, ids);
            if (!own.isEmpty() || !held.isEmpty()) {
                (*counts)[child] += own.size() + held.size();
                parents.insert(child);
                more = true;
            }
        }
    }
    sql.run("DROP TABLE " + failedRuns);
}

} // namespace

void MImportKeys::lineScanned(const MSqlInsertLine& line)
{
    if (!line.isPlain() || !line.inMain() || line.tableCut() || !line.idsKnown())
        return;
    const QByteArray table = line.table().toLower();
    if (!holds(QString::fromUtf8(table), QStringLiteral("id")))
        return;
    MRowIdRanges& ids = m_fileIds[table];
    for (qint64 id : line.ids())
        ids.insert(id);
}

QString MImportKeys::readTaken(sqlite3* db)
{
    QString error;
    for (auto table = m_fileIds.cbegin(); table != m_fileIds.cend() && error.isEmpty(); ++table) {
        const QByteArray sql = "SELECT id FROM main." + quoted(table.key()) + " WHERE id BETWEEN ?1 AND ?2";
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql.constData(), sql.size(), &statement, nullptr) != SQLITE_OK) {
            error = QString::fromUtf8(sqlite3_errmsg(db));
            break;
        }
        MRowIdRanges taken;
        table->forEachRun([&](qint64 first, qint64 last) {
            if (!error.isEmpty())
                return;
            sqlite3_bind_int64(statement, 1, first);
            sqlite3_bind_int64(statement, 2, last);
            int status;
            while ((status = sqlite3_step(statement)) == SQLITE_ROW)
                taken.insert(sqlite3_column_int64(statement, 0));
            if (status != SQLITE_DONE)
                error = MSqlErrorText::reason(sqlite3_extended_errcode(db), QString::fromUtf8(sqlite3_errmsg(db)));
            sqlite3_reset(statement);
        });
        sqlite3_finalize(statement);
        if (!taken.isEmpty())
            m_taken.insert(table.key(), taken);
    }
    m_fileIds.clear();
    return error;
}

QString MImportKeys::takenTable(const MSqlInsertLine& line) const
{
    if (m_taken.isEmpty() || !line.isPlain() || !line.inMain() || !line.idsKnown() || line.ids().isEmpty())
        return QString();
    const auto taken = m_taken.constFind(line.table().toLower());
    if (taken == m_taken.cend())
        return QString();
    for (qint64 id : line.ids()) {
        if (!taken->contains(id))
            return QString();
    }
    return QString::fromUtf8(taken.key());
}

void MImportKeys::keysChanged(const char* table)
{
    if (!m_taken.isEmpty())
        m_taken.remove(QByteArray(table).toLower());
}

void MImportKeys::lineFailed(const QByteArray& statement, const QString& sqliteTable)
{
    const MSqlInsertLine line(statement);
    if (!line.inserts() || !line.inMain()) {
        if (isParent(sqliteTable.toLower()))
            m_unread.insert(sqliteTable.toLower());
        return;
    }
    const QString table = QString::fromUtf8(line.table()).toLower();
    if (line.tableCut()) {
        // The line ends before its table's name does: it may be any table whose name begins so.
        for (const Link& link : links) {
            if (QLatin1String(link.parent).startsWith(table))
                m_unread.insert(QLatin1String(link.parent));
        }
        return;
    }
    if (!isParent(table))
        return;
    if (!line.ids().isEmpty()) {
        MRowIdRanges& failed = m_failed[table];
        for (qint64 id : line.ids())
            failed.insert(id);
    }
    if (!line.idsKnown())
        m_unread.insert(table);
}

void MImportKeys::rowsFailed(const QString& table, const MRowIdRanges& rows)
{
    if (!rows.isEmpty() && isParent(table))
        m_failed[table].unite(rows);
}

bool MImportKeys::holds(const QString& table, const QString& key)
{
    if (key != QLatin1String("id"))
        return false;
    for (const char* moved : movedTables) {
        if (table == QLatin1String(moved))
            return true;
    }
    return false;
}

QStringList MImportKeys::movedTableNames()
{
    QStringList names;
    for (const char* table : movedTables)
        names << QLatin1String(table);
    return names;
}

QVector<MImportKeys::Link> MImportKeys::followedLinks()
{
    return QVector<Link>(std::begin(links), std::end(links));
}

QString MImportKeys::bringOver(sqlite3* db, const QHash<QString, MRowIdRanges>& inserted)
{
    MImportStatements sql(db);
    QVector<QByteArray> heldTables;
    QHash<QByteArray, QByteArray> heldNames;
    for (const char* table : movedTables) {
        const QByteArray held = MSqlScriptRunner::heldTable(QLatin1String(table)).toUtf8();
        if (sql.number("SELECT count(*) FROM temp.sqlite_master WHERE type = 'table' AND name = '" + held + "'") > 0) {
            heldTables << table;
            heldNames.insert(table, "temp." + quoted(held));
        }
    }
    const bool setsAside = !m_failed.isEmpty() || !m_unread.isEmpty();
    if (!setsAside && heldTables.isEmpty())
        return sql.error();
    sql.run(QByteArray("CREATE TEMP TABLE IF NOT EXISTS ") + ownRuns
            + " (tbl TEXT NOT NULL, first INTEGER NOT NULL, last INTEGER NOT NULL, PRIMARY KEY (tbl, first)) WITHOUT ROWID");
    for (auto table = inserted.cbegin(); table != inserted.cend(); ++table)
        insertRuns(sql, ownRuns, table.key().toUtf8(), *table);
    if (setsAside) {
        std::map<QByteArray, qint64> counts;
        setAside(sql, m_failed, m_unread, heldNames, &counts);
        for (const auto& count : counts)
            m_setAsideLines << tr("%1 (pominięte razem z rekordem, do którego należą): %2")
                                   .arg(QString::fromUtf8(count.first))
                                   .arg(count.second);
    }

    QHash<QByteArray, QVector<QByteArray>> columns;
    QHash<QByteArray, QHash<QByteArray, QByteArray>> defaults; // SQL of each column's default
    for (const QByteArray& table : heldTables)
        sql.each("SELECT name, dflt_value FROM pragma_table_info('" + table + "', 'main')",
                 [&](sqlite3_stmt* statement) {
                     const QByteArray name(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
                     columns[table] << name;
                     if (sqlite3_column_type(statement, 1) != SQLITE_NULL)
                         defaults[table].insert(
                             name, QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(statement, 1))));
                 });
    QSet<QByteArray> mapped;
    // The links `followed` of the rows `rows` in `target` to rows that got
    // new ids follow them, all in one pass over the rows.
    const auto followLinks = [&](const QByteArray& target, const QVector<Link>& followed, const QByteArray& rows = "1") {
        if (followed.isEmpty())
            return;
        QByteArray set;
        QByteArray any;
        for (const Link& link : followed) {
            const QByteArray column = quoted(link.column);
            const QByteArray old = "(SELECT old FROM " + QByteArray(keyMap) + " WHERE tbl = '" + link.parent + "')";
            set += (set.isEmpty() ? "" : ", ") + column + " = IIF(" + column + " IN " + old + ", (SELECT new FROM "
                + keyMap + " WHERE tbl = '" + link.parent + "' AND old = " + column + "), " + column + ")";
            any += (any.isEmpty() ? "" : " OR ") + column + " IN " + old;
        }
        sql.run("UPDATE " + target + " SET " + set + " WHERE (" + any + ") AND " + rows);
    };
    // The links of `table` to tables that got new ids, to itself or to others or both.
    enum class To
    {
        Itself,
        Others,
        Any,
    };
    const auto mappedLinks = [&](const QByteArray& table, To to) {
        QVector<Link> followed;
        for (const Link& link : links) {
            const bool itself = table == link.parent;
            if (table == link.table && (to == To::Any || itself == (to == To::Itself)) && mapped.contains(link.parent)
                && (!columns.contains(table) || columns[table].contains(link.column)))
                followed << link;
        }
        return followed;
    };
    const auto hasColumn = [&columns](const QByteArray& table, const char* column) {
        return columns.value(table).contains(column);
    };

    sql.run(QByteArray("CREATE TEMP TABLE IF NOT EXISTS ") + keyMap
            + " (tbl TEXT NOT NULL, old INTEGER NOT NULL, new INTEGER NOT NULL, PRIMARY KEY (tbl, old)) WITHOUT ROWID");
    for (const QByteArray& table : heldTables) {
        const QByteArray& held = heldNames[table];
        followLinks(held, mappedLinks(table, To::Others));
        // A file that holds an id twice: its second row would fail in an empty database too.
        sql.run("DELETE FROM " + held + " WHERE rowid NOT IN (SELECT min(rowid) FROM " + held + " GROUP BY id)");
        m_sameRows += sql.changes();
        // The row already there: the repair after the first import of the
        // file recomputed some of its columns (amounts, numbers,
        // fingerprints), never its stamps. A record is the same when it was
        // made and last changed at the same second; a row without stamps
        // when every column the file gave a value other than its default
        // holds that value.
        QByteArray same = " AND m.id = " + held + ".id";
        const bool stamped = hasColumn(table, "time_create") && hasColumn(table, "time_modify");
        for (const QByteArray& column : columns[table]) {
            const QByteArray mine = "m." + quoted(column);
            const QByteArray theirs = held + "." + quoted(column);
            if (stamped) {
                if (column == "time_create" || column == "time_modify")
                    same += " AND " + mine + " IS " + theirs;
            } else if (defaults[table].contains(column)) {
                same += " AND (" + theirs + " IS (" + defaults[table][column] + ") OR " + mine + " IS " + theirs + ")";
            } else {
                same += " AND " + mine + " IS " + theirs;
            }
        }
        sql.run("DELETE FROM " + held + " WHERE EXISTS (SELECT 1 FROM main." + quoted(table) + " m WHERE 1" + same
                + ")");
        m_sameRows += sql.changes();
        // New ids after every id the table has had, as its own counter would give them.
        const qint64 last = qMax(sql.number("SELECT coalesce(max(id), 0) FROM main." + quoted(table)),
                                 sql.number("SELECT coalesce(max(seq), 0) FROM main.sqlite_sequence WHERE name = '"
                                            + table + "'"));
        sql.run(QByteArray("INSERT INTO ") + keyMap + " (tbl, old, new) SELECT '" + table + "', id, "
                + QByteArray::number(last) + " + row_number() OVER (ORDER BY id) FROM " + held);
        if (sql.changes() > 0)
            mapped.insert(table);
        followLinks(held, mappedLinks(table, To::Itself));
    }

    // The rows the lines stored under their own ids link to the new ids;
    // the user's rows keep theirs.
    QSet<QByteArray> children;
    for (const Link& link : links)
        children.insert(link.table);
    for (const QByteArray& child : qAsConst(children)) {
        if (!inserted.contains(QString::fromUtf8(child)))
            continue;
        followLinks("main." + quoted(child), mappedLinks(child, To::Any),
                    "rowid IN (SELECT c.rowid FROM " + QByteArray(ownRuns) + " o JOIN main." + quoted(child)
                        + " c ON c.rowid BETWEEN o.first AND o.last WHERE o.tbl = '" + child + "')");
    }

    for (const QByteArray& table : heldTables) {
        const QByteArray& held = heldNames[table];
        QByteArray names;
        QByteArray values;
        for (const QByteArray& column : columns[table]) {
            names += (names.isEmpty() ? "" : ", ") + quoted(column);
            values += (values.isEmpty() ? "" : ", ")
                + (column == "id" ? QByteArray("k.new") : held + "." + quoted(column));
        }
        // In the file's order, which mostly is that of the ids: sorting the wide rows would cost more.
        sql.run("INSERT INTO main." + quoted(table) + " (" + names + ") SELECT " + values + " FROM " + held + " JOIN "
                + keyMap + " k ON k.tbl = '" + table + "' AND k.old = " + held + ".id");
        const qint64 moved = sql.changes();
        if (moved > 0) {
            m_movedRows += moved;
            QStringList pairs;
            sql.each(QByteArray("SELECT old, new FROM ") + keyMap + " WHERE tbl = '" + table + "' ORDER BY old LIMIT "
                         + QByteArray::number(namedIds),
                     [&pairs](sqlite3_stmt* statement) {
                         pairs << QStringLiteral("%1 → %2")
                                      .arg(sqlite3_column_int64(statement, 0))
                                      .arg(sqlite3_column_int64(statement, 1));
                     });
            const QString line = QString::fromUtf8(table) + QStringLiteral(": ") + pairs.join(QStringLiteral(", "));
            m_movedLines << (moved > namedIds ? tr("%1 i %2 innych").arg(line).arg(moved - namedIds) : line);
        }
        sql.run("DROP TABLE " + held);
    }
    sql.run(QByteArray("DROP TABLE ") + keyMap);
    sql.run(QByteArray("DROP TABLE ") + ownRuns);
    return sql.error();
}
