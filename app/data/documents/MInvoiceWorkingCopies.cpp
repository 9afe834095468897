/*
 * Copies stored invoice data into the working tables (prefixed "__") that the editor changes, and
 * deletes those working rows again. copy inserts one row through INSERT ... SELECT and returns its
 * new key. copyBuyer, copyLines and copyJoins chain such copies and relink keys, so that working
 * rows point at working rows. remove deletes the rows that are pointed at before the rows that
 * point at them. The multi-step work runs through MSqlTransaction::runStep, and the results are
 * discarded when runStep reports failure. Error texts come from MSqlTransaction::exec, empty on
 * success.
 */
#include "MInvoiceWorkingCopies.h"

#include "data/db/MSqlTransaction.h"

#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

namespace {

// The key of the row an INSERT has just made; 0 when it made none.
int insertedKey(QSqlQuery& query)
{
    // When no row was inserted, 0 is returned whatever lastInsertId holds.
    if (query.numRowsAffected() <= 0)
        return 0;
    return query.lastInsertId().toInt();
}

// The rows of a two-column query; `errorText` receives the reason when it fails.
QList<QPair<int, int>> idPairs(const QString& sql, QString* errorText)
{
    QList<QPair<int, int>> pairs;
    QSqlQuery query;
    *errorText = MSqlTransaction::exec(query, sql);
    // Reading stops on an error, leaving the list empty.
    while (errorText->isEmpty() && query.next())
        pairs << qMakePair(query.value(0).toInt(), query.value(1).toInt());
    return pairs;
}

QString keyList(const QList<int>& keys)
{
    // No leading "0" here, so an empty list gives "". remove skips empty lists before pasting.
    QStringList texts;
    for (int key : keys)
        texts << QString::number(key);
    return texts.join(QLatin1Char(','));
}

// The base tables lack the snapshot tables' id_md5: their rows are copied by name.
const QString baseBuyerColumns = QStringLiteral(
    "id, firm, nip, regon, address, city, zipcode, id_province, id_country, bank, bank_account, phone, fax, email, "
    "www, permit_person_firstname, permit_person_secondname, permit_person_pesel, reduct, time_create, time_modify, "
    "additional, '', person_document_id_kind, person_document_number, person_document_by, person_document_date, "
    "id_address_contact, firm_short");
// As for the buyer, the order must match the working table's columns after its key; the '' fills
// id_md5.
const QString baseAddressColumns = QStringLiteral("id, address, city, zipcode, id_province, id_country, '', name");

QString columnsOf(const QString& source, const QString& baseTable, const QString& baseColumns)
{
    // Snapshot tables share the working layout and are copied with "*". The base tables are copied
    // by the listed columns.
    return source == baseTable ? baseColumns : QStringLiteral("*");
}

} // namespace

int MInvoiceWorkingCopies::copy(const QString& working, const QString& source, int id, const QString& columns,
                                QString* errorText)
{
    // For a non-positive id nothing runs and `errorText` is left as it was.
    if (id <= 0)
        return 0;
    QSqlQuery query;
    // The leading NULL fills the working key, so the table assigns a new one. The source row's own
    // columns, including its id, follow. The id is pasted as a number, so no quoting is needed.
    const QString error = MSqlTransaction::exec(query, QStringLiteral("INSERT INTO ") + working
                                                           + QStringLiteral(" SELECT NULL, ") + columns
                                                           + QStringLiteral(" FROM ") + source
                                                           + QStringLiteral(" WHERE id = ") + QString::number(id));
    if (errorText)
        *errorText = error;
    return error.isEmpty() ? insertedKey(query) : 0;
}

int MInvoiceWorkingCopies::copyBuyer(const QString& buyerSource, const QString& addressSource, int id,
                                     QString* errorText)
{
    int key = 0;
    const bool copied = MSqlTransaction::runStep([&] {
        QString error;
        key = copy(QStringLiteral("__invoice_buyer"), buyerSource, id,
                   columnsOf(buyerSource, QStringLiteral("buyer"), baseBuyerColumns), &error);
        // A source row that is absent yields key 0 with an empty error, so the step ends without
        // failing.
        if (key <= 0)
            return error;
        QSqlQuery query;
        error = MSqlTransaction::exec(query, QStringLiteral("SELECT id_address_contact FROM __invoice_buyer WHERE __id = ")
                                                 + QString::number(key));
        int address = 0;
        // The copied buyer still holds the source's id_address_contact, which is used to copy the
        // address. A 0 or missing id gives address 0.
        if (error.isEmpty() && query.next())
            address = copy(QStringLiteral("__invoice_buyer_address"), addressSource, query.value(0).toInt(),
                           columnsOf(addressSource, QStringLiteral("buyer_address"), baseAddressColumns), &error);
        if (!error.isEmpty())
            return error;
        // Replaces the source address id with the working address key, or 0 when none was copied.
        return MSqlTransaction::exec(query, QStringLiteral("UPDATE __invoice_buyer SET id_address_contact = ")
                                                + QString::number(address) + QStringLiteral(" WHERE __id = ")
                                                + QString::number(key));
    }, errorText);
    return copied ? key : 0;
}

QString MInvoiceWorkingCopies::sellerColumns()
{
    // Same rule as the buyer list: the column order must match the working seller table after its
    // key, with '' for id_md5.
    return QStringLiteral(
        "id, firm, nip, regon, address, city, zipcode, id_province, id_country, bank, bank_account, phone, fax, "
        "email, www, permit_person_firstname, permit_person_secondname, permit_person_pesel, reduct, id_kind, "
        "id_invoice_index_format, invoice_index_format_text, time_create, time_modify, additional, '', "
        "person_document_id_kind, person_document_number, person_document_by, person_document_date, firm_short, "
        "financial_office_code, street, address_number1, address_number2, city_post, province2, province3");
}

// For each stored line in id order, the product copy is made first (made exempt when `bill` is
// set), then the line copy. The line is then relinked to the product copy's key. A line without a
// product gets id_product 0.
QList<int> MInvoiceWorkingCopies::copyLines(int idInvoice, bool bill, QString* errorText)
{
    QList<int> lines;
    if (errorText)
        errorText->clear();
    if (idInvoice <= 0)
        return lines;
    const bool copied = MSqlTransaction::runStep([&] {
        QString error;
        const QList<QPair<int, int>> rows = idPairs(
            QStringLiteral("SELECT pm.id, p.id FROM invoice_product_misc pm LEFT JOIN invoice_product p ON p.id = "
                           "pm.id_product WHERE pm.id_invoice = ")
                + QString::number(idInvoice) + QStringLiteral(" ORDER BY pm.id"),
            &error);
        if (!error.isEmpty())
            return error;
        for (const auto& row : rows) {
            // This inner `error` shadows the outer one for the loop body.
            QString error;
            const int product = copy(QStringLiteral("__invoice_product"), QStringLiteral("invoice_product"),
                                     row.second, QStringLiteral("*"), &error);
            if (!error.isEmpty())
                return error;
            if (bill && product > 0) {
                error = makeExempt(product);
                if (!error.isEmpty())
                    return error;
            }
            const int line = copy(QStringLiteral("__invoice_product_misc"), QStringLiteral("invoice_product_misc"),
                                  row.first, QStringLiteral("*"), &error);
            if (!error.isEmpty())
                return error;
            // When the line row vanished, its product copy stays but is not listed.
            if (line <= 0)
                continue;
            QSqlQuery link;
            error = MSqlTransaction::exec(link, QStringLiteral("UPDATE __invoice_product_misc SET id_product = ")
                                                    + QString::number(product) + QStringLiteral(" WHERE __id = ")
                                                    + QString::number(line));
            if (!error.isEmpty())
                return error;
            lines << line;
        }
        return QString();
    }, errorText);
    // On failure the keys of rows already copied are not returned either.
    return copied ? lines : QList<int>();
}

QString MInvoiceWorkingCopies::makeExempt(int productKey)
{
    // A missing VAT row leaves the rate's text empty and its value and kind 0.
    QSqlQuery update;
    // Switches the product copy to a gross price base with net equal to gross, and takes the
    // rate's name, value and kind from the vat row with id 102.
    update.prepare(QStringLiteral(
        "UPDATE __invoice_product SET count_from_netto = 0, netto_price = brutto_price, "
        "vat_text = (SELECT name FROM vat WHERE id = 102), "
        "vat = COALESCE((SELECT val FROM vat WHERE id = 102), 0), "
        "vat_kind = COALESCE((SELECT kind FROM vat WHERE id = 102), 0) WHERE __id = :__id"));
    update.bindValue(QStringLiteral(":__id"), productKey);
    return MSqlTransaction::exec(update);
}

QList<int> MInvoiceWorkingCopies::copyJoins(int idInvoice, QString* errorText)
{
    QList<int> joins;
    if (errorText)
        errorText->clear();
    if (idInvoice <= 0)
        return joins;
    const bool copied = MSqlTransaction::runStep([&] {
        QString error;
        // Each join row is copied whole, so its id_invoice_join keeps pointing at the stored
        // invoice, not at a working copy.
        const QList<QPair<int, int>> rows =
            idPairs(QStringLiteral("SELECT ij.id, ij.id_invoice_join FROM invoice_join ij WHERE ij.id_invoice = ")
                        + QString::number(idInvoice) + QStringLiteral(" ORDER BY ij.id"),
                    &error);
        if (!error.isEmpty())
            return error;
        for (const auto& row : rows) {
            const int join = copy(QStringLiteral("__invoice_join"), QStringLiteral("invoice_join"), row.first,
                                  QStringLiteral("*"), &error);
            if (!error.isEmpty())
                return error;
            if (join > 0)
                joins << join;
        }
        return QString();
    }, errorText);
    return copied ? joins : QList<int>();
}

// `keys` maps working table names to their __id lists, and the names are pasted into the SQL as
// given. Both passes stop at the first failure and return its text.
QString MInvoiceWorkingCopies::remove(const QMap<QString, QList<int>>& keys)
{
    // The rows pointed at go first, found through the rows that point at them.
    static const QList<QPair<QString, QString>> pointed {
        {QStringLiteral("__invoice_buyer"), QStringLiteral(
             "DELETE FROM __invoice_buyer_address WHERE __id IN (SELECT id_address_contact FROM __invoice_buyer "
             "WHERE __id IN (%1))")},
        {QStringLiteral("__invoice_product_misc"), QStringLiteral(
             "DELETE FROM __invoice_product WHERE __id IN (SELECT id_product FROM __invoice_product_misc "
             "WHERE __id IN (%1))")},
    };
    QString error;
    MSqlTransaction::runStep([&] {
        QSqlQuery query;
        // This pass must run first: once the buyer or line rows are deleted, the subqueries find
        // no address or product to remove.
        for (const auto& dependent : pointed) {
            const QList<int> owners = keys.value(dependent.first);
            if (owners.isEmpty())
                continue;
            const QString failure = MSqlTransaction::exec(query, dependent.second.arg(keyList(owners)));
            if (!failure.isEmpty())
                return failure;
        }
        // Then every table's own rows are deleted, in the map's key order. Tables with empty lists
        // are skipped, so "IN ()" never occurs.
        for (auto it = keys.cbegin(); it != keys.cend(); ++it) {
            if (it.value().isEmpty())
                continue;
            const QString failure = MSqlTransaction::exec(
                query, QStringLiteral("DELETE FROM ") + it.key() + QStringLiteral(" WHERE __id IN (")
                           + keyList(it.value()) + QLatin1Char(')'));
            if (!failure.isEmpty())
                return failure;
        }
        return QString();
    }, &error);
    return error;
}
