#include "MDocumentChanges.h"

#include "data/db/MSqliteHandle.h"
#include "data/lists/MInvoiceListQuery.h"

#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <sqlite3.h>

namespace {

// The journal keeps at least the last `kept` entries once it holds twice as many.
const qint64 kept = 10000;

struct Trigger
{
    QString name;
    QString event;
    QString table;
    QString ids; // the changed document ids, a SELECT or VALUES
    bool keepsFormer = false; // the document's row as it stood goes to the former rows
};

// The columns of a document that the former rows keep, with their declared types, so that
// they compare as the document's own.
struct FormerColumn
{
    const char* name;
    const char* type;
};
const FormerColumn formerColumns[] = {
    {"id", "INTEGER"},       {"id_parent_invoice", "INTEGER"}, {"id_seller_base", "INTEGER"},
    {"invoice_kind", "INTEGER"}, {"is_payed", "BOOLEAN"},      {"is_cancelled", "BOOLEAN"},
    {"date_pay", "DATETIME"},    {"date_put", "DATETIME"},
};

// `pattern` (%1 the column's name, %2 its type) of each former column, joined by `separator`.
QString eachFormer(const char* pattern, const QString& separator)
{
    QStringList parts;
    for (const FormerColumn& column : formerColumns)
        parts << QString::fromLatin1(pattern)
                     .replace(QLatin1String("%1"), QLatin1String(column.name))
                     .replace(QLatin1String("%2"), QLatin1String(column.type));
    return parts.join(separator);
}

// For an update, the condition that one of the former columns changed: an update of
// other columns (amounts, a buyer key) leaves the tree's entries as they were and needs
// no former row.
QString formerChanged()
{
    return QStringLiteral(" WHERE ") + eachFormer("old.%1 IS NOT new.%1", QStringLiteral(" OR "));
}

// The documents' own triggers, then three for each table that the list rows show.
// NULL stands for every document. An INSERT OR REPLACE deletes the row it replaces
// without its delete trigger: an insert counts for the documents that name the new id.
QVector<Trigger> makeTriggers()
{
    QVector<Trigger> made = {
        {QStringLiteral("invoice_insert"), QStringLiteral("INSERT"), QStringLiteral("invoice"),
         QStringLiteral("VALUES (new.id)")},
        {QStringLiteral("invoice_update"), QStringLiteral("UPDATE"), QStringLiteral("invoice"),
         QStringLiteral("VALUES (old.id), (new.id)"), true},
        {QStringLiteral("invoice_delete"), QStringLiteral("DELETE"), QStringLiteral("invoice"),
         QStringLiteral("VALUES (old.id)"), true},
    };
    // Each table once, with every column by which the documents name its rows.
    QStringList tables;
    QHash<QString, QStringList> keys;
    QHash<QString, bool> copies;
    for (const MInvoiceListQuery::ShownTable& shown : MInvoiceListQuery::shownTables()) {
        const QString table = QLatin1String(shown.table);
        if (!tables.contains(table))
            tables << table;
        keys[table] << QLatin1String(shown.key);
        copies[table] = shown.documentCopy;
    }
    for (const QString& table : qAsConst(tables)) {
        QStringList inserted, updated, deleted;
        for (const QString& key : keys.value(table)) {
            inserted << key + QStringLiteral(" = new.id");
            updated << key + QStringLiteral(" IN (old.id, new.id)");
            deleted << key + QStringLiteral(" = old.id");
        }
        const bool copy = copies.value(table);
        const auto ids = [copy](const QStringList& conditions) -> QString {
            if (!copy)
                return QStringLiteral("VALUES (NULL)");
            return QStringLiteral("SELECT id FROM main.invoice WHERE ") + conditions.join(QStringLiteral(" OR "));
        };
        made.append({table + QStringLiteral("_insert"), QStringLiteral("INSERT"), table, ids(inserted), false});
        made.append({table + QStringLiteral("_update"), QStringLiteral("UPDATE"), table, ids(updated), false});
        made.append({table + QStringLiteral("_delete"), QStringLiteral("DELETE"), table, ids(deleted), false});
    }
    return made;
}

const QVector<Trigger>& triggers()
{
    static const QVector<Trigger> all = makeTriggers();
    return all;
}

qint64 scalar(const QSqlDatabase& db, const QString& sql, bool* ok = nullptr)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    const bool read = query.exec(sql) && query.next();
    if (ok)
        *ok = read;
    return read ? query.value(0).toLongLong() : 0;
}

// Whether every trigger is in place: a table dropped and made again (an import) loses them.
bool complete(const QSqlDatabase& db)
{
    return scalar(db, QStringLiteral("SELECT COUNT(*) FROM sqlite_temp_master WHERE type = 'trigger' "
                                     "AND name LIKE 'document\\_change\\_%' ESCAPE '\\'"))
        == triggers().size();
}

bool install(const QSqlDatabase& db)
{
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS document_change "
                                   "(serial INTEGER PRIMARY KEY AUTOINCREMENT, id INTEGER)")))
        return false;
    // A former row carries the serial of the journal's entry written just before it.
    if (!query.exec(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS document_change_former (serial INTEGER, %1)")
                        .arg(eachFormer("%1 %2", QStringLiteral(", "))))
        || !query.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS temp.document_change_former__serial "
                                      "ON document_change_former (serial)")))
        return false;
    const QString former = QStringLiteral(" INSERT INTO document_change_former SELECT MAX(serial), %1 "
                                          "FROM document_change")
                               .arg(eachFormer("old.%1", QStringLiteral(", ")));
    for (const Trigger& trigger : triggers()) {
        QString keep;
        if (trigger.keepsFormer)
            keep = former + (trigger.event == QLatin1String("UPDATE") ? formerChanged() : QString())
                + QLatin1Char(';');
        const QString sql = QStringLiteral("CREATE TEMP TRIGGER IF NOT EXISTS document_change_%1 AFTER %2 ON main.%3 "
                                           "BEGIN INSERT INTO document_change (id) %4;%5 END")
                                .arg(trigger.name, trigger.event, trigger.table, trigger.ids, keep);
        if (!query.exec(sql))
            return false;
    }
    return true;
}

bool inTransaction(const QSqlDatabase& db)
{
    sqlite3* handle = MSqliteHandle::of(db);
    return !handle || sqlite3_get_autocommit(handle) == 0;
}

} // namespace

namespace MDocumentChanges {

Mark mark(const QSqlDatabase& db)
{
    if (inTransaction(db))
        return Mark();
    if (!complete(db)) {
        if (!install(db) || !complete(db))
            return Mark();
        // Changes made while a trigger was missing are not in the journal: the marks
        // taken before them see a change of all.
        QSqlQuery all(db);
        if (!all.exec(QStringLiteral("INSERT INTO temp.document_change (id) VALUES (NULL)")))
            return Mark();
    }
    bool ok = false;
    const qint64 version = scalar(db, QStringLiteral("PRAGMA data_version"), &ok);
    if (!ok)
        return Mark();
    const qint64 last = scalar(db, QStringLiteral("SELECT IFNULL(MAX(serial), 0) FROM temp.document_change"), &ok);
    if (!ok)
        return Mark();
    if (last - scalar(db, QStringLiteral("SELECT IFNULL(MIN(serial), 0) FROM temp.document_change")) > 2 * kept) {
        QSqlQuery trim(db);
        trim.prepare(QStringLiteral("DELETE FROM temp.document_change WHERE serial <= :last"));
        trim.bindValue(QStringLiteral(":last"), last - kept);
        if (!trim.exec())
            return Mark();
        trim.prepare(QStringLiteral("DELETE FROM temp.document_change_former WHERE serial <= :last"));
        trim.bindValue(QStringLiteral(":last"), last - kept);
        if (!trim.exec())
            return Mark();
    }
    Mark mark;
    mark.serial = last;
    mark.version = version;
    return mark;
}

bool changedSince(const QSqlDatabase& db, const Mark& mark, int most, QVariantList* ids)
{
    ids->clear();
    bool ok = false;
    if (!mark.isKnown() || !complete(db) || scalar(db, QStringLiteral("PRAGMA data_version"), &ok) != mark.version
        || !ok)
        return false;
    QSqlQuery query(db);
    query.setForwardOnly(true);
    // The serials run without gaps (AUTOINCREMENT): a first serial past the mark's next
    // means that the entries after the mark were trimmed.
    query.prepare(QStringLiteral("SELECT MIN(serial) FROM temp.document_change"));
    if (!query.exec() || !query.next())
        return false;
    if (!query.value(0).isNull() && query.value(0).toLongLong() > mark.serial + 1)
        return false;
    query.finish();

    // Many entries may name few documents (a document saved again and again): the
    // documents are counted, as far as `most` needs.
    query.prepare(QStringLiteral("SELECT COUNT(*) FROM (SELECT DISTINCT id FROM temp.document_change "
                                 "WHERE serial > :mark LIMIT :most)"));
    query.bindValue(QStringLiteral(":mark"), mark.serial);
    query.bindValue(QStringLiteral(":most"), qint64(most) + 1);
    if (!query.exec() || !query.next())
        return false;
    const qint64 documents = query.value(0).toLongLong();
    query.finish();
    if (documents > most)
        return false;
    if (documents == 0)
        return true;
    query.prepare(QStringLiteral("SELECT 1 FROM temp.document_change WHERE serial > :mark AND id IS NULL LIMIT 1"));
    query.bindValue(QStringLiteral(":mark"), mark.serial);
    if (!query.exec() || query.next())
        return false;
    query.finish();

    // Duplicates show the data of the document they duplicate, corrections the difference
    // to the document they correct, duplicates of corrections both.
    query.prepare(QStringLiteral(
        "WITH changed(id) AS (SELECT DISTINCT id FROM temp.document_change WHERE serial > :mark), "
        "children(id) AS (SELECT i.id FROM main.invoice i WHERE i.id_parent_invoice IN changed) "
        "SELECT id FROM changed UNION SELECT id FROM children "
        "UNION SELECT i.id FROM main.invoice i WHERE i.id_parent_invoice IN children"));
    query.bindValue(QStringLiteral(":mark"), mark.serial);
    if (!query.exec())
        return false;
    while (query.next()) {
        ids->append(query.value(0));
        if (ids->size() > most) {
            ids->clear();
            return false;
        }
    }
    return true;
}

QString formerRows(const Mark& mark)
{
    return QStringLiteral("(SELECT * FROM temp.document_change_former WHERE serial > %1)").arg(mark.serial);
}

} // namespace MDocumentChanges
