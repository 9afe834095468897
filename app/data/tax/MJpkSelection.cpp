#include "data/tax/MJpkSelection.h"

#include "data/tax/MJpkKinds.h"
#include "data/tax/MTaxPoint.h"
#include "data/tax/MTaxRows.h"

#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include <numeric>

MJpkSelection::MJpkSelection(const QList<int>& ids, int idSeller, const QDate& from, const QDate& to, int idCurrency,
                             File file)
{
    select(ids, idSeller, from, to, idCurrency, file);
}

MJpkSelection::MJpkSelection(const QList<int>& ids)
{
    select(ids, -1, QDate(), QDate(), 0, File::Vat);
}

void MJpkSelection::select(const QList<int>& ids, int idSeller, const QDate& from, const QDate& to, int idCurrency,
                           File file)
{
    m_file = file;
    const bool period = from.isValid() && to.isValid();
    const MTaxPoint::Rule rule = file == File::Vat ? MTaxPoint::Rule::TaxPoint : MTaxPoint::Rule::IssueDay;
    QSqlQuery query;
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT i.id, i.invoice_kind, i.id_currency, i.is_cancelled, i.id_seller_base, %1, "
                                 "%2, %3 FROM invoice i WHERE i.id IN (%4) ORDER BY i.id")
                      .arg(period ? MTaxPoint::inPeriodSql(rule, QStringLiteral("i")) : QStringLiteral("1"),
                           MTaxRows::inPlnSql(QStringLiteral("i")), MTaxPoint::otherThanIssueSql(QStringLiteral("i")),
                           idListText(ids)));
    if (period)
        MTaxPoint::bindPeriod(query, from, to);
    if (!query.exec())
        return;
    while (query.next()) {
        const int currency = query.value(2).toInt();
        if (currency != idCurrency && file == File::Fa)
            continue;
        // Another seller's or another period's document would not be in the file
        // anyway: only that is said of it.
        Reason reason = ReasonCount;
        if (idSeller >= 0 && query.value(4).toInt() != idSeller)
            reason = Seller;
        else if (query.value(5).toInt() != 1)
            reason = Period;
        else if (!MJpkKinds::isExported(query.value(1).toInt()))
            reason = Kind;
        else if (file == File::Vat && query.value(6).toInt() != 1)
            reason = NoRating;
        else if (query.value(3).toInt() != 0)
            reason = Cancelled;
        if (reason != ReasonCount) {
            ++m_leftOut[reason];
            continue;
        }
        m_ids << query.value(0).toInt();
        if (file == File::Vat && query.value(7).toInt() == 1)
            ++m_takenByOtherDay;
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
    return texts.isEmpty() ? QStringLiteral("0") : texts.join(QLatin1Char(','));
}

int MJpkSelection::leftOutCount() const
{
    return std::accumulate(m_leftOut.cbegin(), m_leftOut.cend(), 0);
}

int MJpkSelection::takenByOtherDay() const
{
    return m_takenByOtherDay;
}

QString MJpkSelection::leftOutReasons() const
{
    const std::array<QString, ReasonCount> texts{
        tr("faktury proforma, duplikaty, rachunki i faktury RR"), tr("brak kursu waluty"), tr("dokumenty anulowane"), tr("dokumenty innego sprzedawcy"),
        m_file == File::Vat ? tr("data sprzedaży lub wystawienia poza okresem") : tr("data wystawienia poza okresem")};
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
