/*
 * Builds a complete benchmark database in SQLite and picks documents from it for timed runs.
 * generate opens the default connection with the program's SQL functions and Polish collation.
 * fill then runs the schema script, and in one transaction a long ordered list of generated
 * statements for masters, their copies, ten years of documents and their lines, followed by
 * numbering, recomputation and default options; after the commit it refreshes checksums and buyer
 * keys and vacuums. Values come from short word lists picked by arithmetic on each row's number,
 * so one Size gives the same rows apart from timestamps. The remaining functions read or change
 * that database, or write an SQL import file of their own.
 */
#include "MBenchDatabase.h"

#include "data/db/MBuyerOrderKeys.h"
#include "data/program/MDefaultOptions.h"
#include "data/documents/MDocumentNumber.h"
#include "data/db/MInvoiceCopies.h"
#include "data/documents/MInvoiceNumbering.h"
#include "data/tax/MJpkKinds.h"
#include "data/program/MOptions.h"
#include "data/program/MProgramVersion.h"
#include "data/documents/MRecompute.h"
#include "data/db/MRoundCents.h"
#include "data/db/MSqlitePolish.h"
#include "data/program/MSqlScriptRunner.h"
#include "data/db/MSqlTransaction.h"

#include <QBuffer>
#include <QDate>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QTextCodec>
#include <QVector>

#include <cstdio>

namespace {

// "CASE (expr) % n WHEN 0 THEN 'a' WHEN 1 THEN 'b' ... END": a value of a
// list picked by an integer expression.
QString pick(const QString& expr, const QStringList& values)
{
    // The modulo keeps any non-negative index in range: with the 16 cities, n = 17 gives 17 % 16 =
    // 1, the second city. Each value goes in quotes as it stands, so none of the listed words may
    // hold an apostrophe.
    QString sql = QStringLiteral("CASE (%1) % %2").arg(expr).arg(values.size());
    for (int i = 0; i < values.size(); ++i)
        sql += QStringLiteral(" WHEN %1 THEN '%2'").arg(i).arg(values.at(i));
    return sql + QStringLiteral(" END");
}

// The series 1..count as table seq(n), for the statement that follows.
QString series(int count)
{
    // The counting starts at 1 and stops once n reaches count, so a count of 0 or less still
    // yields the one row n = 1.
    return QStringLiteral("WITH RECURSIVE seq(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM seq WHERE n < %1) ")
        .arg(count);
}

// The word lists are picked with different multiples of n, so neighbouring rows differ in several
// columns at once instead of all repeating with one period.
const QStringList cities { "Warszawa", "Kraków", "Łódź", "Wrocław", "Poznań", "Gdańsk", "Szczecin", "Bydgoszcz",
                           "Lublin", "Białystok", "Katowice", "Gdynia", "Częstochowa", "Radom", "Toruń", "Rzeszów" };
const QStringList streets { "Długa", "Kościuszki", "Mickiewicza", "Słowackiego", "Piłsudskiego", "Polna", "Leśna",
                            "Ogrodowa", "Lipowa", "Kwiatowa", "Szkolna", "Żeromskiego", "Grunwaldzka" };
const QStringList firmKinds { "Przedsiębiorstwo Handlowo-Usługowe", "Zakład Usług Remontowych", "Hurtownia",
                              "Biuro Rachunkowe", "Pracownia Projektowa", "Sklep Spożywczy", "Transport i Spedycja" };
const QStringList firmForms { " Sp. z o.o.", " S.A.", " s.c.", " Sp.j.", "" };
const QStringList firstNames { "Anna", "Piotr", "Katarzyna", "Tomasz", "Małgorzata", "Krzysztof", "Agnieszka" };
const QStringList lastNames { "Nowak", "Kowalski", "Wiśniewska", "Wójcik", "Kamińska", "Lewandowski", "Zieliński" };
const QStringList banks { "PKO Bank Polski", "Bank Pekao", "Santander Bank Polska", "mBank", "ING Bank Śląski" };
const QStringList productKinds { "Usługa montażu", "Kabel miedziany", "Farba akrylowa", "Konsultacja",
                                 "Śruba nierdzewna", "Papier ksero A4", "Naprawa urządzenia", "Transport" };
const QStringList units { "szt.", "kg", "godz.", "usł.", "m2", "mb", "opak." };
// Rates as rows of table vat: id, name, val, kind.
const QStringList vatIds { "24", "9", "6", "1", "102" };
// vatNames, vatValues and vatKinds have five entries each and are picked by the same expression in
// the product insert, so one index gives one consistent rate.
const QStringList vatNames { "23%", "8%", "5%", "0%", "zw." };
const QStringList vatValues { "23", "8", "5", "0", "0" };
const QStringList vatKinds { "0", "0", "0", "0", "1" };

// Replaces each {name} of `sql` by its value; the statements hold SQLite
// printf formats, which QString::arg would take for its own markers.
QString sqlWith(QString sql, const QList<QPair<QString, QString>>& values)
{
    // Each name is replaced wherever it occurs, one name after the other in list order; a {name}
    // with no value stays in the text as it is.
    for (const auto& value : values)
        sql.replace(QLatin1Char('{') + value.first + QLatin1Char('}'), value.second);
    return sql;
}

// The towns of the three sellers, all in the province "mazowieckie", with their
// postal codes and districts (powiat); each town is its own commune (gmina).
const QStringList sellerCities { "Warszawa", "Radom", "Płock" };
// Entry i of the three lists is one seller's town, postal code and district, and the seller insert
// picks all three with n - 1.
const QStringList sellerZipcodes { "02-797", "26-600", "09-400" };
const QStringList sellerDistricts { "Warszawa", "Radom", "Płock" };

// The digits of `number`, `count` of them with leading zeros, and the check
// digit of `weights`; the next number up when the check would be 10, which the
// identifier never has. A NIP is grouped as three-three-two-two.
QString withCheckDigit(qint64 number, const QVector<int>& weights, bool tenIsZero)
{
    // Worked example with the NIP weights: 525112117 has the weighted sum 30+10+35+2+3+8+5+6+49 =
    // 148, and 148 % 11 = 5, which is below 10, so the first pass returns 5251121175.
    for (;; ++number) {
        const QString digits = QString::number(number).rightJustified(weights.size(), QLatin1Char('0'));
        int sum = 0;
        for (int i = 0; i < weights.size(); ++i)
            sum += weights.at(i) * digits.at(i).digitValue();
        // A remainder of 10 either moves the loop on to the next number or, with tenIsZero, is
        // written as 0 by check % 10; every other remainder is the digit itself.
        const int check = sum % 11;
        if (check < 10 || tenIsZero)
            return digits + QString::number(check % 10);
    }
}

QString nipWithCheck(qint64 number)
{
    // Nine weights give a ten-digit NIP; 5251121175 comes out grouped as 525-112-11-75.
    const QString nip = withCheckDigit(number, { 6, 5, 7, 2, 3, 4, 5, 6, 7 }, false);
    return nip.left(3) + QLatin1Char('-') + nip.mid(3, 3) + QLatin1Char('-') + nip.mid(6, 2) + QLatin1Char('-')
        + nip.mid(8);
}

QString regonWithCheck(qint64 number)
{
    // Eight weights and a ninth check digit: 14215037 has the sum 8+36+4+3+20+0+18+49 = 138, and
    // 138 % 11 = 6, giving 142150376.
    return withCheckDigit(number, { 8, 9, 2, 3, 4, 5, 6, 7 }, true);
}

// The whole fill as an ordered list; later statements read rows that earlier ones made (copies
// from masters, parents among documents, lines from product copies, ids that start at 1), so the
// order must stay as it is.
QStringList statements(const MBenchDatabase::Size& size)
{
    // A fifth more copies than masters; the extra copies are later versions of the first masters.
    // With 1000 buyers there are 1200 buyer copies, 200 of them second versions of buyers 1 to
    // 200.
    const int buyerCopies = size.buyers + size.buyers / 5;
    const int productCopies = size.products + size.products / 5;
    const int addresses = size.buyers / 5;
    const int ratings = qMax(1, size.documents / 60);
    // Every statement that takes these numbers gets all of them; each uses only the names it
    // holds.
    const QList<QPair<QString, QString>> numbers {
        { "documents", QString::number(size.documents) }, { "buyers", QString::number(size.buyers) },
        { "products", QString::number(size.products) },   { "buyerCopies", QString::number(buyerCopies) },
        { "productCopies", QString::number(productCopies) }, { "ratings", QString::number(ratings) },
    };

    // Three sellers in Mazowsze with what every JPK variant asks of them: a NIP and a
    // REGON whose check digits are right, the province, district, commune and address.
    QStringList nips;
    QStringList regons;
    // Seller n takes the numbers for n, so seller 1 gets the NIP 525-112-11-75 and the REGON
    // 142150376, as traced above.
    for (int n = 1; n <= 3; ++n) {
        nips << nipWithCheck(525111000 + n * 1117);
        regons << regonWithCheck(14215000 + n * 37);
    }
    QStringList sql;
    // pick with n - 1 gives seller n entry n - 1 of the lists above. Odd sellers take format 2 and
    // the pattern '[nr]/[rrrr]', even ones format 1 and '[nr]/[mm]/[rrrr]'; for n = 1, 1 + 1 % 2 =
    // 2.
    sql << series(3)
               + sqlWith(
                   "INSERT INTO seller (firm, nip, regon, address, city, zipcode, id_province, id_country, bank, "
                   "bank_account, phone, fax, email, www, permit_person_firstname, permit_person_secondname, "
                   "permit_person_pesel, reduct, id_kind, id_invoice_index_format, invoice_index_format_text, "
                   "time_create, time_modify, additional, firm_short, financial_office_code, street, "
                   "address_number1, city_post, province2, province3) "
                   "SELECT 'Morva Usługi Informatyczne ' || n || ' Sp. z o.o.', {nip}, {regon}, "
                   "'ul. ' || {street} || ' ' || n, {city}, {zipcode}, 7, 150, {bank}, "
                   "printf('%02d 1140 0000 %04d %04d %04d', n, n * 17, n * 31, n * 7), '22 555 01 0' || n, '', "
                   "'faktury' || n || '@morva.pl', 'www.morva.pl', {first}, {last}, '', 0, 0, 1 + n % 2, "
                   "CASE n % 2 WHEN 0 THEN '[nr]/[mm]/[rrrr]' ELSE '[nr]/[rrrr]' END, current_timestamp, "
                   "current_timestamp, '', 'Morva ' || n, '1438', {street}, n, {city}, {district}, {city} FROM seq",
                   { { "nip", pick("n - 1", nips) }, { "regon", pick("n - 1", regons) },
                     { "street", pick("n", streets) }, { "city", pick("n - 1", sellerCities) },
                     { "zipcode", pick("n - 1", sellerZipcodes) }, { "district", pick("n - 1", sellerDistricts) },
                     { "bank", pick("n", banks) }, { "first", pick("n", firstNames) },
                     { "last", pick("n", lastNames) } });
    // Each seller's own account becomes its one default entry in seller_bank, so this must follow
    // the seller insert.
    sql << QStringLiteral("INSERT INTO seller_bank (id_seller, bank, bank_account, is_default) "
                          "SELECT id, bank, bank_account, 1 FROM seller");

    // One address per five buyers. The buyer insert sets id_address_contact to n / 5 on every
    // fifth buyer, which never exceeds buyers / 5, so each contact names an address that exists;
    // buyer 5 uses address 1.
    sql << series(addresses)
               + sqlWith("INSERT INTO buyer_address (address, city, zipcode, id_province, id_country, name) "
                         "SELECT 'ul. ' || {street} || ' ' || (n % 90 + 1), {city}, printf('%02d-%03d', n % 99, "
                         "n % 997), n % 16 + 1, 150, CASE n % 3 WHEN 0 THEN 'Dział zakupów' ELSE '' END FROM seq",
                         { { "street", pick("n * 3", streets) }, { "city", pick("n * 5", cities) } });

    // The buyers' NIPs and REGONs only have the shape of the identifiers, with no check digits.
    // Every tenth buyer gets reduct 5, and firm_short is cut to 20 characters.
    sql << series(size.buyers)
               + sqlWith(
                   "INSERT INTO buyer (firm, nip, regon, address, city, zipcode, id_province, id_country, bank, "
                   "bank_account, phone, fax, email, www, permit_person_firstname, permit_person_secondname, "
                   "permit_person_pesel, reduct, time_create, time_modify, additional, person_document_id_kind, "
                   "person_document_number, person_document_by, person_document_date, id_address_contact, "
                   "firm_short) "
                   "SELECT {kind} || ' ' || {name} || ' nr ' || n || {form}, printf('%03d-%03d-%02d-%02d', "
                   "100 + n % 900, (n * 7) % 1000, (n * 13) % 100, (n * 17) % 100), printf('%09d', "
                   "n * 7919 % 1000000000), 'ul. ' || {street} || ' ' || (n % 120 + 1), {city}, printf('%02d-%03d', "
                   "n % 99, n % 1000), n % 16 + 1, 150, {bank}, printf('%02d %04d %04d %04d %04d %04d %04d', "
                   "n % 100, n % 10000, (n * 3) % 10000, (n * 7) % 10000, (n * 11) % 10000, (n * 13) % 10000, "
                   "(n * 17) % 10000), printf('+48 %03d %03d %03d', 500 + n % 300, n % 1000, (n * 7) % 1000), '', "
                   "'biuro' || n || '@nabywca.pl', CASE n % 4 WHEN 0 THEN 'www.nabywca' || n || '.pl' ELSE '' END, "
                   "{first}, {last}, '', CASE n % 10 WHEN 0 THEN 5 ELSE 0 END, current_timestamp, "
                   "current_timestamp, '', 0, '', '', NULL, CASE n % 5 WHEN 0 THEN n / 5 ELSE 0 END, "
                   "substr({name} || ' ' || n, 1, 20) FROM seq",
                   { { "kind", pick("n", firmKinds) }, { "name", pick("n * 7", lastNames) },
                     { "form", pick("n", firmForms) }, { "street", pick("n * 11", streets) },
                     { "city", pick("n * 3", cities) }, { "bank", pick("n", banks) },
                     { "first", pick("n * 5", firstNames) }, { "last", pick("n * 3", lastNames) } });

    // The net price spreads from 1.00 to 2500.99 through (n * 7919) % 250000. For n = 1 that is
    // 79.19 + 1 = 80.19 at rate 8 (index 1 % 5), giving a gross of 80.19 * 1.08 = 86.6052, which
    // rounds to 86.61. The tiny addend lifts floating values that sit just below a half cent, so
    // they round up.
    sql << series(size.products)
               + sqlWith("INSERT INTO product (name, symbol, code, unit, netto_price, brutto_price, vat, reduct, "
                         "id_currency, vat_text, vat_kind, count_from_netto, time_create, time_modify, additional, "
                         "profit_brutto) "
                         "SELECT {kind} || ' typ ' || n, printf('P-%05d', n), printf('%02d.%02d.%02d.0', n % 90 + 10, "
                         "n % 99, n % 50), {unit}, price, round(price * (1 + {rate} / 100.0) + 0.0000000001, 2), "
                         "{rate}, 0, 0, {rateName}, {rateKind}, 1, current_timestamp, current_timestamp, '', 0 "
                         "FROM (SELECT n, round(((n * 7919) % 250000) / 100.0 + 1, 2) AS price FROM seq)",
                         { { "kind", pick("n", productKinds) }, { "unit", pick("n * 3", units) },
                           { "rate", pick("n", vatValues) }, { "rateName", pick("n", vatNames) },
                           { "rateKind", pick("n", vatKinds) } });

    // Five closing texts, with terms of 7 to 35 days; documents with an even h pick one of them as
    // 1 + h % 5.
    sql << series(5)
               + QStringLiteral("INSERT INTO end_text (content, time_create, time_modify) SELECT "
                                "'Dziękujemy za skorzystanie z naszych usług. Zapłata w terminie ' || (n * 7) || "
                                "' dni na rachunek wskazany na fakturze.', current_timestamp, current_timestamp FROM seq");

    // Currencies 1 to 3 in turn, with rates from 4.000 to 4.699 through (n % 700) / 1000. Dates
    // step evenly over about ten years, so more documents give more ratings, one per 60 documents.
    sql << series(ratings)
               + sqlWith("INSERT INTO currency_rating (bank_name, id_currency_from, id_currency_to, rating_date, "
                         "input_kind, currency_amount_from, currency_value, table_name, time_create, time_modify) "
                         "SELECT 'NBP', 1 + n % 3, 0, date('2015-01-02', '+' || (n * 3650 / {ratings}) || ' days'), "
                         "0, 1, round(4 + (n % 700) / 1000.0, 4), printf('%03d/A/NBP', n), current_timestamp, "
                         "current_timestamp FROM seq",
                         numbers);

    // The copies the documents refer to: each master row once, and later
    // versions of some (a seller whose phone changed, buyers that moved,
    // products whose price went up).
    const QString sellerColumns = QStringLiteral(
        "firm, nip, regon, address, city, zipcode, id_province, id_country, bank, bank_account, {phone}, fax, "
        "email, www, permit_person_firstname, permit_person_secondname, permit_person_pesel, reduct, id_kind, "
        "id_invoice_index_format, invoice_index_format_text, time_create, time_modify, additional, "
        "person_document_id_kind, person_document_number, person_document_by, person_document_date, firm_short, "
        "financial_office_code, street, address_number1, address_number2, city_post, province2, province3");
    // Four copies per seller in seller order, so seller s owns copies 4(s-1)+1 to 4s. Copy 1 keeps
    // the phone, and later copies append ' w.' and the copy number. A document takes copy (base -
    // 1) * 4 + 1 + (n * 4 - 1) / documents; with 1000 documents, n = 250 still has the first copy,
    // n = 251 the second and n = 1000 the fourth.
    sql << series(4)
               + sqlWith("INSERT INTO invoice_seller ({target}) SELECT {source} FROM seller, seq "
                         "ORDER BY seller.id, seq.n",
                         { { "target", sqlWith(sellerColumns, { { "phone", "phone" } }) },
                           { "source", sqlWith(sellerColumns,
                                               { { "phone", "CASE n WHEN 1 THEN phone ELSE phone || ' w.' || n END" } }) } });
    // Copied in id order into an empty table, so each copy gets the id of its address, and the
    // copied buyers' id_address_contact still points at the right row.
    sql << QStringLiteral("INSERT INTO invoice_buyer_address (address, city, zipcode, id_province, id_country, name) "
                          "SELECT address, city, zipcode, id_province, id_country, name FROM buyer_address "
                          "ORDER BY id");
    const QString buyerColumns = QStringLiteral(
        "firm, nip, regon, {address}, city, zipcode, id_province, id_country, bank, bank_account, phone, fax, email, "
        "www, permit_person_firstname, permit_person_secondname, permit_person_pesel, reduct, time_create, "
        "time_modify, additional, person_document_id_kind, person_document_number, person_document_by, "
        "person_document_date, {contact}, firm_short");
    const QString buyerTarget = sqlWith(buyerColumns, { { "address", "address" }, { "contact", "id_address_contact" } });
    // One copy of each buyer in id order, so copy ids 1 to buyers equal the buyer ids.
    sql << sqlWith("INSERT INTO invoice_buyer ({target}) SELECT {target} FROM buyer ORDER BY id",
                   { { "target", buyerTarget } });
    // Then second versions of the first buyerCopies - buyers buyers, with ' lok. 2' added to the
    // address and no contact address; with 1000 buyers they are copies 1001 to 1200.
    sql << sqlWith("INSERT INTO invoice_buyer ({target}) SELECT {source} FROM buyer WHERE id <= {count} ORDER BY id",
                   { { "target", buyerTarget },
                     { "source", sqlWith(buyerColumns, { { "address", "address || ' lok. 2'" }, { "contact", "0" } }) },
                     { "count", QString::number(buyerCopies - size.buyers) } });
    // The line insert maps a copy back to its product by 1 + (id - 1) % productCopies % products.
    // With 1000 products and 1200 copies, copy 1050 (the second version of product 50) and its
    // gross twin 2250 both give 50.
    const QString productColumns = QStringLiteral(
        "name, symbol, code, unit, {netto}, {brutto}, vat, reduct, id_currency, vat_text, vat_kind, "
        "count_from_netto, time_create, time_modify, additional, profit_brutto");
    const QString productTarget = sqlWith(productColumns, { { "netto", "netto_price" }, { "brutto", "brutto_price" } });
    sql << sqlWith("INSERT INTO invoice_product ({target}) SELECT {target} FROM product ORDER BY id",
                   { { "target", productTarget } });
    // The second versions cost 10% more. The statement that follows doubles every copy on the
    // gross price base, so copy p + productCopies is copy p counted from gross, and the line
    // insert adds productCopies for documents with count_from_netto = 0.
    sql << sqlWith("INSERT INTO invoice_product ({target}) SELECT {source} FROM product WHERE id <= {count} "
                   "ORDER BY id",
                   { { "target", productTarget },
                     { "source", sqlWith(productColumns,
                                         { { "netto", "round(netto_price * 1.1 + 0.0000000001, 2)" },
                                           { "brutto", "round(netto_price * 1.1 * (1 + vat / 100.0) + 0.0000000001, 2)" } }) },
                     { "count", QString::number(productCopies - size.products) } });
    // Every copy again on the gross price, for the documents counted from gross:
    // a document's lines are all on its own price base, as the editor makes them.
    sql << sqlWith("INSERT INTO invoice_product ({target}) SELECT {source} FROM invoice_product ORDER BY id",
                   { { "target", productTarget },
                     { "source", sqlWith(productColumns,
                                         { { "netto", "round(brutto_price * 100.0 / (100 + vat) + 0.0000000001, 2)" },
                                           { "brutto", "brutto_price" } })
                                     .replace(QStringLiteral("count_from_netto"), QStringLiteral("0")) } });
    // Copied in id order so that copy ids equal the ids 1 to 5 that documents pick for
    // id_end_text.
    sql << QStringLiteral("INSERT INTO invoice_end_text (content, time_create, time_modify) "
                          "SELECT content, time_create, time_modify FROM end_text ORDER BY id");
    // Copied in id order so that copy ids equal the 1 to ratings that documents pick for
    // id_currency_rating.
    sql << QStringLiteral("INSERT INTO invoice_currency_rating (bank_name, id_currency_from, id_currency_to, "
                          "rating_date, input_kind, currency_amount_from, currency_value, table_name, time_create, "
                          "time_modify) SELECT bank_name, id_currency_from, id_currency_to, rating_date, input_kind, "
                          "currency_amount_from, currency_value, table_name, time_create, time_modify "
                          "FROM currency_rating ORDER BY id");

    // Documents over ten years, in order of issue; h, a scrambled number per
    // document, picks its kind, parties and flags.
    sql << series(size.documents)
               + sqlWith(
                   "INSERT INTO invoice (id_parent_invoice, id_seller, id_seller_base, id_buyer, id_end_text, "
                   "id_pay_form, id_currency, invoice_index, id_invoice_index_format, invoice_index_string, "
                   "invoice_kind, payed, date_put, date_sell, date_pay, place_put, pay_text, day_period, "
                   "count_from_netto, time_create, time_modify, additional, id_buyer2, buyer_kind, is_payed, "
                   "date_payed, id_end_text2, pay_form_text, id_currency_rating, reduct_percent, summary_count, "
                   "brutto_part, contract_text) "
                   "SELECT CASE WHEN kind IN (2, 5) AND n > 1 THEN n - 1 ELSE 0 END, "
                   "(base - 1) * 4 + 1 + (n * 4 - 1) / {documents}, base, 1 + (h / 7) % {buyerCopies}, "
                   "CASE h % 2 WHEN 0 THEN 1 + h % 5 ELSE 0 END, 1 + h % 4, "
                   "CASE WHEN h % 50 = 0 THEN 1 + h % 3 ELSE 0 END, n, '1', n || '/' || strftime('%m/%Y', day), "
                   "kind, h % 10 < 8, day || ' 00:00:00', day || ' 00:00:00', date(day, '+14 days') || ' 00:00:00', "
                   "{place}, '14 dni', 14, h % 3 > 0, day || ' 10:00:00', day || ' 10:00:00', '', "
                   "CASE WHEN h % 20 = 0 THEN 1 + (h / 11) % {buyerCopies} ELSE 0 END, "
                   "CASE WHEN h % 20 = 0 THEN 2 ELSE 1 END, h % 10 < 8, "
                   "CASE WHEN h % 10 < 8 THEN date(day, '+10 days') END, "
                   "CASE WHEN h % 25 = 0 THEN 1 + (h / 3) % 5 ELSE 0 END, {payForm}, "
                   "CASE WHEN h % 50 = 0 THEN 1 + n % {ratings} ELSE 0 END, 1, 0, "
                   "CASE WHEN kind IN (19, 23) THEN 100 ELSE 0 END, '' "
                   "FROM (SELECT n, h, 1 + h % 3 AS base, "
                   "date('2015-01-01', '+' || (n * 3650 / {documents}) || ' days') AS day, "
                   "CASE WHEN h % 100 < 70 THEN 0 WHEN h % 100 < 78 THEN 2 WHEN h % 100 < 83 THEN 5 "
                   "WHEN h % 100 < 88 THEN 9 WHEN h % 100 < 91 THEN 1 WHEN h % 100 < 94 THEN 19 "
                   "WHEN h % 100 < 96 THEN 23 WHEN h % 100 < 98 THEN 27 ELSE 15 END AS kind "
                   "FROM (SELECT n, (n * 2654435761) % 4294967291 AS h FROM seq))",
                   numbers
                       + QList<QPair<QString, QString>> {
                           { "place", pick("h", cities) },
                           { "payForm", pick("h", { "gotówką", "przelewem", "kartą", "przelewem" }) } });

    // A correction corrects an earlier VAT invoice of its seller, a
    // duplicate repeats one; a document with none before it is a VAT invoice.
    sql << QStringLiteral(
        "UPDATE invoice SET id_parent_invoice = IFNULL((SELECT p.id FROM invoice p WHERE p.id < invoice.id "
        "AND +p.invoice_kind = 0 AND +p.id_seller_base = invoice.id_seller_base ORDER BY p.id DESC LIMIT 1), 0) "
        "WHERE invoice_kind IN (2, 5)");
    // Kind 2 was drawn for h % 100 in 70 to 77 and kind 5 for 78 to 82, about 13 documents in 100.
    // One drawn before any VAT invoice of its seller base found no parent above and becomes kind 0
    // here, as the very first document always does.
    sql << QStringLiteral("UPDATE invoice SET invoice_kind = 0 WHERE invoice_kind IN (2, 5) AND id_parent_invoice = 0");
    // A correction keeps its parent's currency, rating and price base.
    sql << QStringLiteral(
        "UPDATE invoice SET (id_currency, id_currency_rating, count_from_netto) = (SELECT p.id_currency, "
        "p.id_currency_rating, p.count_from_netto FROM invoice p WHERE p.id = invoice.id_parent_invoice) "
        "WHERE invoice_kind = 2");

    // 1 to 20 lines per document, 10.5 on average.
    sql << sqlWith(
        "WITH RECURSIVE k(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM k WHERE n < 20) "
        "INSERT INTO invoice_product_misc (id_invoice, id_product, amount, reduct, id_product_base, reduct_percent, "
        "netto_price, brutto_price, vat_price, netto_rating_price, brutto_rating_price, vat_rating_price) "
        "SELECT id_invoice, p.id, amount, 0, 1 + (p.id - 1) % {productCopies} % {products}, 1, netto, brutto, "
        "brutto - netto, netto, "
        "brutto, brutto - netto "
        "FROM (SELECT l.id_invoice, p.id, l.amount, round(l.amount * p.netto_price + 0.0000000001, 2) AS netto, "
        "round(l.amount * p.brutto_price + 0.0000000001, 2) AS brutto "
        "FROM (SELECT i.id AS id_invoice, 1 + (i.id * 7919 + k.n * 104729) % {productCopies} "
        "+ CASE WHEN i.count_from_netto = 0 THEN {productCopies} ELSE 0 END AS id_product, "
        "1 + (i.id + k.n) % 10 AS amount FROM invoice i JOIN k ON k.n <= 1 + (i.id * 2654435761) % 20 "
        "ORDER BY i.id, k.n) l JOIN invoice_product p ON p.id = l.id_product) p",
        numbers);

    // A duplicate is its row alone, as the duplicate dialog writes it.
    sql << QStringLiteral("DELETE FROM invoice_product_misc WHERE id_invoice IN "
                          "(SELECT id FROM invoice WHERE invoice_kind = 5)");
    // The temp table keeps each duplicate's id, parent, issue date and creation time across the
    // delete below.
    sql << QStringLiteral("CREATE TEMP TABLE duplicate AS SELECT id, id_parent_invoice, date_put, time_create "
                          "FROM invoice WHERE invoice_kind = 5");
    // Deleting the rows and inserting them anew drops every value the document insert gave them,
    // so the other columns take the schema's defaults.
    sql << QStringLiteral("DELETE FROM invoice WHERE invoice_kind = 5");
    // The ids are given explicitly, so each duplicate keeps its place in issue order; no seller
    // copy is set, which keeps duplicates out of numberDocuments' join.
    sql << QStringLiteral("INSERT INTO invoice (id, id_parent_invoice, date_put, date_sell, date_pay, invoice_kind, "
                          "additional, time_create, time_modify) SELECT id, id_parent_invoice, date_put, "
                          "'0000-00-00 00:00:00', '0000-00-00 00:00:00', 5, '', time_create, time_create "
                          "FROM temp.duplicate ORDER BY id");
    // The temp table has done its work; dropping it leaves nothing in the file beyond the schema.
    sql << QStringLiteral("DROP TABLE temp.duplicate");
    // OR IGNORE skips any unit that would break a constraint of product_unit, for example one it
    // already holds.
    sql << QStringLiteral("INSERT OR IGNORE INTO product_unit (name) SELECT DISTINCT unit FROM product");
    // Writes this program's major and minor version into both the version and the check columns of
    // the one _version row.
    sql << QStringLiteral("UPDATE _version SET num_major = %1, num_minor = %2, check_num_major = %1, "
                          "check_num_minor = %2 WHERE id = 1")
               .arg(MProgramVersion::versionMajor)
               .arg(MProgramVersion::versionMinor);
    return sql;
}

// The numbers the invoice editor gives: one series per issuing seller,
// numbering period of its copy and group of kinds, in order of issue, each
// written by the copy's pattern. Duplicates (no seller copy) have none.
bool numberDocuments()
{
    // Forward-only, because the rows are read once from front to back while the update runs beside
    // it.
    QSqlQuery documents;
    documents.setForwardOnly(true);
    // Issue date first, then id, so numbers rise with the date inside each series.
    if (!documents.exec(QStringLiteral(
            "SELECT i.id, i.id_seller_base, i.invoice_kind, substr(i.date_put, 1, 10), s.id_invoice_index_format, "
            "s.invoice_index_format_text FROM invoice i JOIN invoice_seller s ON s.id = i.id_seller "
            "ORDER BY i.date_put, i.id"))) {
        std::fprintf(stderr, "numbering: %s\n", qPrintable(documents.lastError().text()));
        return false;
    }
    QSqlQuery update;
    update.prepare(QStringLiteral("UPDATE invoice SET invoice_index = :index, id_invoice_index_format = :period, "
                                  "invoice_index_string = :text WHERE id = :id"));
    // Holds the last number given in each series; operator[] starts an unseen key at 0, so each
    // series begins at 1.
    QHash<QString, int> lastNumbers;
    while (documents.next()) {
        const QDate issued = QDate::fromString(documents.value(3).toString(), Qt::ISODate);
        const int period = documents.value(4).toInt();
        QString from;
        QString to;
        // A document whose period cannot be bounded is skipped and keeps the number that the
        // document insert gave it.
        if (!MInvoiceNumbering::periodBounds(period, issued, &from, &to))
            continue;
        // The key joins seller base, the period's first day and the kind group with '|'. Two
        // documents of base 2 in the same period and the same group share a key and get 1 and 2;
        // another group or period starts again at 1.
        const QString series = documents.value(1).toString() + QLatin1Char('|') + from + QLatin1Char('|')
                               + MInvoiceNumbering::groupKinds(documents.value(2).toInt());
        const int number = ++lastNumbers[series];
        update.bindValue(QStringLiteral(":index"), number);
        update.bindValue(QStringLiteral(":period"), period);
        // The printed number follows the seller copy's pattern, filled with the number and the
        // month and year of issue.
        update.bindValue(QStringLiteral(":text"),
                         formatInvoiceNumber(documents.value(5).toString(), number, issued.month(), issued.year()));
        update.bindValue(QStringLiteral(":id"), documents.value(0));
        if (!update.exec()) {
            std::fprintf(stderr, "numbering: %s\n", qPrintable(update.lastError().text()));
            return false;
        }
    }
    return true;
}

// A white 300 by 100 image with a blue square and the word beside it, as PNG bytes; the size
// matches the width and height stored with it in seller_logo.
QByteArray logoPng()
{
    QImage logo(300, 100, QImage::Format_ARGB32);
    logo.fill(Qt::white);
    QPainter painter(&logo);
    painter.fillRect(10, 10, 80, 80, QColor(0x2a, 0x82, 0xda));
    painter.drawText(QRect(100, 10, 190, 80), Qt::AlignCenter, QStringLiteral("morva"));
    painter.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    logo.save(&buffer, "PNG");
    return png;
}

// The steps run in a fixed order: schema, one transaction over inserts, logo, numbering,
// recomputation and options, then checksums, buyer keys and vacuum after the commit. The first
// failure prints to stderr and returns false.
bool fill(const MBenchDatabase::Size& size, const QString& pathDocuments)
{
    const MSqlScriptRunner::Result schema = MSqlScriptRunner::run(QStringLiteral(":/sql/invoice.sql"), false);
    if (!schema.ok()) {
        std::fprintf(stderr, "schema script: %s\n", qPrintable(schema.firstError));
        return false;
    }

    QSqlQuery query;
    // begin returns an error text, empty on success.
    if (!MSqlTransaction::begin().isEmpty())
        return false;
    for (const QString& statement : statements(size)) {
        // A failing statement is printed with its full text, and nothing after it runs.
        if (!query.exec(statement)) {
            std::fprintf(stderr, "%s\n%s\n", qPrintable(query.lastError().text()), qPrintable(statement));
            return false;
        }
    }
    // The logo belongs to seller 1, the only one that gets one.
    query.prepare(QStringLiteral("INSERT INTO seller_logo (id_seller, zoom, width, height, data) "
                                 "VALUES (1, 2, 300, 100, :data)"));
    query.bindValue(QStringLiteral(":data"), logoPng());
    if (!query.exec()) {
        std::fprintf(stderr, "seller_logo: %s\n", qPrintable(query.lastError().text()));
        return false;
    }
    // The amounts as the program computes them, from the lines up.
    if (!numberDocuments())
        return false;
    const MRecompute::Result amounts = MRecompute::recomputeAll();
    if (!amounts.ok()) {
        std::fprintf(stderr, "%s\n", qPrintable(amounts.firstError));
        return false;
    }
    MOptions::loadOptions();
    MDefaultOptions::store(pathDocuments);
    // Nothing of the fill is committed unless every step above succeeded.
    if (!MSqlTransaction::commit().isClean())
        return false;

    // Checksums and buyer keys run after the commit, over the committed rows.
    MInvoiceCopies::updateMd5();
    const QString keys = MBuyerOrderKeys::refreshAtStart();
    if (!keys.isEmpty()) {
        std::fprintf(stderr, "buyer keys: %s\n", qPrintable(keys));
        return false;
    }
    // SQLite refuses VACUUM inside a transaction, so it comes last, after the commit.
    return query.exec(QStringLiteral("vacuum"));
}

} // namespace

bool MBenchDatabase::generate(const QString& path, const QString& pathDocuments, const Size& size)
{
    bool filled = false;
    {
        // The default connection, so the plain QSqlQuery objects in the helpers use this database.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
        db.setDatabaseName(path);
        // The Polish collation as the program's connection has it: the buyer keys are made by it.
        const auto loadCollation = [&db] {
            QSqlQuery collation(db);
            return collation.exec(QStringLiteral("SELECT icu_load_collation('pl_PL', 'POLISH')"));
        };
        // The && chain stops at the first failure. The SQL functions and the collation are
        // installed on the connection before any statement of fill runs.
        filled = db.open() && MRoundCents::install(db) && MSqlitePolish::install(db) && loadCollation()
            && fill(size, pathDocuments);
        db.close();
    }
    // Removes the connection so that a later generate can add it again.
    QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
    return filled;
}

MBenchDatabase::JpkSelection MBenchDatabase::jpkSelection(int count, const MJpkDates& dates)
{
    JpkSelection selection;
    QSqlQuery query;
    query.setForwardOnly(true);
    // The seller base with the most documents, the lower id on a tie; with no based document,
    // idSeller stays as JpkSelection sets it.
    if (query.exec(QStringLiteral("SELECT id_seller_base FROM invoice WHERE id_seller_base > 0 GROUP BY "
                                  "id_seller_base ORDER BY count(*) DESC, id_seller_base LIMIT 1"))
        && query.next())
        selection.idSeller = query.value(0).toInt();
    // Newest first, not cancelled, with id_currency 0, inside the period of dates.
    query.prepare(QStringLiteral("SELECT invoice_kind, substr(date_put, 1, 10) FROM invoice WHERE id_seller_base = "
                                 ":seller AND id_currency = 0 AND is_cancelled = 0 AND date_put >= :from AND "
                                 "date_put < :after ORDER BY date_put DESC, id DESC"));
    query.bindValue(QStringLiteral(":seller"), selection.idSeller);
    query.bindValue(QStringLiteral(":from"), dates.firstPeriodDay.toString(Qt::ISODate));
    // date_put holds a time after the date, so the upper bound is the day after the last day,
    // compared with <, which keeps every time on that last day.
    query.bindValue(QStringLiteral(":after"), dates.lastPeriodDay.addDays(1).toString(Qt::ISODate));
    QDate first;
    QDate last;
    int taken = 0;
    if (query.exec()) {
        // Walks back from the newest and counts only the kinds MJpkKinds exports, until count are
        // taken; last ends as the newest one taken and first as the oldest. With count 0 none is
        // taken and the selection returns without dates.
        while (taken < count && query.next()) {
            if (!MJpkKinds::isExported(query.value(0).toInt()))
                continue;
            first = QDate::fromString(query.value(1).toString(), Qt::ISODate);
            if (!last.isValid())
                last = first;
            ++taken;
        }
    }
    if (!first.isValid())
        return selection;
    // Widened to whole months, then clipped to the period: documents taken from the middle of one
    // month to the middle of a later one give the first day of the first month to the last day of
    // the last, unless the period starts or ends inside them.
    selection.dateFrom = qMax(QDate(first.year(), first.month(), 1), dates.firstPeriodDay);
    selection.dateTo = qMin(QDate(last.year(), last.month(), last.daysInMonth()), dates.lastPeriodDay);
    // Every document of the seller in those months, of any kind, as the list shows them.
    query.prepare(QStringLiteral("SELECT id FROM invoice WHERE id_seller_base = :seller AND date_put >= :from "
                                 "AND date_put < :after ORDER BY id"));
    query.bindValue(QStringLiteral(":seller"), selection.idSeller);
    query.bindValue(QStringLiteral(":from"), selection.dateFrom.toString(Qt::ISODate));
    query.bindValue(QStringLiteral(":after"), selection.dateTo.addDays(1).toString(Qt::ISODate));
    if (query.exec()) {
        while (query.next())
            selection.ids << query.value(0).toInt();
    }
    return selection;
}

int MBenchDatabase::invoiceWithLines(int lines)
{
    // The first document of kind 0 with id_currency 0 and exactly `lines` lines; 0 when none has
    // that many.
    QSqlQuery query(QStringLiteral("SELECT i.id FROM invoice i WHERE i.invoice_kind = 0 AND i.id_currency = 0 AND "
                                   "(SELECT count(*) FROM invoice_product_misc m WHERE m.id_invoice = i.id) = %1 "
                                   "ORDER BY i.id LIMIT 1")
                        .arg(lines));
    return query.next() ? query.value(0).toInt() : 0;
}

bool MBenchDatabase::growInvoice(int idInvoice, int lines)
{
    QSqlQuery query;
    // Each round copies up to lines - have of the document's first lines, so the count at most
    // doubles in a round: 10 lines grown to 35 go 10, 20, 35.
    while (true) {
        if (!query.exec(QStringLiteral("SELECT count(*) FROM invoice_product_misc WHERE id_invoice = %1").arg(idInvoice))
            || !query.next())
            return false;
        const int have = query.value(0).toInt();
        // The recomputation drops its scratch tables, which SQLite refuses beside a statement not run to its end.
        query.finish();
        // The count is re-read each round, and the document is recomputed once when it is reached
        // or passed.
        if (have >= lines)
            return MRecompute::recomputeDocument(idInvoice).ok();
        // The copies carry position_hide 0 and the amounts of the lines they repeat, until the
        // recomputation sets the totals.
        if (!query.exec(QStringLiteral("INSERT INTO invoice_product_misc (id_invoice, id_product, amount, reduct, "
                                       "netto_price, brutto_price, vat_price, position_hide) SELECT id_invoice, "
                                       "id_product, amount, reduct, netto_price, brutto_price, vat_price, 0 FROM "
                                       "invoice_product_misc WHERE id_invoice = %1 ORDER BY id LIMIT %2")
                            .arg(idInvoice)
                            .arg(lines - have)))
            return false;
    }
}

bool MBenchDatabase::writeImportFile(const QString& path, int lines, qint64 firstId)
{
    // A tenth of the lines each goes to buyers, products and invoices, and the rest to invoice
    // lines: 100 lines give 10, 10, 10 and 70.
    const int each = lines / 10;
    const int documentLines = lines - 3 * each;
    // The ids of every table run from firstId: row i gets base + i.
    const qint64 base = firstId - 1;
    const QStringList cities{"Łódź", "Kraków", "Gdańsk", "Zielona Góra", "Bielsko-Biała", "Żyrardów"};
    QString text;
    text.reserve(lines * 200);
    // Every buyer, product and invoice gets the same creation and change time.
    const QString stamp = QStringLiteral("'2009-03-14 10:00:00', '2009-03-14 10:00:00'");
    // The NIP is a ten-digit number, 5260000000 + i, with no dashes and no check; the city is
    // cities[i % 6].
    for (int i = 1; i <= each; ++i)
        text += QStringLiteral("INSERT INTO buyer (id, firm, nip, address, city, zipcode, time_create, time_modify) "
                               "VALUES (%1, 'Przedsiębiorstwo Usługowe „Źródło” nr %1', '%2', 'ul. Świętokrzyska %3', "
                               "'%4', '00-%5', %6);\r\n")
                    .arg(base + i)
                    .arg(5260000000LL + i)
                    .arg(i % 200 + 1)
                    .arg(cities.at(i % cities.size()))
                    .arg(i % 1000, 3, 10, QLatin1Char('0'))
                    .arg(stamp);
    for (int i = 1; i <= each; ++i)
        text += QStringLiteral("INSERT INTO invoice_product (id, name, unit, netto_price, brutto_price, vat, vat_text, "
                               "count_from_netto, time_create, time_modify) VALUES (%1, 'Usługa księgowa %1', 'godz.', "
                               "%2.50, 0, 23, '23%', 1, %3);\r\n")
                    .arg(base + i)
                    .arg(i % 300 + 10)
                    .arg(stamp);
    // Invoice i takes buyer base + i % each + 1, so with 10 of each invoice 1 takes buyer 2 and
    // invoice 10 buyer 1; each reference stays inside the rows the file itself inserts.
    for (int i = 1; i <= each; ++i)
        text += QStringLiteral("INSERT INTO invoice (id, id_buyer, invoice_index, invoice_kind, date_put, date_sell, "
                               "date_pay, place_put, time_create, time_modify) VALUES (%1, %2, %1, 0, '2009-03-14', "
                               "'2009-03-14', '2009-03-28', 'Łódź', %3);\r\n")
                    .arg(base + i)
                    .arg(base + i % each + 1)
                    .arg(stamp);
    // Lines go round the invoices in turn, each with the product of the same number and an amount
    // from 1 to 7.
    for (int i = 1; i <= documentLines; ++i)
        text += QStringLiteral("INSERT INTO invoice_product_misc (id, id_invoice, id_product, amount, reduct) "
                               "VALUES (%1, %2, %3, %4, 0);\r\n")
                    .arg(base + i)
                    .arg(base + i % each + 1)
                    .arg(base + i % each + 1)
                    .arg(i % 7 + 1);
    QFile file(path);
    // The file is written in Windows-1250 with CRLF line ends; that encoding holds the Polish
    // letters and the „ ” quotes of the buyer names.
    const QByteArray bytes = QTextCodec::codecForName("Windows-1250")->fromUnicode(text);
    // False when the file cannot be opened or is written short.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}
