#include "data/tax/MVatRateRows.h"

#include "data/documents/MDocKinds.h"

#include <QSqlDatabase>
#include <QStringList>
#include <QVariant>

namespace {

// The rows of one document bound as `idName`, each rate summed; `sign` is ""
// or "-". The tax scopes name every row of a
// reverse-charge document "o.o.", as the tax on it is the buyer's whatever
// rate its lines carry, and count it as one rate.
QString documentRows(MVatRateRows::Scope scope, MTaxRows::Basis basis, const char* sign, const QString& idName,
                     const QString& recomputed, const QString& partTaken = QStringLiteral("1"),
                     const QString& restTaken = QStringLiteral("1"))
{
    const bool tax = scope != MVatRateRows::Scope::AllRates;
    const QString reverse = QStringLiteral("i.invoice_kind IN (15, 16)");
    // The rate's name, kind and value, and what its rows are summed by.
    QStringList rate{QStringLiteral("v.name"), QStringLiteral("v.kind"), QStringLiteral("v.val"),
                     QStringLiteral("r.id_vat")};
    if (tax) {
        const QStringList reverseRate{QStringLiteral("'o.o.'"), QStringLiteral("4"), QStringLiteral("0"),
                                      QStringLiteral("-1")};
        for (int column = 0; column < rate.size(); ++column) {
            rate[column] =
                QStringLiteral("CASE WHEN %1 THEN %2 ELSE %3 END").arg(reverse, reverseRate[column], rate[column]);
        }
    }
    QString sql = QStringLiteral("SELECT %4 AS _c1_, %5 AS _c2_, %6 AS _c3_, %1r.netto AS _c4_, "
                                 "%1r.vat AS _c5_, %1r.brutto AS _c6_, %7 AS _c7_ FROM invoice i "
                                 "JOIN (%2) r LEFT JOIN vat v ON r.id_vat = v.id WHERE i.id = %3")
                      .arg(QLatin1String(sign),
                           MTaxRows::documentSql(basis, idName, recomputed, partTaken, restTaken),
                           idName, rate[0],
                           rate[1], rate[2], rate[3]);
    if (tax) {
        sql += QStringLiteral(" AND i.is_cancelled = 0 AND ") + MTaxRows::inPlnSql(QStringLiteral("i"));
    } else {
        sql += QStringLiteral(" AND i.id_currency = 0");
    }
    if (scope == MVatRateRows::Scope::Register) {
        // "nd." is outside the tax, and JPK_VAT has no field for it.
        sql += QStringLiteral(" AND (v.kind IN (0,1,3,4) OR %1)").arg(reverse);
    }
    return sql;
}

// The three amounts of a rate summed. The tax counts in whole cents, so that
// the differences of a correction without a change are zero, not a trace of
// the sum's rounding.
QString sums(MVatRateRows::Scope scope, const QString& prefix)
{
    QStringList columns;
    for (const char* column : {"_c4_", "_c5_", "_c6_"}) {
        const QString sum = QStringLiteral("SUM(%1%2)").arg(prefix, QLatin1String(column));
        columns << (scope == MVatRateRows::Scope::AllRates ? sum : QStringLiteral("round_cents(%1)").arg(sum));
    }
    return columns.join(QStringLiteral(", "));
}

// One row per rate: by the VAT row, so that the summary rows and lines of one
// rate meet; a correction sums by the rate's name, as its parent's rows may
// name the rate by another row.
// The corrections converted anew, as tables of the statement's WITH clause,
// one per placeholder of `idNames`, named `recomputed` + its index.
QString recomputedTables(const QStringList& idNames)
{
    QStringList tables;
    for (int index = 0; index < idNames.size(); ++index) {
        tables << QStringLiteral("recomputed%1 AS (%2)")
                      .arg(index)
                      .arg(MTaxRows::recomputedSql(idNames[index]));
    }
    return QStringLiteral("WITH ") + tables.join(QStringLiteral(", ")) + QLatin1Char(' ');
}

QString plainRows(MVatRateRows::Scope scope, MTaxRows::Basis basis)
{
    return recomputedTables({QStringLiteral(":id")})
           + QStringLiteral("SELECT _c1_, _c2_, _c3_, %1 FROM (").arg(sums(scope, QString()))
           + documentRows(scope, basis, "", QStringLiteral(":id"), QStringLiteral("recomputed0"),
                          QStringLiteral(":cash_part = 1"), QStringLiteral(":cash_rest = 1"))
           + QStringLiteral(") GROUP BY _c7_");
}

QString correctionRows(MVatRateRows::Scope scope, MTaxRows::Basis basis)
{
    return recomputedTables({QStringLiteral(":id"), QStringLiteral(":id_parent")})
           + QStringLiteral("SELECT _t1_._c1_, _t1_._c2_, _t1_._c3_, %1 FROM (").arg(sums(scope, QStringLiteral("_t1_.")))
           + documentRows(scope, basis, "", QStringLiteral(":id"), QStringLiteral("recomputed0"))
           + QStringLiteral(" UNION ALL ")
           + documentRows(scope, basis, "-", QStringLiteral(":id_parent"), QStringLiteral("recomputed1"))
           + QStringLiteral(") AS _t1_ GROUP BY _t1_._c1_");
}

} // namespace

MVatRateRows::MVatRateRows(Scope scope, MTaxRows::Basis basis, const QSqlDatabase& db)
    : m_plain(db)
    , m_correction(db)
{
    for (QSqlQuery* query : {&m_plain, &m_correction})
        query->setForwardOnly(true);
    m_plain.prepare(plainRows(scope, basis));
    m_correction.prepare(correctionRows(scope, basis));
}

QSqlQuery& MVatRateRows::rows(int id, int kind, int idParent, const MTaxPoint::Shares& shares)
{
    if (MDocKinds::isSalesCorrection(kind)) {
        m_correction.bindValue(QStringLiteral(":id"), id);
        m_correction.bindValue(QStringLiteral(":id_parent"), idParent);
        return m_correction;
    }
    m_plain.bindValue(QStringLiteral(":id"), id);
    m_plain.bindValue(QStringLiteral(":cash_part"), shares.part ? 1 : 0);
    m_plain.bindValue(QStringLiteral(":cash_rest"), shares.rest ? 1 : 0);
    return m_plain;
}
