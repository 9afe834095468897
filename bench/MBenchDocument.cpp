/*
 * Builds test documents for the save benchmarks in two ways. compose writes a seller, a buyer, an
 * optional currency rating and a given number of product lines straight into the working tables
 * with raw SQL, and fills an MDocumentSaveState with their keys. composeOfRecords instead takes
 * existing records of a generated database through the same intake and numbering calls the editor
 * uses. exec is the shared SQL step. Any failure in compose ends the process, whereas
 * composeOfRecords returns the failure text.
 */
#include "MBenchDocument.h"

#include "data/db/MSqlTransaction.h"
#include "data/documents/MInvoiceIntake.h"
#include "data/documents/MInvoiceNumbering.h"
#include "data/documents/MInvoiceWorkingCopies.h"

#include <QSqlQuery>
#include <QVariant>

#include <cstdio>
#include <cstdlib>

namespace MBenchDocument {

// Runs on the default connection through a fresh QSqlQuery; the returned id is whatever
// lastInsertId converts to as an int.
int exec(const QString& sql)
{
    QSqlQuery query;
    // A failing statement is printed and ends the process with exit code 1, so callers never see a
    // failed insert.
    if (!query.exec(sql)) {
        std::fprintf(stderr, "failed: %s\n", qPrintable(sql));
        std::exit(1);
    }
    return query.lastInsertId().toInt();
}

MDocumentSaveState compose(int lines, const Mix& mix, int serial)
{
    // The working rows go in as one write: the editor's are not what a save is timed by.
    if (!MSqlTransaction::begin().isEmpty()) {
        std::fprintf(stderr, "cannot begin the working rows\n");
        std::exit(1);
    }
    MDocumentSaveState state;
    state.kind = mix.kind;
    state.grossBase = mix.grossBase;
    state.amountDiscount = mix.amountDiscount;
    state.idCurrency = mix.currency;
    // The serial becomes the document number, so successive serials give distinct numbers.
    state.number = serial;
    state.datePut = QDate(2024, 5, 10);
    state.dateSell = state.datePut;
    state.datePay = state.datePut.addDays(14);
    state.payForm = QStringLiteral("przelew");
    state.buyerKind = QStringLiteral("Nabywca");
    state.bruttoPart = QStringLiteral("100,00");
    state.sellerKey = exec(QStringLiteral("INSERT INTO __invoice_seller (id, firm, nip, city, "
                                          "invoice_index_format_text, time_create, time_modify) VALUES (1, "
                                          "'Sprzedawca', '5260250274', 'Warszawa', '[nr]/[rrrr]', '', '')"));
    const int address = exec(QStringLiteral("INSERT INTO __invoice_buyer_address (address, city) VALUES ('Długa 2', "
                                            "'Kraków')"));
    // The buyer's firm text cycles through seven values by serial, e.g. serial 9 gives "Nabywca
    // 2"; it refers to the address row inserted just before by its returned id.
    state.buyerKey = exec(QStringLiteral("INSERT INTO __invoice_buyer (id, firm, id_address_contact, time_create, "
                                         "time_modify) VALUES (3, 'Nabywca %1', %2, '', '')")
                              .arg(serial % 7)
                              .arg(address));
    // A rating row is written only for a non-zero currency: currency 3 gets a from-amount of 100
    // and any other non-zero currency gets 1, each with its own fixed value.
    if (mix.currency > 0)
        state.ratingKey = exec(QStringLiteral("INSERT INTO __invoice_currency_rating (id, bank_name, id_currency_from, "
                                              "rating_date, currency_amount_from, currency_value, time_create, "
                                              "time_modify) VALUES (2, 'NBP', %1, '2024-05-09', %2, '%3', '', '')")
                                   .arg(mix.currency)
                                   .arg(mix.currency == 3 ? 100 : 1)
                                   .arg(mix.currency == 3 ? QStringLiteral("2.6543") : QStringLiteral("4.3123")));
    static const int rates[] = {23, 8, 5, 0};
    for (int i = 0; i < lines; ++i) {
        const int rate = rates[i % 4];
        // Each product starts with the same price text in both price columns, and the UPDATEs
        // after the loop replace the derived one. Prices step by 3.17 over i % 50, e.g. i = 2
        // gives 1.25 + 6.34 = 7.59. count_from_netto is 1 unless the mix is gross-based.
        const int product = exec(QStringLiteral("INSERT INTO __invoice_product (id, name, netto_price, brutto_price, "
                                                "vat, vat_text, count_from_netto, profit_brutto, time_create, "
                                                "time_modify) VALUES (%1, 'Towar %1', '%2', '%2', %3, '%3%', %4, "
                                                "'1.50', '', '')")
                                     .arg(i % 50)
                                     .arg(QString::number(1.25 + (i % 50) * 3.17, 'f', 2))
                                     .arg(rate)
                                     .arg(mix.grossBase ? 0 : 1));
        // Each line row refers to its product by the id just inserted, and its own id is collected
        // into state.lines in line order. Amounts run 1 to 5. With amount discounts every line has
        // a flat 0.10 and reduct_percent 0; otherwise it has a percentage of 0, 5 or 10 by i % 3
        // and reduct_percent 1.
        state.lines << exec(QStringLiteral("INSERT INTO __invoice_product_misc (id, id_product, amount, reduct, "
                                           "reduct_percent) VALUES (0, %1, '%2', '%3', %4)")
                                .arg(product)
                                .arg(1 + i % 5)
                                .arg(mix.amountDiscount ? QStringLiteral("0.10") : QString::number(i % 3 * 5))
                                .arg(mix.amountDiscount ? 0 : 1));
    }
    // The second price follows from the basis, as the product dialog makes it.
    exec(QStringLiteral("UPDATE __invoice_product SET brutto_price = round_cents(netto_price * (1.0 + vat / 100.0)) "
                        "WHERE count_from_netto = 1"));
    // The two UPDATEs touch disjoint rows by count_from_netto, so each product gets exactly one
    // derived price: a net-based 7.59 at 8% becomes the gross round_cents(8.1972), and a
    // gross-based price is divided back the same way.
    exec(QStringLiteral("UPDATE __invoice_product SET netto_price = round_cents(brutto_price / (1.0 + vat / 100.0)) "
                        "WHERE count_from_netto = 0"));
    // A failed commit ends the process like a failed begin, so a returned state always refers to
    // committed rows.
    if (!MSqlTransaction::commit().isClean()) {
        std::fprintf(stderr, "cannot write the working rows\n");
        std::exit(1);
    }
    return state;
}

// Fills state step by step and returns at the first failure, leaving the fields set so far in
// place; each failure returns the callee's error text, or a fixed message when that text is empty.
QString composeOfRecords(int buyer, int lines, int serial, const QDate& issued, MDocumentSaveState* state)
{
    QString error;
    state->kind = 0;
    state->datePut = issued;
    state->dateSell = issued;
    state->datePay = issued.addDays(14);
    state->payForm = QStringLiteral("przelew");
    state->buyerKind = QStringLiteral("Nabywca");
    state->bruttoPart = QStringLiteral("0,00");
    // Every third serial (0, 3, 6, ...) is marked paid.
    state->isPayed = serial % 3 == 0;
    state->idSellerBase = 1;
    // The seller is copied from record 1 into the working tables; a key of zero or below counts as
    // failure.
    state->sellerKey = MInvoiceWorkingCopies::copy(QStringLiteral("__invoice_seller"), QStringLiteral("seller"), 1,
                                                   MInvoiceWorkingCopies::sellerColumns(), &error);
    if (state->sellerKey <= 0)
        return error.isEmpty() ? QStringLiteral("no seller 1") : error;
    state->buyerKey = MInvoiceIntake::takeBuyer(buyer, &error);
    if (state->buyerKey <= 0)
        return error.isEmpty() ? QStringLiteral("no buyer %1").arg(buyer) : error;
    QSqlQuery count(QStringLiteral("SELECT COUNT(*) FROM product"));
    // The count is clamped to at least 1 so the modulo below never divides by zero; a missing
    // count row also gives 1.
    const int products = count.next() ? qMax(count.value(0).toInt(), 1) : 1;
    // finish releases the counting query before the intake calls run their own statements.
    count.finish();
    QList<int> ids;
    for (int line = 0; line < lines; ++line)
        ids << 1 + (serial * 37 + line * 11) % products;
    state->lines = MInvoiceIntake::takeProducts(ids, MInvoiceIntake::LineDefaults(), 0, &error);
    // A result whose length differs from the ids asked for means some product could not be taken.
    if (state->lines.size() != ids.size())
        return error.isEmpty() ? QStringLiteral("products missing") : error;
    // Numbering runs last because it needs the seller key copied above to find the seller's
    // period.
    state->number = MInvoiceNumbering::nextNumber(state->idSellerBase, state->kind,
                                                  MInvoiceNumbering::sellerPeriod(state->sellerKey, 0), issued);
    return QString();
}

} // namespace MBenchDocument
