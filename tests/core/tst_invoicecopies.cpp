/*
 * Tests MInvoiceCopies against a new SQLite database file for each test function. It covers the
 * fingerprint (id_md5) a refresh pass stores for each copy table, the deletion of copies no
 * document refers to, and the reuse of a stored copy when the same data is saved again. Each test
 * builds rows with plain SQL through exec and ties copies to documents through invoiceWith or
 * keep, so the pass keeps them. It then calls updateMd5, storeWorkingCopy or storeCopy and
 * compares the outcome with hex of the expected joined values or with row counts. init opens the
 * file before each test and cleanup closes it, so no rows carry from one test to the next.
 */
#include "MTestDatabase.h"
#include "MTestEnvironment.h"
#include "data/db/MInvoiceCopies.h"
#include "resources/MResources.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// The document copies: their fingerprints, the removal of unused copies and
// the reuse of an identical copy when a document is saved.
class TestInvoiceCopies : public QObject
{
    Q_OBJECT

private slots:
    // Runs once for the whole run, while init and cleanup run around every single test function.
    void initTestCase();
    void init();
    void cleanup();

    // Each _data function fills the rows its test of the same name runs once per row;
    // copyChangedInPlaceIsFingerprintedAgain_data takes the rows of fingerprint_data as they are.
    void fingerprint_data();
    void fingerprint();
    void copyChangedInPlaceIsFingerprintedAgain_data();
    void copyChangedInPlaceIsFingerprintedAgain();
    void refreshAgreesWithTheWriter_data();
    void refreshAgreesWithTheWriter();
    void unusedCopiesAreDeleted();
    void copyLeftByAChangeIsDeleted_data();
    void copyLeftByAChangeIsDeleted();
    void passLooksAtTheCopiesOfItsScope_data();
    void passLooksAtTheCopiesOfItsScope();
    void identicalCopyIsReused();
    void sameFingerprintOtherContentIsStoredApart_data();
    void sameFingerprintOtherContentIsStoredApart();
    void storedFingerprintSurvivesRefresh();
    void incompleteCopyIsRefused();

private:
    static int exec(const QString& sql);
    static int invoiceWith(const QString& column, int id);
    static void keep(const QString& table, const QString& referrer, int id);
    static QString hex(const QString& text);
    static QString storedMd5(const QString& table, int id);
    static int addWorkingSeller(const QString& phone, const QString& fax, const QString& street);

    // Replaced by init before each test; destroying the previous QTemporaryDir removes its
    // directory and the old database file, which cleanup has already closed.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestInvoiceCopies::initTestCase()
{
    initInvoiceResources();
}

void TestInvoiceCopies::init()
{
    // A new directory per test means every test starts from an empty database rather than the
    // previous test's rows.
    m_dir = std::make_unique<QTemporaryDir>();
    // If the file cannot be opened the test function is failed before its body runs.
    QVERIFY(MTestDatabase::openNew(m_dir->filePath(QStringLiteral("Invoice.db3"))));
}

void TestInvoiceCopies::cleanup()
{
    // Closing here, before the next init destroys m_dir, means no connection is left on a file
    // whose directory is being removed.
    MTestDatabase::close();
}

// Runs the statement and gives the id of the row it inserted.
int TestInvoiceCopies::exec(const QString& sql)
{
    // A QSqlQuery built without a database runs on the default connection.
    QSqlQuery query;
    // A failing statement only logs a warning and does not fail the test; callers catch it later
    // through an id > 0 check or a count comparison. Callers that run UPDATE or DELETE ignore the
    // returned number.
    if (!query.exec(sql))
        qWarning("%s: %s", qPrintable(sql), qPrintable(query.lastError().text()));
    return query.lastInsertId().toInt();
}

int TestInvoiceCopies::invoiceWith(const QString& column, int id)
{
    // Inserts a document whose only reference is the given column set to id, with fixed dates and
    // empty time columns. For example invoiceWith("id_end_text2", 4) makes a document whose second
    // closing text is copy 4. Tests pass id_seller with 0 to get a document that can own lines
    // while pointing at no stored seller.
    return exec(QStringLiteral("INSERT INTO invoice (%1, date_put, date_sell, date_pay, time_create, time_modify) "
                               "VALUES (%2, '2024-03-01 00:00:00', '2024-03-01 00:00:00', '2024-03-15 00:00:00', "
                               "'', '')")
                    .arg(column)
                    .arg(id));
}

// Makes a document refer to copy `id` of `table`: by its column `referrer`, through a
// buyer copy or through a line.
void TestInvoiceCopies::keep(const QString& table, const QString& referrer, int id)
{
    // A buyer address copy is kept only through a buyer copy pointing at it, which a document
    // keeps through id_buyer. A product copy is kept through a line of a new document. Every other
    // table is kept through referrer directly, which is why the rows for these two tables leave
    // referrer empty.
    if (table == QLatin1String("invoice_buyer_address"))
        invoiceWith(QStringLiteral("id_buyer"),
                    exec(QStringLiteral("INSERT INTO invoice_buyer (id_address_contact, time_create, time_modify) "
                                        "VALUES (%1, '', '')")
                             .arg(id)));
    else if (table == QLatin1String("invoice_product"))
        exec(QStringLiteral("INSERT INTO invoice_product_misc (id_invoice, id_product) VALUES (%1, %2)")
                 .arg(invoiceWith(QStringLiteral("id_seller"), 0))
                 .arg(id));
    else
        invoiceWith(referrer, id);
}

QString TestInvoiceCopies::hex(const QString& text)
{
    // Gives the MD5 of the UTF-8 bytes as 32 lowercase hex digits, the form storedMd5 reads back
    // and compares.
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

QString TestInvoiceCopies::storedMd5(const QString& table, int id)
{
    // id_md5 is the column in which each copy table keeps the fingerprint of its row.
    return MTestDatabase::value(QStringLiteral("SELECT id_md5 FROM %1 WHERE id = %2").arg(table).arg(id)).toString();
}

void TestInvoiceCopies::fingerprint_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("insert");
    QTest::addColumn<QString>("referrer"); // document column that keeps the copy
    QTest::addColumn<QString>("text");     // the values the fingerprint is made of

    // Each expected text is the copy's fingerprint columns joined with no separator. In these rows
    // empty text and NULL add nothing, reals lose trailing zeros, and time_create, time_modify and
    // additional are not part of it.
    QTest::newRow("closing text alone")
        << "invoice_end_text"
        << "INSERT INTO invoice_end_text (content, time_create, time_modify) "
           "VALUES ('Dziękujemy za zakupy', '2024-03-01 10:00:00', '2024-03-01 10:00:00')"
        << "id_end_text2" << "Dziękujemy za zakupy";
    // Only column defaults contribute here: no text column adds anything, and the expected text is
    // five zero digits.
    QTest::newRow("empty buyer gives five zeros")
        << "invoice_buyer" << "INSERT INTO invoice_buyer (time_create, time_modify) VALUES ('', '')"
        << "id_buyer" << "00000";
    QTest::newRow("buyer with every field")
        << "invoice_buyer"
        << "INSERT INTO invoice_buyer (firm, nip, regon, address, city, zipcode, id_province, id_country, bank, "
           "bank_account, phone, fax, email, www, permit_person_firstname, permit_person_secondname, "
           "permit_person_pesel, reduct, time_create, time_modify, additional, person_document_id_kind, "
           "person_document_number, person_document_by, person_document_date, id_address_contact, firm_short) "
           "VALUES ('Kowalski i Syn', '123-456-32-18', '012345678', 'ul. Długa 5', 'Łódź', '90-001', 5, 150, "
           "'PKO', '11 2222 3333', '', '123', 'biuro@kowalski.pl', '', 'Jan', 'Kowalski', '80010112345', 12.5, "
           "'2024-01-01 10:00:00', '2024-01-02 11:00:00', 'uwagi', 1, 'ABC123456', 'Prezydent Miasta', "
           "'2020-01-02', 7, 'Kowalski')"
        << "id_buyer2"
        << "Kowalski i Syn123-456-32-18012345678ul. Długa 5Łódź90-0015150PKO11 2222 3333123biuro@kowalski.pl"
           "JanKowalski8001011234512.51ABC123456Prezydent Miasta2020-01-027Kowalski";
    // The referrer stays empty because keep reaches a buyer address through a buyer copy instead.
    QTest::newRow("buyer address")
        << "invoice_buyer_address"
        << "INSERT INTO invoice_buyer_address (address, city, zipcode, id_province, id_country, name) "
           "VALUES ('ul. Polna 1', 'Kraków', '30-001', 6, 150, 'Dział zakupów')"
        << "" << "ul. Polna 1Kraków30-0016150Dział zakupów";
    QTest::newRow("exchange rate")
        << "invoice_currency_rating"
        << "INSERT INTO invoice_currency_rating (bank_name, id_currency_from, id_currency_to, rating_date, "
           "input_kind, currency_amount_from, currency_value, table_name, time_create, time_modify) "
           "VALUES ('NBP', 1, 0, '2024-03-01', 0, 1, 4.2735, '043/A/NBP/2024', '', '')"
        << "id_currency_rating" << "NBP102024-03-01014.2735043/A/NBP/2024";
    // The leading 100 comes from id_currency_from, id_currency_to and input_kind. 0.1 + 0.2 and
    // 1.0 / 3 are stored as doubles with more digits than shown. The fingerprint writes at most
    // fifteen significant digits, giving 0.3 and fifteen threes after the point.
    QTest::newRow("computed reals with fifteen digits at most")
        << "invoice_currency_rating"
        << "INSERT INTO invoice_currency_rating (bank_name, id_currency_from, id_currency_to, rating_date, "
           "input_kind, currency_amount_from, currency_value, table_name, time_create, time_modify) "
           "VALUES ('', 1, 0, '', 0, 0.1 + 0.2, 1.0 / 3, '', '', '')"
        << "id_currency_rating" << "1000.30.333333333333333";
    // 100.00 and 123.0 are written as 100 and 123, and the note in additional does not appear.
    QTest::newRow("product with whole prices")
        << "invoice_product"
        << "INSERT INTO invoice_product (name, symbol, code, unit, netto_price, brutto_price, vat, reduct, "
           "id_currency, vat_text, vat_kind, count_from_netto, time_create, time_modify, additional, "
           "profit_brutto) VALUES ('Usługa montażu', 'MNT', '43.21.10.0', 'godz.', 100.00, 123.0, 23, 0, 0, "
           "'23%', 0, 1, '', '', 'notatka', 0.5)"
        << "" << "Usługa montażuMNT43.21.10.0godz.100123230023%010.5";
    // financial_office_code, street, address_number1, address_number2, city_post, province2 and
    // province3 are absent from the expected text. Two sellers differing only there therefore
    // share a fingerprint, which sameFingerprintOtherContentIsStoredApart relies on.
    QTest::newRow("seller without its address columns")
        << "invoice_seller"
        << "INSERT INTO invoice_seller (firm, nip, regon, address, city, zipcode, id_province, id_country, bank, "
           "bank_account, phone, fax, email, www, permit_person_firstname, permit_person_secondname, "
           "permit_person_pesel, reduct, id_kind, id_invoice_index_format, invoice_index_format_text, "
           "time_create, time_modify, additional, person_document_id_kind, person_document_number, "
           "person_document_by, person_document_date, firm_short, financial_office_code, street, "
           "address_number1, address_number2, city_post, province2, province3) "
           "VALUES ('Morva Sp. z o.o.', '525-000-00-00', '000000000', 'Długa 5/2', 'Warszawa', '00-001', 7, "
           "150, 'mBank', '22 1140 0000', '22 111 11 11', '', 'faktury@morva.pl', 'morva.pl', 'Anna', 'Nowak', "
           "'', 0, 0, 1, '[nr]/[mm]/[rrrr]', '', '', '', 0, '', '', NULL, 'Morva', '1438', 'Długa', '5', '2', "
           "'Warszawa', 'Warszawa', 'Śródmieście')"
        << "id_seller"
        << "Morva Sp. z o.o.525-000-00-00000000000Długa 5/2Warszawa00-0017150mBank22 1140 000022 111 11 11"
           "faktury@morva.plmorva.plAnnaNowak001[nr]/[mm]/[rrrr]0Morva";
}

void TestInvoiceCopies::fingerprint()
{
    QFETCH(QString, table);
    QFETCH(QString, insert);
    QFETCH(QString, referrer);
    QFETCH(QString, text);

    const int id = exec(insert);
    QVERIFY(id > 0);
    // Without a reference the pass would delete the copy as unused, and storedMd5 would then find
    // no row.
    keep(table, referrer, id);

    // The pass's own result is not checked here; only the stored fingerprint is.
    MInvoiceCopies::updateMd5();
    QCOMPARE(storedMd5(table, id), hex(text));
}

void TestInvoiceCopies::copyChangedInPlaceIsFingerprintedAgain_data()
{
    // Same rows, so every copy table is also checked for a change made after its first
    // fingerprint.
    fingerprint_data();
}

// A copy that another program, or the repair, changes where it stands: the next
// start's pass gives it the fingerprint of what it holds then.
void TestInvoiceCopies::copyChangedInPlaceIsFingerprintedAgain()
{
    QFETCH(QString, table);
    QFETCH(QString, insert);
    QFETCH(QString, referrer);
    QFETCH(QString, text);

    const int id = exec(insert);
    QVERIFY(id > 0);
    keep(table, referrer, id);
    // The first pass fingerprints the new copy, and the count after it shows the pass leaves
    // invoice_copy_check empty.
    QVERIFY(MInvoiceCopies::updateMd5().isEmpty());
    QCOMPARE(MTestDatabase::count(QStringLiteral("invoice_copy_check")), 0);

    // The first fingerprint column of every copy table holds text.
    const QString first = MInvoiceCopies::md5Columns(table).first();
    // A plain UPDATE prepends x to the first fingerprint column, so the joined text becomes x
    // followed by the old text. For the closing text row, hex is then taken of xDziękujemy za
    // zakupy.
    QVERIFY(MTestDatabase::exec(
        QStringLiteral("UPDATE %1 SET %2 = 'x' || %2 WHERE id = %3").arg(table, first).arg(id)));
    // The second pass has to notice the edited row and replace its id_md5 instead of keeping the
    // old one.
    QVERIFY(MInvoiceCopies::updateMd5().isEmpty());

    QCOMPARE(storedMd5(table, id), hex(QLatin1Char('x') + text));
    QCOMPARE(MTestDatabase::count(QStringLiteral("invoice_copy_check")), 0);
}

void TestInvoiceCopies::refreshAgreesWithTheWriter_data()
{
    QTest::addColumn<QString>("values"); // SQL expressions of a product copy's fingerprint columns

    QTest::newRow("Polish letters and a euro sign") << "'Łódź – ąęść €', 'ŻÓŁW', '', 'szt.', 1, 2, 3, 4, 5, '', 0, 0, 0";
    // Thirteen values, one for each fingerprint column of a product copy, in the order md5Columns
    // gives.
    QTest::newRow("reals of every shape")
        << "'a', 'b', 'c', 'd', 0.1 + 0.2, 1e20, -0.5, 1.0 / 3, 123456789.125, '23%', 1e-7, 2.5e-300, -0.0";
    // The two 64-bit integer limits, as well as zero and negatives, must come out alike on both
    // sides.
    QTest::newRow("large and negative integers")
        << "'a', 'b', 'c', 'd', 9223372036854775807, -9223372036854775808, -1, 0, 100, 'x', 0, 1, 12345678901234";
    QTest::newRow("text that is no valid UTF-8") << "CAST(X'C328A0' AS TEXT), CAST(X'F0' AS TEXT), '', '', 1, 2, 3, "
                                                    "4, 5, CAST(X'E282' AS TEXT), 0, 0, 0";
    QTest::newRow("characters of two, three and four bytes")
        << "'zażółć', CAST(X'F09F9880' AS TEXT), '€ ŁÓDŹ', 'm²', 1, 2, 3, 4, 5, CAST(X'E2809E' AS TEXT), 0, 0, 0";
    // Each of these SQLite or Qt writes otherwise on the way through UTF-16.
    QTest::newRow("long forms, surrogates, U+FFFE, U+FFFF and a byte order mark")
        << "CAST(X'E08280' AS TEXT), CAST(X'EDA080' AS TEXT), CAST(X'EFBFBE' AS TEXT), CAST(X'EFBFBF' AS TEXT), 1, 2, "
           "3, 4, 5, CAST(X'EFBBBF41' AS TEXT), 0, 0, 0";
    QTest::newRow("above U+10FFFF, stray and cut bytes")
        << "CAST(X'F4908080' AS TEXT), CAST(X'80' AS TEXT), CAST(X'C0AF' AS TEXT), CAST(X'41C5' AS TEXT), 1, 2, 3, 4, "
           "5, CAST(X'F5808080' AS TEXT), 0, 0, 0";
    // Blob values, including an empty one, go in as blobs rather than text.
    QTest::newRow("blobs") << "X'C5C1', X'00FF', X'', 'd', 1, 2, 3, 4, 5, X'4142', 0, 0, 0";
    // Text that looks like numbers stays text, so both sides must write it as the stored
    // characters.
    QTest::newRow("numbers stored as text") << "'1.50', ' 7', '0x10', '1e3', '12,50', '3', 'abc', '', '', '', '', '', ''";
}

void TestInvoiceCopies::refreshAgreesWithTheWriter()
{
    QFETCH(QString, values);
    // The copy as old versions or the legacy import may have left it: any storage class.
    const QStringList columns = MInvoiceCopies::md5Columns(QStringLiteral("invoice_product"));
    // The values are SQL expressions that SQLite evaluates, so each column keeps whatever storage
    // class its expression yields rather than what the program would write.
    const int id = exec(QStringLiteral("INSERT INTO invoice_product (") + columns.join(QStringLiteral(", "))
                        + QStringLiteral(", time_create, time_modify, additional) SELECT ") + values
                        + QStringLiteral(", '', '', ''"));
    QVERIFY(id > 0);
    // A line of a new document keeps the product copy, so the pass fingerprints it instead of
    // deleting it.
    exec(QStringLiteral("INSERT INTO invoice_product_misc (id_invoice, id_product) VALUES (%1, %2)")
             .arg(invoiceWith(QStringLiteral("id_seller"), 0))
             .arg(id));

    // The stored fingerprint comes from the pass; the test then computes it a second way in C++,
    // and the two must agree byte for byte.
    MInvoiceCopies::updateMd5();

    // The writer's fingerprint of the same row, read as the program reads a copy.
    QSqlQuery query;
    // The columns are read back in the same md5Columns order they were written in, because md5
    // joins values in the order it is given them.
    QVERIFY(query.exec(QStringLiteral("SELECT ") + columns.join(QStringLiteral(", "))
                       + QStringLiteral(" FROM invoice_product WHERE id = %1").arg(id)));
    QVERIFY(query.next());
    QVariantList read;
    for (int i = 0; i < columns.size(); ++i)
        read.append(query.value(i));
    QCOMPARE(storedMd5(QStringLiteral("invoice_product"), id), MInvoiceCopies::md5(read));
}

void TestInvoiceCopies::unusedCopiesAreDeleted()
{
    // Both time columns get empty text in every insert below.
    const QString now = QStringLiteral("'', ''");
    const int usedProduct = exec(QStringLiteral("INSERT INTO invoice_product (name, time_create, time_modify) "
                                                "VALUES ('wspólny', %1)").arg(now));
    const int ownProduct = exec(QStringLiteral("INSERT INTO invoice_product (name, time_create, time_modify) "
                                               "VALUES ('tylko w usuniętym', %1)").arg(now));
    // Two documents without a seller that exist only to own lines.
    const int deleted = invoiceWith(QStringLiteral("id_seller"), 0);
    const int kept = invoiceWith(QStringLiteral("id_seller"), 0);
    // The document to be deleted has both products and the kept document has only usedProduct.
    // Once the first document and its lines go, ownProduct has no line left while usedProduct
    // still has one.
    exec(QStringLiteral("INSERT INTO invoice_product_misc (id_invoice, id_product) VALUES (%1, %2), (%1, %3), (%4, %2)")
             .arg(deleted)
             .arg(usedProduct)
             .arg(ownProduct)
             .arg(kept));

    // The orphan buyer refers to an address, but no document refers to the buyer. One pass must
    // delete the buyer and then the address that only that buyer kept.
    const int orphanAddress = exec(QStringLiteral("INSERT INTO invoice_buyer_address (city) VALUES ('Gdańsk')"));
    const int orphanBuyer = exec(QStringLiteral("INSERT INTO invoice_buyer (firm, id_address_contact, time_create, "
                                                "time_modify) VALUES ('porzucony', %1, %2)")
                                     .arg(orphanAddress)
                                     .arg(now));
    const int secondAddress = exec(QStringLiteral("INSERT INTO invoice_buyer_address (city) VALUES ('Opole')"));
    const int secondBuyer = exec(QStringLiteral("INSERT INTO invoice_buyer (firm, id_address_contact, time_create, "
                                                "time_modify) VALUES ('odbiorca', %1, %2)")
                                     .arg(secondAddress)
                                     .arg(now));
    // The second buyer and second closing text are kept only through id_buyer2 and id_end_text2,
    // so these columns must count as references too.
    exec(QStringLiteral("UPDATE invoice SET id_buyer2 = %1 WHERE id = %2").arg(secondBuyer).arg(kept));
    const int secondText = exec(QStringLiteral("INSERT INTO invoice_end_text (content, time_create, time_modify) "
                                               "VALUES ('drugi tekst', %1)").arg(now));
    exec(QStringLiteral("UPDATE invoice SET id_end_text2 = %1 WHERE id = %2").arg(secondText).arg(kept));
    // A closing text, seller and rating that no document refers to. The kept document's id_seller
    // of 0 points at no seller row.
    exec(QStringLiteral("INSERT INTO invoice_end_text (content, time_create, time_modify) VALUES ('zbędny', %1)")
             .arg(now));
    exec(QStringLiteral("INSERT INTO invoice_seller (firm, time_create, time_modify) VALUES ('zbędny', %1)").arg(now));
    exec(QStringLiteral("INSERT INTO invoice_currency_rating (bank_name, rating_date, time_create, time_modify) "
                        "VALUES ('zbędny', '2024-01-01', %1)")
             .arg(now));

    // The deleted document's lines are removed first, then the document, leaving ownProduct with
    // no referrer.
    exec(QStringLiteral("DELETE FROM invoice_product_misc WHERE id_invoice = %1").arg(deleted));
    exec(QStringLiteral("DELETE FROM invoice WHERE id = %1").arg(deleted));
    MInvoiceCopies::updateMd5();

    // group_concat joins ids with commas, so a single survivor gives just its id (for example 1).
    // A second left-over row would give something like 1,2 and fail the comparison.
    QCOMPARE(MTestDatabase::value(QStringLiteral("SELECT group_concat(id) FROM invoice_product")).toString(),
             QString::number(usedProduct));
    // Guards that the comparison above can tell the two products apart.
    QVERIFY(ownProduct != usedProduct);
    QCOMPARE(MTestDatabase::value(QStringLiteral("SELECT group_concat(id) FROM invoice_buyer")).toString(),
             QString::number(secondBuyer));
    QVERIFY(orphanBuyer != secondBuyer);
    QCOMPARE(MTestDatabase::value(QStringLiteral("SELECT group_concat(id) FROM invoice_buyer_address")).toString(),
             QString::number(secondAddress));
    QCOMPARE(MTestDatabase::value(QStringLiteral("SELECT group_concat(id) FROM invoice_end_text")).toString(),
             QString::number(secondText));
    QCOMPARE(MTestDatabase::count(QStringLiteral("invoice_seller")), 0);
    QCOMPARE(MTestDatabase::count(QStringLiteral("invoice_currency_rating")), 0);
}

void TestInvoiceCopies::copyLeftByAChangeIsDeleted_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("insert");   // the copy's columns and values, %1 its name
    QTest::addColumn<QString>("referrer"); // table.column that keeps the copy
    QTest::addColumn<bool>("deleted");     // the referrer deleted, else turned to another copy

    // Each template's %1 receives dawny for the old copy and nowy for the copy that replaces it.
    const QString product = QStringLiteral("(name, time_create, time_modify) VALUES ('%1', '', '')");
    const QString buyer = QStringLiteral("(firm, time_create, time_modify) VALUES ('%1', '', '')");
    const QString text = QStringLiteral("(content, time_create, time_modify) VALUES ('%1', '', '')");
    const QString address = QStringLiteral("(city) VALUES ('%1')");
    // With deleted false the referrer column is pointed at a new copy; with true the line or
    // document holding it is removed.
    QTest::newRow("line's product changed") << "invoice_product" << product << "invoice_product_misc.id_product" << false;
    QTest::newRow("line deleted") << "invoice_product" << product << "invoice_product_misc.id_product" << true;
    QTest::newRow("document's buyer changed") << "invoice_buyer" << buyer << "invoice.id_buyer" << false;
    QTest::newRow("document's second buyer changed") << "invoice_buyer" << buyer << "invoice.id_buyer2" << false;
    QTest::newRow("document deleted") << "invoice_buyer" << buyer << "invoice.id_buyer" << true;
    QTest::newRow("document's seller changed")
        << "invoice_seller" << QStringLiteral("(firm, time_create, time_modify) VALUES ('%1', '', '')")
        << "invoice.id_seller" << false;
    QTest::newRow("document's closing text changed") << "invoice_end_text" << text << "invoice.id_end_text" << false;
    QTest::newRow("document's second closing text changed")
        << "invoice_end_text" << text << "invoice.id_end_text2" << false;
    QTest::newRow("document's rating changed")
        << "invoice_currency_rating"
        << QStringLiteral("(bank_name, rating_date, time_create, time_modify) VALUES ('%1', '2024-01-01', '', '')")
        << "invoice.id_currency_rating" << false;
    QTest::newRow("buyer copy's address changed") << "invoice_buyer_address" << address
                                                  << "invoice_buyer.id_address_contact" << false;
    // Deleting the document leaves the buyer copy unused, and with it the address that only that
    // buyer kept.
    QTest::newRow("buyer copy's document deleted")
        << "invoice_buyer_address" << address << "invoice_buyer.id_address_contact" << true;
}

// As another program may write the file: plain statements, then a start's pass.
void TestInvoiceCopies::copyLeftByAChangeIsDeleted()
{
    QFETCH(QString, table);
    QFETCH(QString, insert);
    QFETCH(QString, referrer);
    QFETCH(bool, deleted);

    // For invoice_buyer.id_address_contact this gives id_address_contact.
    const QString column = referrer.section(QLatin1Char('.'), 1);
    const int old = exec(QStringLiteral("INSERT INTO %1 ").arg(table) + insert.arg(QStringLiteral("dawny")));
    int document = 0;
    int buyer = 0;
    // Keeps the old copy in one of three ways: a document column, a line of a new document, or a
    // buyer copy that a document holds through id_buyer.
    if (referrer.startsWith(QLatin1String("invoice."))) {
        document = invoiceWith(column, old);
    } else if (referrer.startsWith(QLatin1String("invoice_product_misc."))) {
        document = invoiceWith(QStringLiteral("id_seller"), 0);
        exec(QStringLiteral("INSERT INTO invoice_product_misc (id_invoice, id_product) VALUES (%1, %2)")
                 .arg(document)
                 .arg(old));
    } else {
        buyer = exec(QStringLiteral("INSERT INTO invoice_buyer (firm, id_address_contact, time_create, time_modify) "
                                    "VALUES ('nabywca', %1, '', '')")
                         .arg(old));
        document = invoiceWith(QStringLiteral("id_buyer"), buyer);
    }
    // While still referred to, the old copy must survive the first pass, and the noted rows must
    // be cleared.
    QVERIFY(MInvoiceCopies::updateMd5().isEmpty());
    QCOMPARE(MTestDatabase::value(QStringLiteral("SELECT count(*) FROM %1 WHERE id = %2").arg(table).arg(old)).toInt(),
             1);
    QCOMPARE(MTestDatabase::count(QStringLiteral("invoice_copy_check")), 0);

    int kept = 0;
    // Lines go before the document that owns them; for rows without lines the first DELETE removes
    // nothing.
    if (deleted) {
        QVERIFY(MTestDatabase::exec(QStringLiteral("DELETE FROM invoice_product_misc WHERE id_invoice = %1").arg(document)));
        // A buyer copy's address goes with the copy, which the same pass deletes.
        QVERIFY(MTestDatabase::exec(QStringLiteral("DELETE FROM invoice WHERE id = %1").arg(document)));
    } else {
        kept = exec(QStringLiteral("INSERT INTO %1 ").arg(table) + insert.arg(QStringLiteral("nowy")));
        const QString where = referrer.startsWith(QLatin1String("invoice."))
            ? QStringLiteral("id = %1").arg(document)
            : referrer.startsWith(QLatin1String("invoice_product_misc.")) ? QStringLiteral("id_invoice = %1").arg(document)
                                                                          : QStringLiteral("id = %1").arg(buyer);
        // section 0 of referrer is the table to update, such as invoice_product_misc.
        QVERIFY(MTestDatabase::exec(QStringLiteral("UPDATE %1 SET %2 = %3 WHERE %4")
                                        .arg(referrer.section(QLatin1Char('.'), 0, 0), column)
                                        .arg(kept)
                                        .arg(where)));
    }
    // The second pass runs after plain statements alone, so it has to find the left-over copy by
    // itself.
    QVERIFY(MInvoiceCopies::updateMd5().isEmpty());

    // Only the replacement copy remains, or no row at all when the referrer was deleted.
    QCOMPARE(MTestDatabase::rows(QStringLiteral("SELECT id FROM %1 ORDER BY id").arg(table)),
             kept ? QStringList{QString::number(kept)} : QStringList());
    QCOMPARE(MTestDatabase::count(QStringLiteral("invoice_copy_check")), 0);
}

void TestInvoiceCopies::passLooksAtTheCopiesOfItsScope_data()
{
    QTest::addColumn<bool>("every");
    QTest::newRow("the copies the triggers noted") << false;
    QTest::newRow("every copy") << true;
}

// Copies written while no trigger noted them, as an older program wrote them: one no
// document uses, one whose fingerprint is not its content's.
void TestInvoiceCopies::passLooksAtTheCopiesOfItsScope()
{
    QFETCH(bool, every);
    const int unused = exec(QStringLiteral("INSERT INTO invoice_end_text (content, time_create, time_modify) "
                                           "VALUES ('zbędny', '', '')"));
    const int used = exec(QStringLiteral("INSERT INTO invoice_end_text (content, time_create, time_modify, id_md5) "
                                         "VALUES ('Dziękujemy', '', '', 'dawny')"));
    invoiceWith(QStringLiteral("id_end_text"), used);
    // Emptying invoice_copy_check makes the two copies above look as if they were written with no
    // trigger noting them.
    QVERIFY(MTestDatabase::exec(QStringLiteral("DELETE FROM invoice_copy_check")));
    // A copy noted in the same pass is looked at either way.
    const int noted = exec(QStringLiteral("INSERT INTO invoice_end_text (content, time_create, time_modify) "
                                          "VALUES ('świeży', '', '')"));

    // Scope::Changed looks only at noted copies, while Scope::Every looks at all of them.
    QVERIFY(MInvoiceCopies::updateMd5(every ? MInvoiceCopies::Scope::Every : MInvoiceCopies::Scope::Changed)
                .isEmpty());

    // The noted copy is unused, so either scope deletes it.
    QCOMPARE(MTestDatabase::value(QStringLiteral("SELECT count(*) FROM invoice_end_text WHERE id = %1").arg(noted))
                 .toInt(),
             0);
    // The unused copy nobody noted is deleted only when every copy is examined.
    QCOMPARE(MTestDatabase::value(QStringLiteral("SELECT count(*) FROM invoice_end_text WHERE id = %1").arg(unused))
                 .toInt(),
             every ? 0 : 1);
    // The stale id_md5 of the used copy is replaced only under Scope::Every; under Changed it
    // keeps dawny.
    QCOMPARE(storedMd5(QStringLiteral("invoice_end_text"), used),
             every ? hex(QStringLiteral("Dziękujemy")) : QStringLiteral("dawny"));
}

// A working copy of a seller, as the invoice editor holds it; returns its __id.
int TestInvoiceCopies::addWorkingSeller(const QString& phone, const QString& fax, const QString& street)
{
    QSqlQuery query;
    // Every call inserts id 3 with the same firm and other fixed values, so two working rows
    // differ only by phone, fax and street.
    query.prepare(QStringLiteral(
        "INSERT INTO __invoice_seller (id, firm, nip, phone, fax, reduct, id_invoice_index_format, "
        "invoice_index_format_text, time_create, time_modify, person_document_date, street) "
        "VALUES (3, 'Morva', '525-000-00-00', :phone, :fax, 2.5, 1, '[nr]/[rrrr]', '2024-01-01', '2024-01-01', "
        "NULL, :street)"));
    // A null QString would bind NULL to the NOT NULL columns.
    const auto text = [](const QString& value) { return value.isNull() ? QStringLiteral("") : value; };
    // Binding through text() turns a null QString argument into an empty string.
    query.bindValue(QStringLiteral(":phone"), text(phone));
    query.bindValue(QStringLiteral(":fax"), text(fax));
    query.bindValue(QStringLiteral(":street"), text(street));
    // On failure 0 is returned and passed on to storeWorkingCopy; the callers' > 0 checks then
    // fail.
    if (!query.exec()) {
        qWarning("%s", qPrintable(query.lastError().text()));
        return 0;
    }
    return query.lastInsertId().toInt();
}

void TestInvoiceCopies::identicalCopyIsReused()
{
    // A null phone reaches the database as an empty string.
    const int first = MInvoiceCopies::storeWorkingCopy(QStringLiteral("invoice_seller"),
                                                       addWorkingSeller(QString(), QStringLiteral("123"),
                                                                        QStringLiteral("Długa")));
    QVERIFY(first > 0);
    // A second working row with the same data must map to the copy already stored.
    const int again = MInvoiceCopies::storeWorkingCopy(QStringLiteral("invoice_seller"),
                                                       addWorkingSeller(QString(), QStringLiteral("123"),
                                                                        QStringLiteral("Długa")));
    // The same id and a single row show that no duplicate copy was written.
    QCOMPARE(again, first);
    QCOMPARE(MTestDatabase::count(QStringLiteral("invoice_seller")), 1);

    // A closing text has no working table: its copy is built from the text.
    QSqlRecord text;
    // The record holds only content, the one field given for a closing text.
    text.append(QSqlField(QStringLiteral("content"), QVariant::String));
    text.setValue(0, QStringLiteral("Dziękujemy za zakupy"));
    const int textId = MInvoiceCopies::storeCopy(QStringLiteral("invoice_end_text"), text);
    QVERIFY(textId > 0);
    // Storing the same record again returns the existing id instead of a new one.
    QCOMPARE(MInvoiceCopies::storeCopy(QStringLiteral("invoice_end_text"), text), textId);
    // A fixed digest ties the stored fingerprint to this exact text, independently of this file's
    // hex helper.
    QCOMPARE(storedMd5(QStringLiteral("invoice_end_text"), textId),
             QStringLiteral("6e5ec436d19e8680ff51ab395df945d4"));
}

void TestInvoiceCopies::sameFingerprintOtherContentIsStoredApart_data()
{
    QTest::addColumn<QStringList>("first");  // phone, fax, street
    QTest::addColumn<QStringList>("second");
    // An empty phone with fax 123 and phone 123 with an empty fax join to the same text, because
    // no separator stands between them.
    QTest::newRow("phone and fax joined alike") << QStringList { "", "123", "Długa" }
                                                << QStringList { "123", "", "Długa" };
    // Street is outside the seller fingerprint, so these two also share one.
    QTest::newRow("only the street differs") << QStringList { "111", "222", "Długa" }
                                             << QStringList { "111", "222", "Krótka" };
}

void TestInvoiceCopies::sameFingerprintOtherContentIsStoredApart()
{
    QFETCH(QStringList, first);
    QFETCH(QStringList, second);

    const QString table = QStringLiteral("invoice_seller");
    const int firstId = MInvoiceCopies::storeWorkingCopy(table, addWorkingSeller(first[0], first[1], first[2]));
    const int secondId = MInvoiceCopies::storeWorkingCopy(table, addWorkingSeller(second[0], second[1], second[2]));
    QVERIFY(firstId > 0);
    QVERIFY(secondId > 0);
    // The same fingerprint alone must not make the second save reuse the first copy, since the
    // content differs.
    QCOMPARE(storedMd5(table, secondId), storedMd5(table, firstId));
    QVERIFY(secondId != firstId);

    // Reads one column of a stored seller copy as text.
    const auto column = [&](const QString& name, int id) {
        return MTestDatabase::value(QStringLiteral("SELECT %1 FROM invoice_seller WHERE id = %2").arg(name).arg(id))
            .toString();
    };
    // The second copy keeps its own values rather than the first copy's.
    QCOMPARE(column(QStringLiteral("phone"), secondId), second[0]);
    QCOMPARE(column(QStringLiteral("fax"), secondId), second[1]);
    QCOMPARE(column(QStringLiteral("street"), secondId), second[2]);
    QCOMPARE(column(QStringLiteral("street"), firstId), first[2]);
}

void TestInvoiceCopies::storedFingerprintSurvivesRefresh()
{
    const int id = MInvoiceCopies::storeWorkingCopy(QStringLiteral("invoice_seller"),
                                                    addWorkingSeller(QStringLiteral("22 111"), QString(),
                                                                     QStringLiteral("Długa")));
    QVERIFY(id > 0);
    // A document keeps the copy, so the pass below does not delete it.
    invoiceWith(QStringLiteral("id_seller"), id);
    const QString written = storedMd5(QStringLiteral("invoice_seller"), id);
    // 32 characters is the length of an MD5 in hex.
    QCOMPARE(written.size(), 32);
    // The refresh pass must produce the same fingerprint as the one storeWorkingCopy wrote when
    // saving.
    MInvoiceCopies::updateMd5();
    QCOMPARE(storedMd5(QStringLiteral("invoice_seller"), id), written);
    // ... so that the next save of the same data still finds it.
    QCOMPARE(MInvoiceCopies::storeWorkingCopy(QStringLiteral("invoice_seller"),
                                              addWorkingSeller(QStringLiteral("22 111"), QString(),
                                                               QStringLiteral("Długa"))),
             id);
}

void TestInvoiceCopies::incompleteCopyIsRefused()
{
    QSqlRecord partial;
    partial.append(QSqlField(QStringLiteral("firm"), QVariant::String));
    partial.setValue(0, QStringLiteral("Morva"));
    // A record with only firm lacks the seller's other columns, so storeCopy returns 0.
    QCOMPARE(MInvoiceCopies::storeCopy(QStringLiteral("invoice_seller"), partial), 0);
    // seller is not one of the copy tables, and storeCopy returns 0 for it as well.
    QCOMPARE(MInvoiceCopies::storeCopy(QStringLiteral("seller"), partial), 0);
    // Neither refused call leaves a row behind.
    QCOMPARE(MTestDatabase::count(QStringLiteral("invoice_seller")), 0);
}

INVOICE_TEST_MAIN(TestInvoiceCopies)
#include "tst_invoicecopies.moc"
