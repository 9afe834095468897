#include "MDocumentChanges.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

namespace {

// More changes than this are cheaper to sort again than to put in one by one.
const int changesAtMost = 500;
// The journal keeps at least the last `kept` entries once it holds twice as many.
const qint64 kept = 10000;

struct Trigger
{
    const char* name;
    const char* event;
    const char* table;
    const char* ids; // the changed document ids, a SELECT or VALUES
};

// NULL stands for every document.
const Trigger triggers[] = {
    {"invoice_insert", "INSERT", "invoice", "VALUES (new.id)"},
    {"invoice_update", "UPDATE", "invoice", "VALUES (old.id), (new.id)"},
    {"invoice_delete", "DELETE", "invoice", "VALUES (old.id)"},
    {"buyer_update", "UPDATE", "invoice_buyer",
     "SELECT id FROM main.invoice WHERE id_buyer IN (old.id, new.id) OR id_buyer2 IN (old.id, new.id)"},
    {"buyer_delete", "DELETE", "invoice_buyer",
     "SELECT id FROM main.invoice WHERE id_buyer = old.id OR id_buyer2 = old.id"},
    {"seller_update", "UPDATE", "invoice_seller", "SELECT id FROM main.invoice WHERE id_seller IN (old.id, new.id)"},
    {"seller_delete", "DELETE", "invoice_seller", "SELECT id FROM main.invoice WHERE id_seller = old.id"},
    {"base_insert", "INSERT", "seller", "VALUES (NULL)"},
    {"base_update", "UPDATE", "seller", "VALUES (NULL)"},
    {"base_delete", "DELETE", "seller", "VALUES (NULL)"},
    {"payform_update", "UPDATE", "pay_form", "VALUES (NULL)"},
    {"payform_delete", "DELETE", "pay_form", "VALUES (NULL)"},
    {"kind_update", "UPDATE", "invoice_kind", "VALUES (NULL)"},
    {"kind_delete", "DELETE", "invoice_kind", "VALUES (NULL)"},
    {"currency_update", "UPDATE", "currency", "VALUES (NULL)"},
    {"currency_delete", "DELETE", "currency", "VALUES (NULL)"},
};

const int triggerCount = int(sizeof(triggers) / sizeof(triggers[0]));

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
        == triggerCount;
}

bool install(const QSqlDatabase& db)
{
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS document_change "
                                   "(serial INTEGER PRIMARY KEY AUTOINCREMENT, id INTEGER)")))
        return false;
    for (const Trigger& trigger : triggers) {
        const QString sql = QStringLiteral("CREATE TEMP TRIGGER IF NOT EXISTS document_change_%1 AFTER %2 ON main.%3 "
                                           "BEGIN INSERT INTO document_change (id) %4; END")
                                .arg(QLatin1String(trigger.name), QLatin1String(trigger.event),
                                     QLatin1String(trigger.table), QLatin1String(trigger.ids));
        if (!query.exec(sql))
            return false;
    }
    return true;
}

} // namespace

namespace MDocumentChanges {

qint64 mark(const QSqlDatabase& db)
{
    if (!complete(db)) {
        if (!install(db) || !complete(db))
            return -1;
        // Changes made while a trigger was missing are not in the journal: the marks
        // taken before them see a change of all.
        QSqlQuery all(db);
        if (!all.exec(QStringLiteral("INSERT INTO temp.document_change (id) VALUES (NULL)")))
            return -1;
    }
    bool ok = false;
    const qint64 last = scalar(db, QStringLiteral("SELECT IFNULL(MAX(serial), 0) FROM temp.document_change"), &ok);
    if (!ok)
        return -1;
    if (last - scalar(db, QStringLiteral("SELECT IFNULL(MIN(serial), 0) FROM temp.document_change")) > 2 * kept) {
        QSqlQuery trim(db);
        trim.prepare(QStringLiteral("DELETE FROM temp.document_change WHERE serial <= :last"));
        trim.bindValue(QStringLiteral(":last"), last - kept);
        if (!trim.exec())
            return -1;
    }
    return last;
}

bool changedSince(const QSqlDatabase& db, qint64 mark, QVariantList* ids)
{
    ids->clear();
    if (mark < 0 || !complete(db))
        return false;
    QSqlQuery query(db);
    query.setForwardOnly(true);
    // The serials run without gaps (AUTOINCREMENT): a first serial past the mark's next
    // means that the entries after the mark were trimmed.
    query.prepare(QStringLiteral("SELECT COUNT(*), COUNT(id), (SELECT MIN(serial) FROM temp.document_change) "
                                 "FROM temp.document_change WHERE serial > :mark"));
    query.bindValue(QStringLiteral(":mark"), mark);
    if (!query.exec() || !query.next())
        return false;
    const qint64 entries = query.value(0).toLongLong();
    if (entries != query.value(1).toLongLong() || entries > changesAtMost)
        return false;
    const qint64 first = query.value(2).isNull() ? mark + 1 : query.value(2).toLongLong();
    if (first > mark + 1)
        return false;
    if (entries == 0)
        return true;
    query.finish();

    // Duplicates show the data of the document they duplicate, corrections the difference
    // to the document they correct, duplicates of corrections both.
    query.prepare(QStringLiteral(
        "WITH changed(id) AS (SELECT DISTINCT id FROM temp.document_change WHERE serial > :mark), "
        "children(id) AS (SELECT i.id FROM main.invoice i WHERE i.id_parent_invoice IN changed) "
        "SELECT id FROM changed UNION SELECT id FROM children "
        "UNION SELECT i.id FROM main.invoice i WHERE i.id_parent_invoice IN children"));
    query.bindValue(QStringLiteral(":mark"), mark);
    if (!query.exec())
        return false;
    while (query.next())
        ids->append(query.value(0));
    return true;
}

} // namespace MDocumentChanges
