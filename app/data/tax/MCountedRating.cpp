#include "data/tax/MCountedRating.h"

#include "data/tax/MTaxRows.h"

#include <QSqlQuery>
#include <QVariant>

namespace {

QVariantList values(const QString& sql, int id, int columns)
{
    QVariantList result;
    QSqlQuery query;
    query.setForwardOnly(true);
    query.prepare(sql);
    query.bindValue(QStringLiteral(":id"), id);
    if (!query.exec())
        return result;
    while (query.next()) {
        for (int column = 0; column < columns; ++column)
            result << query.value(column);
    }
    return result;
}

// The stored amounts of the document, or, where the tax converts its lines
// anew, the converted ones: the one branch gives rows only where the other gives none.
QString storedOrConverted(const QString& stored, const QString& converted)
{
    return QStringLiteral("%1 AND NOT EXISTS (SELECT 1 FROM invoice c WHERE c.id = :id AND %2) UNION ALL %3")
        .arg(stored, MTaxRows::convertedLinesSql(QStringLiteral("c")), converted);
}

} // namespace

int MCountedRating::ratingId(int id)
{
    const QVariantList row = values(QStringLiteral("SELECT %1 FROM invoice i WHERE i.id = :id")
                                        .arg(MTaxRows::ratingIdSql(QStringLiteral("i"))),
                                    id, 1);
    return row.isEmpty() ? 0 : row.first().toInt();
}

QVariantList MCountedRating::lineVat(int id)
{
    return values(QStringLiteral("WITH converted AS (%1) SELECT id, vat FROM (")
                          .arg(MTaxRows::recomputedLinesSql(QStringLiteral(":id")))
                      + storedOrConverted(QStringLiteral("SELECT pm.id AS id, pm.vat_rating_price AS vat "
                                                         "FROM invoice_product_misc pm WHERE pm.id_invoice = :id"),
                                          QStringLiteral("SELECT id, vat_rating FROM converted"))
                      + QStringLiteral(") ORDER BY id"),
                  id, 2);
}

QVariantList MCountedRating::rateVat(int id)
{
    return values(QStringLiteral("WITH converted AS (%1) SELECT v.name, round_cents(SUM(r.vat)) FROM (")
                          .arg(MTaxRows::recomputedSql(QStringLiteral(":id")))
                      + storedOrConverted(QStringLiteral("SELECT s.id_vat AS id_vat, s.vat_rating_price AS vat "
                                                         "FROM invoice_summary_vat s WHERE s.id_invoice = :id"),
                                          QStringLiteral("SELECT id_vat, vat_rating FROM converted"))
                      + QStringLiteral(") r JOIN vat v ON v.id = r.id_vat GROUP BY v.name "
                                       "ORDER BY MAX(v.kind) DESC, MAX(v.val)"),
                  id, 2);
}
