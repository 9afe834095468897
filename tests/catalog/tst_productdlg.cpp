/*
 * Drives the product dialog through its widgets, by object name, against a database opened once
 * for the whole run. Each test resets the tables and options it uses in init, opens a dialog with
 * openDialog, and changes its fields with type or setText. It then checks what the dialog shows,
 * or what OK wrote to product, product_unit and the working tables. For document lines, insertLine
 * first stores a working product copy and one line pointing at it, and the dialog is opened on
 * both ids. Failures are seen through the messages collected by MMessageBox::takeShown and the
 * notices recorded on the owner.
 */
#include "MTestDatabase.h"
#include "MTestEnvironment.h"
#include "MTestOwner.h"
#include "catalog/MProductDlg.h"
#include "data/program/MOptions.h"
#include "views/MMessageBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTextEdit>
#include <QtTest>

#include <memory>

// The product dialog in both modes, against a database made by the schema script: its
// price arithmetic, its guards, what it loads and what it stores.
class TestProductDlg : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void pricesFollowTheInputs_data();
    void pricesFollowTheInputs();
    void outOfRangeInputFallsBack_data();
    void outOfRangeInputFallsBack();
    void discountKindConvertsTheDiscount_data();
    void discountKindConvertsTheDiscount();
    void eachComputationWritesOneRow();
    void newLineFollowsTheDefaultKinds_data();
    void newLineFollowsTheDefaultKinds();
    void quotedNamesAreLookedUpAsTheyAre();
    void newProductProposesTheDefaultRate_data();
    void newProductProposesTheDefaultRate();
    void typedRatePicksThatRate_data();
    void typedRatePicksThatRate();
    void storedPricesAreWhatTheDialogShows_data();
    void storedPricesAreWhatTheDialogShows();
    void editedProductKeepsItsIdAndLoadsItsFields();
    void hiddenRateShowsOnlyWhenLoaded();
    void newUnitIsOfferedOnce();
    void lineIsWrittenToTheWorkingTables();
    void billLineIsExemptAndGross();
    void failedWriteChangesNothingAndStaysOpen_data();
    void failedWriteChangesNothingAndStaysOpen();
    void productDeletedMeanwhileIsRefused();

private:
    MProductDlg* openDialog(int id, bool invoiceMode = false, int idMisc = 0, int docKind = -1);
    // A working copy of a product with one document line of it; returns the line's __id.
    int insertLine(const QVariantMap& product, const QVariantMap& line, int* productId);
    template <class T>
    T* field(const char* name) const;
    void type(const char* name, const QString& text);
    void clickOk();

    // Opened once in initTestCase and shared by every test; tables are emptied per test, not the
    // database.
    std::unique_ptr<MTestDatabase> m_db;
    // Recreated in init, so its notices list holds only what the dialog under test reported.
    std::unique_ptr<MTestOwner> m_owner;
    // The dialog of the running test, set by openDialog; the field helpers search only this
    // dialog.
    MProductDlg* m_dialog = nullptr;
};

namespace {

// Splits the expected line fields on slashes. An empty column gives an empty list rather than a
// list holding one empty string.
QStringList lineValues(const QString& lineFields)
{
    return lineFields.isEmpty() ? QStringList() : lineFields.split(QLatin1Char('/'));
}

} // namespace

void TestProductDlg::initTestCase()
{
    // Opened once; a failure stops the whole run here, with the database's error text.
    m_db = std::make_unique<MTestDatabase>();
    QVERIFY2(m_db->isOpen(), qPrintable(m_db->errorText()));
    MOptions::loadOptions();
}

void TestProductDlg::init()
{
    // Products, units, working lines and the __count_price log are cleared, so counts and
    // whole-table selects see only this test's rows.
    for (const char* table : {"product", "product_unit", "__invoice_product", "__invoice_product_misc",
                              "__count_price"})
        QVERIFY(MTestDatabase::exec(QStringLiteral("DELETE FROM ") + QLatin1String(table)));
    // hiddenRateShowsOnlyWhenLoaded hides a rate; unhiding all of them here keeps the rate lists
    // of later tests whole.
    QVERIFY(MTestDatabase::exec(QStringLiteral("UPDATE vat SET hidden = 0")));
    // These options are reset to 0 because some tests change them, and a value left over would
    // change the defaults a new dialog proposes.
    MOptions::setOption(QStringLiteral("ID_DEFAULT_VAT"), QStringLiteral("0"));
    MOptions::setOption(QStringLiteral("DEFAULT_PRICE_BASE"), QStringLiteral("0"));
    MOptions::setOption(QStringLiteral("DEFAULT_PRICE_REDUCT"), QStringLiteral("0"));
    // A fresh owner gives each test an empty notices list.
    m_owner = std::make_unique<MTestOwner>();
    // Drains message boxes recorded before this test, so the shown-box counts later on start at
    // zero.
    MMessageBox::takeShown();
}

void TestProductDlg::cleanup()
{
    // Dropped so no test reaches the dialog of an earlier one.
    m_dialog = nullptr;
    m_owner.reset();
}

MProductDlg* TestProductDlg::openDialog(int id, bool invoiceMode, int idMisc, int docKind)
{
    // The owner is passed in, and it is the owner that receives the dialog's notices.
    m_dialog = new MProductDlg(m_owner.get(), invoiceMode);
    // Id 0 opens a new product. In line mode, idMisc is the line's __id and docKind the document
    // kind; billLineIsExemptAndGross shows that kind 9 forces an exempt gross price.
    m_dialog->setIdRecord(id, idMisc, docKind);
    m_dialog->show();
    return m_dialog;
}

int TestProductDlg::insertLine(const QVariantMap& product, const QVariantMap& line, int* productId)
{
    QVariantMap copy = product;
    // Id set to 0, so the returned id is the one the new row gets.
    copy.insert(QStringLiteral("id"), 0);
    *productId = int(MTestDatabase::insert(QStringLiteral("__invoice_product"), copy));
    QVariantMap misc = line;
    misc.insert(QStringLiteral("id"), 0);
    // Links the line to the product copy just made, so the dialog loads this pair together.
    misc.insert(QStringLiteral("id_product"), *productId);
    return int(MTestDatabase::insert(QStringLiteral("__invoice_product_misc"), misc));
}

template <class T>
T* TestProductDlg::field(const char* name) const
{
    // Looks the widget up by object name and type. A name or type that no longer matches stops the
    // run at once instead of dereferencing null.
    T* widget = m_dialog->findChild<T*>(QLatin1String(name));
    if (!widget)
        qFatal("No field %s", name);
    return widget;
}

void TestProductDlg::type(const char* name, const QString& text)
{
    QLineEdit* edit = field<QLineEdit>(name);
    // Setting the text alone is what storedPricesAreWhatTheDialogShows does for text still being
    // typed. The signal below makes the dialog react as if the user had left the field.
    edit->setText(text);
    emit edit->editingFinished();
}

void TestProductDlg::clickOk()
{
    // Found by caption, as the button has no object name to search by.
    const QList<QPushButton*> buttons = m_dialog->findChildren<QPushButton*>();
    for (QPushButton* button : buttons) {
        if (button->text() == QLatin1String("OK")) {
            QTest::mouseClick(button, Qt::LeftButton);
            return;
        }
    }
    QFAIL("no OK button");
}

void TestProductDlg::pricesFollowTheInputs_data()
{
    QTest::addColumn<bool>("invoiceMode");
    QTest::addColumn<bool>("fromNetto");
    QTest::addColumn<bool>("percent");
    QTest::addColumn<QString>("vat"); // empty: no rate chosen
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("reduct");
    QTest::addColumn<QString>("otherPrice");
    // Unit net after discount / total net / unit gross after discount / total gross.
    QTest::addColumn<QString>("lineFields");

    // Net 100 at 23 % gives gross 100 × 1,23 = 123,00, and the reverse row divides 123 by 1,23
    // back to 100,00.
    QTest::newRow("net 100 at 23%") << false << true << true << "23%" << "100" << "" << "" << "123,00" << "";
    QTest::newRow("gross 123 at 23%") << false << false << true << "23%" << "123" << "" << "" << "100,00" << "";
    // 0,50 × 1,23 = 0,615, which rounds up to 0,62.
    QTest::newRow("net 0,50 lifted over the half") << false << true << true << "23%" << "0,50" << "" << ""
                                                   << "0,62" << "";
    QTest::newRow("no rate: gross is net") << false << true << true << "" << "100" << "" << "" << "100,00" << "";
    QTest::newRow("exempt: net is gross") << false << false << true << "zw." << "80,5" << "" << "" << "80,50" << "";
    // 10 % off net 100 gives 90,00, and 3 of them give 270,00. 90 × 1,23 = 110,70, and × 3 =
    // 332,10. The gross-based row gets the same figures from 123 − 12,30.
    QTest::newRow("line, net, 10 %") << true << true << true << "23%" << "100" << "3" << "10" << "123,00"
                                     << "90,00/270,00/110,70/332,10";
    QTest::newRow("line, gross, 10 %") << true << false << true << "23%" << "123" << "3" << "10" << "100,00"
                                       << "90,00/270,00/110,70/332,10";
    // 5 off net 100 gives 95,00 and 285,00. 95 × 1,23 = 116,85, and × 3 = 350,55. Taking 6,15 off
    // gross 123 gives the same 116,85.
    QTest::newRow("line, net, 5 off") << true << true << false << "23%" << "100" << "3" << "5" << "123,00"
                                      << "95,00/285,00/116,85/350,55";
    QTest::newRow("line, gross, 6,15 off") << true << false << false << "23%" << "123" << "3" << "6,15"
                                           << "100,00" << "95,00/285,00/116,85/350,55";
    // 10,01 / 1,08 = 9,2685, shown as 9,27. The net total is 64,88, not 9,27 × 7 = 64,89, and the
    // gross total 10,01 × 7 = 70,07 comes from the gross unit price.
    QTest::newRow("line, gross totals from the rounded gross") << true << false << true << "8%" << "10,01"
                                                               << "7" << "0" << "9,27"
                                                               << "9,27/64,88/10,01/70,07";
}

void TestProductDlg::pricesFollowTheInputs()
{
    QFETCH(bool, invoiceMode);
    QFETCH(bool, fromNetto);
    QFETCH(bool, percent);
    QFETCH(QString, vat);
    QFETCH(QString, price);
    QFETCH(QString, amount);
    QFETCH(QString, reduct);
    QFETCH(QString, otherPrice);
    QFETCH(QString, lineFields);

    int productId = 0;
    // Line mode needs a stored line to open on; empty maps leave every column to the table's
    // defaults.
    const int lineId = invoiceMode ? insertLine({}, {}, &productId) : 0;
    openDialog(productId, invoiceMode, lineId, 0);
    // The base is chosen first, because it decides which price field can be typed in and which one
    // is derived.
    field<QRadioButton>(fromNetto ? "base_netto" : "base_brutto")->setChecked(true);
    if (invoiceMode)
        field<QRadioButton>(percent ? "reduct_percent" : "reduct_sum")->setChecked(true);
    auto* vatBox = field<QComboBox>("vat");
    // Index -1 leaves no rate chosen. The comparison below makes sure the wanted text really
    // exists in the list.
    vatBox->setCurrentIndex(vat.isEmpty() ? -1 : vatBox->findText(vat));
    QCOMPARE(vatBox->currentText(), vat);
    type(fromNetto ? "netto_price" : "brutto_price", price);
    if (invoiceMode) {
        type("amount", amount);
        type("reduct", reduct);
    }

    QLineEdit* derived = field<QLineEdit>(fromNetto ? "brutto_price" : "netto_price");
    QCOMPARE(derived->text(), otherPrice);
    // The derived price is only shown and cannot be edited, while the field for the chosen base
    // stays editable.
    QVERIFY(!derived->isEnabled());
    QVERIFY(field<QLineEdit>(fromNetto ? "netto_price" : "brutto_price")->isEnabled());
    if (invoiceMode) {
        const QStringList shown = {field<QLineEdit>("netto_reduced")->text(), field<QLineEdit>("netto_total")->text(),
                                   field<QLineEdit>("brutto_reduced")->text(), field<QLineEdit>("brutto_total")->text()};
        QCOMPARE(shown, lineValues(lineFields));
    }
}

void TestProductDlg::outOfRangeInputFallsBack_data()
{
    QTest::addColumn<bool>("percent");
    QTest::addColumn<QString>("fieldName");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("bruttoTotal");

    // The line as loaded: net 100 at 23 %, quantity 3, discount 10 (5 as an amount),
    // margin 20.
    QTest::newRow("percent discount 150") << true << "reduct" << "150" << "10,00" << "332,10";
    QTest::newRow("negative percent discount") << true << "reduct" << "-1" << "10,00" << "332,10";
    QTest::newRow("amount discount above the price") << false << "reduct" << "100,01" << "5,00" << "350,55";
    // The refused quantity goes back to the loaded 3, shown here as 3,00.
    QTest::newRow("quantity of 1e9, shown with 2 decimals") << true << "amount" << "1000000000" << "3,00"
                                                            << "332,10";
    QTest::newRow("quantity of -1e9") << true << "amount" << "-1000000000" << "3,00" << "332,10";
    QTest::newRow("net price of 1e9") << true << "netto_price" << "1000000000" << "100,00" << "332,10";
    QTest::newRow("margin above the gross price") << true << "profit_brutto" << "123,01" << "20,00" << "332,10";
    QTest::newRow("negative margin") << true << "profit_brutto" << "-0,01" << "20,00" << "332,10";
    // A margin equal to the whole gross price, 123, is accepted and stays as typed, without being
    // reformatted to 123,00.
    QTest::newRow("margin of the whole gross price is kept") << true << "profit_brutto" << "123" << "123"
                                                             << "332,10";
}

void TestProductDlg::outOfRangeInputFallsBack()
{
    QFETCH(bool, percent);
    QFETCH(QString, fieldName);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(QString, bruttoTotal);

    int productId = 0;
    // The figures of the table comment above: net 100, gross 123 at 23 %, quantity 3.
    const int lineId = insertLine({{"netto_price", 100}, {"brutto_price", 123}, {"vat", 23}, {"vat_kind", 0},
                                   {"vat_text", "23%"}, {"profit_brutto", 20}},
                                  {{"amount", 3}, {"reduct", percent ? 10 : 5}, {"reduct_percent", percent ? 1 : 0}},
                                  &productId);
    openDialog(productId, true, lineId, 0);
    // Checks that the loaded line is priced as expected before anything is typed, so a later
    // difference can only come from the typed value.
    QCOMPARE(field<QLineEdit>("brutto_total")->text(), QString(percent ? "332,10" : "350,55"));

    type(qPrintable(fieldName), typed);
    QCOMPARE(field<QLineEdit>(qPrintable(fieldName))->text(), shown);
    QCOMPARE(field<QLineEdit>("brutto_total")->text(), bruttoTotal);
}

void TestProductDlg::discountKindConvertsTheDiscount_data()
{
    QTest::addColumn<bool>("fromNetto");
    QTest::addColumn<bool>("toPercent");
    QTest::addColumn<QString>("reduct");
    QTest::addColumn<QString>("converted");
    QTest::addColumn<QString>("bruttoTotal");

    // 10 % of net 100 is 10,00 off, and the total stays 332,10 because the line keeps its price.
    QTest::newRow("10 % of net 100 is 10 off") << true << false << "10" << "10,00" << "332,10";
    QTest::newRow("5 off net 100 is 5 %") << true << true << "5" << "5,00" << "350,55";
    // 20 % of gross 123 is 24,60 off. 98,40 × 3 = 295,20.
    QTest::newRow("20 % of gross 123 is 24,60 off") << false << false << "20" << "24,60" << "295,20";
    // 12,30 off gross 123 is 10 %, which gives the same 332,10 as a 10 % discount on net.
    QTest::newRow("12,30 off gross 123 is 10 %") << false << true << "12,3" << "10,00" << "332,10";
}

void TestProductDlg::discountKindConvertsTheDiscount()
{
    QFETCH(bool, fromNetto);
    QFETCH(bool, toPercent);
    QFETCH(QString, reduct);
    QFETCH(QString, converted);
    QFETCH(QString, bruttoTotal);

    int productId = 0;
    const int lineId = insertLine({{"netto_price", 100}, {"brutto_price", 123}, {"vat", 23}, {"vat_kind", 0},
                                   {"vat_text", "23%"}, {"count_from_netto", fromNetto ? 1 : 0}},
                                  {{"amount", 3}, {"reduct", reduct.replace(',', '.').toDouble()},
                                   {"reduct_percent", toPercent ? 0 : 1}},
                                  &productId);
    openDialog(productId, true, lineId, 0);
    field<QRadioButton>(toPercent ? "reduct_percent" : "reduct_sum")->setChecked(true);
    QCOMPARE(field<QLineEdit>("reduct")->text(), converted);
    QCOMPARE(field<QLineEdit>("brutto_total")->text(), bruttoTotal);
}

void TestProductDlg::eachComputationWritesOneRow()
{
    openDialog(0);
    const int before = MTestDatabase::count(QStringLiteral("__count_price"));
    // setText alone, with no editingFinished, is enough to make the dialog compute.
    field<QLineEdit>("netto_price")->setText(QStringLiteral("100"));
    QCOMPARE(MTestDatabase::count(QStringLiteral("__count_price")), before + 1);
    // One row is logged for each computation, holding the net price and the rate used; a new
    // product gets the 23 % rate by default.
    QCOMPARE(MTestDatabase::rows(QStringLiteral("SELECT netto, vat FROM __count_price ORDER BY id DESC LIMIT 1")),
             QStringList{QStringLiteral("100|23")});

    // The gross field is written by the computation and starts none of its own, and
    // typing there in the net base computes nothing.
    field<QLineEdit>("brutto_price")->setText(QStringLiteral("7"));
    QCOMPARE(MTestDatabase::count(QStringLiteral("__count_price")), before + 1);
}

void TestProductDlg::newLineFollowsTheDefaultKinds_data()
{
    QTest::addColumn<QString>("priceBase");
    QTest::addColumn<QString>("priceReduct");
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("reduct");

    QTest::newRow("net and percent") << "0" << "0" << "base_netto" << "reduct_percent";
    QTest::newRow("gross and amount") << "1" << "1" << "base_brutto" << "reduct_sum";
    // Empty option values give the same kinds as 0.
    QTest::newRow("unset options count as 0") << "" << "" << "base_netto" << "reduct_percent";
}

void TestProductDlg::newLineFollowsTheDefaultKinds()
{
    QFETCH(QString, priceBase);
    QFETCH(QString, priceReduct);
    QFETCH(QString, base);
    QFETCH(QString, reduct);

    MOptions::setOption(QStringLiteral("DEFAULT_PRICE_BASE"), priceBase);
    MOptions::setOption(QStringLiteral("DEFAULT_PRICE_REDUCT"), priceReduct);
    // Built without setIdRecord, so this is a line dialog with no line loaded, showing only the
    // defaults.
    m_dialog = new MProductDlg(m_owner.get(), true);
    m_dialog->show();
    QVERIFY(field<QRadioButton>(qPrintable(base))->isChecked());
    QVERIFY(field<QRadioButton>(qPrintable(reduct))->isChecked());
    // The line's values are shown, never typed.
    for (const char* name : {"netto_reduced", "netto_total", "brutto_reduced", "brutto_total"})
        QVERIFY(!field<QLineEdit>(name)->isEnabled());
}

// Names from the tables reach the look-ups as values, whatever characters they hold.
void TestProductDlg::quotedNamesAreLookedUpAsTheyAre()
{
    // The doubled quotes are SQL escapes, so the stored name and symbol each contain one
    // apostrophe. INSERT OR REPLACE lets a rerun write over rows left behind by a failed run.
    QVERIFY(MTestDatabase::exec(QStringLiteral("INSERT OR REPLACE INTO vat (id, name, val, kind) "
                                               "VALUES (200, 'stawka ''specjalna''', 7, 5)")));
    QVERIFY(MTestDatabase::exec(QStringLiteral("INSERT OR REPLACE INTO currency (id, symbol, name) "
                                               "VALUES (200, 'Z''Ł', 'próbna')")));
    openDialog(0);
    auto* vatBox = field<QComboBox>("vat");
    vatBox->setCurrentIndex(vatBox->findText(QStringLiteral("stawka 'specjalna'")));
    auto* currencyBox = field<QComboBox>("id_currency");
    currencyBox->setCurrentIndex(currencyBox->findText(QStringLiteral("Z'Ł")));
    type("netto_price", QStringLiteral("100"));
    // The 7 % rate of the new row: 100 × 1,07 = 107,00.
    QCOMPARE(field<QLineEdit>("brutto_price")->text(), QStringLiteral("107,00"));
    clickOk();

    // The rate's value, kind and name are all copied into the product, together with the currency
    // id.
    QCOMPARE(MTestDatabase::rows(QStringLiteral("SELECT brutto_price, vat, vat_kind, vat_text, id_currency FROM product")),
             QStringList{QStringLiteral("107|7|5|stawka 'specjalna'|200")});
    const int id = MTestDatabase::value(QStringLiteral("SELECT id FROM product")).toInt();
    openDialog(id);
    QCOMPARE(field<QComboBox>("vat")->currentText(), QStringLiteral("stawka 'specjalna'"));
    QCOMPARE(field<QComboBox>("id_currency")->currentText(), QStringLiteral("Z'Ł"));
    // init does not clear vat or currency, so these rows are removed here to keep them out of
    // later tests' lists.
    QVERIFY(MTestDatabase::exec(QStringLiteral("DELETE FROM vat WHERE id = 200")));
    QVERIFY(MTestDatabase::exec(QStringLiteral("DELETE FROM currency WHERE id = 200")));
}

void TestProductDlg::newProductProposesTheDefaultRate_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("vat");

    // Option 0, or an empty option, gives the same proposed rate of 23 %.
    QTest::newRow("0: the standard rate of today") << "0" << "23%";
    QTest::newRow("empty: the standard rate of today") << "" << "23%";
    QTest::newRow("the rate of id 9") << "9" << "8%";
    QTest::newRow("exempt") << "102" << "zw.";
}

void TestProductDlg::newProductProposesTheDefaultRate()
{
    QFETCH(QString, option);
    QFETCH(QString, vat);

    MOptions::setOption(QStringLiteral("ID_DEFAULT_VAT"), option);
    openDialog(0);
    QCOMPARE(field<QComboBox>("vat")->currentText(), vat);
    QCOMPARE(field<QComboBox>("id_currency")->currentText(), QStringLiteral("PLN"));
    QCOMPARE(field<QLineEdit>("netto_price")->text(), QStringLiteral("0,00"));
    QCOMPARE(field<QLineEdit>("brutto_price")->text(), QStringLiteral("0,00"));
    auto* pages = field<QTabWidget>("pages");
    // A product dialog has three tabs and no quantity field. lineIsWrittenToTheWorkingTables shows
    // the line dialog naming its third tab differently.
    QCOMPARE(pages->count(), 3);
    QCOMPARE(pages->tabText(2), QStringLiteral("Dodatkowe"));
    QVERIFY(!m_dialog->findChild<QLineEdit*>(QStringLiteral("amount")));
}

void TestProductDlg::typedRatePicksThatRate_data()
{
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QStringList>("typed"); // each entry typed after a pause
    QTest::addColumn<QString>("picked");

    QTest::newRow("8 over 23 %") << "23%" << QStringList{"8"} << "8%";
    QTest::newRow("5 over 23 %") << "23%" << QStringList{"5"} << "5%";
    QTest::newRow("23 over 8 %") << "8%" << QStringList{"23"} << "23%";
    QTest::newRow("23 over 23 %") << "23%" << QStringList{"23"} << "23%";
    QTest::newRow("100 over 0 %") << "0%" << QStringList{"100"} << "100%";
    // 8z matches no rate, so the search starts again from the last key, and z picks zw.
    QTest::newRow("a key that goes on with no rate starts anew") << "23%" << QStringList{"8z"} << "zw.";
    // Because of the pause, 5 is a new search and is not read as 85.
    QTest::newRow("8, a pause, then 5") << "23%" << QStringList{"8", "5"} << "5%";
    QTest::newRow("z for the exemption") << "23%" << QStringList{"z"} << "zw.";
    // Upper-case keys still find the lower-case name.
    QTest::newRow("N in capitals") << "23%" << QStringList{"NP"} << "np.";
}

void TestProductDlg::typedRatePicksThatRate()
{
    QFETCH(QString, shown);
    QFETCH(QStringList, typed);
    QFETCH(QString, picked);

    openDialog(0);
    auto* vat = field<QComboBox>("vat");
    // setCurrentText selects an existing entry; the comparison checks that the starting rate was
    // found.
    vat->setCurrentText(shown);
    QCOMPARE(vat->currentText(), shown);
    vat->setFocus();
    // Keys typed at once stay one search even when a loaded machine holds the test
    // back between two of them; a pause past the interval starts a new one.
    const int interval = QApplication::keyboardInputInterval();
    // Restores the application-wide interval even when a comparison below ends the test early.
    const auto restoreInterval = qScopeGuard([interval] { QApplication::setKeyboardInputInterval(interval); });
    QApplication::setKeyboardInputInterval(3000);
    for (int i = 0; i < typed.size(); ++i) {
        if (i > 0)
            QTest::qWait(QApplication::keyboardInputInterval() + 100);
        QTest::keyClicks(vat, typed.at(i));
    }
    QCOMPARE(vat->currentText(), picked);
}

void TestProductDlg::storedPricesAreWhatTheDialogShows_data()
{
    QTest::addColumn<bool>("fromNetto");
    QTest::addColumn<QString>("vat");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("stored"); // netto_price|brutto_price|vat|vat_kind|vat_text|count_from_netto

    QTest::newRow("net 100 at 23%") << true << "23%" << "100" << "100|123|23|0|23%|1";
    // 123 / 1,08 = 113,888…, stored as 113.89. The database shows stored numbers with a dot.
    QTest::newRow("gross 123 at 8%") << false << "8%" << "123" << "113.89|123|8|0|8%|0";
    // 0,5 × 1,23 = 0,615, stored as 0.62.
    QTest::newRow("net with cents") << true << "23%" << "0,5" << "0.5|0.62|23|0|23%|1";
    // The exempt rate stores 0 with kind 1, and the gross price equals the net price.
    QTest::newRow("exempt") << true << "zw." << "10" << "10|10|0|1|zw.|1";
}

void TestProductDlg::storedPricesAreWhatTheDialogShows()
{
    QFETCH(bool, fromNetto);
    QFETCH(QString, vat);
    QFETCH(QString, price);
    QFETCH(QString, stored);

    openDialog(0);
    // Apostrophes and Polish letters in the name must come back from the database unchanged.
    field<QLineEdit>("name")->setText(QStringLiteral("Śruba M8 'ocynk'"));
    field<QRadioButton>(fromNetto ? "base_netto" : "base_brutto")->setChecked(true);
    auto* vatBox = field<QComboBox>("vat");
    vatBox->setCurrentIndex(vatBox->findText(vat));
    // Still being typed: OK takes it as it stands.
    field<QLineEdit>(fromNetto ? "netto_price" : "brutto_price")->setText(price);
    clickOk();

    QVERIFY(!m_dialog->isVisible());
    QCOMPARE(MTestDatabase::rows(QStringLiteral("SELECT netto_price, brutto_price, vat, vat_kind, vat_text, "
                                                "count_from_netto FROM product")),
             QStringList{stored});
    QCOMPARE(MTestDatabase::value(QStringLiteral("SELECT name FROM product")).toString(),
             QStringLiteral("Śruba M8 'ocynk'"));
    const int id = MTestDatabase::value(QStringLiteral("SELECT id FROM product")).toInt();
    // Exactly one notice, carrying the new product's id.
    QCOMPARE(m_owner->notices, (QList<QPair<int, int>>{{4, id}}));
}

void TestProductDlg::editedProductKeepsItsIdAndLoadsItsFields()
{
    const int id = int(MTestDatabase::insert(
        QStringLiteral("product"),
        {{"name", "Kabel"}, {"code", "27.32"}, {"symbol", "K-1"}, {"unit", "mb"}, {"netto_price", 10},
         {"brutto_price", 12.3}, {"vat", 23}, {"vat_kind", 0}, {"vat_text", "23%"}, {"count_from_netto", 0},
         {"profit_brutto", 2.5}, {"additional", "na bębnie"}, {"id_currency", 1}}));
    openDialog(id);
    QCOMPARE(field<QLineEdit>("name")->text(), QStringLiteral("Kabel"));
    QCOMPARE(field<QLineEdit>("code")->text(), QStringLiteral("27.32"));
    QCOMPARE(field<QLineEdit>("symbol")->text(), QStringLiteral("K-1"));
    QCOMPARE(field<QComboBox>("unit")->currentText(), QStringLiteral("mb"));
    QVERIFY(field<QRadioButton>("base_brutto")->isChecked());
    QCOMPARE(field<QLineEdit>("brutto_price")->text(), QStringLiteral("12,30"));
    QCOMPARE(field<QLineEdit>("netto_price")->text(), QStringLiteral("10,00"));
    QCOMPARE(field<QLineEdit>("profit_brutto")->text(), QStringLiteral("2,50"));
    QCOMPARE(field<QTextEdit>("additional")->toPlainText(), QStringLiteral("na bębnie"));
    const QString currency = MTestDatabase::value(QStringLiteral("SELECT symbol FROM currency WHERE id = 1")).toString();
    QCOMPARE(field<QComboBox>("id_currency")->currentText(), currency);

    // At 23 %, gross 24,6 gives net 24,6 / 1,23 = 20. The other columns below must keep their
    // loaded values.
    type("brutto_price", QStringLiteral("24,6"));
    clickOk();
    QCOMPARE(MTestDatabase::rows(QStringLiteral("SELECT id, name, netto_price, brutto_price, profit_brutto, "
                                                "id_currency, additional FROM product")),
             QStringList{QString::number(id) + QStringLiteral("|Kabel|20|24.6|2.5|1|na bębnie")});
    QCOMPARE(m_owner->notices, (QList<QPair<int, int>>{{4, id}}));
}

void TestProductDlg::hiddenRateShowsOnlyWhenLoaded()
{
    // The hidden rate is still in the table, so a product that already uses it can show it.
    QVERIFY(MTestDatabase::exec(QStringLiteral("UPDATE vat SET hidden = 1 WHERE name = '22%'")));
    const int id = int(MTestDatabase::insert(QStringLiteral("product"), {{"name", "Stary"}, {"netto_price", 100},
                                                                         {"vat", 22}, {"vat_text", "22%"}}));
    openDialog(id);
    QCOMPARE(field<QComboBox>("vat")->currentText(), QStringLiteral("22%"));
    // The product's own rate of 22 is used: 100 × 1,22 = 122,00.
    QCOMPARE(field<QLineEdit>("brutto_price")->text(), QStringLiteral("122,00"));
    m_dialog->close();

    openDialog(0);
    // A new product is offered only rates that are not hidden.
    QCOMPARE(field<QComboBox>("vat")->findText(QStringLiteral("22%")), -1);
    QVERIFY(field<QComboBox>("vat")->findText(QStringLiteral("23%")) >= 0);
}

void TestProductDlg::newUnitIsOfferedOnce()
{
    for (int i = 0; i < 2; ++i) {
        openDialog(0);
        // The first dialog does not know the unit. After the first OK has stored it, the second
        // dialog lists it at index 1.
        QCOMPARE(field<QComboBox>("unit")->findText(QStringLiteral("skrzynka")), i == 0 ? -1 : 1);
        field<QComboBox>("unit")->setEditText(QStringLiteral("skrzynka"));
        clickOk();
    }
    // The second OK finds the unit already listed and does not add it again, though both products
    // keep it.
    QCOMPARE(MTestDatabase::rows(QStringLiteral("SELECT name FROM product_unit")), QStringList{"skrzynka"});
    QCOMPARE(MTestDatabase::rows(QStringLiteral("SELECT unit FROM product")), (QStringList{"skrzynka", "skrzynka"}));

    // An empty unit adds nothing.
    openDialog(0);
    // A new product saved without a unit.
    clickOk();
    QCOMPARE(MTestDatabase::count(QStringLiteral("product_unit")), 1);
}

void TestProductDlg::lineIsWrittenToTheWorkingTables()
{
    int productId = 0;
    const int lineId = insertLine({{"name", "Usługa"}, {"netto_price", 100}, {"brutto_price", 123}, {"vat", 23},
                                   {"vat_kind", 0}, {"vat_text", "23%"}, {"additional", "kopia"}},
                                  {{"amount", 3}, {"reduct", 10}, {"reduct_percent", 1}}, &productId);
    openDialog(productId, true, lineId, 0);
    auto* pages = field<QTabWidget>("pages");
    // In line mode, the third tab has another title and the dialog opens on the second tab.
    QCOMPARE(pages->tabText(2), QStringLiteral("Opcje"));
    QCOMPARE(pages->currentIndex(), 1);
    QVERIFY(!m_dialog->findChild<QTextEdit*>(QStringLiteral("additional")));
    // The quantity is shown with four decimals.
    QCOMPARE(field<QLineEdit>("amount")->text(), QStringLiteral("3,0000"));

    field<QCheckBox>("position_hide")->setChecked(true);
    // 2,5 × 90 = 225 net, 2,5 × 110,70 = 276,75 gross, and the VAT is the difference, 51,75.
    type("amount", QStringLiteral("2,5"));
    clickOk();

    QVERIFY(!m_dialog->isVisible());
    QCOMPARE(MTestDatabase::rows(QStringLiteral("SELECT reduct, amount, reduct_percent, netto_price, brutto_price, "
                                                "vat_price, position_hide FROM __invoice_product_misc")),
             QStringList{QStringLiteral("10|2.5|1|225|276.75|51.75|1")});
    // The working product copy keeps its values, including the additional text that this mode does
    // not show.
    QCOMPARE(MTestDatabase::rows(QStringLiteral("SELECT name, netto_price, brutto_price, additional "
                                                "FROM __invoice_product")),
             QStringList{QStringLiteral("Usługa|100|123|kopia")});
    // A line edit touches only the working tables, never the product catalogue.
    QCOMPARE(MTestDatabase::count(QStringLiteral("product")), 0);
    // The notice carries the line's id, not the product's.
    QCOMPARE(m_owner->notices, (QList<QPair<int, int>>{{4, lineId}}));
}

void TestProductDlg::billLineIsExemptAndGross()
{
    int productId = 0;
    const int lineId = insertLine({{"name", "Porada"}, {"netto_price", 100}, {"brutto_price", 123}, {"vat", 23},
                                   {"vat_kind", 0}, {"vat_text", "23%"}, {"count_from_netto", 1}},
                                  {{"amount", 1}, {"reduct", 0}}, &productId);
    // Document kind 9 makes the line exempt and gross, whatever rate and base are stored.
    openDialog(productId, true, lineId, 9);
    QCOMPARE(field<QComboBox>("vat")->currentText(), QStringLiteral("zw."));
    QVERIFY(!field<QComboBox>("vat")->isEnabled());
    QVERIFY(field<QRadioButton>("base_brutto")->isChecked());
    QVERIFY(!field<QRadioButton>("base_netto")->isEnabled());
    // The net price stays the price: without VAT it is the gross price as well.
    QCOMPARE(field<QLineEdit>("brutto_price")->text(), QStringLiteral("100,00"));
    QCOMPARE(field<QLineEdit>("netto_price")->text(), QStringLiteral("100,00"));
    clickOk();

    QCOMPARE(MTestDatabase::rows(QStringLiteral("SELECT vat, vat_kind, vat_text, count_from_netto, netto_price, "
                                                "brutto_price FROM __invoice_product")),
             QStringList{QStringLiteral("0|1|zw.|0|100|100")});
    QCOMPARE(MTestDatabase::rows(QStringLiteral("SELECT netto_price, brutto_price, vat_price "
                                                "FROM __invoice_product_misc")),
             QStringList{QStringLiteral("100|100|0")});
}

void TestProductDlg::failedWriteChangesNothingAndStaysOpen_data()
{
    QTest::addColumn<bool>("invoiceMode");
    QTest::addColumn<QString>("trigger");

    // The trigger aborts one write per row, so each step of OK is refused in turn, including steps
    // that follow a write which had already succeeded.
    QTest::newRow("product refused") << false << "BEFORE INSERT ON product";
    QTest::newRow("unit refused after the product") << false << "BEFORE INSERT ON product_unit";
    QTest::newRow("line refused after its product") << true << "BEFORE UPDATE ON __invoice_product_misc";
    QTest::newRow("unit refused after the line") << true << "BEFORE INSERT ON product_unit";
}

void TestProductDlg::failedWriteChangesNothingAndStaysOpen()
{
    QFETCH(bool, invoiceMode);
    QFETCH(QString, trigger);

    int productId = 0;
    // The product mode starts from an empty product table. The line mode starts from a stored line
    // with its product copy.
    const int lineId = invoiceMode ? insertLine({{"name", "Stara nazwa"}}, {{"amount", 1}}, &productId) : 0;
    // The four tables are saved before OK, so the comparison below proves that every write made by
    // the refused OK was undone.
    const QStringList before = {
        MTestDatabase::rows(QStringLiteral("SELECT * FROM product")).join('\n'),
        MTestDatabase::rows(QStringLiteral("SELECT * FROM product_unit")).join('\n'),
        MTestDatabase::rows(QStringLiteral("SELECT * FROM __invoice_product")).join('\n'),
        MTestDatabase::rows(QStringLiteral("SELECT * FROM __invoice_product_misc")).join('\n'),
    };
    // RAISE(ABORT) fails the matching statement with the given message, which the box must then
    // show.
    QVERIFY(MTestDatabase::exec(QStringLiteral("CREATE TRIGGER refuse ") + trigger
                                + QStringLiteral(" BEGIN SELECT RAISE(ABORT, 'dysk pełny'); END")));
    openDialog(productId, invoiceMode, lineId, 0);
    field<QLineEdit>("name")->setText(QStringLiteral("Nowa nazwa"));
    field<QComboBox>("unit")->setEditText(QStringLiteral("paleta"));
    type("netto_price", QStringLiteral("100"));
    clickOk();

    const QList<MMessageBox::Shown> shown = MMessageBox::takeShown();
    // One critical box for the failure, not one per failed statement.
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first().icon, QMessageBox::Critical);
    // The database's own reason, in the box's details.
    QVERIFY(shown.first().details.contains(QStringLiteral("dysk pełny")));
    QVERIFY(m_dialog->isVisible());
    QVERIFY(m_owner->notices.isEmpty());
    // The dialog stays open and keeps what was typed, so the user can try again.
    QCOMPARE(field<QLineEdit>("name")->text(), QStringLiteral("Nowa nazwa"));
    const QStringList after = {
        MTestDatabase::rows(QStringLiteral("SELECT * FROM product")).join('\n'),
        MTestDatabase::rows(QStringLiteral("SELECT * FROM product_unit")).join('\n'),
        MTestDatabase::rows(QStringLiteral("SELECT * FROM __invoice_product")).join('\n'),
        MTestDatabase::rows(QStringLiteral("SELECT * FROM __invoice_product_misc")).join('\n'),
    };
    QCOMPARE(after, before);

    // With the trigger gone, the same dialog saves what is still typed in it.
    QVERIFY(MTestDatabase::exec(QStringLiteral("DROP TRIGGER refuse")));
    clickOk();
    QVERIFY(!m_dialog->isVisible());
    // Only one table holds a product in each mode, so UNION ALL must return exactly one renamed
    // row.
    QCOMPARE(MTestDatabase::rows(QStringLiteral("SELECT name FROM product UNION ALL SELECT name FROM __invoice_product")),
             QStringList{"Nowa nazwa"});
    QCOMPARE(MTestDatabase::rows(QStringLiteral("SELECT name FROM product_unit")), QStringList{"paleta"});
    QCOMPARE(m_owner->notices.size(), 1);
}

void TestProductDlg::productDeletedMeanwhileIsRefused()
{
    const int id = int(MTestDatabase::insert(QStringLiteral("product"), {{"name", "Wiertło"}}));
    openDialog(id);
    // Removed behind the open dialog, so OK finds no row to update.
    QVERIFY(MTestDatabase::exec(QStringLiteral("DELETE FROM product")));
    field<QLineEdit>("name")->setText(QStringLiteral("Wiertło 8 mm"));
    clickOk();

    const QList<MMessageBox::Shown> shown = MMessageBox::takeShown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first().icon, QMessageBox::Critical);
    // The message must name the missing product's id; on failure the whole text is printed.
    QVERIFY2(shown.first().text.contains(
                 QStringLiteral("Produkt o identyfikatorze %1 nie istnieje już w bazie danych.").arg(id)),
             qPrintable(shown.first().text));
    QVERIFY(m_dialog->isVisible());
    QCOMPARE(field<QLineEdit>("name")->text(), QStringLiteral("Wiertło 8 mm"));
    QVERIFY(m_owner->notices.isEmpty());
    // OK does not insert the product again when it has been deleted.
    QCOMPARE(MTestDatabase::count(QStringLiteral("product")), 0);
}

INVOICE_TEST_MAIN(TestProductDlg)
#include "tst_productdlg.moc"
