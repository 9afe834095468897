#include "data/MTaxPoint.h"

#include <QSqlQuery>
#include <QVariant>

namespace {

// {a} is the document's alias. The corrections are those of the sales documents.
const char* const taxPointSql = R"SQL(
CASE WHEN {a}.invoice_kind IN (2, 4, 16, 20, 24, 28) THEN date({a}.date_put)
     WHEN {a}.invoice_kind = 19 THEN MIN(date({a}.date_put), IFNULL(date({a}.date_payed_part), date({a}.date_put)))
     ELSE MIN(date({a}.date_put), IFNULL(CASE WHEN {a}.date_sell_in_months = 1
                                              THEN date({a}.date_sell, 'start of month', '+1 month', '-1 day')
                                              ELSE date({a}.date_sell) END, date({a}.date_put))) END
)SQL";

QString dayText(const QDate& date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace

QString MTaxPoint::daySql(Rule rule, const QString& alias)
{
    if (rule == Rule::IssueDay)
        return QStringLiteral("date(%1.date_put)").arg(alias);
    return QString::fromLatin1(taxPointSql).trimmed().replace(QLatin1String("{a}"), alias);
}

QString MTaxPoint::inPeriodSql(Rule rule, const QString& alias)
{
    // The tax point is never later than the issue day, so the issue day bounds
    // the search from below, where the index on date_put helps.
    return QStringLiteral("(%1.date_put >= :period_start AND (%2) BETWEEN :period_from AND :period_to)")
        .arg(alias, daySql(rule, alias));
}

void MTaxPoint::bindPeriod(QSqlQuery& query, const QDate& from, const QDate& to)
{
    query.bindValue(QStringLiteral(":period_start"), dayText(from));
    query.bindValue(QStringLiteral(":period_from"), dayText(from));
    query.bindValue(QStringLiteral(":period_to"), dayText(to));
}

QString MTaxPoint::beforeIssueSql(const QString& alias)
{
    return QStringLiteral("((%1) < date(%2.date_put))").arg(daySql(Rule::TaxPoint, alias), alias);
}
