#include "MDuplicateDates.h"

#include "data/lists/MDocumentChanges.h"
#include "data/lists/MInvoiceListQuery.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

namespace {

// More changed documents than this are written again faster all at once.
const int changedAtMost = 1000;

// Every kind of duplicate, of both lists.
QString duplicateKinds()
{
    return QStringList{MInvoiceListQuery::kindSet(7, 2), MInvoiceListQuery::kindSet(7, 3), MInvoiceListQuery::kindSet(8, 2),
                       MInvoiceListQuery::kindSet(8, 3)}
        .join(QLatin1Char(','));
}

// The rows of the duplicates that `condition` (on alias i) picks.
QString rowsOf(const QString& condition)
{
    return QStringLiteral("INSERT INTO temp.duplicate_date (id, kind, date_sell, date_pay) "
                          "SELECT i.id, i.invoice_kind, ")
        + MInvoiceListQuery::saleDate(QStringLiteral("p")) + QStringLiteral(", ")
        + MInvoiceListQuery::dueDate(QStringLiteral("p"))
        + QStringLiteral(" FROM main.invoice i LEFT JOIN main.invoice p ON p.id = i.id_parent_invoice "
                         "WHERE i.invoice_kind IN (")
        + duplicateKinds() + QStringLiteral(") AND ") + condition;
}

bool run(const QSqlDatabase& db, const QString& sql, const MDocumentChanges::Mark& mark = MDocumentChanges::Mark())
{
    QSqlQuery query(db);
    if (!query.prepare(sql))
        return false;
    if (sql.contains(QLatin1String(":serial"))) {
        query.bindValue(QStringLiteral(":serial"), mark.serial);
        query.bindValue(QStringLiteral(":version"), mark.version);
    }
    return query.exec();
}

// The mark that the table's rows stand at; unknown when there is no table.
MDocumentChanges::Mark storedMark(const QSqlDatabase& db)
{
    MDocumentChanges::Mark mark;
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (query.exec(QStringLiteral("SELECT serial, version FROM temp.duplicate_date_mark")) && query.next()) {
        mark.serial = query.value(0).toLongLong();
        mark.version = query.value(1).toLongLong();
    }
    return mark;
}

bool rebuild(const QSqlDatabase& db)
{
    // The indexes are made after the rows: faster than growing them row by row.
    return run(db, QStringLiteral("DROP TABLE IF EXISTS temp.duplicate_date"))
        && run(db, QStringLiteral("CREATE TEMP TABLE duplicate_date "
                                  "(id INTEGER PRIMARY KEY, kind INTEGER, date_sell TEXT, date_pay TEXT)"))
        && run(db, rowsOf(QStringLiteral("1")))
        && run(db, QStringLiteral("CREATE INDEX temp.duplicate_date__sell ON duplicate_date (kind, date_sell)"))
        && run(db, QStringLiteral("CREATE INDEX temp.duplicate_date__pay ON duplicate_date (kind, date_pay)"));
}

bool rewrite(const QSqlDatabase& db, const QVariantList& ids)
{
    QStringList numbers;
    for (const QVariant& id : ids)
        numbers << QString::number(id.toLongLong());
    const QString set = QStringLiteral("id IN (") + numbers.join(QLatin1Char(',')) + QLatin1Char(')');
    return run(db, QStringLiteral("DELETE FROM temp.duplicate_date WHERE ") + set)
        && run(db, rowsOf(QStringLiteral("i.") + set));
}

bool storeMark(const QSqlDatabase& db, const MDocumentChanges::Mark& mark)
{
    return run(db, QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS duplicate_date_mark "
                                  "(serial INTEGER, version INTEGER)"))
        && run(db, QStringLiteral("DELETE FROM temp.duplicate_date_mark"))
        && run(db, QStringLiteral("INSERT INTO temp.duplicate_date_mark (serial, version) VALUES (:serial, :version)"),
               mark);
}

} // namespace

namespace MDuplicateDates {

bool refresh(const QSqlDatabase& db)
{
    // Marked before the documents are read: a change made meanwhile is written again later.
    const MDocumentChanges::Mark now = MDocumentChanges::mark(db);
    QVariantList changed;
    if (now.isKnown() && MDocumentChanges::changedSince(db, storedMark(db), changedAtMost, &changed)) {
        if (changed.isEmpty())
            return true;
        if (rewrite(db, changed) && storeMark(db, now))
            return true;
    }
    // An unknown mark (inside a transaction, which may yet be undone) has everything
    // written again next time.
    if (rebuild(db) && storeMark(db, now))
        return true;
    run(db, QStringLiteral("DROP TABLE IF EXISTS temp.duplicate_date_mark"));
    run(db, QStringLiteral("DROP TABLE IF EXISTS temp.duplicate_date"));
    return false;
}

} // namespace MDuplicateDates
