#pragma once

#include <QDate>
#include <QString>

class QSqlQuery;

// The day whose period a sales document belongs to in the VAT register and
// JPK_VAT: its tax point. A sale belongs to the day of the sale (for a sale
// given as a month, its last day), whether it was invoiced before or after
// it; an advance invoice (19) to the day its payment came in; a correction,
// and a document without such a day, to its issue day. JPK_FA lists invoices
// by their issue day.
class MTaxPoint
{
public:
    enum class Rule { TaxPoint, IssueDay };

    // The day as SQL of the document alias `alias`, "yyyy-MM-dd".
    static QString daySql(Rule rule, const QString& alias);
    // That the day lies in the period bound by bindPeriod (both days included).
    static QString inPeriodSql(Rule rule, const QString& alias);
    // A condition that every sales document whose tax point lies in the period
    // bound by bindPeriod meets, and that SQLite answers from the indexes on the
    // kind and the issue or sale date: for a search of the whole table, beside
    // inPeriodSql. The search must keep its other conditions on the kind and the
    // seller away from their own indexes (a unary "+"), or SQLite takes those.
    static QString candidatesSql(const QString& alias);
    static void bindPeriod(QSqlQuery& query, const QDate& from, const QDate& to);
    // That the document's tax point is another day than its issue day.
    static QString otherThanIssueSql(const QString& alias);
    // The day a tax file gives beside the issue day, "yyyy-MM-dd", to tell the
    // period: an advance invoice's payment day when it is given, otherwise the
    // sale day (the first day of a sale month); NULL without either.
    static QString saleDaySql(const QString& alias);
};
