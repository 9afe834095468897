#include "data/documents/MRecompute.h"

#include "data/db/MSqlTransaction.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace {

// Each statement computes in a subquery and writes with UPDATE ... FROM or
// INSERT ... SELECT, so that the whole database takes a few passes instead
// of one statement per line and document. The subqueries end in "LIMIT -1"
// so that SQLite runs each as a co-routine that computes its columns once
// per row, instead of flattening it into the next level, which would copy
// every rounded expression into each expression that uses it. Rows whose
// values are already right are not written again.
//
// Stored amounts have NUMERIC affinity, so 10.00 comes back as the integer
// 10, and the rating's unit amount is an INTEGER column: (amount * price *
// value) / units would then divide integers (100 JPY = 4 PLN on a 10.00 line
// would give 0). The currency value is therefore made REAL before it takes
// part in any conversion, and the advance part ratio divides a REAL.
//
// Every computed amount is rounded as it is written, which gives the same
// values as writing first and rounding the columns afterwards. round_cents(x)
// is round(x + 0.0000000001, 2), bit for bit.

// What the line values need of the product snapshots and the documents, one
// short row each, so that a line reads two rows by their ids instead of the
// wide snapshot and document rows, the rating, and the VAT row by its rate's
// name. price is the snapshot's basis price, net or gross; id_vat is the VAT
// row of the rate's name, the first where several share it. The columns have
// no affinity, so that they hold exactly what they are given.
const char* const productTableSql = R"SQL(
CREATE TEMP TABLE recompute_product (
    id INTEGER PRIMARY KEY, count_from_netto, rate, price, profit_brutto, id_vat
)
)SQL";

const char* const productInsertSql =
    "INSERT INTO temp.recompute_product (id, count_from_netto, rate, price, profit_brutto, id_vat) ";

// {scope} is a condition on the snapshot alias p, after WHERE, or 1.
const char* const productValuesSql = R"SQL(
SELECT p.id AS id, p.count_from_netto AS count_from_netto, p.vat AS rate,
    IIF(p.count_from_netto = 1, p.netto_price, p.brutto_price) AS price, p.profit_brutto AS profit_brutto,
    (SELECT MIN(v.id) FROM vat v WHERE v.name = p.vat_text) AS id_vat
FROM invoice_product p
WHERE {scope}
)SQL";

// currency_value is REAL already; has_rating tells whether the document has
// a rating snapshot.
const char* const documentTableSql = R"SQL(
CREATE TEMP TABLE recompute_document (
    id INTEGER PRIMARY KEY, summary_count, invoice_kind, has_rating, currency_value, currency_amount_from
)
)SQL";

const char* const documentInsertSql =
    "INSERT INTO temp.recompute_document (id, summary_count, invoice_kind, has_rating, currency_value, "
    "currency_amount_from) ";

// {scope} is a condition on the document alias i, after WHERE, or 1; {rating}
// the id of the rating its amounts are converted at, an expression on i.
const char* const documentValuesSql = R"SQL(
SELECT i.id AS id, i.summary_count AS summary_count, i.invoice_kind AS invoice_kind,
    cr.id IS NOT NULL AS has_rating, CAST(cr.currency_value AS REAL) AS currency_value,
    cr.currency_amount_from AS currency_amount_from
FROM invoice i
LEFT JOIN invoice_currency_rating cr ON cr.id = {rating}
WHERE {scope}
)SQL";

// The line values are computed once into this table, then written to the
// lines and summed into the VAT summaries from it, so that the summary
// neither joins the lines again nor sorts their wide rows. The amount columns
// have the lines' NUMERIC affinity, so that they hold, and sum, exactly what
// the lines hold. summarised marks the lines that take part in a summary;
// id_vat is their VAT row, NULL where the rate's name matches none.
const char* const lineTableSql = R"SQL(
CREATE TEMP TABLE recompute_line (
    id INTEGER PRIMARY KEY, summarised INTEGER NOT NULL, id_invoice INTEGER NOT NULL,
    id_vat INTEGER, method INTEGER NOT NULL, rate,
    netto NUMERIC, brutto NUMERIC, vat NUMERIC,
    netto_rating NUMERIC, brutto_rating NUMERIC, vat_rating NUMERIC
)
)SQL";

// Line values, into the table above. Lines with a product snapshot, a
// discount of either kind and a known basis are computed; every other line
// keeps its values, rounded. A reverse-charge line (kinds 15, 16) carries no
// VAT: its gross is its net, and its summary is taken at rate 0. A margin
// line (kinds 27, 28) carries the VAT contained in its margin, and its net is
// the gross less that VAT, so that its three amounts add up; its summary is
// always the sum of its lines. A line without a rating snapshot converts with
// factor 1, so its rating values are exactly its own values and are not
// computed twice. {scope} is a condition on the line alias pm, after WHERE,
// or 1; {products} and {documents} are the tables of values above, or
// subqueries of the same columns.
const char* const lineInsertSql =
    "INSERT INTO temp.recompute_line (id, summarised, id_invoice, id_vat, method, rate, "
    "netto, brutto, vat, netto_rating, brutto_rating, vat_rating) ";

const char* const lineValuesSql = R"SQL(
SELECT id, summarised, id_invoice, id_vat, method, rate,
    netto, brutto, vat, netto_rating, brutto_rating, vat_rating
FROM (
    SELECT id, summarised, id_invoice, id_vat, method, IIF(is_reverse, 0, rate) AS rate,
        CASE WHEN is_margin AND computed THEN round_cents(brutto - vat) ELSE netto END AS netto, brutto, vat,
        CASE WHEN is_margin AND computed AND has_rating THEN round_cents(brutto_rating - round_cents(vat_rating))
             WHEN is_margin AND computed THEN round_cents(brutto - vat)
             ELSE IFNULL(netto_rating, netto) END AS netto_rating,
        IFNULL(brutto_rating, brutto) AS brutto_rating,
        CASE WHEN has_rating OR NOT computed THEN IFNULL(round_cents(vat_rating), 0)
             ELSE vat END AS vat_rating
    FROM (
        SELECT id, summarised, id_invoice, id_vat, method, rate, has_rating, computed, is_margin, is_reverse,
            CASE WHEN computed THEN IFNULL(netto, 0) ELSE round_cents(old_netto) END AS netto,
            CASE WHEN computed THEN IFNULL(brutto, 0) ELSE round_cents(old_brutto) END AS brutto,
            CASE WHEN NOT computed THEN round_cents(old_vat)
                 ELSE IFNULL(round_cents(CASE WHEN is_margin
                                              THEN margin_brutto - round_cents(margin_brutto * 100.0 / (100.0 + rate))
                                              ELSE brutto - netto END), 0) END AS vat,
            CASE WHEN NOT computed THEN round_cents(old_netto_rating)
                 WHEN has_rating THEN IFNULL(netto_rating, 0) END AS netto_rating,
            CASE WHEN NOT computed THEN round_cents(old_brutto_rating)
                 WHEN has_rating THEN IFNULL(brutto_rating, 0) END AS brutto_rating,
            CASE WHEN NOT computed THEN round_cents(old_vat_rating)
                 WHEN has_rating THEN CASE WHEN is_margin
                                           THEN margin_brutto_rating - round_cents(margin_brutto_rating * 100.0 / (100.0 + rate))
                                           ELSE brutto_rating - netto_rating END END AS vat_rating
        FROM (
            SELECT id, summarised, id_invoice, id_vat, method, computed, has_rating, is_margin, is_reverse, rate,
                margin_brutto, margin_brutto_rating,
                old_netto, old_brutto, old_vat, old_netto_rating, old_brutto_rating, old_vat_rating,
                CASE WHEN from_netto THEN basis
                     ELSE round_cents(basis * 100.0 / (100.0 + rate)) END AS netto,
                CASE WHEN is_reverse AND NOT from_netto THEN round_cents(basis * 100.0 / (100.0 + rate))
                     WHEN is_reverse THEN basis
                     WHEN from_netto THEN round_cents(basis * (100.0 + rate) * 0.01)
                     ELSE basis END AS brutto,
                CASE WHEN from_netto THEN basis_rating
                     ELSE round_cents(basis_rating * 100.0 / (100.0 + rate)) END AS netto_rating,
                CASE WHEN is_reverse AND NOT from_netto THEN round_cents(basis_rating * 100.0 / (100.0 + rate))
                     WHEN is_reverse THEN basis_rating
                     WHEN from_netto THEN round_cents(basis_rating * (100.0 + rate) * 0.01)
                     ELSE basis_rating END AS brutto_rating
            FROM (
                SELECT pm.id AS id, pm.id_invoice AS id_invoice, p.id_vat AS id_vat,
                    CASE WHEN i.summary_count = 0 OR i.invoice_kind IN (27, 28) THEN 0
                         WHEN p.count_from_netto = 1 THEN 1 ELSE 2 END AS method,
                    IFNULL(p.id > 0 AND i.id > 0
                           AND (i.summary_count = 0 OR (i.summary_count = 1 AND p.count_from_netto IN (0, 1))), 0)
                        AS summarised,
                    IFNULL(i.has_rating, 0) AS has_rating,
                    IFNULL(p.id > 0 AND pm.reduct_percent IN (0, 1)
                           AND (p.count_from_netto = 1 OR (p.count_from_netto = 0 AND i.invoice_kind IS NOT NULL)), 0)
                        AS computed,
                    p.rate AS rate, p.count_from_netto = 1 AS from_netto,
                    p.count_from_netto = 0 AND i.invoice_kind IN (27, 28) AS is_margin,
                    IFNULL(i.invoice_kind IN (15, 16), 0) AS is_reverse,
                    pm.netto_price AS old_netto, pm.brutto_price AS old_brutto, pm.vat_price AS old_vat,
                    pm.netto_rating_price AS old_netto_rating, pm.brutto_rating_price AS old_brutto_rating,
                    pm.vat_rating_price AS old_vat_rating,
                    CASE WHEN pm.reduct_percent = 1
                         THEN round_cents(pm.amount * p.price * (100.0 - pm.reduct) * 0.01)
                         ELSE round_cents(pm.amount * (p.price - pm.reduct)) END AS basis,
                    CASE WHEN NOT IFNULL(i.has_rating, 0) THEN NULL
                         WHEN pm.reduct_percent = 1
                         THEN round_cents(((pm.amount * p.price * i.currency_value) / i.currency_amount_from)
                                          * (100.0 - pm.reduct) * 0.01)
                         ELSE round_cents((pm.amount * (p.price - pm.reduct) * i.currency_value)
                                          / i.currency_amount_from)
                         END AS basis_rating,
                    CASE WHEN p.count_from_netto = 0 AND i.invoice_kind IN (27, 28)
                         THEN round_cents(pm.amount * p.profit_brutto) END AS margin_brutto,
                    CASE WHEN p.count_from_netto = 0 AND i.invoice_kind IN (27, 28) AND i.has_rating
                         THEN round_cents((pm.amount * p.profit_brutto * i.currency_value)
                                          / i.currency_amount_from) END AS margin_brutto_rating
                FROM invoice_product_misc pm
                LEFT JOIN {products} p ON p.id = pm.id_product
                LEFT JOIN {documents} i ON i.id = pm.id_invoice
                WHERE {scope}
                LIMIT -1
            ) LIMIT -1
        ) LIMIT -1
    ) LIMIT -1
)
)SQL";

// The computed values go to the lines whose stored values differ. SQLite
// knows nothing of the size of the temporary table and would read every line
// of the database to find the few of one document; {scope}, a condition on
// the line alias target after AND, or 1, lets it reach them by their index.
const char* const lineWriteSql = R"SQL(
UPDATE invoice_product_misc AS target SET
    netto_price = c.netto, brutto_price = c.brutto, vat_price = c.vat,
    netto_rating_price = c.netto_rating, brutto_rating_price = c.brutto_rating, vat_rating_price = c.vat_rating
FROM temp.recompute_line AS c
WHERE target.id = c.id AND {scope}
    AND (target.netto_price IS NOT c.netto OR target.brutto_price IS NOT c.brutto
         OR target.vat_price IS NOT c.vat OR target.netto_rating_price IS NOT c.netto_rating
         OR target.brutto_rating_price IS NOT c.brutto_rating OR target.vat_rating_price IS NOT c.vat_rating)
)SQL";

// The VAT summary of every document, one row per rate, by one of three
// methods: the sums of the lines (method 0, summary_count 0), or the summed
// net amount (1) or gross amount (2) of the rate's lines with the other
// amount computed from it once (summary_count 1, by the lines' basis). A rate
// whose name matches no VAT row gets id_vat 0. The lines are those just
// computed ({lines}), so the statement has no scope of its own.
const char* const summaryInsertSql =
    "INSERT INTO invoice_summary_vat (id_invoice, id_vat, netto_price, brutto_price, vat_price, "
    "netto_rating_price, brutto_rating_price, vat_rating_price) ";

const char* const summaryValuesSql = R"SQL(
SELECT id_invoice, IFNULL(id_vat, 0) AS id_vat,
    round_cents(IFNULL(netto, 0)) AS netto, round_cents(IFNULL(brutto, 0)) AS brutto,
    round_cents(IFNULL(vat, 0)) AS vat, round_cents(IFNULL(netto_rating, 0)) AS netto_rating,
    round_cents(IFNULL(brutto_rating, 0)) AS brutto_rating, round_cents(IFNULL(vat_rating, 0)) AS vat_rating
FROM (
    SELECT id_invoice, id_vat,
        CASE method WHEN 2 THEN round_cents(brutto / (1.0 + rate / 100.0)) ELSE netto END AS netto,
        CASE method WHEN 1 THEN round_cents(netto * (1.0 + rate / 100.0)) ELSE brutto END AS brutto,
        CASE method WHEN 0 THEN vat
                    WHEN 1 THEN round_cents(netto * (1.0 + rate / 100.0)) - netto
                    ELSE brutto - round_cents(brutto / (1.0 + rate / 100.0)) END AS vat,
        CASE method WHEN 2 THEN round_cents(brutto_rating / (1.0 + rate / 100.0))
                    ELSE netto_rating END AS netto_rating,
        CASE method WHEN 1 THEN round_cents(netto_rating * (1.0 + rate / 100.0))
                    ELSE brutto_rating END AS brutto_rating,
        CASE method WHEN 0 THEN vat_rating
                    WHEN 1 THEN round_cents(netto_rating * (1.0 + rate / 100.0)) - netto_rating
                    ELSE brutto_rating - round_cents(brutto_rating / (1.0 + rate / 100.0))
                    END AS vat_rating
    FROM (
        SELECT id_invoice, id_vat, method, MAX(rate) AS rate,
            SUM(netto) AS netto, SUM(brutto) AS brutto, SUM(vat) AS vat,
            SUM(netto_rating) AS netto_rating, SUM(brutto_rating) AS brutto_rating, SUM(vat_rating) AS vat_rating
        FROM {lines}
        WHERE summarised = 1
        GROUP BY id_invoice, id_vat, method
        LIMIT -1
    ) LIMIT -1
)
)SQL";

// The part of an advance or final invoice (and of their corrections, not of
// their duplicates), and the part paid of a VAT-MP invoice, which the cash
// method taxes on its own day, shares the paid gross amount out over the
// summary rows in proportion to the document's gross total; with no positive
// total every part is 0. The summary rows of other documents keep parts 0. The net and VAT
// shares are only a first guess: the VAT is taken from each rate's gross part
// below. {scope} is a condition on the summary alias isv, after AND, or 1.
const char* const partsSql = R"SQL(
UPDATE invoice_summary_vat SET
    netto_part_price = round_cents(netto_price * ratio.part),
    brutto_part_price = round_cents(brutto_price * ratio.part),
    vat_part_price = round_cents(vat_price * ratio.part),
    netto_part_rating_price = round_cents(netto_rating_price * ratio.part),
    brutto_part_rating_price = round_cents(brutto_rating_price * ratio.part),
    vat_part_rating_price = round_cents(vat_rating_price * ratio.part)
FROM (
    SELECT isv.id_invoice AS id_invoice,
        CASE WHEN SUM(isv.brutto_price) > 0 THEN CAST(i.brutto_part AS REAL) / SUM(isv.brutto_price)
             ELSE 0 END AS part
    FROM invoice_summary_vat isv
    JOIN invoice i ON i.id = isv.id_invoice
    WHERE i.id > 0 AND i.invoice_kind IN (3, 19, 20, 23, 24) AND {scope}
    GROUP BY isv.id_invoice
) AS ratio
WHERE invoice_summary_vat.id_invoice = ratio.id_invoice
)SQL";

// Rounded each on its own, the gross parts of several rates can miss the
// paid amount by a cent or more; the difference goes to the largest part
// (the first such row on a tie), so that the parts add up to what was paid.
// The parts in the document's currency ({rated} empty) add up to the paid
// amount; those converted at the rating ({rated} "_rating") of a document in
// a foreign currency add up to the paid amount converted the way the lines
// are, the amount that the tax counts as received. A document in PLN keeps
// its converted parts as shared out. {received} is that amount, {currencies}
// a condition on the document alias i; {scope} is a condition on the summary
// alias isv, after AND, or 1.
const char* const partsRoundingSql = R"SQL(
UPDATE invoice_summary_vat SET
    brutto_part{rated}_price = round_cents(brutto_part{rated}_price + fix.difference)
FROM (
    SELECT round_cents({received} - SUM(isv.brutto_part{rated}_price)) AS difference,
        (SELECT largest.id FROM invoice_summary_vat largest WHERE largest.id_invoice = isv.id_invoice
         ORDER BY largest.brutto_part{rated}_price DESC, largest.id LIMIT 1) AS id_largest
    FROM invoice_summary_vat isv
    JOIN invoice i ON i.id = isv.id_invoice
    JOIN temp.recompute_document d ON d.id = i.id
    WHERE i.id > 0 AND i.invoice_kind IN (3, 19, 20, 23, 24) AND {currencies} AND {scope}
    GROUP BY isv.id_invoice
    HAVING SUM(isv.brutto_price) > 0 AND difference <> 0
) AS fix
WHERE invoice_summary_vat.id = fix.id_largest
)SQL";

// What was received holds the tax at its rate: the VAT of each rate's gross
// part is gross * rate / (100 + rate), and its net part the gross part less
// that VAT, so that the parts of a rate add up as the money received does.
// A rate missing from table vat keeps its share of the VAT. {scope} is a
// condition on the summary alias isv, after AND, or 1.
const char* const partsVatSql = R"SQL(
UPDATE invoice_summary_vat SET
    vat_part_price = taxed.vat_part,
    netto_part_price = round_cents(brutto_part_price - taxed.vat_part),
    vat_part_rating_price = taxed.vat_part_rating,
    netto_part_rating_price = round_cents(brutto_part_rating_price - taxed.vat_part_rating)
FROM (
    SELECT isv.id AS id,
        IFNULL(round_cents(isv.brutto_part_price * v.val / (100.0 + v.val)), isv.vat_part_price) AS vat_part,
        IFNULL(round_cents(isv.brutto_part_rating_price * v.val / (100.0 + v.val)), isv.vat_part_rating_price)
            AS vat_part_rating
    FROM invoice_summary_vat isv
    JOIN invoice i ON i.id = isv.id_invoice
    LEFT JOIN vat v ON v.id = isv.id_vat
    WHERE i.id > 0 AND i.invoice_kind IN (3, 19, 20, 23, 24) AND {scope}
) AS taxed
WHERE invoice_summary_vat.id = taxed.id
)SQL";

// The paid amount in the document's currency, and converted at its rating
// as a line's amount is: without a rating snapshot the factor is 1.
const char* const paidSql = "i.brutto_part";
const char* const paidConvertedSql =
    "CASE WHEN d.has_rating THEN round_cents((i.brutto_part * d.currency_value) / d.currency_amount_from) "
    "ELSE i.brutto_part END";

// Documents with summary rows get their totals from them; a document without
// lines keeps the totals it has, rounded. Only advance, final and VAT-MP
// invoices have parts, so the part totals of every other document are 0 and
// only theirs are summed. A document whose totals are already right is not
// written again. {scope} is a condition on the summary alias isv, after AND,
// or 1.
const char* const totalsSql = R"SQL(
UPDATE invoice SET
    global_netto = round_cents(sums.netto),
    global_brutto = round_cents(sums.brutto),
    global_vat = round_cents(sums.vat),
    global_netto_rating = round_cents(sums.netto_rating),
    global_brutto_rating = round_cents(sums.brutto_rating),
    global_vat_rating = round_cents(sums.vat_rating),
    global_netto_part = 0, global_brutto_part = 0, global_vat_part = 0,
    global_netto_part_rating = 0, global_brutto_part_rating = 0, global_vat_part_rating = 0
FROM (
    SELECT isv.id_invoice AS id_invoice,
        SUM(isv.netto_price) AS netto, SUM(isv.brutto_price) AS brutto, SUM(isv.vat_price) AS vat,
        SUM(isv.netto_rating_price) AS netto_rating, SUM(isv.brutto_rating_price) AS brutto_rating,
        SUM(isv.vat_rating_price) AS vat_rating
    FROM invoice_summary_vat isv
    WHERE isv.id_invoice > 0 AND {scope}
    GROUP BY isv.id_invoice
) AS sums
WHERE invoice.id = sums.id_invoice
    AND (global_netto IS NOT round_cents(sums.netto) OR global_brutto IS NOT round_cents(sums.brutto)
         OR global_vat IS NOT round_cents(sums.vat) OR global_netto_rating IS NOT round_cents(sums.netto_rating)
         OR global_brutto_rating IS NOT round_cents(sums.brutto_rating)
         OR global_vat_rating IS NOT round_cents(sums.vat_rating)
         OR global_netto_part IS NOT 0 OR global_brutto_part IS NOT 0 OR global_vat_part IS NOT 0
         OR global_netto_part_rating IS NOT 0 OR global_brutto_part_rating IS NOT 0
         OR global_vat_part_rating IS NOT 0)
)SQL";

const char* const partTotalsSql = R"SQL(
UPDATE invoice SET
    global_netto_part = round_cents(sums.netto_part),
    global_brutto_part = round_cents(sums.brutto_part),
    global_vat_part = round_cents(sums.vat_part),
    global_netto_part_rating = round_cents(sums.netto_part_rating),
    global_brutto_part_rating = round_cents(sums.brutto_part_rating),
    global_vat_part_rating = round_cents(sums.vat_part_rating)
FROM (
    SELECT isv.id_invoice AS id_invoice,
        SUM(isv.netto_part_price) AS netto_part, SUM(isv.brutto_part_price) AS brutto_part,
        SUM(isv.vat_part_price) AS vat_part, SUM(isv.netto_part_rating_price) AS netto_part_rating,
        SUM(isv.brutto_part_rating_price) AS brutto_part_rating, SUM(isv.vat_part_rating_price) AS vat_part_rating
    FROM invoice_summary_vat isv
    JOIN invoice i ON i.id = isv.id_invoice
    WHERE i.id > 0 AND i.invoice_kind IN (3, 19, 20, 23, 24) AND {scope}
    GROUP BY isv.id_invoice
) AS sums
WHERE invoice.id = sums.id_invoice
)SQL";

// {scope} is a condition on invoice, after AND, or 1.
const char* const documentsWithoutLinesSql = R"SQL(
UPDATE invoice SET
    global_netto = round_cents(global_netto),
    global_brutto = round_cents(global_brutto),
    global_vat = round_cents(global_vat),
    global_netto_rating = round_cents(global_netto_rating),
    global_brutto_rating = round_cents(global_brutto_rating),
    global_vat_rating = round_cents(global_vat_rating),
    global_netto_part = round_cents(global_netto_part),
    global_brutto_part = round_cents(global_brutto_part),
    global_vat_part = round_cents(global_vat_part),
    global_netto_part_rating = round_cents(global_netto_part_rating),
    global_brutto_part_rating = round_cents(global_brutto_part_rating),
    global_vat_part_rating = round_cents(global_vat_part_rating)
WHERE id NOT IN (SELECT id_invoice FROM invoice_summary_vat) AND {scope}
)SQL";

const char* const temporaryTables[] = {"recompute_product", "recompute_document", "recompute_line"};

QString withScope(const char* sql, const QString& scope)
{
    return QString::fromLatin1(sql).replace(QLatin1String("{scope}"), scope);
}

// The values of the documents in `scope`, converted at the rating `rating`.
QString documentValues(const QString& scope, const QString& rating)
{
    return withScope(documentValuesSql, scope).replace(QLatin1String("{rating}"), rating);
}

QString lineValues(const QString& scope, const QString& products, const QString& documents)
{
    return withScope(lineValuesSql, scope)
        .replace(QLatin1String("{products}"), products)
        .replace(QLatin1String("{documents}"), documents);
}

QString summaryValues(const QString& lines)
{
    return QString::fromLatin1(summaryValuesSql).replace(QLatin1String("{lines}"), lines);
}

QString subquery(const QString& sql)
{
    return QLatin1Char('(') + sql.trimmed() + QLatin1Char(')');
}

QString partsRounding(const QString& rated, const QString& received, const QString& currencies,
                      const QString& scope)
{
    return withScope(partsRoundingSql, scope)
        .replace(QLatin1String("{rated}"), rated)
        .replace(QLatin1String("{received}"), received)
        .replace(QLatin1String("{currencies}"), currencies);
}

// The price of `table` (product or invoice_product) that is not the basis,
// from the basis price, written where it differs: one pass over the table
// for both bases. `scope`, a condition on the table's rows after AND, or 1.
QString secondPrices(const QString& table, const QString& scope = QStringLiteral("1"))
{
    const QString brutto = QStringLiteral("round_cents(netto_price * (1.0 + vat / 100.0))");
    const QString netto = QStringLiteral("round_cents(brutto_price / (1.0 + vat / 100.0))");
    return QStringLiteral("UPDATE %1 SET brutto_price = IIF(count_from_netto = 1, %2, brutto_price), "
                          "netto_price = IIF(count_from_netto = 0, %3, netto_price) "
                          "WHERE ((count_from_netto = 1 AND brutto_price IS NOT %2) "
                          "OR (count_from_netto = 0 AND netto_price IS NOT %3)) AND %4")
        .arg(table, brutto, netto, scope);
}

// The documents of one pass of the statements, as a condition on a column
// that holds a document id: %1 stands for the column.
QString documentIs(qint64 id)
{
    return QStringLiteral("%1 = ") + QString::number(id);
}

// The ids from `from` up to `to`, not `to` itself; a bound left out is open.
QString documentIn(std::optional<qint64> from, std::optional<qint64> to)
{
    QStringList bounds;
    if (from)
        bounds << QStringLiteral("%1 >= ") + QString::number(*from);
    if (to)
        bounds << QStringLiteral("%1 < ") + QString::number(*to);
    return bounds.isEmpty() ? QStringLiteral("%1 IS NOT NULL") : bounds.join(QStringLiteral(" AND "));
}

// The documents of `idTable` from `from` up to `to`, not `to` itself, as
// documentIn gives them.
QString documentListed(const QString& idTable, std::optional<qint64> from, std::optional<qint64> to)
{
    const QString bounds = QString(documentIn(from, to)).arg(QStringLiteral("id"));
    return QStringLiteral("%1 IN (SELECT id FROM ") + idTable + QStringLiteral(" WHERE ") + bounds
        + QLatin1Char(')');
}

// The condition `documents` on `column`, in parentheses.
QString on(const QString& documents, const char* column)
{
    return QLatin1Char('(') + QString(documents).arg(QLatin1String(column)) + QLatin1Char(')');
}

// The statements of one pass over the documents `documents` (documentIs or
// documentIn); `everyDocument` when they are all the documents there are,
// whose lines then may take any product snapshot. A saved document's product
// snapshots are fingerprinted and may be shared with older documents, so a
// pass leaves them as they are; the lines are computed from the basis price
// alone.
QStringList passStatements(const QString& documents, bool everyDocument = false)
{
    const QString any = QStringLiteral("1");
    QStringList statements;
    for (const char* table : temporaryTables)
        statements << QStringLiteral("DROP TABLE IF EXISTS temp.") + QLatin1String(table);
    statements << QString::fromLatin1(productTableSql)
               << QLatin1String(productInsertSql)
                      + withScope(productValuesSql,
                                  everyDocument ? any
                                                : QStringLiteral("p.id IN (SELECT id_product FROM invoice_product_misc "
                                                                 "WHERE ")
                                                      + on(documents, "id_invoice") + QLatin1Char(')'))
               << QString::fromLatin1(documentTableSql)
               << QLatin1String(documentInsertSql)
                      + documentValues(on(documents, "i.id"), QStringLiteral("i.id_currency_rating"))
               << QString::fromLatin1(lineTableSql)
               << QLatin1String(lineInsertSql)
                      + lineValues(on(documents, "pm.id_invoice"), QStringLiteral("temp.recompute_product"),
                                   QStringLiteral("temp.recompute_document"))
               << withScope(lineWriteSql, on(documents, "target.id_invoice"))
               << QStringLiteral("DELETE FROM invoice_summary_vat WHERE ") + on(documents, "id_invoice")
               << QLatin1String(summaryInsertSql) + summaryValues(QStringLiteral("temp.recompute_line"));
    const QString summaryScope = on(documents, "isv.id_invoice");
    statements << withScope(partsSql, summaryScope)
               << partsRounding(QString(), QLatin1String(paidSql), any, summaryScope)
               << partsRounding(QStringLiteral("_rating"), QLatin1String(paidConvertedSql),
                                QStringLiteral("i.id_currency > 0"), summaryScope)
               << withScope(partsVatSql, summaryScope)
               << withScope(totalsSql, summaryScope)
               << withScope(partTotalsSql, summaryScope)
               << withScope(documentsWithoutLinesSql, on(documents, "id"));
    for (const char* table : temporaryTables)
        statements << QStringLiteral("DROP TABLE temp.") + QLatin1String(table);
    return statements;
}

// Runs `statements` in order into `result`; false once a failure ended the work.
bool runStatements(const QStringList& statements, MRecompute::Result* result)
{
    QSqlQuery query;
    for (const QString& statement : statements) {
        const QString error = MSqlTransaction::exec(query, statement);
        if (error.isEmpty())
            continue;
        if (result->failed++ == 0)
            result->firstError =
                QCoreApplication::translate("MRecompute", "przeliczenie kwot nie powiodło się: %1").arg(error);
        if (MSqlTransaction::cannotGoOn()) {
            result->stopped = true;
            return false;
        }
    }
    return true;
}

// The id `count` documents after `from` (after the first document when
// there is no `from`): where the pass that begins at `from` ends. None when
// fewer are left, or when the ids cannot be read: the pass then takes all
// the rest.
std::optional<qint64> passEnd(std::optional<qint64> from, int count, const QString& idTable)
{
    QSqlQuery query;
    query.setForwardOnly(true);
    query.prepare(from ? QStringLiteral("SELECT id FROM %1 WHERE id >= :from ORDER BY id LIMIT 1 OFFSET :count").arg(idTable)
                       : QStringLiteral("SELECT id FROM %1 ORDER BY id LIMIT 1 OFFSET :count").arg(idTable));
    if (from)
        query.bindValue(QStringLiteral(":from"), *from);
    query.bindValue(QStringLiteral(":count"), count);
    if (!query.exec() || !query.next())
        return std::nullopt;
    return query.value(0).toLongLong();
}

// The documents whose ids `idTable` holds ("invoice": every document), in
// passes of at most `documentsPerPass`, after the second prices of the
// product snapshots in `snapshots` and of the catalog's products.
MRecompute::Result recomputeInPasses(const QString& idTable, const QString& snapshots, int documentsPerPass)
{
    MRecompute::Result result;
    if (!runStatements({secondPrices(QStringLiteral("invoice_product"), snapshots),
                        secondPrices(QStringLiteral("product"))},
                       &result))
        return result;
    const bool everyDocument = idTable == QLatin1String("invoice");
    // The temporary tables of a pass hold its documents' lines: passes of a
    // bounded number of documents keep them small at any size of the database.
    const int count = qMax(1, documentsPerPass);
    std::optional<qint64> from;
    do {
        const std::optional<qint64> to = passEnd(from, count, idTable);
        const QStringList pass = everyDocument
            ? passStatements(documentIn(from, to), !from && !to)
            : passStatements(documentListed(idTable, from, to));
        if (!runStatements(pass, &result))
            return result;
        from = to;
    } while (from);
    return result;
}

} // namespace

MRecompute::Result MRecompute::recomputeAll(int documentsPerPass)
{
    return recomputeInPasses(QStringLiteral("invoice"), QStringLiteral("1"), documentsPerPass);
}

MRecompute::Result MRecompute::recomputeDocuments(const QString& idTable, int documentsPerPass)
{
    return recomputeInPasses(idTable,
                             QStringLiteral("id IN (SELECT id_product FROM invoice_product_misc WHERE id_invoice IN "
                                            "(SELECT id FROM %1))")
                                 .arg(idTable),
                             documentsPerPass);
}

MRecompute::Result MRecompute::recomputeDocument(int idInvoice)
{
    Result result;
    if (idInvoice >= 1)
        runStatements(statements(idInvoice), &result);
    return result;
}

QStringList MRecompute::statements(int idInvoice)
{
    return passStatements(documentIs(idInvoice));
}

QString MRecompute::linesSql(const QString& idName, const QString& ratingId, const QString& condition)
{
    // Each scope one level deep at most: SQLite parses only so many nested levels.
    const QString products = withScope(productValuesSql, QStringLiteral("p.id IN (SELECT id_product FROM "
                                                                        "invoice_product_misc WHERE id_invoice = %1)")
                                                             .arg(idName));
    const QString lines = QStringLiteral("pm.id_invoice = %1 AND EXISTS (SELECT 1 FROM invoice c WHERE c.id = %1 AND %2)")
                              .arg(idName, condition);
    return lineValues(lines, subquery(products), subquery(documentValues(QStringLiteral("i.id = ") + idName, ratingId)))
        .trimmed();
}

QString MRecompute::summarySql(const QString& idName, const QString& ratingId, const QString& condition)
{
    return summaryValues(subquery(linesSql(idName, ratingId, condition))).trimmed();
}
