/*
 * Checks MInvoiceValidation, chiefly firstProblem, which returns the first refusal text or an
 * empty string when a document may be saved. Each data row gets a fresh database file, deleted
 * again in cleanup. firstProblem starts from one valid MDocumentSaveState and Figures, applies a
 * list of word steps that write stored documents or working copies through raw SQL or change
 * fields, and compares the single message returned. lookUps checks name-to-key searches with a
 * fallback value, and paymentDate checks how the payment date is chosen and that firstProblem
 * judges that chosen date. The helpers write through QSqlQuery's default connection, so they need
 * the database that init builds.
 */
#include "MTestDatabase.h"
#include "MTestDataEnvironment.h"
#include "data/documents/MInvoiceValidation.h"

#include <QSqlQuery>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// The checks before a document is saved, on documents composed in the
// working tables beside stored documents of the same seller.
class TestInvoiceValidation : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void firstProblem_data();
    void firstProblem();
    void lookUps_data();
    void lookUps();
    void paymentDate_data();
    void paymentDate();

private:
    // Holds each row's database file until cleanup deletes it.
    QTemporaryDir m_dir;
    // The database of the current data row, removed when the row ends.
    QString m_path;
};

namespace {

// The expected refusal texts are compared whole, so a changed message in MInvoiceValidation must
// be copied here too.
const QString noSeller = QStringLiteral("Aby zapisać dokument należy wybrać sprzedawcę.");
const QString noParty = QStringLiteral("Aby zapisać dokument należy wybrać kontrahenta.");
const QString noBuyer = QStringLiteral("Aby zapisać dokument należy wybrać nabywcę.");
const QString noKind = QStringLiteral("Aby zapisać dokument należy wybrać rodzaj dokumentu.");
const QString payBefore = QStringLiteral("Termin płatności nie może być wcześniejszy niż data wystawienia.");
const QString taken = QStringLiteral("Wybrany numer dokumentu jest już zajęty w tym okresie numeracyjnym.");
const QString order = QStringLiteral("Dla wybranej pary numeru dokumentu i daty wystawienia nie można utworzyć "
                                     "dokumentu z zachowaniem prawidłowej kolejności.");
const QString lineCurrency =
    QStringLiteral("Waluta produktu/produktów nie jest zgodna z walutą wybraną dla dokumentu.");
const QString ratingCurrency = QStringLiteral("Notowanie kursu waluty wybrane jest dla innej waluty.");
const QString priceBase = QStringLiteral(
    "Podstawa cenowa produktu/produktów nie jest zgodna z podstawą cenową wybraną dla dokumentu.");
const QString reductKind = QStringLiteral("Rodzaj rabatu (procentowy lub kwotowy) produktu/produktów nie jest "
                                          "zgodny z rodzajem rabatu wybranym dla dokumentu.");
const QString overpaid = QStringLiteral("Kwota wpłaty częściowej jest większa niż kwota brutto dokumentu.");
const QString joinedKind = QStringLiteral(
    "Do faktur zaliczkowych i końcowych można załączać tylko faktury zaliczkowe z tą samą walutą.");

// A refusal as shown: its own text, then what it is about.
QString refusal(const QString& text, const QString& detail)
{
    // A refusal with a detail is the main text, a blank line, then the detail; the rows build
    // expectations with this so the separator stays in one place.
    return text + QStringLiteral("\n\n") + detail;
}

int insert(const QString& sql)
{
    // A QSqlQuery given no connection name runs on the default connection.
    QSqlQuery query;
    // A failing statement is only logged with its SQL; the row goes on and usually fails later on
    // a wrong message.
    if (!query.exec(sql))
        qWarning("%s", qPrintable(sql));
    // After a failure lastInsertId is an invalid QVariant, which toInt turns into 0.
    return query.lastInsertId().toInt();
}

// A stored document of seller 1: kind, number, issue date, currency, advance paid.
int storedDocument(int kind, int number, const QString& datePut, int currency = 0, const QString& part = "0")
{
    // All three dates are set to datePut at midnight, and the seller base is 1, the same as the
    // composed document's idSellerBase, so stored rows take part in its number checks.
    return insert(QStringLiteral("INSERT INTO invoice (invoice_kind, invoice_index, id_seller_base, date_put, "
                                 "date_sell, date_pay, id_currency, brutto_part, time_create, time_modify) VALUES "
                                 "(%1, %2, 1, '%3 00:00:00', '%3 00:00:00', '%3 00:00:00', %4, '%5', '', '')")
                      .arg(kind)
                      .arg(number)
                      .arg(datePut)
                      .arg(currency)
                      .arg(part));
}

int sellerCopy(int period)
{
    // Always row id 1 with the given numbering format; the caller passes its key as sellerKey, and
    // numberingPeriod reads the period back.
    return insert(QStringLiteral("INSERT INTO __invoice_seller (id, firm, id_invoice_index_format, time_create, "
                                 "time_modify) VALUES (1, 'Firma', %1, '', '')")
                      .arg(period));
}

// A line of a product copy in `currency`, net based or not, with a discount of the kind given.
int lineCopy(int currency, bool fromNetto, const QString& reduct, bool percent)
{
    // The product copy has fixed prices and a 23% rate; only its currency and net-base flag vary
    // between steps.
    const int product = insert(QStringLiteral("INSERT INTO __invoice_product (id, name, netto_price, brutto_price, "
                                              "vat, id_currency, count_from_netto, time_create, time_modify) VALUES "
                                              "(7, 'Towar', 10, 12.3, 23, %1, %2, '', '')")
                                   .arg(currency)
                                   .arg(fromNetto ? 1 : 0));
    // The discount is stored as text with a percent flag; the rows show that a discount of 0 of
    // the other kind passes while 5 does not.
    return insert(QStringLiteral("INSERT INTO __invoice_product_misc (id, id_product, amount, reduct, reduct_percent) "
                                 "VALUES (0, %1, 1, '%2', %3)")
                      .arg(product)
                      .arg(reduct)
                      .arg(percent ? 1 : 0));
}

int joinCopy(int idInvoice)
{
    // The join copy points at a stored document through id_invoice_join, and its own key goes into
    // state.joins.
    return insert(QStringLiteral("INSERT INTO __invoice_join (id, id_invoice, id_invoice_join) VALUES (0, 0, %1)")
                      .arg(idInvoice));
}

int ratingCopy(int currencyFrom)
{
    // The rating is for currencyFrom; the rows show it is checked against the document's currency
    // only when that is not 0.
    return insert(QStringLiteral("INSERT INTO __invoice_currency_rating (id, bank_name, id_currency_from, "
                                 "rating_date, currency_amount_from, currency_value, time_create, time_modify) "
                                 "VALUES (5, 'NBP', %1, '2024-03-08', 1, 4.3, '', '')")
                      .arg(currencyFrom));
}

} // namespace

void TestInvoiceValidation::init()
{
    static int serial = 0;
    // The path is kept so cleanup can delete this row's file.
    m_path = m_dir.filePath(QStringLiteral("%1.db3").arg(++serial));
    QVERIFY(MTestDatabase::build(m_path));
}

void TestInvoiceValidation::cleanup()
{
    MTestDatabase::close();
    // Cleanup passes when the file is removed or already gone, and prints the path otherwise.
    QVERIFY2(QFile::remove(m_path) || !QFile::exists(m_path), qPrintable(m_path));
}

void TestInvoiceValidation::firstProblem_data()
{
    // Each case starts from a valid new VAT invoice no. 7 of 10 March 2024,
    // due 20 March, in PLN, net based with percent discounts, gross 100.00,
    // numbered monthly; the steps change it.
    QTest::addColumn<QStringList>("steps");
    // An empty message means the document passes every check.
    QTest::addColumn<QString>("message");

    QTest::newRow("valid") << QStringList() << QString();
    QTest::newRow("no seller") << QStringList{"noSeller"} << noSeller;
    // With kind 11 a missing seller is reported with noParty instead of noSeller.
    QTest::newRow("RR without party") << QStringList{"noSeller", "kind 11"} << noParty;
    QTest::newRow("no kind") << QStringList{"kind -1"} << noKind;
    QTest::newRow("paid before issue") << QStringList{"payBefore"} << payBefore;
    // A correction is not refused for a payment date before issue.
    QTest::newRow("correction paid before issue") << QStringList{"payBefore", "correction"} << QString();
    // Only the first failure is returned, and the seller and buyer checks come before the payment
    // date.
    QTest::newRow("two failures show the first") << QStringList{"noSeller", "payBefore"} << noSeller;
    QTest::newRow("no buyer") << QStringList{"noBuyer"} << noBuyer;
    QTest::newRow("no seller nor buyer") << QStringList{"noSeller", "noBuyer"} << noSeller;
    QTest::newRow("no buyer, paid before issue") << QStringList{"noBuyer", "payBefore"} << noBuyer;
    // Kinds 2, 3, 15, 20, 23 and 27 need a buyer, corrections included; kinds 1, 9 and 11 below do
    // not.
    QTest::newRow("correction without buyer") << QStringList{"noBuyer", "kind 2", "correction"} << noBuyer;
    QTest::newRow("VAT MP invoice without buyer") << QStringList{"noBuyer", "kind 3"} << noBuyer;
    QTest::newRow("reverse charge without buyer") << QStringList{"noBuyer", "kind 15"} << noBuyer;
    QTest::newRow("advance correction without buyer") << QStringList{"noBuyer", "kind 20", "correction"} << noBuyer;
    QTest::newRow("final invoice without buyer") << QStringList{"noBuyer", "kind 23"} << noBuyer;
    QTest::newRow("margin invoice without buyer") << QStringList{"noBuyer", "kind 27"} << noBuyer;
    QTest::newRow("pro forma without buyer") << QStringList{"noBuyer", "kind 1"} << QString();
    QTest::newRow("bill without buyer") << QStringList{"noBuyer", "kind 9"} << QString();
    QTest::newRow("RR invoice without buyer") << QStringList{"noBuyer", "kind 11"} << QString();

    // A stored no. 5 of kind 0 in the same month clashes with a new no. 5 of kind 0 or 3, but not
    // of kind 1 or 9.
    QTest::newRow("number taken by kind 0, for kind 3") << QStringList{"stored 0 5 2024-03-02", "number 5", "kind 3"}
                                                       << taken;
    QTest::newRow("number taken by kind 0, for kind 0")
        << QStringList{"stored 0 5 2024-03-31", "number 5"} << taken;
    QTest::newRow("number of kind 0 free for kind 1")
        << QStringList{"stored 0 5 2024-03-02", "number 5", "kind 1"} << QString();
    QTest::newRow("number of kind 0 free for kind 9")
        << QStringList{"stored 0 5 2024-03-02", "number 5", "kind 9"} << QString();
    // With monthly numbering 29 February lies in the previous period, so no. 5 is free again in
    // March.
    QTest::newRow("number free in the previous month")
        << QStringList{"stored 0 5 2024-02-29", "number 5", "kind 3"} << QString();
    // self sets idInvoice to the stored row, so the document is not compared with its own stored
    // copy.
    QTest::newRow("number of the document itself") << QStringList{"stored 0 5 2024-03-02", "number 5", "self"}
                                                   << QString();
    // Yearly numbering: the new no. 3 dated 10 March would follow a no. 2 dated 11 March, which
    // breaks the order of numbers and dates.
    QTest::newRow("yearly: lower number dated later")
        << QStringList{"period 2", "stored 0 2 2024-03-11", "number 3"} << order;
    // A higher number dated earlier keeps the order, and a lower number of 2023 lies in another
    // yearly period.
    QTest::newRow("yearly: higher number dated earlier")
        << QStringList{"period 2", "stored 0 4 2024-03-01", "number 3"} << QString();
    QTest::newRow("yearly: lower number of last year")
        << QStringList{"period 2", "stored 0 2 2023-12-11", "number 3"} << QString();
    // Monthly numbering keeps the same rule: no. 2 on 25 March comes after no. 3 on 10 March.
    QTest::newRow("monthly: lower number later in the month")
        << QStringList{"stored 0 2 2024-03-25", "number 3"} << order;
    // Period 0 turns off both number checks, so even a taken number passes.
    QTest::newRow("no period skips the number")
        << QStringList{"period 0", "stored 0 5 2024-03-02", "number 5"} << QString();

    // The document stays in currency 0 while the line is in 1; the detail names the position
    // counted from 1.
    QTest::newRow("line in another currency")
        << QStringList{"line 1 net 0 percent"}
        << refusal(lineCurrency, "Pozycja 1 „Towar” jest w walucie EUR. Zmień walutę tej pozycji albo dokumentu.");
    // A document in currency 1 with a rating for currency 2 is refused without a detail.
    QTest::newRow("rating for another currency")
        << QStringList{"currency 1", "line 1 net 0 percent", "rating 2"} << ratingCurrency;
    QTest::newRow("rating of the currency") << QStringList{"currency 1", "line 1 net 0 percent", "rating 1"}
                                            << QString();
    // With currency 0 the rating is not checked, even when it is for currency 2.
    QTest::newRow("PLN skips the rating") << QStringList{"rating 2"} << QString();
    QTest::newRow("line of the other price base")
        << QStringList{"line 0 gross 0 percent"}
        << refusal(priceBase, "Pozycja 1 „Towar” ma podstawę cenową brutto. Zmień podstawę cenową tej pozycji albo "
                              "dokumentu.");
    // On a gross document the first, gross line passes and the second, net line is named as
    // position 2.
    QTest::newRow("second line of the other price base")
        << QStringList{"gross", "line 0 gross 0 percent", "line 0 net 0 percent"}
        << refusal(priceBase, "Pozycja 2 „Towar” ma podstawę cenową netto. Zmień podstawę cenową tej pozycji albo "
                              "dokumentu.");
    QTest::newRow("gross document, gross line") << QStringList{"gross", "line 0 gross 0 percent"} << QString();
    // The document uses percent discounts; the amount line with discount 0 passes and the second
    // line with 5 is refused.
    QTest::newRow("discount of the other kind")
        << QStringList{"line 0 net 0 amount", "line 0 net 5 amount"}
        << refusal(reductKind, "Pozycja 2 „Towar” ma rabat kwotowy. Zmień rodzaj rabatu tej pozycji albo dokumentu.");
    QTest::newRow("no discount, other kind") << QStringList{"line 0 net 0 amount"} << QString();
    // amountDiscount switches the document to amount discounts, so the amount line with 5 matches.
    QTest::newRow("amount discount document") << QStringList{"amountDiscount", "line 0 net 5 amount"} << QString();

    // The payment text is read with a comma or a point; 100,00 equals the gross 100.00 and passes,
    // one cent more is refused.
    QTest::newRow("payment equal to gross") << QStringList{"paid 100,00"} << QString();
    QTest::newRow("payment a cent above gross") << QStringList{"paid 100,01"} << overpaid;
    QTest::newRow("payment with a point") << QStringList{"paid 100.01"} << overpaid;
    // For a correction the limit is gross minus the parent's gross: 100 − 60 = 40, so 40 passes
    // and 40,01 does not.
    QTest::newRow("correction within its difference") << QStringList{"correction", "parent 60", "paid 40"}
                                                       << QString();
    QTest::newRow("correction above its difference") << QStringList{"correction", "parent 60", "paid 40,01"}
                                                     << overpaid;
    // A parent of 100 leaves a limit of 0 and a parent of 150 a limit of −50, so any cent paid is
    // refused.
    QTest::newRow("correction without difference") << QStringList{"correction", "parent 100", "paid 0,01"}
                                                   << overpaid;
    QTest::newRow("correction below the parent") << QStringList{"correction", "parent 150", "paid 0,01"}
                                                 << overpaid;
    // Advances lower the limit the same way: 100 − 60 = 40, so 40,01 is refused.
    QTest::newRow("advances above gross") << QStringList{"advances 60", "paid 40,01"} << overpaid;

    // Kind 23 may join stored kinds 19 and 20 in its own currency; each join step stores a
    // document no. 1 with brutto_part 10.
    QTest::newRow("joined advance") << QStringList{"kind 23", "join 19 0"} << QString();
    QTest::newRow("joined advance correction") << QStringList{"kind 23", "join 20 0"} << QString();
    const QString joinedDetail =
        QStringLiteral("Dokument „id 1” nie jest fakturą zaliczkową w walucie tego dokumentu. Usuń go z załączonych "
                       "dokumentów.");
    // Joining a kind 23 document, or a kind 19 one in currency 1 on a currency-0 document, gives
    // the same refusal and detail.
    QTest::newRow("joined final invoice") << QStringList{"kind 23", "join 23 0"} << refusal(joinedKind, joinedDetail);
    QTest::newRow("joined EUR advance on PLN") << QStringList{"kind 23", "join 19 1"}
                                               << refusal(joinedKind, joinedDetail);

    // Kinds 27 and 28 are refused unless endText2 holds a whole procedure phrase.
    const QString noProcedure = refusal(
        QStringLiteral("Faktura VAT marża musi wskazywać procedurę marży w polu „Tekst dodatkowy” (strona „Teksty”)."),
        QStringLiteral("Wybierz ją z listy „Wybierz procedurę marży do tekstu dodatkowego.” albo wpisz, na przykład "
                       "„Procedura marży - towary używane.”."));
    QTest::newRow("margin invoice without a procedure") << QStringList{"kind 27", "text Dziękujemy."} << noProcedure;
    QTest::newRow("margin correction without a procedure") << QStringList{"kind 28", "correction"} << noProcedure;
    QTest::newRow("margin invoice with the listed procedure")
        << QStringList{"kind 27", "text Dziękujemy. Procedura marży - dzieła sztuki."} << QString();
    // The match ignores letter case and accepts an en dash in place of the hyphen.
    QTest::newRow("procedure typed in capitals with an en dash")
        << QStringList{"kind 27", "text PROCEDURA MARŻY – TOWARY UŻYWANE"} << QString();
    QTest::newRow("travel agencies' procedure") << QStringList{"kind 28", "correction", "text Procedura marży dla biur "
                                                                                      "podróży."}
                                                << QString();
    // The two words that open every phrase are not enough on their own.
    QTest::newRow("a procedure word alone is not one") << QStringList{"kind 27", "text procedura marży"}
                                                       << noProcedure;
    // Kind 0 needs no procedure in endText2.
    QTest::newRow("VAT invoice needs no procedure") << QStringList{"kind 0"} << QString();
}

void TestInvoiceValidation::firstProblem()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, message);

    MDocumentSaveState state;
    state.kind = 0;
    state.number = 7;
    state.idSellerBase = 1;
    state.datePut = QDate(2024, 3, 10);
    state.dateSell = state.datePut;
    state.datePay = QDate(2024, 3, 20);
    state.buyerKey = 1; // a buyer's copy; its row is not looked at
    // Period 1 is written to the seller copy unless a step changes it.
    int period = 1;
    // Figures start from their defaults with only grossTotal set; parent and advances come from
    // steps.
    MInvoiceValidation::Figures figures;
    figures.grossTotal = 100.0;
    bool seller = true;
    // Key of the last stored document, read by the self step.
    int stored = 0;

    // Steps run in order, so self must follow the stored step it refers to, and later steps
    // overwrite earlier ones.
    for (const QString& step : steps) {
        const QStringList w = step.split(QLatin1Char(' '));
        const QString& what = w.at(0);
        // Each step's first word picks the change and the following words are its arguments.
        if (what == QLatin1String("noSeller"))
            seller = false;
        else if (what == QLatin1String("noBuyer"))
            state.buyerKey = 0;
        else if (what == QLatin1String("kind"))
            state.kind = w.at(1).toInt();
        else if (what == QLatin1String("payBefore"))
            state.datePay = QDate(2024, 3, 9);
        else if (what == QLatin1String("correction"))
            state.correction = true;
        else if (what == QLatin1String("stored"))
            stored = storedDocument(w.at(1).toInt(), w.at(2).toInt(), w.at(3));
        else if (what == QLatin1String("number"))
            state.number = w.at(1).toInt();
        else if (what == QLatin1String("self"))
            state.idInvoice = stored;
        else if (what == QLatin1String("period"))
            period = w.at(1).toInt();
        else if (what == QLatin1String("line"))
            state.lines << lineCopy(w.at(1).toInt(), w.at(2) == QLatin1String("net"), w.at(3),
                                    w.at(4) == QLatin1String("percent"));
        else if (what == QLatin1String("currency"))
            state.idCurrency = w.at(1).toInt();
        else if (what == QLatin1String("rating"))
            state.ratingKey = ratingCopy(w.at(1).toInt());
        else if (what == QLatin1String("gross"))
            state.grossBase = true;
        else if (what == QLatin1String("amountDiscount"))
            state.amountDiscount = true;
        else if (what == QLatin1String("paid"))
            state.bruttoPart = w.at(1);
        else if (what == QLatin1String("parent"))
            figures.parentGrossTotal = w.at(1).toDouble();
        else if (what == QLatin1String("advances"))
            figures.advances = w.at(1).toDouble();
        else if (what == QLatin1String("text"))
            state.endText2 = step.mid(5);
        else if (what == QLatin1String("join"))
            state.joins << joinCopy(storedDocument(w.at(1).toInt(), 1, QStringLiteral("2024-01-05"),
                                                   w.at(2).toInt(), QStringLiteral("10")));
        else
            QFAIL(qPrintable(step));
    }
    // The seller copy is written after the steps so that a period step takes effect; without a
    // seller no sellerKey is set here.
    if (seller) {
        state.sellerKey = sellerCopy(period);
        figures.numberingPeriod = MInvoiceValidation::numberingPeriod(state.sellerKey);
        // Reading the period back through numberingPeriod checks that the seller copy round-trips.
        QCOMPARE(figures.numberingPeriod, period);
    }

    QCOMPARE(MInvoiceValidation::firstProblem(state, figures), message);
}

void TestInvoiceValidation::lookUps_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("result");

    QTest::newRow("kind by name") << "kind" << "Faktura VAT-MP" << 3;
    // Where two kinds share this name the test expects kind 9.
    QTest::newRow("kind named like its duplicate") << "kind" << "Rachunek" << 9;
    // With no match, whether unknown, empty or quoted, the fallback 27 passed in is returned.
    QTest::newRow("unknown kind keeps the current") << "kind" << "Faktura" << 27;
    QTest::newRow("empty kind keeps the current") << "kind" << "" << 27;
    // Quotes in the name must not change which rows match, so this finds no kind.
    QTest::newRow("kind name with a quote") << "kind" << "Faktura VAT' OR ''='" << 27;
    QTest::newRow("currency by symbol") << "currency" << "EUR" << 1;
    // PLN maps to key 0, the same id the document defaults use.
    QTest::newRow("PLN") << "currency" << "PLN" << 0;
    QTest::newRow("unknown currency keeps the current") << "currency" << "XXX" << 27;
    QTest::newRow("currency symbol with a quote") << "currency" << "EUR' OR '1'='1" << 27;
}

void TestInvoiceValidation::lookUps()
{
    QFETCH(QString, what);
    QFETCH(QString, text);
    QFETCH(int, result);

    if (what == QLatin1String("kind"))
        QCOMPARE(MInvoiceValidation::kindByName(text, 27), result);
    else
        QCOMPARE(MInvoiceValidation::currencyBySymbol(text, 27), result);
}

void TestInvoiceValidation::paymentDate_data()
{
    QTest::addColumn<QString>("payForm");
    QTest::addColumn<bool>("termInDays");
    QTest::addColumn<QDate>("date");

    const QDate chosen(2024, 3, 1);
    const QDate inTerm(2024, 3, 24);
    // A transfer with a term in days: 10 March + 14 days = 24 March.
    QTest::newRow("transfer, in days") << "przelew" << true << inTerm;
    QTest::newRow("transfer, chosen date") << "przelew" << false << chosen;
    // Barter and compensation keep the chosen date even when termInDays is set.
    QTest::newRow("barter ignores the term") << "barter" << true << chosen;
    QTest::newRow("compensation ignores the term") << "kompensata" << true << chosen;
    // With no form the term in days is used.
    QTest::newRow("no form") << "" << true << inTerm;
    // A form name carrying quotes is treated like an unknown form and uses the term.
    QTest::newRow("form name with a quote") << "przelew' OR ''='" << true << inTerm;
}

void TestInvoiceValidation::paymentDate()
{
    QFETCH(QString, payForm);
    QFETCH(bool, termInDays);
    QFETCH(QDate, date);

    MDocumentSaveState state;
    state.datePut = QDate(2024, 3, 10);
    // datePay is the chosen date, nine days before issue.
    state.datePay = QDate(2024, 3, 1);
    state.payForm = payForm;
    state.termInDays = termInDays;
    state.termDays = 14;
    QCOMPARE(MInvoiceValidation::paymentDate(state), date);
    // A term that ends before the issue date cannot happen, a chosen date can.
    state.correction = false;
    // A seller copy with period 0 and a buyer key are given so that only the date check can fail.
    state.sellerKey = sellerCopy(0);
    state.buyerKey = 1;
    const QString problem = MInvoiceValidation::firstProblem(state, MInvoiceValidation::Figures());
    // firstProblem judges the date paymentDate gives, not datePay alone: with a term, 24 March
    // passes although datePay is 1 March.
    QCOMPARE(problem, date < state.datePut ? payBefore : QString());
}

INVOICE_TEST_MAIN(TestInvoiceValidation)
#include "tst_invoicevalidation.moc"
