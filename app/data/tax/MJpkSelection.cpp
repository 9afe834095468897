#include "data/tax/MJpkSelection.h"

#include "data/db/MSqlErrorText.h"
#include "data/db/MSqlTransaction.h"
#include "data/tax/MJpkKinds.h"
#include "data/tax/MTaxRows.h"

#include <QSqlError>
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

MJpkSelection::MJpkSelection(const QList<int>& ids, const QSqlDatabase& db)
    : m_db(db)
{
    select(ids, -1, QDate(), QDate(), 0, File::Vat);
}

void MJpkSelection::select(const QList<int>& ids, int idSeller, const QDate& from, const QDate& to, int idCurrency,
                           File file)
{
    m_file = file;
    const bool period = from.isValid() && to.isValid();
    const bool taxPeriod = period && file == File::Vat;
    const MTaxPoint::Rule rule = file == File::Vat ? MTaxPoint::Rule::TaxPoint : MTaxPoint::Rule::IssueDay;
    const QString i = QStringLiteral("i");
    const QString none = QStringLiteral("0");
    QSqlQuery query(m_db.isValid() ? m_db : QSqlDatabase::database());
    query.setForwardOnly(true);
    const bool prepared = query.prepare(QStringLiteral("SELECT i.id, i.invoice_kind, IFNULL(d.id_currency, i.id_currency), i.is_cancelled, "
                                 "IFNULL(d.id_seller_base, i.id_seller_base), %1, %2, %3, %4, %5, %6, %7, %10, %11 "
                                 "FROM invoice i %9 WHERE i.id IN (%8) ORDER BY i.id")
                      .arg(period ? MTaxPoint::inPeriodSql(rule, i) : QStringLiteral("1"), MTaxRows::inPlnSql(i),
                           taxPeriod ? MTaxPoint::otherThanIssueSql(i) : none,
                           taxPeriod ? MTaxPoint::partInPeriodSql(i) : QStringLiteral("1"),
                           taxPeriod ? MTaxPoint::restInPeriodSql(i) : QStringLiteral("1"),
                           taxPeriod ? MTaxPoint::paidWithoutDaySql(i) : none,
                           taxPeriod ? MTaxPoint::awaitingPaymentSql(i) : none, idListText(ids),
                           duplicatedJoinSql(i, QStringLiteral("d")))
                      .arg(taxPeriod ? MTaxPoint::supplyAdvanceSql(i) : none,
                           taxPeriod ? MTaxPoint::bySupplyDeadlineSql(i) : none));
    if (period)
        MTaxPoint::bindPeriod(query, from, to);
    // A statement SQLite refuses to prepare says why there, not when it is run.
    if (!m_db.isValid())
        m_error = prepared ? MSqlTransaction::exec(query) : MSqlErrorText::reason(query.lastError());
    else if (!prepared || !query.exec())
        m_error = MSqlErrorText::reasonBesideWindow(query.lastError());
    QList<int> taken;
    QHash<int, MTaxPoint::Shares> shares;
    std::array<int, ReasonCount> leftOut{};
    int takenByOtherDay = 0;
    int takenBySupplyDeadline = 0;
    while (m_error.isEmpty() && query.next()) {
        const int currency = query.value(2).toInt();
        if (currency != idCurrency && file == File::Fa)
            continue;
        // Another seller's document would not be in the file anyway, nor one of
        // a kind the file never takes: only that is said of it; then what keeps
        // it out of this period, before what would keep it out of any.
        Reason reason = ReasonCount;
        if (idSeller >= 0 && query.value(4).toInt() != idSeller)
            reason = Seller;
        else if (!MJpkKinds::isExported(query.value(1).toInt()))
            reason = Kind;
        else if (query.value(12).toInt() == 1)
            reason = SupplyAdvance;
        else if (query.value(5).toInt() != 1 && query.value(10).toInt() != 1 && query.value(11).toInt() != 1)
            reason = Period;
        else if (file == File::Vat && query.value(6).toInt() != 1)
            reason = NoRating;
        else if (query.value(3).toInt() != 0)
            reason = Cancelled;
        else if (query.value(10).toInt() == 1)
            reason = CashNoPayDay;
        else if (query.value(11).toInt() == 1 && query.value(5).toInt() != 1)
            reason = CashUnpaid;
        if (reason != ReasonCount) {
            ++leftOut[reason];
            continue;
        }
        const int id = query.value(0).toInt();
        taken << id;
        MTaxPoint::Shares documentShares;
        documentShares.part = query.value(8).toInt() == 1;
        documentShares.rest = query.value(9).toInt() == 1;
        shares.insert(id, documentShares);
        if (query.value(7).toInt() == 1 && query.value(13).toInt() == 1)
            ++takenBySupplyDeadline;
        else if (query.value(7).toInt() == 1)
            ++takenByOtherDay;
    }
    if (m_error.isEmpty() && query.lastError().isValid())
        m_error = MSqlErrorText::reason(query.lastError());
    query.finish();
    if (!m_error.isEmpty())
        return;
    m_ids = taken;
    m_shares = shares;
    m_leftOut = leftOut;
    m_takenByOtherDay = takenByOtherDay;
    m_takenBySupplyDeadline = takenBySupplyDeadline;
}

QString MJpkSelection::error() const
{
    return m_error;
}

MTaxPoint::Shares MJpkSelection::shares(int id) const
{
    return m_shares.value(id);
}

const QList<int>& MJpkSelection::ids() const
{
    return m_ids;
}

QString MJpkSelection::idListText() const
{
    return idListText(m_ids);
}

QString MJpkSelection::duplicatedJoinSql(const QString& alias, const QString& duplicated)
{
    // A duplicate's own row holds no seller and no currency: those of the
    // document it duplicates stand for them.
    return QStringLiteral("LEFT JOIN invoice %2 ON %2.id = %1.id_parent_invoice AND %1.invoice_kind IN "
                          "(5, 6, 7, 8, 10, 13, 14, 17, 18, 21, 22, 25, 26, 29, 30)")
        .arg(alias, duplicated);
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

int MJpkSelection::takenBySupplyDeadline() const
{
    return m_takenBySupplyDeadline;
}

QString MJpkSelection::leftOutReasons() const
{
    const std::array<QString, ReasonCount> texts{
        tr("faktury proforma, duplikaty, rachunki i faktury RR"), tr("brak kursu waluty"), tr("dokumenty anulowane"),
        tr("dokumenty innego sprzedawcy"),
        m_file == File::Vat ? tr("data sprzedaży lub wystawienia poza okresem") : tr("data wystawienia poza okresem"),
        tr("metoda kasowa: brak daty zapłaty"), tr("metoda kasowa: dokumenty niezapłacone"),
        tr("zaliczki na wewnątrzwspólnotową dostawę towarów")};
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
