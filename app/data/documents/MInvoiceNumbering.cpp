/*
 * Proposes the next running number for a document. nextNumber turns the numbering period and issue
 * date into a half-open range of date texts through periodBounds. It then runs the MAX query that
 * nextNumberSql builds over the kind group from groupKinds, and adds one to the result.
 * sellerPeriod reads the period setting from a seller working copy, so a caller can fetch the
 * period first and pass it on to nextNumber. Every query runs on the default database connection.
 */
#include "MInvoiceNumbering.h"

#include <QSqlQuery>
#include <QVariant>

QString MInvoiceNumbering::groupKinds(int kind)
{
    // Kinds in one case list share a series. Kinds 1, 9, 11 and 12 each number alone, and any
    // other kind gives "-1". The result is pasted into IN (...), so it must stay a comma list of
    // integers.
    switch (kind) {
    case 0:
    case 3:
    case 15:
    case 19:
    case 23:
    case 27:
        return QStringLiteral("0, 3, 15, 19, 23, 27");
    case 2:
    case 4:
    case 16:
    case 20:
    case 24:
    case 28:
        return QStringLiteral("2, 4, 16, 20, 24, 28");
    case 1:
    case 9:
    case 11:
    case 12:
        return QString::number(kind);
    default:
        return QStringLiteral("-1");
    }
}

bool MInvoiceNumbering::periodBounds(int period, const QDate& date, QString* from, QString* to)
{
    // The "01" and "00:00:00" in the formats are literal text, so only the year and month come
    // from the date. For a monthly period, a date late in one month gives the first of that month
    // and the first of the next month.
    if (period == Monthly) {
        *from = date.toString(QStringLiteral("yyyy-MM-01 00:00:00"));
        *to = date.addMonths(1).toString(QStringLiteral("yyyy-MM-01 00:00:00"));
        return true;
    }
    if (period == Yearly) {
        *from = date.toString(QStringLiteral("yyyy-01-01 00:00:00"));
        *to = date.addYears(1).toString(QStringLiteral("yyyy-01-01 00:00:00"));
        return true;
    }
    return false;
}

int MInvoiceNumbering::sellerPeriod(int sellerKey, int fallback)
{
    QSqlQuery query;
    query.prepare(QStringLiteral("SELECT id_invoice_index_format FROM __invoice_seller WHERE __id = :key"));
    query.bindValue(QStringLiteral(":key"), sellerKey);
    // A failed statement or a missing seller copy gives `fallback`. A NULL setting reads as 0.
    if (query.exec() && query.next())
        return query.value(0).toInt();
    return fallback;
}

QString MInvoiceNumbering::nextNumberSql(int kind)
{
    // date_put is compared as text against the bounds, so this relies on the stored form
    // "yyyy-MM-dd hh:mm:ss" sorting in date order. The upper bound is exclusive.
    return QStringLiteral("SELECT MAX(invoice_index) FROM invoice WHERE date_put >= :from AND date_put < :to "
                          "AND id_seller_base = :seller AND invoice_kind IN (")
        + groupKinds(kind) + QStringLiteral(")");
}

int MInvoiceNumbering::nextNumber(int idSellerBase, int kind, int period, const QDate& issueDate)
{
    QString from;
    QString to;
    if (!periodBounds(period, issueDate, &from, &to))
        return 0;
    QSqlQuery query;
    query.prepare(nextNumberSql(kind));
    query.bindValue(QStringLiteral(":from"), from);
    query.bindValue(QStringLiteral(":to"), to);
    query.bindValue(QStringLiteral(":seller"), idSellerBase);
    // MAX over no rows still yields one row holding NULL. toInt reads that as 0, so the first
    // document of a period gets 1.
    if (!query.exec() || !query.next())
        return 0;
    return query.value(0).toInt() + 1;
}
