#include "data/documents/MDataRepair.h"

#include "data/db/MBuyerOrderKeys.h"
#include "data/program/MColumnOptions.h"
#include "data/documents/MDocumentNumber.h"
#include "data/program/MOptions.h"
#include "data/documents/MRecompute.h"
#include "data/db/MSqlTransaction.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>
#include <QVector>

#include <algorithm>

namespace {

// Runs the statements of one repair and keeps count of those that fail. A
// failure on a row's content is skipped; one that the work cannot go past
// (MSqlTransaction::cannotGoOn) stops the repair: no statement runs after it.
class Statements
{
public:
    bool exec(const QString& sql)
    {
        QSqlQuery query;
        return exec(query, sql);
    }

    bool exec(QSqlQuery& prepared) { return !m_stopped && check(MSqlTransaction::exec(prepared)); }

    bool exec(QSqlQuery& query, const QString& sql) { return !m_stopped && check(MSqlTransaction::exec(query, sql)); }

    // The first column of every row, read to the end before anything is changed.
    QVector<QVariant> column(const QString& sql)
    {
        QVector<QVariant> values;
        QSqlQuery query;
        query.setForwardOnly(true);
        if (exec(query, sql))
            while (query.next())
                values << query.value(0);
        return values;
    }

    void add(const MRecompute::Result& recompute)
    {
        if (recompute.failed > 0 && m_result.failed == 0)
            m_result.firstError = recompute.firstError;
        m_result.failed += recompute.failed;
        m_stopped = m_stopped || recompute.stopped;
    }

    // Work run otherwise, by the error text it gave.
    bool ran(const QString& error) { return check(error); }

    // True once a failure ended the repair: nothing of it may be kept.
    bool stopped() const { return m_stopped; }

    MDataRepair::Result& result() { return m_result; }

    // A failure of the transaction itself, counted as a statement's.
    void fail(const QString& reason)
    {
        if (m_result.failed++ == 0)
            m_result.firstError = reason;
    }

private:
    bool check(const QString& error)
    {
        if (error.isEmpty())
            return true;
        if (m_result.failed++ == 0)
            m_result.firstError =
                QCoreApplication::translate("MDataRepair", "polecenie naprawy nie zostało wykonane: %1").arg(error);
        m_stopped = MSqlTransaction::cannotGoOn();
        return false;
    }

    MDataRepair::Result m_result;
    bool m_stopped = false;
};

// Documents of sellers of kind 1 become the VAT-MP kinds; the seller kind is
// retired. The documents are reached through their sellers' index: "+" keeps
// SQLite from reading every invoice of the two kinds through the kind's own.
void retireSellerKindOne(Statements& statements)
{
    statements.exec(QStringLiteral(
        "UPDATE invoice SET invoice_kind = CASE invoice_kind WHEN 0 THEN 3 WHEN 2 THEN 4 END "
        "WHERE +invoice_kind IN (0, 2) AND id_seller IN (SELECT id FROM invoice_seller WHERE id_kind = 1)"));
    statements.exec(QStringLiteral("UPDATE invoice_seller SET id_kind = 0 WHERE id_kind = 1"));
}

// Sellers and their snapshots that name a numbering period but carry no
// pattern text get the period's pattern.
void fillPatternTexts(Statements& statements)
{
    for (const QString& table : {QStringLiteral("seller"), QStringLiteral("invoice_seller")})
        statements.exec(QStringLiteral("UPDATE %1 SET invoice_index_format_text = "
                                       "(SELECT f.name FROM invoice_index_format f WHERE f.id = %1.id_invoice_index_format) "
                                       "WHERE invoice_index_format_text = '' AND id_invoice_index_format > 0 "
                                       "AND id_invoice_index_format IN (SELECT id FROM invoice_index_format)")
                            .arg(table));
}

// Numbers of documents whose pattern holds the month, and numbers never
// filled: made from the seller snapshot's pattern in one pass over the
// documents, and written only where they differ from the stored number. A
// document without a sequence number or a seller snapshot gets an empty one,
// not NULL: the column is NOT NULL.
void renumberDocuments(Statements& statements)
{
    struct Renumbered
    {
        qint64 id;
        QString number;
    };
    QVector<Renumbered> changed;
    {
        QSqlQuery select;
        select.setForwardOnly(true);
        if (!statements.exec(select, QStringLiteral(
                "SELECT i.id, i.invoice_index, i.id_seller, s.id IS NOT NULL, s.invoice_index_format_text, "
                "strftime('%m', i.date_put), strftime('%Y', i.date_put), i.invoice_index_string "
                "FROM invoice i LEFT JOIN invoice_seller s ON s.id = i.id_seller "
                "WHERE s.invoice_index_format_text LIKE '%[mm]%' OR i.invoice_index_string = ''")))
            return;
        while (select.next()) {
            const int index = select.value(1).toInt();
            const bool numbered = index >= 1 && select.value(2).toInt() >= 1 && select.value(3).toBool();
            QString number = numbered ? formatInvoiceNumber(select.value(4).toString(), index,
                                                            select.value(5).toInt(), select.value(6).toInt())
                                      : QString();
            if (number.isNull())
                number = QStringLiteral("");
            if (number != select.value(7).toString())
                changed.append({select.value(0).toLongLong(), number});
        }
    }

    QSqlQuery update;
    update.prepare(QStringLiteral("UPDATE invoice SET invoice_index_string = :number WHERE id = :id"));
    for (const Renumbered& document : qAsConst(changed)) {
        if (statements.stopped())
            return;
        update.bindValue(QStringLiteral(":number"), document.number);
        update.bindValue(QStringLiteral(":id"), document.id);
        statements.exec(update);
    }
}

// The VAT name of every product (or product snapshot) without one, and the
// price that is missing next to the other one, from the basis price and the
// rate, each taken to 6 decimals; a price that cannot be computed keeps its
// value, rounded to the cent. One statement over the table.
void fillProductPrices(Statements& statements, const QString& table)
{
    statements.exec(QString::fromLatin1(R"SQL(
UPDATE %1 SET
    vat_text = IFNULL((SELECT v.name FROM vat v WHERE v.val = CAST(%1.vat AS INTEGER) AND v.kind = %1.vat_kind), ''),
    brutto_price = IIF(count_from_netto = 1,
                       IFNULL(round(round(netto_price, 6) * (1.0 + round(vat, 6) / 100.0) + 0.0000000001, 2),
                              round(brutto_price, 2)),
                       brutto_price),
    netto_price = IIF(count_from_netto = 1, netto_price,
                      IFNULL(round(round(brutto_price, 6) / (1.0 + round(vat, 6) / 100.0) + 0.0000000001, 2),
                             round(netto_price, 2)))
WHERE vat_text = '' OR (netto_price <> 0 AND brutto_price = 0) OR (brutto_price <> 0 AND netto_price = 0)
)SQL").arg(table));
}

void addUnits(Statements& statements)
{
    statements.exec(QStringLiteral(
        "INSERT OR IGNORE INTO product_unit (name) "
        "SELECT p.unit FROM product p WHERE p.unit <> '' GROUP BY p.unit "
        "UNION SELECT ip.unit FROM invoice_product ip WHERE ip.unit <> '' GROUP BY ip.unit"));
}

// Databases up to 2.07 kept the seller logos as files only.
void storeSellerLogos(Statements& statements, const QString& tempPath)
{
    const QVector<QVariant> ids = statements.column(QStringLiteral(
        "SELECT s.id FROM seller s LEFT JOIN seller_logo sl ON sl.id_seller = s.id WHERE sl.id_seller IS NULL"));
    QSqlQuery insert;
    insert.prepare(QStringLiteral("INSERT INTO seller_logo (id_seller, zoom, width, height, data) "
                                  "VALUES (:id_seller, :zoom, :width, :height, :data)"));
    for (const QVariant& id : ids) {
        if (statements.stopped())
            return;
        const QString path = tempPath + QStringLiteral("template/logo/seller_") + id.toString() + QStringLiteral(".png");
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray data = file.readAll();
        file.close();
        const QImage image(path);
        insert.bindValue(QStringLiteral(":id_seller"), id);
        insert.bindValue(QStringLiteral(":zoom"), 1);
        insert.bindValue(QStringLiteral(":width"), image.width());
        insert.bindValue(QStringLiteral(":height"), image.height());
        insert.bindValue(QStringLiteral(":data"), data);
        statements.exec(insert);
    }
}

// Databases up to 2.11 kept one bank account in the seller row.
void moveBankAccounts(Statements& statements)
{
    for (const QString& table : {QStringLiteral("invoice_buyer"), QStringLiteral("invoice_end_text"),
                                QStringLiteral("invoice_product"), QStringLiteral("invoice_seller")})
        statements.exec(QStringLiteral("UPDATE %1 SET id_md5 = '' WHERE id_md5 <> ''").arg(table));
    statements.exec(QStringLiteral("INSERT INTO seller_bank (id_seller, bank, bank_account, is_default) "
                                   "SELECT id, bank, bank_account, 1 FROM seller"));
}

// Every seller has at least one bank row, its default, made from the seller's own bank fields.
void addDefaultBanks(Statements& statements)
{
    statements.exec(QStringLiteral(
        "INSERT INTO seller_bank (id_seller, bank, bank_account, is_default) "
        "SELECT s.id, s.bank, s.bank_account, 1 FROM seller s "
        "WHERE NOT EXISTS (SELECT 1 FROM seller_bank sb WHERE sb.id_seller = s.id)"));
}

// The totals of every document before the recomputation, to tell afterwards
// which saved documents it changed: such a document is already in the
// buyer's hands, and the user must know that it needs a correction. Only
// advance and final documents print their parts; a VAT-MP invoice's part
// serves its tax point alone.
const char* const totalsBeforeSql = R"SQL(
CREATE TEMP TABLE repair_totals AS
SELECT id, global_netto, global_vat, global_brutto, global_netto_part, global_vat_part, global_brutto_part
FROM invoice
WHERE {scope}
)SQL";

// The documents a limited repair recomputes, by id.
const char* const scopeTable = "temp.repair_documents";

// A run of consecutive ids into the table of documents; an id that no
// document has takes no part in any statement.
const char* const scopeRunSql = R"SQL(
INSERT OR IGNORE INTO temp.repair_documents (id)
WITH RECURSIVE run(id) AS (SELECT :first UNION ALL SELECT id + 1 FROM run WHERE id < :last)
SELECT id FROM run
)SQL";

// The documents linked to those of the table, each way: a duplicate's
// original and an original's duplicates, and the documents joined with them
// (a correction's original, a final invoice's advances, and back).
const char* const scopeLinksSql = R"SQL(
INSERT OR IGNORE INTO temp.repair_documents (id)
SELECT i.id_parent_invoice FROM temp.repair_documents d JOIN invoice i ON i.id = d.id WHERE i.id_parent_invoice > 0
UNION SELECT i.id FROM temp.repair_documents d JOIN invoice i ON i.id_parent_invoice = d.id
UNION SELECT j.id_invoice_join FROM temp.repair_documents d JOIN invoice_join j ON j.id_invoice = d.id
    WHERE j.id_invoice_join > 0
UNION SELECT j.id_invoice FROM temp.repair_documents d JOIN invoice_join j ON j.id_invoice_join = d.id
    WHERE j.id_invoice > 0
)SQL";

// Fills the table of documents with `documents`, taken as runs of
// consecutive ids (an import numbers its documents one after another), and
// the documents they link to.
void fillScope(Statements& statements, const QVector<qint64>& documents)
{
    statements.exec(QStringLiteral("DROP TABLE IF EXISTS ") + QLatin1String(scopeTable));
    statements.exec(QStringLiteral("CREATE TEMP TABLE repair_documents (id INTEGER PRIMARY KEY)"));
    QVector<qint64> ids = documents;
    std::sort(ids.begin(), ids.end());
    QSqlQuery insert;
    insert.prepare(QString::fromLatin1(scopeRunSql));
    for (int i = 0; i < ids.size() && !statements.stopped();) {
        int last = i;
        while (last + 1 < ids.size() && ids[last + 1] <= ids[last] + 1)
            ++last;
        insert.bindValue(QStringLiteral(":first"), ids[i]);
        insert.bindValue(QStringLiteral(":last"), ids[last]);
        statements.exec(insert);
        i = last + 1;
    }
    statements.exec(QString::fromLatin1(scopeLinksSql));
}

const char* const changedTotalsSql = R"SQL(
SELECT IFNULL(k.basic_form, ''), i.invoice_index_string, substr(i.date_put, 1, 10), b.global_brutto, i.global_brutto,
    i.id
FROM invoice i
JOIN temp.repair_totals b ON b.id = i.id
LEFT JOIN invoice_kind k ON k.id = i.invoice_kind
WHERE b.global_netto IS NOT i.global_netto OR b.global_vat IS NOT i.global_vat
    OR b.global_brutto IS NOT i.global_brutto
    OR (i.invoice_kind IN (19, 20, 23, 24)
        AND (b.global_netto_part IS NOT i.global_netto_part OR b.global_vat_part IS NOT i.global_vat_part
             OR b.global_brutto_part IS NOT i.global_brutto_part))
ORDER BY i.date_put, i.invoice_index_string, i.id
)SQL";

QVector<MDataRepair::ChangedDocument> changedDocuments(Statements& statements)
{
    QVector<MDataRepair::ChangedDocument> documents;
    QSqlQuery query;
    query.setForwardOnly(true);
    if (statements.exec(query, QString::fromLatin1(changedTotalsSql))) {
        while (query.next())
            documents.append({query.value(5).toLongLong(), query.value(0).toString(), query.value(1).toString(),
                              query.value(2).toString(), query.value(3).toDouble(), query.value(4).toDouble()});
    }
    query.finish();
    statements.exec(QStringLiteral("DROP TABLE temp.repair_totals"));
    return documents;
}

void migrateOptions(int lastVersion)
{
    if (lastVersion <= 2014)
        for (const char* view : {"BUYER_DB_VIEW", "INVOICE_BUY_DB_VIEW", "INVOICE_SELL_DB_VIEW", "SELLER_DB_VIEW"})
            MColumnOptions::shiftColumnOptions(QLatin1String(view), 1, true);
    if (lastVersion <= 2050) {
        MColumnOptions::shiftColumnOptions(QStringLiteral("BUYER_DB_VIEW"), 11, false);
        MColumnOptions::shiftColumnOptions(QStringLiteral("INVOICE_SELL_DB_VIEW"), 6, false);
    }
    // The document font size scale -2..+2 became 0..4.
    const QString fontSizeDiff = MOptions::option(QStringLiteral("FONT_SIZE_DIFF"));
    if (lastVersion <= 2047 && !fontSizeDiff.isEmpty())
        MOptions::setOption(QStringLiteral("FONT_SIZE_DIFF"), QString::number(fontSizeDiff.toInt() + 2));
}

// The repair; `documents` null recomputes every document, otherwise those
// listed and the documents they link to.
MDataRepair::Result repair(int lastVersion, const QString& tempPath, const QVector<qint64>* documents)
{
    using ChangedDocument = MDataRepair::ChangedDocument;
    Statements statements;
    // Within a caller's transaction (the upgrade's, with the version row) the
    // repair is a savepoint of it; without one, a transaction of its own.
    const QString begun = MSqlTransaction::begin();
    if (!begun.isEmpty()) {
        statements.fail(begun);
        statements.result().undone = true;
        return statements.result();
    }

    retireSellerKindOne(statements);
    fillPatternTexts(statements);
    renumberDocuments(statements);
    fillProductPrices(statements, QStringLiteral("product"));
    fillProductPrices(statements, QStringLiteral("invoice_product"));
    addUnits(statements);
    if (documents)
        fillScope(statements, *documents);
    const QString scope = documents ? QStringLiteral("id IN (SELECT id FROM %1)").arg(QLatin1String(scopeTable))
                                    : QStringLiteral("1");
    statements.exec(QStringLiteral("DROP TABLE IF EXISTS temp.repair_totals"));
    statements.exec(QString::fromLatin1(totalsBeforeSql).replace(QLatin1String("{scope}"), scope));
    if (!statements.stopped())
        statements.add(documents ? MRecompute::recomputeDocuments(QLatin1String(scopeTable))
                                 : MRecompute::recomputeAll());
    QVector<ChangedDocument> changed = changedDocuments(statements);
    if (documents)
        statements.exec(QStringLiteral("DROP TABLE ") + QLatin1String(scopeTable));

    if (lastVersion > 0) {
        if (lastVersion <= 2007)
            storeSellerLogos(statements, tempPath);
        if (lastVersion <= 2011)
            moveBankAccounts(statements);
    }
    addDefaultBanks(statements);
    // The buyer keys that other programs' writes, the import or the upgrade left empty.
    if (!statements.stopped())
        statements.ran(MBuyerOrderKeys::fill());

    // An upgrade may have changed _options by SQL, and at the first opening
    // the cache has not been filled yet.
    MOptions::loadOptions();
    if (lastVersion > 0 && !statements.stopped())
        migrateOptions(lastVersion);
    MOptions::loadOptions();

    if (statements.stopped()) {
        // SQLite may have undone it all already; whatever it kept goes too.
        MSqlTransaction::rollback();
        statements.result().undone = true;
        MOptions::loadOptions();
        return statements.result();
    }
    statements.result().commit = MSqlTransaction::commit();
    if (!statements.result().commit.isStored()) {
        statements.fail(statements.result().commit.reason());
        statements.result().undone = true;
        MOptions::loadOptions();
        changed.clear();
    }
    statements.result().changed = changed;
    return statements.result();
}

} // namespace

MDataRepair::Result MDataRepair::run(int lastVersion, const QString& tempPath)
{
    return repair(lastVersion, tempPath, nullptr);
}

MDataRepair::Result MDataRepair::runForDocuments(int lastVersion, const QString& tempPath,
                                                 const QVector<qint64>& documents)
{
    return repair(lastVersion, tempPath, &documents);
}
