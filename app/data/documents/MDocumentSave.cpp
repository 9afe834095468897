/*
 * Saves the document the editor holds in MDocumentSaveState into the stored tables in one
 * transaction on the default connection. Saving::run clears the contract text and joins of
 * non-joined kinds and refuses a partly loaded document; otherwise it begins, calls write, and
 * then commits or rolls back. write stores snapshot copies of the seller, buyers, currency rate
 * and end texts through one MInvoiceCopyStore and builds the number text. Then writeDocument
 * inserts or updates the invoice row, writeLines replaces the lines and joins and recomputes the
 * totals, and writeReason stores a correction's reason. The first failure's message is kept, and
 * every later step stops.
 */
#include "data/documents/MDocumentSave.h"

#include "data/db/MBuyerOrderKeys.h"
#include "data/documents/MDocumentNumber.h"
#include "data/db/MInvoiceCopyStore.h"
#include "data/documents/MRecompute.h"
#include "data/db/MSqlErrorText.h"
#include "data/db/MSqlTransaction.h"

#include <QObject>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>
#include <QVector>

#include <algorithm>

namespace {

// Dates are stored with a zero time part, so a date becomes "yyyy-MM-dd" followed by " 00:00:00".
const QString dateTimeFormat = QStringLiteral("yyyy-MM-dd 00:00:00");

// Texts are bound never as NULL: the text columns are NOT NULL.
QString text(const QString& value)
{
    return value.isNull() ? QStringLiteral("") : value;
}

// The columns of the document row that every save writes, in their order.
const QStringList documentColumns {
    "invoice_index", "id_invoice_index_format", "invoice_index_string", "id_seller", "id_seller_base", "id_buyer",
    "id_buyer2", "id_end_text", "id_end_text2", "place_put", "date_put", "date_sell", "date_pay", "id_currency",
    "count_from_netto", "payed", "pay_text", "pay_form_text", "id_pay_form", "day_period", "date_sell_in_months",
    "global_netto", "global_brutto", "global_vat", "global_netto_rating", "global_brutto_rating",
    "global_vat_rating", "global_netto_part", "global_brutto_part", "global_vat_part", "global_netto_part_rating",
    "global_brutto_part_rating", "global_vat_part_rating", "invoice_kind", "additional", "buyer_kind", "is_payed",
    "date_payed", "is_cancelled", "reduct_percent", "summary_count", "hide_vat", "id_pay_form_part", "brutto_part",
    "date_payed_part", "date_payed_all", "id_currency_rating", "contract_text"};

// One save: the first failing step ends it with the database's message.
class Saving
{
public:
    // The state is copied into m_state, so run and write can clear the contract text, joins and
    // second buyer key and set the number text without touching the caller's object.
    explicit Saving(const MDocumentSaveState& state) : m_state(state) {}

    MDocumentSave::Result run();

private:
    bool fail(const QString& what, const QSqlQuery& query);
    bool fail(const QString& what, const QString& detail);
    bool exec(QSqlQuery& query, const QString& what);
    int storeWorkingCopy(const QString& table, int key, const QString& what);
    bool storeBuyer(int buyerKey, int* idBuyer);
    int storeText(const QString& content);
    int lookUp(const QString& sql, const QString& value, int missing);
    bool write();
    bool writeDocument();
    bool writeLines();
    bool writeReason();

    MDocumentSaveState m_state;
    // One copy store serves the whole save, so its errorText after a failed store belongs to that
    // store.
    MInvoiceCopyStore m_copies;
    // The first failure's text; once it is set, later fail calls leave it unchanged.
    QString m_error;
    // The written invoice row's id, 0 until writeDocument succeeds; run returns it as the result's
    // id.
    int m_id = 0;
    // The seller working copy's id_invoice_index_format, written as id_invoice_index_format; it
    // stays 0 when there is no seller key or no such row.
    int m_numberingPeriod = 0;
    int m_idSeller = 0;
    int m_idBuyer = 0;
    int m_idBuyer2 = 0;
    // An invoice_buyer_kind id: 1 by default for every kind but 11 and 12, which keep 0.
    int m_buyerKind = 0;
    int m_idRating = 0;
    int m_idEndText = 0;
    int m_idEndText2 = 0;
};

bool Saving::fail(const QString& what, const QSqlQuery& query)
{
    return fail(what, MSqlErrorText::reason(query.lastError()));
}

bool Saving::fail(const QString& what, const QString& detail)
{
    // Only the first failure is kept. Each call still returns false, so callers can write "return
    // fail(...)" or "ok || fail(...)".
    if (!m_error.isEmpty())
        return false;
    // When MSqlErrorText says the last failure was a file one, the general save message takes the
    // place of the step's own text.
    const QString step = MSqlErrorText::lastFailureIsFile() ? QObject::tr("Nie można zapisać dokumentu.") : what;
    m_error = step + (detail.trimmed().isEmpty() ? QString() : QStringLiteral("\n\n") + detail.trimmed());
    return false;
}

bool Saving::exec(QSqlQuery& query, const QString& what)
{
    // True on success; otherwise the failure is recorded and false is returned, so the call chains
    // with || and &&.
    return query.exec() || fail(what, query);
}

int Saving::storeWorkingCopy(const QString& table, int key, const QString& what)
{
    const int id = m_copies.storeWorkingCopy(table, key);
    // A result below 1 is a failed store. It is still returned, so the caller tests it and stops.
    if (id < 1)
        fail(what, m_copies.errorText());
    return id;
}

// The contact address first: its snapshot's id takes the place of the working
// address key in the buyer's copy, as it takes part in the buyer's
// fingerprint. The working rows stay as they are, so a failed save can be
// repeated.
bool Saving::storeBuyer(int buyerKey, int* idBuyer)
{
    QSqlQuery query;
    query.prepare(QStringLiteral("SELECT * FROM __invoice_buyer WHERE __id = :id"));
    query.bindValue(QStringLiteral(":id"), buyerKey);
    if (!exec(query, QObject::tr("Nie można odczytać danych nabywcy.")))
        return false;
    if (!query.next())
        return fail(QObject::tr("Brak danych nabywcy dokumentu."), QString());
    QSqlRecord buyer = query.record();
    const int addressKey = buyer.value(QStringLiteral("id_address_contact")).toInt();
    int idAddress = 0;
    if (addressKey > 0) {
        idAddress = storeWorkingCopy(QStringLiteral("invoice_buyer_address"), addressKey,
                                     QObject::tr("Nie można zapisać adresu kontaktowego nabywcy."));
        if (idAddress < 1)
            return false;
    } else {
        // No address reads as six empty values: a stored copy of them is that
        // address, as for any other; none is made for it.
        idAddress = m_copies.findEmptyCopy(QStringLiteral("invoice_buyer_address"));
        // Only a negative result counts as a failed look-up here, so any other value, 0 included,
        // goes into the buyer copy as the address id.
        if (idAddress < 0)
            return fail(QObject::tr("Nie można odczytać adresu kontaktowego nabywcy."), m_copies.errorText());
    }
    buyer.setValue(QStringLiteral("id_address_contact"), idAddress);
    *idBuyer = m_copies.storeCopy(QStringLiteral("invoice_buyer"), buyer);
    return *idBuyer > 0
           || fail(QObject::tr("Nie można zapisać danych nabywcy."), m_copies.errorText());
}

int Saving::storeText(const QString& content)
{
    // The record is built from the columns of invoice_end_text with only content set. An empty or
    // null text is stored as "".
    QSqlRecord copy = QSqlDatabase::database().record(QStringLiteral("invoice_end_text"));
    copy.setValue(QStringLiteral("content"), text(content));
    const int id = m_copies.storeCopy(QStringLiteral("invoice_end_text"), copy);
    if (id < 1)
        fail(QObject::tr("Nie można zapisać tekstu końcowego."), m_copies.errorText());
    return id;
}

// The id of the row `sql` finds for `value` (bound as :value), `missing`
// when the value is empty or nothing is found, -1 when the query fails.
int Saving::lookUp(const QString& sql, const QString& value, int missing)
{
    if (value.isEmpty())
        return missing;
    QSqlQuery query;
    query.prepare(sql);
    query.bindValue(QStringLiteral(":value"), value);
    if (!exec(query, QObject::tr("Nie można odczytać słownika dokumentu.")))
        return -1;
    return query.next() ? query.value(0).toInt() : missing;
}

bool Saving::writeDocument()
{
    // Each look-up gives 0 when the form name is empty or unknown, and -1 only when its query
    // failed. So only a failed query stops the save here.
    const int idPayForm = lookUp(QStringLiteral("SELECT id FROM pay_form WHERE basic_form = :value"),
                                 m_state.payForm, 0);
    const int idPayFormPart = lookUp(QStringLiteral("SELECT id FROM pay_form WHERE second_form = :value"),
                                     m_state.payFormPart, 0);
    if (idPayForm < 0 || idPayFormPart < 0)
        return false;
    // Only these pay form ids keep a term in days: with a term of 14 the pay date is datePut plus
    // 14 days, and day_period is 1. With any other form, the state's own pay date is stored and
    // day_period is 0.
    static const QList<int> formsWithTerm {0, 1, 2, 5, 6, 7};
    const bool dayPeriod = m_state.termInDays && formsWithTerm.contains(idPayForm);
    const QDate datePay = dayPeriod ? m_state.datePut.addDays(m_state.termDays) : m_state.datePay;
    const auto optionalDate = [](bool set, const QDate& date) {
        // An unset or invalid date binds a null string variant, so the column gets NULL instead of
        // an empty text.
        return set && date.isValid() ? QVariant(date.toString(Qt::ISODate)) : QVariant(QVariant::String);
    };

    QSqlQuery query;
    // A saved id updates every listed column plus time_modify. A new document is inserted with its
    // parent id and both timestamps set to the current time.
    if (m_state.idInvoice > 0) {
        QStringList assignments;
        for (const QString& column : documentColumns)
            assignments << column + QStringLiteral(" = :") + column;
        query.prepare(QStringLiteral("UPDATE invoice SET ") + assignments.join(QStringLiteral(", "))
                      + QStringLiteral(", time_modify = current_timestamp WHERE id = :id"));
        query.bindValue(QStringLiteral(":id"), m_state.idInvoice);
    } else {
        query.prepare(QStringLiteral("INSERT INTO invoice (id_parent_invoice, ") + documentColumns.join(", ")
                      + QStringLiteral(", time_create, time_modify) VALUES (:id_parent_invoice, :")
                      + documentColumns.join(", :") + QStringLiteral(", current_timestamp, current_timestamp)"));
        query.bindValue(QStringLiteral(":id_parent_invoice"), m_state.idParent);
    }
    // The values follow documentColumns one to one, and the binding loop below pairs them by
    // index. A column added to the list needs its value at the same place, or every later column
    // gets the wrong value.
    const QVariantList values {
        m_state.number, m_numberingPeriod, text(m_state.numberText), m_idSeller, m_state.idSellerBase, m_idBuyer,
        m_idBuyer2, m_idEndText, m_idEndText2, text(m_state.place), m_state.datePut.toString(dateTimeFormat),
        m_state.dateSell.toString(dateTimeFormat), datePay.toString(dateTimeFormat), m_state.idCurrency,
        m_state.grossBase ? 0 : 1, m_state.payedText ? 1 : 0, text(m_state.payText), text(m_state.payFormText),
        idPayForm,
        dayPeriod ? 1 : 0, m_state.dateSellInMonths ? 1 : 0,
        // The totals are computed from the lines once they are stored.
        0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0,
        m_state.kind, text(m_state.remarks), m_buyerKind, m_state.isPayed ? 1 : 0,
        optionalDate(m_state.isPayed && m_state.choosePayedDate, m_state.datePayed), m_state.cancelled ? 1 : 0,
        m_state.amountDiscount ? 0 : 1, m_state.summaryCount, m_state.hideVat ? 1 : 0, idPayFormPart,
        MDocumentSave::amountOf(m_state.bruttoPart), optionalDate(m_state.payedPartDate, m_state.datePayedPart),
        optionalDate(m_state.payedAllDate, m_state.datePayedAll), m_idRating, text(m_state.contractText)};
    for (int i = 0; i < documentColumns.size(); ++i)
        query.bindValue(QLatin1Char(':') + documentColumns.at(i), values.at(i));
    if (!exec(query, QObject::tr("Nie można zapisać dokumentu.")))
        return false;
    if (m_state.idInvoice > 0) {
        // An update that touched no row means the document is gone from the table. It is reported,
        // not inserted anew.
        if (query.numRowsAffected() != 1)
            return fail(QObject::tr("Dokument nie istnieje już w bazie danych."), QString());
        m_id = m_state.idInvoice;
    } else {
        // lastInsertId gives the new row's id; a missing value reads as 0 and fails the check
        // below.
        m_id = query.lastInsertId().toInt();
    }
    return m_id > 0 || fail(QObject::tr("Nie można zapisać dokumentu."), QString());
}

bool Saving::writeLines()
{
    const QString id = QString::number(m_id);
    // The document's previous lines, joins and VAT summary are deleted first, so a resave replaces
    // them rather than adding to them. The id is an integer, so it is put into the SQL text as it
    // stands.
    for (const char* table : {"invoice_product_misc", "invoice_join", "invoice_summary_vat"}) {
        QSqlQuery remove;
        if (!remove.exec(QStringLiteral("DELETE FROM ") + QLatin1String(table) + QStringLiteral(" WHERE id_invoice = ")
                         + id))
            return fail(QObject::tr("Nie można usunąć poprzednich pozycji dokumentu."), remove);
    }

    QList<int> lines = m_state.lines;
    std::sort(lines.begin(), lines.end());
    // The keys are sorted and deduplicated so that their count can be compared with the rows read:
    // keys 5, 3, 5 become 3, 5 and must give two rows.
    lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
    // Every line with its product copy, read in one statement and finished
    // before anything is written: an unfinished SELECT would keep the
    // recomputation from dropping its tables.
    QVector<QPair<int, QSqlRecord>> products;
    if (!lines.isEmpty()) {
        QStringList keys;
        for (int line : qAsConst(lines))
            keys << QString::number(line);
        QSqlQuery read;
        read.setForwardOnly(true);
        if (!read.exec(QStringLiteral("SELECT pm.__id AS line_key, p.* FROM __invoice_product_misc pm "
                                      "LEFT JOIN __invoice_product p ON p.__id = pm.id_product WHERE pm.__id IN (")
                       + keys.join(QLatin1Char(',')) + QStringLiteral(") ORDER BY pm.__id")))
            return fail(QObject::tr("Nie można odczytać pozycji dokumentu."), read);
        while (read.next()) {
            // A null product __id means the LEFT JOIN found no product working copy for the line,
            // so the line cannot be stored.
            if (read.value(QStringLiteral("__id")).isNull())
                return fail(QObject::tr("Nie można zapisać towaru/usługi pozycji dokumentu."), QString());
            // value(0) is line_key, the working line's key, kept so that the INSERT below copies
            // that line's fields.
            products.append({read.value(0).toInt(), read.record()});
        }
    }
    // A line key with no working row yields fewer rows than keys and fails here rather than
    // dropping the line.
    if (products.size() != lines.size())
        return fail(QObject::tr("Nie można odczytać pozycji dokumentu."), QString());

    QSqlQuery insert;
    insert.prepare(QStringLiteral(
        "INSERT INTO invoice_product_misc (id_invoice, id_product, amount, reduct, id_product_base, "
        "reduct_percent, netto_price, brutto_price, vat_price, status, netto_rating_price, brutto_rating_price, "
        "vat_rating_price, position_hide) SELECT :id_invoice, :id_product, amount, reduct, id_product_base, "
        "reduct_percent, netto_price, brutto_price, vat_price, status, netto_rating_price, brutto_rating_price, "
        "vat_rating_price, position_hide FROM __invoice_product_misc WHERE __id = :id"));
    for (const auto& line : qAsConst(products)) {
        // The product is stored as a snapshot first, and its id takes the working product's place
        // in the copied line.
        const int idProduct = m_copies.storeCopy(QStringLiteral("invoice_product"), line.second);
        if (idProduct < 1)
            return fail(QObject::tr("Nie można zapisać towaru/usługi pozycji dokumentu."), m_copies.errorText());
        insert.bindValue(QStringLiteral(":id_invoice"), m_id);
        insert.bindValue(QStringLiteral(":id_product"), idProduct);
        insert.bindValue(QStringLiteral(":id"), line.first);
        if (!exec(insert, QObject::tr("Nie można zapisać pozycji dokumentu.")))
            return false;
        // The INSERT ... SELECT copies nothing when the working line is gone, so exactly one
        // affected row is required.
        if (insert.numRowsAffected() != 1)
            return fail(QObject::tr("Nie można zapisać pozycji dokumentu."), QString());
    }

    QList<int> joinKeys = m_state.joins;
    std::sort(joinKeys.begin(), joinKeys.end());
    joinKeys.erase(std::unique(joinKeys.begin(), joinKeys.end()), joinKeys.end());
    if (!joinKeys.isEmpty()) {
        QStringList keys;
        for (int join : qAsConst(joinKeys))
            keys << QString::number(join);
        QSqlQuery joins;
        if (!joins.exec(QStringLiteral("INSERT INTO invoice_join (id_invoice, id_invoice_join) SELECT ") + id
                        + QStringLiteral(", id_invoice_join FROM __invoice_join WHERE __id IN (")
                        + keys.join(QLatin1Char(',')) + QStringLiteral(") ORDER BY __id")))
            return fail(QObject::tr("Nie można zapisać dokumentów powiązanych."), joins);
        // A join the editor holds whose working row is gone would be dropped without a word.
        if (joins.numRowsAffected() != joinKeys.size())
            return fail(QObject::tr("Nie można odczytać dokumentów powiązanych."), QString());
    }

    // writeDocument wrote the totals as zeros; recomputeDocument fills them from the lines and
    // joins just stored, so it has to run after both.
    const MRecompute::Result amounts = MRecompute::recomputeDocument(m_id);
    return amounts.ok() || fail(QObject::tr("Nie można obliczyć kwot dokumentu."), amounts.firstError);
}

bool Saving::writeReason()
{
    QSqlQuery find;
    find.prepare(QStringLiteral("SELECT id FROM invoice_correct_misc WHERE id_invoice = :id"));
    find.bindValue(QStringLiteral(":id"), m_id);
    if (!exec(find, QObject::tr("Nie można zapisać przyczyny korekty.")))
        return false;
    // The first reason row found is updated, and one is inserted only when none exists, so saving
    // a correction again adds no second row.
    const int idReason = find.next() ? find.value(0).toInt() : 0;
    QSqlQuery write;
    if (idReason > 0) {
        write.prepare(
            QStringLiteral("UPDATE invoice_correct_misc SET correct_reason = :correct_reason WHERE id = :id"));
        write.bindValue(QStringLiteral(":id"), idReason);
    } else {
        write.prepare(QStringLiteral(
            "INSERT INTO invoice_correct_misc (id_invoice, correct_reason) VALUES (:id_invoice, :correct_reason)"));
        write.bindValue(QStringLiteral(":id_invoice"), m_id);
    }
    write.bindValue(QStringLiteral(":correct_reason"), text(m_state.correctReason));
    return exec(write, QObject::tr("Nie można zapisać przyczyny korekty."));
}

// Everything of the save, inside the transaction; false at the first failure.
bool Saving::write()
{
    // Without a seller key, the seller id and numbering period stay 0 and the state's number text
    // is kept as it was.
    if (m_state.sellerKey > 0) {
        QSqlQuery seller;
        seller.prepare(QStringLiteral("SELECT id_invoice_index_format FROM __invoice_seller WHERE __id = :id"));
        seller.bindValue(QStringLiteral(":id"), m_state.sellerKey);
        if (!exec(seller, QObject::tr("Nie można odczytać danych sprzedawcy.")))
            return false;
        if (seller.next())
            m_numberingPeriod = seller.value(0).toInt();
        // finish ends this SELECT before the copy store and the later steps run their own
        // statements.
        seller.finish();
        m_idSeller = storeWorkingCopy(QStringLiteral("invoice_seller"), m_state.sellerKey,
                                      QObject::tr("Nie można zapisać danych sprzedawcy."));
        if (m_idSeller < 1)
            return false;
    }
    if (m_state.buyerKey > 0 && !storeBuyer(m_state.buyerKey, &m_idBuyer))
        return false;
    // Kinds 11 and 12 skip this: their buyer kind stays 0 and their second buyer key is kept.
    // Every other kind starts with buyer kind 1 and one party.
    if (m_state.kind != 11 && m_state.kind != 12) {
        m_buyerKind = 1;
        int parties = 1;
        if (!m_state.buyerKind.isEmpty()) {
            QSqlQuery kind;
            kind.prepare(QStringLiteral("SELECT id, num FROM invoice_buyer_kind WHERE name = :name"));
            kind.bindValue(QStringLiteral(":name"), m_state.buyerKind);
            if (!exec(kind, QObject::tr("Nie można odczytać rodzaju nabywcy.")))
                return false;
            if (kind.next()) {
                m_buyerKind = kind.value(0).toInt();
                // num is the number of parties. An unknown name keeps buyer kind 1 and one party,
                // and below two parties the second buyer key is cleared, so no second buyer copy
                // is stored.
                parties = kind.value(1).toInt();
            }
        }
        if (parties < 2)
            m_state.buyer2Key = 0;
    }
    if (m_state.buyer2Key > 0 && !storeBuyer(m_state.buyer2Key, &m_idBuyer2))
        return false;
    // A rate snapshot is stored only when both a currency id and a working rate key are set;
    // otherwise id_currency_rating is written as 0.
    if (m_state.idCurrency > 0 && m_state.ratingKey > 0) {
        m_idRating = storeWorkingCopy(QStringLiteral("invoice_currency_rating"), m_state.ratingKey,
                                      QObject::tr("Nie można zapisać kursu waluty."));
        if (m_idRating < 1)
            return false;
    }
    m_idEndText = storeText(m_state.endText);
    // The second text is stored only when the first was, so checking m_idEndText2 alone catches a
    // failure of either: a failed first leaves it 0.
    m_idEndText2 = m_idEndText > 0 ? storeText(m_state.endText2) : 0;
    if (m_idEndText2 < 1)
        return false;
    // The number text is rebuilt from the seller's working copy (saved false) with the issue month
    // and year, replacing the text the state held.
    if (m_state.sellerKey > 0)
        m_state.numberText = invoiceNumber(m_state.number, m_state.sellerKey, m_state.datePut.month(),
                                           m_state.datePut.year(), false);
    if (!writeDocument() || !writeLines())
        return false;
    if (m_state.correction && !writeReason())
        return false;
    // The document's buyer key, and those of its duplicates when its buyer changed.
    const QString keys = MBuyerOrderKeys::fill();
    // fill returns an error text, empty on success, which becomes the detail of the save's
    // failure.
    return keys.isEmpty() || fail(QObject::tr("Nie można zapisać dokumentu."), keys);
}

MDocumentSave::Result Saving::run()
{
    // Only these kinds keep a contract text and joins; for any other kind both are cleared, so
    // writeLines stores no joins and the contract text is written empty.
    static const QList<int> joinedKinds {19, 20, 23, 24};
    if (!joinedKinds.contains(m_state.kind)) {
        m_state.contractText.clear();
        m_state.joins.clear();
    }

    MSqlCommit written = MSqlCommit::notStored(QString());
    // A document that was not fully loaded is never saved: no transaction is begun, and written
    // stays not stored.
    if (!m_state.loadError.isEmpty()) {
        m_error = QObject::tr("Dokument nie został w całości wczytany do edycji.") + QStringLiteral("\n\n")
                  + m_state.loadError;
    } else if (const QString begun = MSqlTransaction::begin(); !begun.isEmpty()) {
        fail(QObject::tr("Nie można rozpocząć zapisu dokumentu."), begun);
    } else if (!write()) {
        // A failure anywhere in write rolls back the whole transaction, and m_error already holds
        // the first failure's text.
        MSqlTransaction::rollback();
    } else {
        written = MSqlTransaction::commit();
        if (!written.isStored())
            fail(QObject::tr("Nie można zapisać dokumentu."), written.reason());
    }

    MDocumentSave::Result result;
    result.commit = written;
    if (!written.isStored()) {
        result.errorText = written.text(QObject::tr("Dokument nie został zapisany; baza danych pozostała bez zmian.")
                                        + QLatin1Char('\n') + m_error);
        // Of a commit whose end is not known: the document it holds if the file took it.
        if (written.outcome() != MSqlCommit::Outcome::Unknown)
            return result;
    }
    result.id = m_id;
    result.notice = m_state.kind == 11 || m_state.kind == 12 ? 8 : 7;
    result.numberText = m_state.numberText;
    return result;
}

} // namespace

MDocumentSave::Result MDocumentSave::save(const MDocumentSaveState& state)
{
    // Each save gets a fresh Saving, so no error, id or copy store state carries over from one
    // save to the next.
    return Saving(state).run();
}

double MDocumentSave::amountOf(const QString& text)
{
    bool ok = false;
    // A decimal comma is accepted: " 12,50 " reads as 12.5. Text that is not a number, the empty
    // text included, gives 0.0, and so does "1.234,5", which becomes "1.234.5".
    const double value = QString(text).replace(QLatin1Char(','), QLatin1Char('.')).trimmed().toDouble(&ok);
    return ok ? value : 0.0;
}
