#include "data/MTaxRows.h"

namespace {

// {id} is the document's placeholder, {whole} the kinds counted whole.
const char* const wholeSql = R"SQL(
SELECT isv.id_vat AS id_vat, isv.netto_price AS netto, isv.vat_price AS vat, isv.brutto_price AS brutto
FROM invoice_summary_vat isv JOIN invoice i ON i.id = isv.id_invoice
WHERE isv.id_invoice = {id} AND i.invoice_kind NOT IN ({notWhole})
)SQL";

const char* const receivedSql = R"SQL(
SELECT isv.id_vat, isv.netto_part_price, isv.vat_part_price, isv.brutto_part_price
FROM invoice_summary_vat isv JOIN invoice i ON i.id = isv.id_invoice
WHERE isv.id_invoice = {id} AND i.invoice_kind IN (19, 20)
)SQL";

const char* const advancesTakenOffSql = R"SQL(
SELECT a.id_vat AS id_vat, -a.netto_part_price AS netto, -a.vat_part_price AS vat, -a.brutto_part_price AS brutto
FROM invoice i
JOIN invoice_join j ON j.id_invoice = i.id
JOIN invoice advance ON advance.id = j.id_invoice_join
JOIN invoice_summary_vat a ON a.id_invoice = advance.id
WHERE i.id = {id} AND i.invoice_kind IN (23, 24) AND advance.invoice_kind IN (19, 20) AND advance.is_cancelled = 0
)SQL";

// The margin of a line is its gross margin per unit times its quantity, as
// the line's VAT was computed from it.
const char* const marginSql = R"SQL(
SELECT IFNULL((SELECT MIN(v.id) FROM vat v WHERE v.name = p.vat_text), 0),
    round_cents(round_cents(pm.amount * p.profit_brutto) - pm.vat_price), pm.vat_price,
    round_cents(pm.amount * p.profit_brutto)
FROM invoice_product_misc pm
JOIN invoice_product p ON p.id = pm.id_product
JOIN invoice i ON i.id = pm.id_invoice
WHERE pm.id_invoice = {id} AND i.invoice_kind IN (27, 28)
)SQL";

QString part(const char* sql, const QString& idName)
{
    return QString::fromLatin1(sql).trimmed().replace(QLatin1String("{id}"), idName);
}

} // namespace

QString MTaxRows::advancesSql(const QString& idName)
{
    return part(advancesTakenOffSql, idName);
}

QString MTaxRows::documentSql(Basis basis, const QString& idName)
{
    const bool tax = basis == Basis::Tax;
    QString sql = part(wholeSql, idName).replace(QLatin1String("{notWhole}"),
                                                 tax ? QStringLiteral("19, 20, 27, 28") : QStringLiteral("-1"));
    if (tax)
        sql += QStringLiteral(" UNION ALL ") + part(receivedSql, idName);
    sql += QStringLiteral(" UNION ALL ") + advancesSql(idName);
    if (tax)
        sql += QStringLiteral(" UNION ALL ") + part(marginSql, idName);
    return sql;
}
