#include "data/tax/MFinalRemainder.h"

#include "data/documents/MDocKinds.h"
#include "data/tax/MTaxRows.h"

#include <QSqlQuery>
#include <QVariant>

namespace {

// The document a final correction corrects; 0 for any other document.
int correctedId(int id)
{
    QSqlQuery query;
    if (query.exec(QStringLiteral("SELECT invoice_kind, id_parent_invoice FROM invoice WHERE id = ") + QString::number(id))
        && query.next() && MDocKinds::isSalesCorrection(query.value(0).toInt()))
        return query.value(1).toInt();
    return 0;
}

QVariantList values(const QString& sql, int columns)
{
    QVariantList result;
    QSqlQuery query;
    query.setForwardOnly(true);
    if (!query.exec(sql))
        return result;
    while (query.next()) {
        for (int c = 0; c < columns; ++c)
            result << query.value(c);
    }
    return result;
}

// The remainder's rows as `basis` counts them.
QString remainderSql(MTaxRows::Basis basis, int id, bool negated)
{
    const QString sign = negated ? QStringLiteral("-") : QString();
    return QStringLiteral("SELECT %1r.netto AS _netto_price_, v.name AS _vat_name_, %1r.vat AS _vat_price_, "
                          "%1r.brutto AS _brutto_price_, v.kind AS _vat_kind_, v.val AS _vat_val_ "
                          "FROM invoice f JOIN (%2) r LEFT JOIN vat v ON v.id = r.id_vat "
                          "WHERE f.id = %3 AND f.invoice_kind IN (23, 24) ")
        .arg(sign, MTaxRows::documentSql(basis, QString::number(id)), QString::number(id));
}

// The rows in the document's currency, with the column _vat_pln_price_ added: the VAT
// as the register counts it, in PLN for a document in a foreign currency, which
// rows of their own carry beside the others' zeros.
QString withVatInPln(int id, bool negated)
{
    return QStringLiteral("SELECT _netto_price_, _vat_name_, _vat_price_, 0 AS _vat_pln_price_, _brutto_price_, "
                          "_vat_kind_, _vat_val_ FROM (%1) UNION ALL SELECT 0, _vat_name_, 0, _vat_price_, 0, "
                          "_vat_kind_, _vat_val_ FROM (%2)")
        .arg(remainderSql(MTaxRows::Basis::TaxInCurrency, id, negated),
             remainderSql(MTaxRows::Basis::Tax, id, negated));
}

// The rows of `id`, and for a correction the negated rows of the document it corrects.
QString documentAndParent(int id, int parent)
{
    QString sql = withVatInPln(id, false);
    if (parent > 0)
        sql += QStringLiteral(" UNION ALL ") + withVatInPln(parent, true);
    return sql;
}

} // namespace

QString MFinalRemainder::select(int id, bool negated)
{
    return remainderSql(MTaxRows::Basis::TaxInCurrency, id, negated);
}

QVariantList MFinalRemainder::rows(int id)
{
    return values(QStringLiteral("SELECT _vat_name_, round_cents(SUM(_netto_price_)), round_cents(SUM(_vat_price_)), "
                                 "round_cents(SUM(_vat_pln_price_)), round_cents(SUM(_brutto_price_)) FROM (")
                      + documentAndParent(id, correctedId(id))
                      + QStringLiteral(") GROUP BY _vat_name_ ORDER BY MAX(_vat_kind_) DESC, MAX(_vat_val_)"),
                  5);
}

QVariantList MFinalRemainder::total(int id)
{
    const int parent = correctedId(id);
    const QString paid = QStringLiteral("IFNULL((SELECT brutto_part FROM invoice WHERE id = %1), 0)");
    return values(QStringLiteral("SELECT round_cents(IFNULL(SUM(_netto_price_), 0)), "
                                 "round_cents(IFNULL(SUM(_vat_price_), 0)), round_cents(IFNULL(SUM(_brutto_price_), 0)), "
                                 "round_cents(IFNULL(SUM(_brutto_price_), 0) - ")
                      + paid.arg(id) + QStringLiteral(" + ") + paid.arg(parent)
                      + QStringLiteral("), round_cents(IFNULL(SUM(_vat_pln_price_), 0)) FROM (")
                      + documentAndParent(id, parent) + QLatin1Char(')'),
                  5);
}
