#pragma once

#include <QString>
#include <QVector>

// The issue dates that a document list's unchecked years and months leave shown, as one
// range of the list's day `_date_put_` (strftime('%Y-%m-%d', i.date_put), which the index
// on the kind and that day holds) with the unchecked months inside it cut out. A month or
// year is left out, as before, only when it is unchecked: the range runs from the first to
// the last month of the list's documents that is not, so that a list of one month reads
// that month from the index instead of testing every document of its kinds.
class MIssueDateRanges
{
public:
    void uncheckYear(int year);
    void uncheckMonth(int year, int month);
    // No year or month unchecked: the list needs no condition on its dates.
    bool isEmpty() const { return m_unchecked.isEmpty(); }

    // The condition for the documents of list `viewKind` (7 sales, 8 purchases); their first
    // and last day are read from the index, one look-up for each end of each kind.
    QString condition(int viewKind) const;
    // The condition for documents issued from `firstDay` to `lastDay` ("yyyy-MM-dd"; empty
    // when there are none): "0" when every month of theirs is left out.
    QString condition(const QString& firstDay, const QString& lastDay) const;

private:
    // Months counted from year 0: year * 12 + month - 1; each range holds [first, end).
    struct Months
    {
        int first;
        int end;
    };
    QVector<Months> m_unchecked;
};
