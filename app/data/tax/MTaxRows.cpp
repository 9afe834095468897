#include "data/tax/MTaxRows.h"

#include "data/documents/MRecompute.h"
#include "data/tax/MTaxPoint.h"

#include <QStringList>

namespace {

// {id} is the document's placeholder, {notWhole} the kinds not counted whole;
// {netto} and the like are the amount columns as the basis reads them, and
// {stored} the condition that the tax may take the stored columns.
const char* const wholeSql = R"SQL(
SELECT isv.id_vat AS id_vat, {netto} AS netto, {vat} AS vat, {brutto} AS brutto
FROM invoice_summary_vat isv JOIN invoice i ON i.id = isv.id_invoice
WHERE isv.id_invoice = {id} AND i.invoice_kind NOT IN ({notWhole}) AND {stored}
)SQL";

const char* const receivedSql = R"SQL(
SELECT isv.id_vat, {netto}, {vat}, {brutto}
FROM invoice_summary_vat isv JOIN invoice i ON i.id = isv.id_invoice
WHERE isv.id_invoice = {id} AND i.invoice_kind IN (19, 20) AND {stored}
)SQL";

const char* const advancesTakenOffSql = R"SQL(
SELECT a.id_vat AS id_vat, -{netto} AS netto, -{vat} AS vat, -{brutto} AS brutto
FROM invoice i
JOIN invoice_join j ON j.id_invoice = i.id
JOIN invoice advance ON advance.id = j.id_invoice_join
JOIN invoice_summary_vat a ON a.id_invoice = advance.id
WHERE i.id = {id} AND i.invoice_kind IN (23, 24) AND advance.invoice_kind IN (19, 20) AND advance.is_cancelled = 0
    AND {stored}
)SQL";

// A VAT-MP invoice's share paid on a day of its own ({part}: the summary's part
// amounts), and the rest of it ({rest}: the whole amounts less the part where
// there is one), each where the caller takes it ({taken}).
const char* const cashShareSql = R"SQL(
SELECT isv.id_vat, {amounts}
FROM invoice_summary_vat isv JOIN invoice i ON i.id = isv.id_invoice
WHERE isv.id_invoice = {id} AND i.invoice_kind = 3 AND {taken}
)SQL";

// The margin of a line is its gross margin per unit times its quantity, as
// the line's VAT was computed from it; in PLN at the rating the document
// counts at when {rated} holds, as the save converts it.
const char* const marginSql = R"SQL(
SELECT IFNULL((SELECT MIN(v.id) FROM vat v WHERE v.name = p.vat_text), 0),
    round_cents({margin} - {lineVat}), {lineVat}, {margin}
FROM invoice_product_misc pm
JOIN invoice_product p ON p.id = pm.id_product
JOIN invoice i ON i.id = pm.id_invoice
LEFT JOIN invoice_currency_rating cr ON cr.id = {ratingId}
WHERE pm.id_invoice = {id} AND i.invoice_kind IN (27, 28)
)SQL";

// A final invoice in a foreign currency, and an advance correction at a rating
// other than its own: what its rows come to in the currency, converted rate by
// rate, net and VAT each, at the rating it counts at; {rows} are its rows in
// the currency, {converted} the documents concerned.
const char* const convertedSql = R"SQL(
SELECT r.id_vat AS id_vat,
    round_cents((SUM(r.netto) * CAST(cr.currency_value AS REAL)) / cr.currency_amount_from) AS netto,
    round_cents((SUM(r.vat) * CAST(cr.currency_value AS REAL)) / cr.currency_amount_from) AS vat,
    round_cents((SUM(r.netto) * CAST(cr.currency_value AS REAL)) / cr.currency_amount_from)
        + round_cents((SUM(r.vat) * CAST(cr.currency_value AS REAL)) / cr.currency_amount_from) AS brutto
FROM invoice i
JOIN invoice_currency_rating cr ON cr.id = {ratingId}
JOIN ({rows}) r
WHERE i.id = {id} AND {converted}
GROUP BY r.id_vat
)SQL";

// {a} is the document's alias.
const char* const ratingIdSqlText = R"SQL(
IFNULL((SELECT rated.id_currency_rating FROM invoice rated
        JOIN invoice_currency_rating rated_rating ON rated_rating.id = rated.id_currency_rating
        WHERE rated.id = {a}.id_parent_invoice AND {a}.invoice_kind IN (2, 4, 16, 20, 24, 28)
            AND {a}.id_currency > 0 AND rated.id_currency = {a}.id_currency AND rated_rating.id_currency_to = 0),
       {a}.id_currency_rating)
)SQL";

// That the document `alias` counts at another rating than its own.
QString otherRating(const QString& alias)
{
    return QStringLiteral("(%1 <> %2.id_currency_rating)").arg(MTaxRows::ratingIdSql(alias), alias);
}

// A final invoice in a foreign currency, or a correction at another rating
// than its own: the tax converts it anew; `kinds` are those of the rows in hand.
QString convertedAnew(const QString& alias, const QString& kinds)
{
    return QStringLiteral("(%1.id_currency > 0 AND (%1.invoice_kind IN (23, 24) OR (%1.invoice_kind IN (%2) AND %3)))")
        .arg(alias, kinds, otherRating(alias));
}

// How the rows are counted: by the tax rules or as the invoice stands, in PLN
// or in the document's currency, and whether an advance for an
// intra-Community supply, which has no tax point of its own, stays on its
// final invoice.
struct Counting
{
    bool tax = false;
    bool inPln = false;
    bool supplyAdvancesKept = false;
};

Counting counting(MTaxRows::Basis basis)
{
    Counting c;
    c.tax = basis != MTaxRows::Basis::Invoice;
    c.inPln = basis == MTaxRows::Basis::Tax || basis == MTaxRows::Basis::Period;
    c.supplyAdvancesKept = basis == MTaxRows::Basis::Period;
    return c;
}

// Column `column` of `alias` as counted: the tax in PLN counts a document in a
// foreign currency (alias `document`) by the column's twin in PLN.
QString amount(bool inPln, const QString& alias, const QString& column, const QString& document)
{
    const QString own = alias + QLatin1Char('.') + column;
    if (!inPln)
        return own;
    QString rating = column;
    rating.replace(QLatin1String("_price"), QLatin1String("_rating_price"));
    return QStringLiteral("CASE WHEN %1.id_currency > 0 THEN %2.%3 ELSE %4 END").arg(document, alias, rating, own);
}

QString part(const char* sql, const QString& idName, bool inPln, const QString& alias, const QString& document,
             const QString& columnPart, const QString& stored)
{
    QString text = QString::fromLatin1(sql)
                       .trimmed()
                       .replace(QLatin1String("{id}"), idName)
                       .replace(QLatin1String("{stored}"), stored);
    for (const char* name : {"netto", "vat", "brutto"}) {
        const QString column = QLatin1String(name) + columnPart + QStringLiteral("_price");
        text.replace(QLatin1Char('{') + QLatin1String(name) + QLatin1Char('}'), amount(inPln, alias, column, document));
    }
    return text;
}

// The two shares of a VAT-MP invoice, each where its condition holds.
QString cashShares(const QString& idName, bool inPln, const QString& partTaken, const QString& restTaken)
{
    const QString i = QStringLiteral("i");
    const QString isv = QStringLiteral("isv");
    const QString hasPart = MTaxPoint::hasCashPartSql(i);
    QStringList paidShare;
    QStringList restShare;
    for (const char* name : {"netto", "vat", "brutto"}) {
        const QString whole = amount(inPln, isv, QLatin1String(name) + QStringLiteral("_price"), i);
        const QString paid = amount(inPln, isv, QLatin1String(name) + QStringLiteral("_part_price"), i);
        paidShare << paid;
        restShare << QStringLiteral("%1 - CASE WHEN %2 THEN %3 ELSE 0 END").arg(whole, hasPart, paid);
    }
    auto share = [&](const QStringList& amounts, const QString& taken) {
        return QString::fromLatin1(cashShareSql)
            .trimmed()
            .replace(QLatin1String("{id}"), idName)
            .replace(QLatin1String("{amounts}"), amounts.join(QStringLiteral(", ")))
            .replace(QLatin1String("{taken}"), taken);
    };
    return share(paidShare, QStringLiteral("%1 AND (%2)").arg(hasPart, partTaken)) + QStringLiteral(" UNION ALL ")
           + share(restShare, restTaken);
}

QString marginPart(const QString& idName, bool inPln)
{
    QString margin = QStringLiteral("round_cents(pm.amount * p.profit_brutto)");
    QString lineVat = QStringLiteral("pm.vat_price");
    if (inPln) {
        margin = QStringLiteral("CASE WHEN i.id_currency > 0 THEN round_cents((pm.amount * p.profit_brutto * "
                                "CAST(cr.currency_value AS REAL)) / cr.currency_amount_from) ELSE %1 END")
                     .arg(margin);
        // The VAT in the margin as the save takes it, at the rating counted at.
        lineVat = QStringLiteral("CASE WHEN i.id_currency > 0 AND %1 "
                                 "THEN round_cents((%2) - round_cents((%2) * 100.0 / (100.0 + p.vat))) "
                                 "WHEN i.id_currency > 0 THEN pm.vat_rating_price ELSE pm.vat_price END")
                      .arg(otherRating(QStringLiteral("i")), margin);
    }
    return QString::fromLatin1(marginSql)
        .trimmed()
        .replace(QLatin1String("{id}"), idName)
        .replace(QLatin1String("{ratingId}"), MTaxRows::ratingIdSql(QStringLiteral("i")))
        .replace(QLatin1String("{margin}"), margin)
        .replace(QLatin1String("{lineVat}"), lineVat);
}

QString rowsSql(const Counting& c, const QString& idName, const QString& recomputed, const QString& partTaken,
                const QString& restTaken);

QString convertedPart(const QString& idName, Counting c)
{
    c.inPln = false;
    return QString::fromLatin1(convertedSql)
        .trimmed()
        .replace(QLatin1String("{rows}"), rowsSql(c, idName, QString(), QStringLiteral("1"), QStringLiteral("1")))
        .replace(QLatin1String("{converted}"), convertedAnew(QStringLiteral("i"), QStringLiteral("20")))
        .replace(QLatin1String("{ratingId}"), MTaxRows::ratingIdSql(QStringLiteral("i")))
        .replace(QLatin1String("{id}"), idName);
}

} // namespace

QString MTaxRows::recomputedSql(const QString& idName)
{
    return MRecompute::summarySql(idName, ratingIdSql(QStringLiteral("i")), convertedLinesSql(QStringLiteral("c")));
}

QString MTaxRows::recomputedLinesSql(const QString& idName)
{
    return MRecompute::linesSql(idName, ratingIdSql(QStringLiteral("i")), convertedLinesSql(QStringLiteral("c")));
}

QString MTaxRows::convertedLinesSql(const QString& alias)
{
    return QStringLiteral("(%1.invoice_kind IN (2, 4, 16) AND %1.id_currency > 0 AND %2)")
        .arg(alias, otherRating(alias));
}

QString MTaxRows::ratingIdSql(const QString& alias)
{
    return QString::fromLatin1(ratingIdSqlText).trimmed().replace(QLatin1String("{a}"), alias);
}

QString MTaxRows::inPlnSql(const QString& alias)
{
    return QStringLiteral("(%1.id_currency = 0 OR EXISTS (SELECT 1 FROM invoice_currency_rating counted "
                          "WHERE counted.id = %2 AND counted.id_currency_to = 0))")
        .arg(alias, ratingIdSql(alias));
}

QString MTaxRows::advancesSql(const QString& idName)
{
    return part(advancesTakenOffSql, idName, false, QStringLiteral("a"), QStringLiteral("advance"),
                QStringLiteral("_part"), QStringLiteral("1"));
}

namespace {

QString rowsSql(const Counting& c, const QString& idName, const QString& recomputed, const QString& partTaken,
                const QString& restTaken)
{
    const QString isv = QStringLiteral("isv");
    const QString i = QStringLiteral("i");
    // What the tax converts anew is left out of the stored amounts.
    const QString any = QStringLiteral("1");
    const QString whole = c.inPln ? QStringLiteral("NOT ") + convertedAnew(i, QStringLiteral("2, 4, 16")) : any;
    const QString received = c.inPln ? QStringLiteral("NOT ") + convertedAnew(i, QStringLiteral("20")) : any;
    QString advances = c.inPln ? QStringLiteral("i.id_currency = 0") : any;
    if (c.supplyAdvancesKept)
        advances += QStringLiteral(" AND NOT ") + MTaxPoint::supplyAdvanceSql(QStringLiteral("advance"));
    QString sql = part(wholeSql, idName, c.inPln, isv, i, QString(), whole)
                      .replace(QLatin1String("{notWhole}"), c.tax ? QStringLiteral("3, 19, 20, 27, 28") : QStringLiteral("-1"));
    if (c.tax) {
        sql += QStringLiteral(" UNION ALL ") + part(receivedSql, idName, c.inPln, isv, i, QStringLiteral("_part"), received);
        sql += QStringLiteral(" UNION ALL ") + cashShares(idName, c.inPln, partTaken, restTaken);
    }
    sql += QStringLiteral(" UNION ALL ")
           + part(advancesTakenOffSql, idName, c.inPln, QStringLiteral("a"), QStringLiteral("advance"),
                  QStringLiteral("_part"), advances);
    if (c.tax)
        sql += QStringLiteral(" UNION ALL ") + marginPart(idName, c.inPln);
    if (c.inPln)
        sql += QStringLiteral(" UNION ALL ") + convertedPart(idName, c);
    if (c.inPln && !recomputed.isEmpty()) {
        sql += QStringLiteral(" UNION ALL SELECT id_vat, netto_rating, vat_rating, brutto_rating FROM %1 "
                              "WHERE id_invoice = %2")
                   .arg(recomputed, idName);
    }
    return sql;
}

} // namespace

QString MTaxRows::documentSql(Basis basis, const QString& idName, const QString& recomputed, const QString& partTaken,
                              const QString& restTaken)
{
    return rowsSql(counting(basis), idName, recomputed, partTaken, restTaken);
}
