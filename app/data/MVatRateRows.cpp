#include "data/MVatRateRows.h"

#include "data/MDocKinds.h"
#include "data/MTaxRows.h"

#include <QSqlDatabase>
#include <QVariant>

namespace {

// The rows of one document bound as `idName`, each rate summed; `sign` is ""
// or "-". Under the register's scope a document with hidden VAT counts only
// when its kind is `hiddenVatKind`.
QString documentRows(MVatRateRows::Scope scope, const char* sign, const QString& idName, int hiddenVatKind)
{
    QString sql = QStringLiteral("SELECT v.name AS _c1_, v.kind AS _c2_, v.val AS _c3_, %1r.netto AS _c4_, "
                                 "%1r.vat AS _c5_, %1r.brutto AS _c6_, r.id_vat AS _c7_ FROM invoice i "
                                 "JOIN (%2) r LEFT JOIN vat v ON r.id_vat = v.id WHERE i.id = %3 AND i.id_currency = 0")
                      .arg(QLatin1String(sign), MTaxRows::documentSql(MTaxRows::Basis::Tax, idName), idName);
    if (scope != MVatRateRows::Scope::AllRates)
        sql += QStringLiteral(" AND i.is_cancelled = 0");
    if (scope == MVatRateRows::Scope::Register) {
        sql += QStringLiteral(" AND v.kind IN (0,1) AND (i.hide_vat = 0 OR (i.hide_vat = 1 AND i.invoice_kind IN (%1)))")
                   .arg(hiddenVatKind);
    }
    return sql;
}

// One row per rate: by the VAT row, so that the summary rows and lines of one
// rate meet; a correction sums by the rate's name, as its parent's rows may
// name the rate by another row.
QString plainRows(MVatRateRows::Scope scope)
{
    return QStringLiteral("SELECT _c1_, _c2_, _c3_, SUM(_c4_), SUM(_c5_), SUM(_c6_) FROM (")
           + documentRows(scope, "", QStringLiteral(":id"), 27) + QStringLiteral(") GROUP BY _c7_");
}

QString correctionRows(MVatRateRows::Scope scope)
{
    return QStringLiteral("SELECT _t1_._c1_, _t1_._c2_, _t1_._c3_, SUM(_t1_._c4_), SUM(_t1_._c5_), SUM(_t1_._c6_) "
                          "FROM (")
           + documentRows(scope, "", QStringLiteral(":id"), 28) + QStringLiteral(" UNION ALL ")
           + documentRows(scope, "-", QStringLiteral(":id_parent"), 27)
           + QStringLiteral(") AS _t1_ GROUP BY _t1_._c1_");
}

} // namespace

MVatRateRows::MVatRateRows(Scope scope)
{
    const QSqlDatabase db = QSqlDatabase::database();
    m_plain = QSqlQuery(db);
    m_correction = QSqlQuery(db);
    for (QSqlQuery* query : {&m_plain, &m_correction})
        query->setForwardOnly(true);
    m_plain.prepare(plainRows(scope));
    m_correction.prepare(correctionRows(scope));
}

QSqlQuery& MVatRateRows::rows(int id, int kind, int idParent)
{
    if (MDocKinds::isSalesCorrection(kind)) {
        m_correction.bindValue(QStringLiteral(":id"), id);
        m_correction.bindValue(QStringLiteral(":id_parent"), idParent);
        return m_correction;
    }
    m_plain.bindValue(QStringLiteral(":id"), id);
    return m_plain;
}
