#include "MIssueDateRanges.h"

#include "data/lists/MInvoiceListQuery.h"

#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include <algorithm>

namespace {

const int lastYear = 9999;

// The month of a day "yyyy-MM-dd".
int monthOf(const QString& day)
{
    return day.left(4).toInt() * 12 + day.mid(5, 2).toInt() - 1;
}

QString firstDayOf(int month)
{
    return QString::asprintf("'%04d-%02d-01'", month / 12, month % 12 + 1);
}

} // namespace

void MIssueDateRanges::uncheckYear(int year)
{
    if (year >= 0 && year <= lastYear)
        m_unchecked.append({year * 12, year * 12 + 12});
}

void MIssueDateRanges::uncheckMonth(int year, int month)
{
    if (year >= 0 && year <= lastYear && month >= 1 && month <= 12)
        m_unchecked.append({year * 12 + month - 1, year * 12 + month});
}

QString MIssueDateRanges::condition(int viewKind) const
{
    QStringList kinds;
    for (int family = 0; family < 4; ++family)
        kinds << MInvoiceListQuery::kindSet(viewKind, family);
    // Each kind's ends from the index on the kind and the day; one min() over all the kinds
    // at once would read them all.
    const QString day = QStringLiteral("strftime('%Y-%m-%d', date_put)");
    QSqlQuery query;
    query.setForwardOnly(true);
    QString firstDay;
    QString lastDay;
    if (query.exec(QStringLiteral("SELECT min(first_day), max(last_day) FROM (SELECT (SELECT min(%1) FROM invoice "
                                  "WHERE invoice_kind = k.value) AS first_day, (SELECT max(%1) FROM invoice WHERE "
                                  "invoice_kind = k.value) AS last_day FROM json_each('[%2]') k)")
                       .arg(day, kinds.join(QLatin1Char(','))))
        && query.next()) {
        firstDay = query.value(0).toString();
        lastDay = query.value(1).toString();
    }
    return condition(firstDay, lastDay);
}

QString MIssueDateRanges::condition(const QString& firstDay, const QString& lastDay) const
{
    if (firstDay.isEmpty() || lastDay.isEmpty())
        return QStringLiteral("0");
    const int first = monthOf(firstDay);
    const int end = monthOf(lastDay) + 1;

    QVector<Months> unchecked = m_unchecked;
    std::sort(unchecked.begin(), unchecked.end(),
              [](const Months& a, const Months& b) { return a.first < b.first; });
    // The months of the documents that no unchecked month or year covers.
    QVector<Months> kept;
    int from = first;
    for (const Months& cut : qAsConst(unchecked)) {
        if (cut.first > from && from < end)
            kept.append({from, std::min(cut.first, end)});
        from = std::max(from, cut.end);
    }
    if (from < end)
        kept.append({from, end});
    if (kept.isEmpty())
        return QStringLiteral("0");

    // The share of the documents' months kept tells SQLite how much of each kind the range
    // holds: a wide one is better read in the list's own order than sorted.
    int keptMonths = 0;
    for (const Months& months : qAsConst(kept))
        keptMonths += months.end - months.first;
    const QString share = QString::number(double(keptMonths) / (end - first), 'f', 4);

    QString sql = QStringLiteral("(likelihood(_date_put_ >= ") + firstDayOf(kept.first().first)
        + QStringLiteral(", ") + share + QLatin1Char(')');
    // After the year 9999 no day sorts as its text.
    if (kept.last().end <= lastYear * 12 + 11)
        sql += QStringLiteral(" AND _date_put_ < ") + firstDayOf(kept.last().end);
    for (int gap = 1; gap < kept.size(); ++gap)
        sql += QStringLiteral(" AND (_date_put_ < ") + firstDayOf(kept.at(gap - 1).end)
            + QStringLiteral(" OR _date_put_ >= ") + firstDayOf(kept.at(gap).first) + QLatin1Char(')');
    return sql + QLatin1Char(')');
}
