/*
 * Picks, from the documents chosen for a JPK file, those the file takes, and counts the rest by
 * why they were left out. The constructor reads all the chosen invoices in one query and tests
 * each against the checks in a fixed order. The first check a document fails is the one its count
 * goes under. The texts for the user are built from those counts. The period test runs in SQL with
 * MRegisterData's whole-day bounds, so it matches the register's rule.
 */
#include "data/MJpkSelection.h"

#include "data/MJpkKinds.h"
#include "data/MRegisterData.h"

#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include <numeric>

MJpkSelection::MJpkSelection(const QList<int>& ids, int idSeller, const QDate& from, const QDate& to, int idCurrency,
                             OtherCurrencies otherCurrencies)
{
    QSqlQuery query;
    query.setForwardOnly(true);
    // The last column is 1 when date_put lies in the period. It is 0 when it does not and NULL
    // when date_put is NULL, and both of those give the Period reason.
    query.prepare(QStringLiteral("SELECT i.id, i.invoice_kind, i.id_currency, i.is_cancelled, i.id_seller_base, "
                                 "i.date_put >= :from AND i.date_put <= :to FROM invoice i WHERE i.id IN (")
                  + idListText(ids) + QStringLiteral(") ORDER BY i.id"));
    query.bindValue(QStringLiteral(":from"), MRegisterData::periodStart(from));
    query.bindValue(QStringLiteral(":to"), MRegisterData::periodEnd(to));
    // When the query fails, the selection stays empty: ids() gives nothing and leftOutCount()
    // gives 0.
    if (!query.exec())
        return;
    while (query.next()) {
        const int currency = query.value(2).toInt();
        // With OwnFiles, a document in another currency is skipped without being counted, because
        // it goes to a file of its own.
        if (currency != idCurrency && otherCurrencies == OtherCurrencies::OwnFiles)
            continue;
        // ReasonCount marks "taken". Only the first failed check counts, so a cancelled document
        // in another currency counts under Currency alone.
        Reason reason = ReasonCount;
        if (!MJpkKinds::isExported(query.value(1).toInt()))
            reason = Kind;
        else if (currency != idCurrency)
            reason = Currency;
        else if (query.value(3).toInt() != 0)
            reason = Cancelled;
        else if (query.value(4).toInt() != idSeller)
            reason = Seller;
        else if (query.value(5).toInt() != 1)
            reason = Period;
        if (reason == ReasonCount)
            m_ids << query.value(0).toInt();
        else
            ++m_leftOut[reason];
    }
}

const QList<int>& MJpkSelection::ids() const
{
    return m_ids;
}

QString MJpkSelection::idListText() const
{
    return idListText(m_ids);
}

QString MJpkSelection::idListText(const QList<int>& ids)
{
    QStringList texts;
    for (int id : ids)
        texts << QString::number(id);
    // "0" keeps the IN clause valid when the list is empty.
    return texts.isEmpty() ? QStringLiteral("0") : texts.join(QLatin1Char(','));
}

int MJpkSelection::leftOutCount() const
{
    return std::accumulate(m_leftOut.cbegin(), m_leftOut.cend(), 0);
}

QString MJpkSelection::leftOutReasons() const
{
    // The texts are in the order of the Reason enum, because they are indexed by it. For example,
    // counts {0,0,1,0,2} give "dokumenty anulowane: 1, data wystawienia poza okresem: 2".
    const std::array<QString, ReasonCount> texts{
        tr("faktury proforma, duplikaty, rachunki i faktury RR"), tr("dokumenty w innej walucie"),
        tr("dokumenty anulowane"), tr("dokumenty innego sprzedawcy"), tr("data wystawienia poza okresem")};
    QStringList parts;
    for (int reason = 0; reason < ReasonCount; ++reason) {
        if (m_leftOut[reason] > 0)
            parts << texts[reason] + QStringLiteral(": ") + QString::number(m_leftOut[reason]);
    }
    return parts.join(QStringLiteral(", "));
}

QString MJpkSelection::leftOutReasonsInBrackets() const
{
    const QString reasons = leftOutReasons();
    return reasons.isEmpty() ? QString() : QStringLiteral(" (") + reasons + QLatin1Char(')');
}
