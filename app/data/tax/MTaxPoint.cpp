#include "data/tax/MTaxPoint.h"

#include <QSqlQuery>
#include <QVariant>

namespace {

// {a} is the document's alias. The corrections are those of the sales documents.
const char* const taxPointSql = R"SQL(
CASE WHEN {a}.invoice_kind IN (2, 4, 16, 20, 24, 28) THEN date({a}.date_put)
     WHEN {a}.invoice_kind = 19 THEN IFNULL(date({a}.date_payed_part), date({a}.date_put))
     ELSE IFNULL(CASE WHEN {a}.date_sell_in_months = 1
                      THEN date({a}.date_sell, 'start of month', '+1 month', '-1 day')
                      ELSE date({a}.date_sell) END, date({a}.date_put)) END
)SQL";

// A tax point is the issue day, the sale day or an advance's payment day, and
// may lie months away from the issue either way. So a document in the period
// is issued in it, or sold in it, or an advance: each of the three is a range
// of an index of the schema, on the kind and the issue or the sale date, whose
// expressions are written here as the schema writes them. The sale date of a
// sale month is its month ("yyyy-MM"), which sorts before the month's days:
// the range starts at the first month of the period.
const char* const candidatesSqlText = R"SQL(
(({a}.invoice_kind IN (0, 2, 3, 4, 15, 16, 19, 20, 23, 24, 27, 28)
  AND strftime('%Y-%m-%d', {a}.date_put) BETWEEN :period_from AND :period_to)
 OR ({a}.invoice_kind IN (0, 3, 15, 23, 27)
     AND (CASE WHEN {a}.date_sell_in_months = 1 THEN strftime('%Y-%m', {a}.date_sell)
               ELSE strftime('%Y-%m-%d', {a}.date_sell) END) BETWEEN :period_month AND :period_to)
 OR {a}.invoice_kind = 19)
)SQL";

const char* const saleDaySqlText = R"SQL(
CASE WHEN {a}.invoice_kind = 19 AND date({a}.date_payed_part) IS NOT NULL THEN date({a}.date_payed_part)
     WHEN {a}.date_sell_in_months = 1 THEN strftime('%Y-%m-01', {a}.date_sell)
     ELSE strftime('%Y-%m-%d', {a}.date_sell) END
)SQL";

QString withAlias(const char* sql, const QString& alias)
{
    return QString::fromLatin1(sql).trimmed().replace(QLatin1String("{a}"), alias);
}

QString dayText(const QDate& date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace

QString MTaxPoint::daySql(Rule rule, const QString& alias)
{
    if (rule == Rule::IssueDay)
        return QStringLiteral("date(%1.date_put)").arg(alias);
    return withAlias(taxPointSql, alias);
}

QString MTaxPoint::inPeriodSql(Rule rule, const QString& alias)
{
    return QStringLiteral("((%1) BETWEEN :period_from AND :period_to)").arg(daySql(rule, alias));
}

QString MTaxPoint::candidatesSql(const QString& alias)
{
    return withAlias(candidatesSqlText, alias);
}

void MTaxPoint::bindPeriod(QSqlQuery& query, const QDate& from, const QDate& to)
{
    query.bindValue(QStringLiteral(":period_from"), dayText(from));
    query.bindValue(QStringLiteral(":period_to"), dayText(to));
    query.bindValue(QStringLiteral(":period_month"), from.toString(QStringLiteral("yyyy-MM")));
}

QString MTaxPoint::otherThanIssueSql(const QString& alias)
{
    return QStringLiteral("((%1) <> date(%2.date_put))").arg(daySql(Rule::TaxPoint, alias), alias);
}

QString MTaxPoint::saleDaySql(const QString& alias)
{
    return withAlias(saleDaySqlText, alias);
}
