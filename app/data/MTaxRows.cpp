/*
 * Builds the SQL of one document's VAT rows by filling placeholders in fixed SELECT templates and
 * joining them with UNION ALL. part() puts the document's id placeholder in and turns each
 * {netto}, {vat} and {brutto} into a column through amount(). Under the Tax basis, amount() picks
 * the _rating_ twin for a document in a foreign currency. marginPart() does the same for margin
 * lines. documentSql() picks the templates by basis, and each template filters by invoice_kind
 * itself, so a document gets rows only from the templates its kind passes.
 */
#include "data/MTaxRows.h"

namespace {

// {id} is the document's placeholder, {notWhole} the kinds not counted whole;
// {netto} and the like are the amount columns as the basis reads them.
const char* const wholeSql = R"SQL(
SELECT isv.id_vat AS id_vat, {netto} AS netto, {vat} AS vat, {brutto} AS brutto
FROM invoice_summary_vat isv JOIN invoice i ON i.id = isv.id_invoice
WHERE isv.id_invoice = {id} AND i.invoice_kind NOT IN ({notWhole})
)SQL";

// Used only under the tax bases, always with the _part columns, so an advance invoice counts what
// was received rather than its whole amounts.
const char* const receivedSql = R"SQL(
SELECT isv.id_vat, {netto}, {vat}, {brutto}
FROM invoice_summary_vat isv JOIN invoice i ON i.id = isv.id_invoice
WHERE isv.id_invoice = {id} AND i.invoice_kind IN (19, 20)
)SQL";

// Each joined advance's summary row is negated, so summing by rate subtracts it from the final
// invoice. The amounts are filled from the advance's own rows (alias a), and its own id_currency
// decides the rating column, not the final invoice's.
const char* const advancesTakenOffSql = R"SQL(
SELECT a.id_vat AS id_vat, -{netto} AS netto, -{vat} AS vat, -{brutto} AS brutto
FROM invoice i
JOIN invoice_join j ON j.id_invoice = i.id
JOIN invoice advance ON advance.id = j.id_invoice_join
JOIN invoice_summary_vat a ON a.id_invoice = advance.id
WHERE i.id = {id} AND i.invoice_kind IN (23, 24) AND advance.invoice_kind IN (19, 20) AND advance.is_cancelled = 0
)SQL";

// The margin of a line is its gross margin per unit times its quantity, as
// the line's VAT was computed from it; in PLN at the document's rating when
// {rated} holds, as the save converts it.
const char* const marginSql = R"SQL(
SELECT IFNULL((SELECT MIN(v.id) FROM vat v WHERE v.name = p.vat_text), 0),
    round_cents({margin} - {lineVat}), {lineVat}, {margin}
FROM invoice_product_misc pm
JOIN invoice_product p ON p.id = pm.id_product
JOIN invoice i ON i.id = pm.id_invoice
LEFT JOIN invoice_currency_rating cr ON cr.id = i.id_currency_rating
WHERE pm.id_invoice = {id} AND i.invoice_kind IN (27, 28)
)SQL";

// Column `column` of `alias` as the basis counts it: the tax counts a document
// in a foreign currency (alias `document`) by the column's twin in PLN.
QString amount(MTaxRows::Basis basis, const QString& alias, const QString& column, const QString& document)
{
    const QString own = alias + QLatin1Char('.') + column;
    if (basis != MTaxRows::Basis::Tax)
        return own;
    // Worked example: column netto_part_price under Tax, alias isv, document i gives "CASE WHEN
    // i.id_currency > 0 THEN isv.netto_part_rating_price ELSE isv.netto_part_price END".
    QString rating = column;
    rating.replace(QLatin1String("_price"), QLatin1String("_rating_price"));
    return QStringLiteral("CASE WHEN %1.id_currency > 0 THEN %2.%3 ELSE %4 END").arg(document, alias, rating, own);
}

QString part(const char* sql, const QString& idName, MTaxRows::Basis basis, const QString& alias,
             const QString& document, const QString& columnPart)
{
    // Every {id} is replaced, so a template may name the document more than once.
    QString text = QString::fromLatin1(sql).trimmed().replace(QLatin1String("{id}"), idName);
    for (const char* name : {"netto", "vat", "brutto"}) {
        // columnPart goes between the name and _price: empty gives netto_price, "_part" gives
        // netto_part_price.
        const QString column = QLatin1String(name) + columnPart + QStringLiteral("_price");
        text.replace(QLatin1Char('{') + QLatin1String(name) + QLatin1Char('}'), amount(basis, alias, column, document));
    }
    return text;
}

QString marginPart(const QString& idName, MTaxRows::Basis basis)
{
    // The line's margin is its quantity times its gross profit per unit, rounded by round_cents.
    QString margin = QStringLiteral("round_cents(pm.amount * p.profit_brutto)");
    QString lineVat = QStringLiteral("pm.vat_price");
    if (basis == MTaxRows::Basis::Tax) {
        // In a foreign currency the unrounded product is converted at currency_value per
        // currency_amount_from and only then rounded. CAST to REAL keeps SQLite from dividing as
        // integers. For example, 2 × 10.00 at 4.30 per 1 gives 86.00.
        margin = QStringLiteral("CASE WHEN i.id_currency > 0 THEN round_cents((pm.amount * p.profit_brutto * "
                                "CAST(cr.currency_value AS REAL)) / cr.currency_amount_from) ELSE %1 END")
                     .arg(margin);
        // The line's VAT comes already converted from its rating column, matching the converted
        // margin it is subtracted from.
        lineVat = QStringLiteral("CASE WHEN i.id_currency > 0 THEN pm.vat_rating_price ELSE pm.vat_price END");
    }
    return QString::fromLatin1(marginSql)
        .trimmed()
        .replace(QLatin1String("{id}"), idName)
        .replace(QLatin1String("{margin}"), margin)
        .replace(QLatin1String("{lineVat}"), lineVat);
}

} // namespace

// Currency 0 stands for PLN both as the document's own currency and as the target of its stored
// rating.
QString MTaxRows::inPlnSql(const QString& alias)
{
    return QStringLiteral("(%1.id_currency = 0 OR EXISTS (SELECT 1 FROM invoice_currency_rating cr "
                          "WHERE cr.id = %1.id_currency_rating AND cr.id_currency_to = 0))")
        .arg(alias);
}

QString MTaxRows::advancesSql(const QString& idName)
{
    // Always Basis::Invoice: the advances' plain _part columns, with no conversion to PLN.
    return part(advancesTakenOffSql, idName, Basis::Invoice, QStringLiteral("a"), QStringLiteral("advance"),
                QStringLiteral("_part"));
}

QString MTaxRows::documentSql(Basis basis, const QString& idName)
{
    // Tax and TaxInCurrency share the same rules; only amount() tells them apart, by which columns
    // it reads.
    const bool tax = basis != Basis::Invoice;
    const QString isv = QStringLiteral("isv");
    const QString i = QStringLiteral("i");
    QString sql = part(wholeSql, idName, basis, isv, i, QString())
                      .replace(QLatin1String("{notWhole}"), tax ? QStringLiteral("19, 20, 27, 28") : QStringLiteral("-1"));
    if (tax)
        sql += QStringLiteral(" UNION ALL ") + part(receivedSql, idName, basis, isv, i, QStringLiteral("_part"));
    // The advances are taken off under every basis, so a final invoice is reduced in JPK_FA too.
    sql += QStringLiteral(" UNION ALL ")
           + part(advancesTakenOffSql, idName, basis, QStringLiteral("a"), QStringLiteral("advance"),
                  QStringLiteral("_part"));
    if (tax)
        sql += QStringLiteral(" UNION ALL ") + marginPart(idName, basis);
    return sql;
}
