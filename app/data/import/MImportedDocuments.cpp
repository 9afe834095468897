/*
 * Gathers the ids of the documents whose amounts the import's stored rows bear on, or answers
 * false so that every document is recomputed. It first reads the watch's counts for each amount
 * table, then runs each query of documentsOf over every run of ids that the watch reports as
 * inserted for that query's table. The document ids go into a set, so a document reached through
 * several tables or runs is listed once.
 */
#include "data/import/MImportedDocuments.h"

#include "data/import/MImportWatch.h"

#include <QSet>
#include <QSqlQuery>
#include <QVariant>

namespace {

// The tables the amounts of a document are computed from.
const char* const amountTables[] = {"invoice", "invoice_product_misc", "invoice_product", "invoice_currency_rating",
                                    "invoice_summary_vat", "invoice_join", "vat"};

// For each table whose rows an import adds, the documents an added row
// bears on, between the ids :first and :last (a run of added rows).
struct DocumentsOf
{
    const char* table;
    const char* sql;
};

// invoice_join has two entries, so both sides of an added link are collected: id_invoice and
// id_invoice_join.
const DocumentsOf documentsOf[] = {
    {"invoice", "SELECT id FROM invoice WHERE id BETWEEN :first AND :last"},
    {"invoice_product_misc", "SELECT id_invoice FROM invoice_product_misc WHERE id BETWEEN :first AND :last"},
    {"invoice_summary_vat", "SELECT id_invoice FROM invoice_summary_vat WHERE id BETWEEN :first AND :last"},
    {"invoice_join", "SELECT id_invoice FROM invoice_join WHERE id BETWEEN :first AND :last"},
    {"invoice_join", "SELECT id_invoice_join FROM invoice_join WHERE id BETWEEN :first AND :last"},
    {"invoice_product", "SELECT id_invoice FROM invoice_product_misc WHERE id_product BETWEEN :first AND :last"},
    {"invoice_currency_rating", "SELECT id FROM invoice WHERE id_currency_rating BETWEEN :first AND :last"},
};

} // namespace

bool MImportedDocuments::read(const MImportWatch& watch, QVector<qint64>* ids)
{
    // Only rows that were there before the import count here; rows the import inserted and then
    // changed or deleted show in `updated` and `deleted` alone.
    for (const char* table : amountTables) {
        const MImportWatch::Changes changes = watch.changes(QLatin1String(table));
        if (changes.existingUpdated > 0 || changes.existingDeleted > 0)
            return false;
    }
    if (watch.changes(QStringLiteral("vat")).inserted > 0)
        return false;

    QSet<qint64> documents;
    for (const DocumentsOf& of : documentsOf) {
        QSqlQuery query;
        query.setForwardOnly(true);
        if (!query.prepare(QLatin1String(of.sql)))
            return false;
        // After the first failed exec, the later runs of the same table skip their query, and the
        // whole read answers false.
        bool read = true;
        watch.insertedRows(QLatin1String(of.table)).forEachRun([&](qint64 first, qint64 last) {
            query.bindValue(QStringLiteral(":first"), first);
            query.bindValue(QStringLiteral(":last"), last);
            if (!read || !query.exec()) {
                read = false;
                return;
            }
            while (query.next())
                documents.insert(query.value(0).toLongLong());
        });
        if (!read)
            return false;
    }
    // A NULL column reads as 0 through toLongLong, so 0 stands for no document and is dropped.
    documents.remove(0);
    ids->clear();
    ids->reserve(documents.size());
    for (qint64 id : qAsConst(documents))
        ids->append(id);
    return true;
}
