#pragma once

#include <QDate>
#include <QString>

class QSqlQuery;

// The day whose period a sales document belongs to in the VAT register and
// JPK_VAT: its tax point. A sale invoiced later than it happened belongs to
// the day of the sale (for a sale given as a month, its last day); an advance
// invoice (19) to the day its payment came in when that was earlier; a
// correction, and anything dated later than its issue, to its issue day.
// JPK_FA lists invoices by their issue day.
class MTaxPoint
{
public:
    enum class Rule { TaxPoint, IssueDay };

    // The day as SQL of the document alias `alias`, "yyyy-MM-dd".
    static QString daySql(Rule rule, const QString& alias);
    // That the day lies in the period bound by bindPeriod (both days included).
    static QString inPeriodSql(Rule rule, const QString& alias);
    static void bindPeriod(QSqlQuery& query, const QDate& from, const QDate& to);
    // That the document's tax point is earlier than its issue day.
    static QString beforeIssueSql(const QString& alias);
};
