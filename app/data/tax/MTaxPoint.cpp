#include "data/tax/MTaxPoint.h"

#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

namespace {

// {a} is the document's alias. The corrections are those of the sales
// documents; {cash} is the day of a VAT-MP invoice's rest.
const char* const taxPointSql = R"SQL(
CASE WHEN {a}.invoice_kind IN (2, 4, 16, 20, 24, 28) THEN date({a}.date_put)
     WHEN {a}.invoice_kind = 19 THEN IFNULL(date({a}.date_payed_part), date({a}.date_put))
     WHEN {a}.invoice_kind = 3 THEN {cash}
     ELSE {delivery} END
)SQL";

// The day of the delivery: the sale day, the last day of a sale month, or
// without either the issue day.
const char* const deliverySql = R"SQL(
IFNULL(CASE WHEN {a}.date_sell_in_months = 1 THEN date({a}.date_sell, 'start of month', '+1 month', '-1 day')
            ELSE date({a}.date_sell) END, date({a}.date_put))
)SQL";

// A VAT-MP invoice's rest: paid without a day, no day; to a buyer without a
// NIP the day it was paid, at the latest the 180th day from the delivery; to
// a taxpayer the day it was paid, none before.
const char* const cashRestSql = R"SQL(
CASE WHEN {paidWithoutDay} THEN NULL
     WHEN {withoutNip} THEN min(IFNULL({paid}, {latest}), {latest})
     ELSE {paid} END
)SQL";

const char* const cashPartSql = R"SQL(
CASE WHEN {hasPart} AND NOT {paidWithoutDay}
     THEN CASE WHEN {withoutNip} THEN min(date({a}.date_payed_part), {latest}) ELSE date({a}.date_payed_part) END END
)SQL";

// A tax point is the issue day, the sale day or a payment day, and may lie
// months away from the issue either way. So a document in the period is
// issued in it, or sold in it, or an advance, or a VAT-MP invoice paid in it
// or delivered up to 180 days before it: each is a range of an index of the
// schema, on the kind and the issue, sale or payment date, whose expressions
// are written here as the schema writes them. The sale date of a sale month
// is its month ("yyyy-MM"), which sorts before the month's days: a range
// starts at the month of its first day.
const char* const candidatesSqlText = R"SQL(
(({a}.invoice_kind IN (0, 2, 3, 4, 15, 16, 19, 20, 23, 24, 27, 28)
  AND strftime('%Y-%m-%d', {a}.date_put) BETWEEN :period_from AND :period_to)
 OR ({a}.invoice_kind IN (0, 15, 23, 27) AND {sale} BETWEEN :period_month AND :period_to)
 OR {a}.invoice_kind = 19
 OR ({a}.invoice_kind = 3 AND strftime('%Y-%m-%d', {a}.date_payed) BETWEEN :period_from AND :period_to)
 OR ({a}.invoice_kind = 3 AND strftime('%Y-%m-%d', {a}.date_payed_part) BETWEEN :period_from AND :period_to)
 OR ({a}.invoice_kind = 3 AND {sale} BETWEEN :cash_month AND :period_to))
)SQL";

const char* const saleIndexSql =
    "(CASE WHEN {a}.date_sell_in_months = 1 THEN strftime('%Y-%m', {a}.date_sell) "
    "ELSE strftime('%Y-%m-%d', {a}.date_sell) END)";

const char* const saleDaySqlText = R"SQL(
CASE WHEN {a}.invoice_kind = 19 AND date({a}.date_payed_part) IS NOT NULL THEN date({a}.date_payed_part)
     WHEN {a}.date_sell_in_months = 1 THEN strftime('%Y-%m-01', {a}.date_sell)
     ELSE strftime('%Y-%m-%d', {a}.date_sell) END
)SQL";

// The 180th day, the delivery day being the first: 179 days after it.
constexpr int cashDaysAfterDelivery = 179;

QString text(const char* sql)
{
    return QString::fromLatin1(sql).trimmed();
}

QString withAlias(QString sql, const QString& alias)
{
    return sql.replace(QLatin1String("{a}"), alias);
}

QString dayText(const QDate& date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

// That the buyer's NIP field holds a PESEL: 11 digits whose last is the check
// digit of the first ten (isPeselValid).
QString peselSql()
{
    static const int weights[10] = {1, 3, 7, 9, 1, 3, 7, 9, 1, 3};
    const QString nip = QStringLiteral("trim(nip_buyer.nip)");
    QStringList terms;
    for (int i = 0; i < 10; ++i)
        terms << QStringLiteral("%1 * substr(%2, %3, 1)").arg(weights[i]).arg(nip).arg(i + 1);
    return QStringLiteral("(length(%1) = 11 AND %1 NOT GLOB '*[^0-9]*' AND (10 - (%2) % 10) % 10 = substr(%1, 11, 1) + 0)")
        .arg(nip, terms.join(QStringLiteral(" + ")));
}

// The buyer snapshot of document {a} has no tax number: there is none, it
// holds no digit, or it is a PESEL.
QString withoutNipSql()
{
    return QStringLiteral("(NOT EXISTS (SELECT 1 FROM invoice_buyer nip_buyer WHERE nip_buyer.id = {a}.id_buyer "
                          "AND nip_buyer.nip GLOB '*[0-9]*' AND NOT %1))")
        .arg(peselSql());
}

QString paidWithoutDaySqlText()
{
    return QStringLiteral("({a}.invoice_kind = 3 AND {a}.is_payed = 1 AND date({a}.date_payed) IS NULL)");
}

QString hasCashPartSqlText()
{
    return QStringLiteral("({a}.invoice_kind = 3 AND {a}.brutto_part > 0 AND date({a}.date_payed_part) IS NOT NULL)");
}

// Fills the placeholders of the VAT-MP days in `sql`.
QString cashDays(QString sql)
{
    const QString latest =
        QStringLiteral("date(%1, '+%2 days')").arg(text(deliverySql)).arg(cashDaysAfterDelivery);
    return sql.replace(QLatin1String("{paidWithoutDay}"), paidWithoutDaySqlText())
        .replace(QLatin1String("{hasPart}"), hasCashPartSqlText())
        .replace(QLatin1String("{withoutNip}"), withoutNipSql())
        .replace(QLatin1String("{paid}"), QStringLiteral("(CASE WHEN {a}.is_payed = 1 THEN date({a}.date_payed) END)"))
        .replace(QLatin1String("{latest}"), latest);
}

QString inPeriod(const QString& day)
{
    return QStringLiteral("((%1) BETWEEN :period_from AND :period_to)").arg(day);
}

} // namespace

QString MTaxPoint::daySql(Rule rule, const QString& alias)
{
    if (rule == Rule::IssueDay)
        return QStringLiteral("date(%1.date_put)").arg(alias);
    const QString sql = text(taxPointSql)
                            .replace(QLatin1String("{cash}"), cashDays(text(cashRestSql)))
                            .replace(QLatin1String("{delivery}"), text(deliverySql));
    return withAlias(sql, alias);
}

QString MTaxPoint::partDaySql(const QString& alias)
{
    return withAlias(cashDays(text(cashPartSql)), alias);
}

QString MTaxPoint::hasCashPartSql(const QString& alias)
{
    return withAlias(hasCashPartSqlText(), alias);
}

QString MTaxPoint::inPeriodSql(Rule rule, const QString& alias)
{
    if (rule == Rule::IssueDay)
        return inPeriod(daySql(rule, alias));
    return QStringLiteral("(%1 OR %2)").arg(inPeriod(daySql(rule, alias)), inPeriod(partDaySql(alias)));
}

QString MTaxPoint::partInPeriodSql(const QString& alias)
{
    return QStringLiteral("IFNULL(%1, 0)").arg(inPeriod(partDaySql(alias)));
}

QString MTaxPoint::restInPeriodSql(const QString& alias)
{
    return QStringLiteral("IFNULL(%1, 0)").arg(inPeriod(daySql(Rule::TaxPoint, alias)));
}

QString MTaxPoint::paidWithoutDaySql(const QString& alias)
{
    return withAlias(paidWithoutDaySqlText(), alias);
}

QString MTaxPoint::awaitingPaymentSql(const QString& alias)
{
    return QStringLiteral("(%1.invoice_kind = 3 AND NOT %2 AND (%3) IS NULL)")
        .arg(alias, paidWithoutDaySql(alias), daySql(Rule::TaxPoint, alias));
}

QString MTaxPoint::candidatesSql(const QString& alias)
{
    return withAlias(text(candidatesSqlText).replace(QLatin1String("{sale}"), QLatin1String(saleIndexSql)), alias);
}

void MTaxPoint::bindPeriod(QSqlQuery& query, const QDate& from, const QDate& to)
{
    query.bindValue(QStringLiteral(":period_from"), dayText(from));
    query.bindValue(QStringLiteral(":period_to"), dayText(to));
    query.bindValue(QStringLiteral(":period_month"), from.toString(QStringLiteral("yyyy-MM")));
    query.bindValue(QStringLiteral(":cash_month"),
                    from.addDays(-cashDaysAfterDelivery).toString(QStringLiteral("yyyy-MM")));
}

QString MTaxPoint::otherThanIssueSql(const QString& alias)
{
    const QString issue = QStringLiteral("date(%1.date_put)").arg(alias);
    return QStringLiteral("((%1 AND (%2) <> %3) OR (%4 AND (%5) <> %3))")
        .arg(restInPeriodSql(alias), daySql(Rule::TaxPoint, alias), issue, partInPeriodSql(alias),
             partDaySql(alias));
}

QString MTaxPoint::saleDaySql(const QString& alias)
{
    return withAlias(text(saleDaySqlText), alias);
}
