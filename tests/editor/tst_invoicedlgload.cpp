/*
 * Tests how the invoice editor loads documents. Each test writes its source rows with SQL through
 * MTestDatabase, opens an MInvoiceDlg under the shared main window and calls setIdRecord, after
 * setDocKind and setIdRecordParent for a correction. It then compares the dialog's widgets and
 * keys with those rows. The keys the dialog holds point into the double-underscore working tables,
 * which the tests query to see what the editor put there. initTestCase builds the database once
 * and inserts the seller and buyer snapshots that tests pass to document(). cleanup deletes any
 * editor a test left under the window and sets the default seller option back to 0, so each test
 * starts without an open editor or a default seller.
 */
#include "MTestDatabase.h"
#include "MTestEnvironment.h"
#include "MTestShownBoxes.h"
#include "core/MAppWnd.h"
#include "data/documents/MDocumentSave.h"
#include "editor/MInvoiceDlg.h"
#include "resources/MResources.h"
#include "views/MTabWidget.h"
#include "views/MTableView.h"
#include "views/MTextEdit.h"

#include <QCheckBox>
#include <QItemSelectionModel>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest>

#include <memory>

// Saved documents, written by SQL, opened in the editor to edit, copy or
// correct them, and new documents started from the defaults.
class TestInvoiceDlgLoad : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs this once, before the first test function, so the snapshots it inserts are
    // shared by every test.
    void initTestCase();
    // QtTest runs this after every test function, and after every data row of a data-driven one.
    void cleanup();

    void editFillsWorkingCopies();
    void editShowsDocument();
    void copyStartsAnew_data();
    void copyStartsAnew();
    void correctionOfVatInvoice();
    void billLinesBecomeExempt();
    void lineNoticeSelectsLine_data();
    void lineNoticeSelectsLine();
    void missingSnapshotLeavesNoKey_data();
    void missingSnapshotLeavesNoKey();
    void closedEditorLeavesNoWorkingRows_data();
    void closedEditorLeavesNoWorkingRows();
    void newDocumentDefaults_data();
    void newDocumentDefaults();
    void creatorLoadsDefaults();
    void buyerDefaultsSetTerms_data();
    void buyerDefaultsSetTerms();
    void lookingAtPagesAsksNothing_data();
    void lookingAtPagesAsksNothing();

private:
    // Each call makes a new, unshown dialog whose parent is the main window, so cleanup can find
    // it with findChild and the window frees it if nothing else does.
    MInvoiceDlg* editor(int kind);
    static int document(int kind, const QDate& datePut, const QVariantMap& more = {});

    // Holds the window for the whole run; the editors are its children, and creatorLoadsDefaults
    // asks it to create one.
    std::unique_ptr<MAppWnd> m_window;
    int m_seller = 0; // a seller snapshot
    int m_buyer = 0;  // a buyer snapshot with a contact address
};

namespace {

// Runs `sql` with `key` put at %1 and returns the first value as text; for example, key 5 with
// "WHERE __id = %1" queries the row whose __id is 5.
QString value(const QString& sql, int key)
{
    return MTestDatabase::value(sql.arg(key)).toString();
}

} // namespace

void TestInvoiceDlgLoad::initTestCase()
{
    // Resources and paths come first because the database path below is built from
    // MAppWnd::pathData.
    initInvoiceResources();
    MAppWnd::initPaths();
    QVERIFY(MTestDatabase::build(MAppWnd::pathData + QStringLiteral("data/Invoice.db3")));
    // The test connection is closed after the build and before the window is created, so the
    // window starts on the built file; the inserts below run once the window exists.
    MTestDatabase::close();
    m_window.reset(new MAppWnd);
    QVERIFY(!m_window->hasEnded());

    // Index format 2 with the text "FV/[nr]/[rrrr]" matches the index string that document()
    // writes, for example "FV/7/2024".
    m_seller = int(MTestDatabase::insert(
        QStringLiteral("invoice_seller"),
        {{"firm", "Sprzedawca"}, {"city", "Gdańsk"}, {"id_invoice_index_format", 2},
         {"invoice_index_format_text", "FV/[nr]/[rrrr]"}, {"bank", "Bank A"}, {"bank_account", "11 1111"}}));
    // The address is inserted first because the buyer row refers to its key through
    // id_address_contact, the join that editFillsWorkingCopies reads back.
    const int address = int(MTestDatabase::insert(QStringLiteral("invoice_buyer_address"),
                                                  {{"address", "Długa 2"}, {"city", "Kraków"}}));
    // The reduct "5" here is what editFillsWorkingCopies expects to find as m_buyerReduct 5.0.
    m_buyer = int(MTestDatabase::insert(QStringLiteral("invoice_buyer"), {{"firm", "Klient"}, {"reduct", "5"},
                                                                          {"id_address_contact", address}}));
}

void TestInvoiceDlgLoad::cleanup()
{
    // findChild returns one child, which covers the single editor each test creates through
    // editor() or newRecord and does not delete itself.
    if (auto* open = m_window->findChild<MInvoiceDlg*>())
        delete open;
    // newDocumentDefaults and creatorLoadsDefaults point this option at a seller; writing "0"
    // keeps that seller out of later tests.
    MAppWnd::setOption(QStringLiteral("ID_RECORD_DEFAULT_SELLER"), QStringLiteral("0"));
}

MInvoiceDlg* TestInvoiceDlgLoad::editor(int kind)
{
    return new MInvoiceDlg(m_window.get(), Qt::WindowFlags(), kind);
}

// A document of `kind` with the seller and buyer snapshots, two lines, and
// paid, cancelled and partly paid data.
int TestInvoiceDlgLoad::document(int kind, const QDate& datePut, const QVariantMap& more)
{
    // Dates are stored with a midnight time part. Sell is three days before put and pay fourteen
    // after, so a put of 2024-01-30 gives sell 2024-01-27 and pay 2024-02-13, the dates
    // editShowsDocument expects.
    const QString put = datePut.toString(QStringLiteral("yyyy-MM-dd 00:00:00"));
    // Seller and buyer keys default to 0, so a document has snapshots only when `more` supplies
    // their keys.
    QVariantMap row {{"invoice_kind", kind},
                     {"invoice_index", 7},
                     {"id_invoice_index_format", 2},
                     {"invoice_index_string", QStringLiteral("FV/7/%1").arg(datePut.year())},
                     {"id_seller", 0},
                     {"id_buyer", 0},
                     {"place_put", "Sopot"},
                     {"id_currency", 1},
                     {"count_from_netto", 0},
                     {"date_put", put},
                     {"date_sell", datePut.addDays(-3).toString(QStringLiteral("yyyy-MM-dd 00:00:00"))},
                     {"date_pay", datePut.addDays(14).toString(QStringLiteral("yyyy-MM-dd 00:00:00"))},
                     {"id_pay_form", 2},
                     {"payed", 1},
                     {"day_period", 1},
                     {"pay_text", "do 14 dni"},
                     {"pay_form_text", "przelewem na konto"},
                     {"additional", "uwaga"},
                     {"buyer_kind", 2},
                     {"is_payed", 1},
                     {"date_payed", "2024-02-10"},
                     {"is_cancelled", 0},
                     {"id_pay_form_part", 1},
                     {"brutto_part", "100.5"},
                     {"date_payed_part", "2024-02-05"},
                     {"reduct_percent", 0},
                     {"summary_count", 1},
                     {"global_brutto", "369"}};
    // QVariantMap::insert replaces an existing key, so `more` overrides any default above and adds
    // columns such as id_buyer2 or id_currency_rating.
    for (auto it = more.cbegin(); it != more.cend(); ++it)
        row.insert(it.key(), it.value());
    const int id = int(MTestDatabase::insert(QStringLiteral("invoice"), row));
    // Each of the two lines is a product row, with gross 123 and then 246, plus an
    // invoice_product_misc row that ties it to the document. Tests that list the lines expect them
    // in this order.
    for (const char* price : {"123", "246"}) {
        const int product = int(MTestDatabase::insert(
            QStringLiteral("invoice_product"), {{"name", "Usługa"}, {"netto_price", "100"}, {"brutto_price", price},
                                                {"vat", 23}, {"vat_text", "23%"}, {"count_from_netto", 1}}));
        MTestDatabase::insert(QStringLiteral("invoice_product_misc"),
                              {{"id_invoice", id}, {"id_product", product}, {"amount", "1"}});
    }
    return id;
}

void TestInvoiceDlgLoad::editFillsWorkingCopies()
{
    // The rating is a separate row whose key the document stores; the test later checks that the
    // editor's rating key leads to a row with the same bank name.
    const int rating = int(MTestDatabase::insert(QStringLiteral("invoice_currency_rating"),
                                                 {{"bank_name", "NBP"}, {"id_currency_from", 1},
                                                  {"rating_date", "2024-01-29"}, {"currency_amount_from", 1},
                                                  {"currency_value", "4.25"}}));
    // Both buyer columns name the same snapshot, which the test uses to show that the editor still
    // gives each buyer its own working row.
    const int id = document(0, QDate(2024, 1, 30),
                            {{"id_seller", m_seller}, {"id_buyer", m_buyer}, {"id_buyer2", m_buyer},
                             {"id_currency_rating", rating}});
    MInvoiceDlg* dlg = editor(0);
    // false opens the document for editing; copyStartsAnew and the correction pass true.
    dlg->setIdRecord(id, false);

    QCOMPARE(value("SELECT firm FROM __invoice_seller WHERE __id = %1", dlg->m_idSeller), QStringLiteral("Sprzedawca"));
    // Each buyer key must reach a working buyer row whose contact address was copied too, since
    // the join needs the address row.
    for (int key : {dlg->m_idBuyer, dlg->m_idBuyer2}) {
        QVERIFY(key > 0);
        QCOMPARE(value("SELECT b.firm || '|' || a.city FROM __invoice_buyer b JOIN __invoice_buyer_address a ON "
                       "a.__id = b.id_address_contact WHERE b.__id = %1",
                       key),
                 QStringLiteral("Klient|Kraków"));
    }
    // Distinct keys mean the two buyers got separate working rows, not one shared row.
    QVERIFY(dlg->m_idBuyer != dlg->m_idBuyer2);
    QCOMPARE(value("SELECT bank_name FROM __invoice_currency_rating WHERE __id = %1", dlg->m_idCurrencyRating),
             QStringLiteral("NBP"));
    QStringList prices;
    // m_productIds holds keys of __invoice_product_misc rows; the join reaches each line's product
    // copy and reads its gross price.
    for (int line : dlg->m_productIds)
        prices << value("SELECT p.brutto_price FROM __invoice_product_misc pm JOIN __invoice_product p ON p.__id = "
                        "pm.id_product WHERE pm.__id = %1",
                        line);
    QCOMPARE(prices, QStringList({"123", "246"}));
    QCOMPARE(dlg->m_buyerReduct, 5.0);
    QCOMPARE(dlg->m_idInvoice, id);
}

// Each check maps a column written by document() to the widget showing it. For example,
// count_from_netto 0 gives the gross price base, summary_count 1 gives combo index 1, day_period 1
// checks "pay in days", and pay form keys 2 and 1 show "przelew" and "gotówką".
void TestInvoiceDlgLoad::editShowsDocument()
{
    const int id = document(0, QDate(2024, 1, 30), {{"id_seller", m_seller}, {"id_seller_base", 0}});
    MInvoiceDlg* dlg = editor(0);
    dlg->setIdRecord(id);

    QCOMPARE(dlg->m_placePut->text(), QStringLiteral("Sopot"));
    QCOMPARE(dlg->m_datePut->date(), QDate(2024, 1, 30));
    QCOMPARE(dlg->m_dateSell->date(), QDate(2024, 1, 27));
    QCOMPARE(dlg->m_datePay->date(), QDate(2024, 2, 13));
    QCOMPARE(dlg->m_firstInvoiceNumber->value(), 7);
    QCOMPARE(dlg->m_currency->currentText(), QStringLiteral("EUR"));
    QVERIFY(dlg->m_priceBrutto->isChecked());
    QVERIFY(dlg->m_reductAmount->isChecked());
    QCOMPARE(dlg->m_summaryCount->currentIndex(), 1);
    QCOMPARE(dlg->m_payForm->currentText(), QStringLiteral("przelew"));
    QVERIFY(dlg->m_payed->isChecked());
    QVERIFY(dlg->m_payInDays->isChecked());
    QCOMPARE(dlg->m_dayPeriod->value(), 14);
    QCOMPARE(dlg->m_payText->text(), QStringLiteral("do 14 dni"));
    QCOMPARE(dlg->m_payFormText->text(), QStringLiteral("przelewem na konto"));
    QCOMPARE(dlg->m_additional->toPlainText(), QStringLiteral("uwaga"));
    QCOMPARE(dlg->m_buyerKind->currentText(), QStringLiteral("Nabywca + Odbiorca"));
    QVERIFY(dlg->m_isPayed->isChecked());
    QVERIFY(dlg->m_showDatePayed->isChecked());
    QCOMPARE(dlg->m_datePayed->date(), QDate(2024, 2, 10));
    QVERIFY(!dlg->m_isCancelled->isChecked());
    QCOMPARE(dlg->m_payFormPart->currentText(), QStringLiteral("gotówką"));
    // The partial amount is compared as a number read from the field's text, not as the text
    // itself.
    QCOMPARE(MDocumentSave::amountOf(dlg->m_bruttoPart->text()), 100.5);
    QVERIFY(dlg->m_showDatePayedPart->isChecked());
    QCOMPARE(dlg->m_datePayedPart->date(), QDate(2024, 2, 5));
    // document() writes no date_payed_all, so this box stays unchecked while the paid and partly
    // paid dates are shown.
    QVERIFY(!dlg->m_showDatePayedAll->isChecked());
}

void TestInvoiceDlgLoad::copyStartsAnew_data()
{
    QTest::addColumn<bool>("payedText");
    QTest::newRow("with 'zapłacono'") << true;
    QTest::newRow("without 'zapłacono'") << false;
}

void TestInvoiceDlgLoad::copyStartsAnew()
{
    // The source's is_payed is always 1; this flag only changes its `payed` column, which both
    // boxes of the copy are then expected to follow.
    QFETCH(bool, payedText);
    const QDate today = QDate::currentDate();
    // The source is cancelled and carries every paid date, so the checks below show that a copy
    // clears them all.
    const int id = document(0, today,
                            {{"id_seller", m_seller}, {"id_buyer", m_buyer}, {"payed", payedText ? 1 : 0},
                             {"is_cancelled", 1}, {"date_payed_all", "2024-02-11"}});
    MInvoiceDlg* dlg = editor(0);
    dlg->setIdRecord(id, true);

    // Key 0 means the copy has no row of its own yet, so saving it would add a document instead of
    // overwriting the source.
    QCOMPARE(dlg->m_idInvoice, 0);
    // A copy takes today's sell and pay dates rather than the source's offsets from its put date.
    QCOMPARE(dlg->m_dateSell->date(), today);
    QCOMPARE(dlg->m_datePay->date(), today);
    QVERIFY(!dlg->m_isCancelled->isChecked());
    QVERIFY(!dlg->m_showDatePayed->isChecked());
    QVERIFY(!dlg->m_showDatePayedPart->isChecked());
    QVERIFY(!dlg->m_showDatePayedAll->isChecked());
    QCOMPARE(MDocumentSave::amountOf(dlg->m_bruttoPart->text()), 0.0);
    QCOMPARE(dlg->m_payed->isChecked(), payedText);
    QCOMPARE(dlg->m_isPayed->isChecked(), payedText);
    QCOMPARE(dlg->m_placePut->text(), QStringLiteral("Sopot"));
    QCOMPARE(dlg->m_productIds.size(), 2);
    QVERIFY(dlg->m_idBuyer > 0);
    // The source keeps its number 7; the copy takes the next one of the year.
    QCOMPARE(dlg->m_firstInvoiceNumber->value(), 8);
}

void TestInvoiceDlgLoad::correctionOfVatInvoice()
{
    const QDate put(2024, 3, 10);
    const int id = document(0, put, {{"id_seller", m_seller}, {"global_brutto", "369"}});
    // A correction needs this order: the kind, then the parent key, then loading the parent as a
    // copy with setIdRecord(id, true).
    MInvoiceDlg* dlg = editor(2);
    dlg->setDocKind(2);
    dlg->setIdRecordParent(id);
    dlg->setIdRecord(id, true);

    QCOMPARE(dlg->docKind(), 2);
    QVERIFY(dlg->isCorrection());
    QCOMPARE(dlg->windowTitle(), QStringLiteral("Faktura korygująca VAT"));
    // The correction keeps the parent's sell date, 2024-03-07 here, but is put today.
    QCOMPARE(dlg->m_dateSell->date(), put.addDays(-3));
    QCOMPARE(dlg->m_datePut->date(), QDate::currentDate());
    // The parent's global gross "369" is kept as a number, apart from the correction's own total.
    QCOMPARE(dlg->m_bruttoGlobalParent, 369.0);
    QCOMPARE(dlg->m_idParentInvoice, id);
    QCOMPARE(dlg->m_idInvoice, 0);
    QCOMPARE(dlg->m_productIds.size(), 2);
}

void TestInvoiceDlgLoad::billLinesBecomeExempt()
{
    // Kind 9 opened for editing; the source lines are stored at 23% with net prices.
    const int id = document(9, QDate(2024, 1, 30));
    MInvoiceDlg* dlg = editor(9);
    dlg->setIdRecord(id);
    QCOMPARE(dlg->m_productIds.size(), 2);
    // Each working product copy must read "zw.", VAT 0, gross base, and net equal to gross; the
    // last term of the query yields 1 when the two prices are equal.
    for (int line : dlg->m_productIds)
        QCOMPARE(value("SELECT p.vat_text || '|' || p.vat || '|' || p.count_from_netto || '|' || (p.netto_price = "
                       "p.brutto_price) FROM __invoice_product_misc pm JOIN __invoice_product p ON p.__id = "
                       "pm.id_product WHERE pm.__id = %1",
                       line),
                 QStringLiteral("zw.|0|0|1"));
    QVERIFY(dlg->m_priceBrutto->isChecked());
    // A bill keeps the gross base and does not let the user switch to net.
    QVERIFY(!dlg->m_priceNetto->isEnabled());
}

void TestInvoiceDlgLoad::lineNoticeSelectsLine_data()
{
    QTest::addColumn<bool>("known");
    QTest::newRow("line of the list") << true;
    QTest::newRow("line no longer listed") << false;
}

void TestInvoiceDlgLoad::lineNoticeSelectsLine()
{
    QFETCH(bool, known);
    const int id = document(0, QDate(2024, 1, 30));
    MInvoiceDlg* dlg = editor(0);
    dlg->setIdRecord(id);
    const double before = dlg->m_bruttoGlobal;
    // lastKey is the highest line key, which in the known case must be the last row of the list,
    // size - 1.
    const int line = dlg->m_productIds.lastKey();
    // The product dialog has written the line's new amount and values.
    QVERIFY(MTestDatabase::exec(QStringLiteral("UPDATE __invoice_product_misc SET amount = 3, netto_price = 300, brutto_price = 369, vat_price = 69 WHERE __id = %1")
                                    .arg(line)));
    // In the unknown case the key is shifted by 1000 to one the editor does not list; the total is
    // still expected to rise, but nothing is selected.
    dlg->doChangeDbObject(4, known ? line : line + 1000);
    QVERIFY(dlg->m_bruttoGlobal > before);
    // Only rows selected through the list's selection model count, so the check sees what the user
    // would see highlighted.
    const QModelIndexList selected = dlg->m_productList->selectionModel()->selectedRows();
    if (known) {
        QCOMPARE(selected.size(), 1);
        QCOMPARE(selected.first().row(), dlg->m_productIds.size() - 1);
    } else {
        QVERIFY(selected.isEmpty());
    }
}

void TestInvoiceDlgLoad::missingSnapshotLeavesNoKey_data()
{
    QTest::addColumn<QString>("column");
    QTest::newRow("seller") << "id_seller";
    QTest::newRow("buyer") << "id_buyer";
    QTest::newRow("second buyer") << "id_buyer2";
    QTest::newRow("rating") << "id_currency_rating";
}

void TestInvoiceDlgLoad::missingSnapshotLeavesNoKey()
{
    QFETCH(QString, column);
    // Working rows of an earlier editor must not be taken for this one's.
    QVERIFY(MTestDatabase::exec(QStringLiteral("INSERT INTO __invoice_seller (id, time_create, time_modify) VALUES "
                                               "(1, '', '')")));
    // Only one column points at the missing key 9999. The others stay at document()'s 0 or are not
    // written at all, so all four keys are expected to stay 0.
    const int id = document(0, QDate(2024, 1, 30), {{column, 9999}});
    MInvoiceDlg* dlg = editor(0);
    dlg->setIdRecord(id);
    // The stray working seller row with id 1 must not end up as the seller key either.
    QCOMPARE(dlg->m_idSeller, 0);
    QCOMPARE(dlg->m_idBuyer, 0);
    QCOMPARE(dlg->m_idBuyer2, 0);
    QCOMPARE(dlg->m_idCurrencyRating, 0);
}

void TestInvoiceDlgLoad::closedEditorLeavesNoWorkingRows_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("copy");
    QTest::addColumn<bool>("lineRemoved");
    QTest::newRow("edited") << 0 << false << false;
    QTest::newRow("copied") << 0 << true << false;
    QTest::newRow("corrected") << 2 << true << false;
    QTest::newRow("edited, a line removed first") << 0 << false << true;
}

// Each editor of a session takes its document's rows into the working
// tables; they are given back when it closes, not at the next start.
void TestInvoiceDlgLoad::closedEditorLeavesNoWorkingRows()
{
    QFETCH(int, kind);
    QFETCH(bool, copy);
    QFETCH(bool, lineRemoved);
    // Joins the row counts of the seven working tables into one string, for example counts 1, 2
    // and 0 give "1 2 0", so a single comparison covers every table.
    const auto working = [] {
        QStringList counts;
        for (const char* table : {"__invoice_seller", "__invoice_buyer", "__invoice_buyer_address",
                                  "__invoice_currency_rating", "__invoice_product", "__invoice_product_misc",
                                  "__invoice_join"})
            counts << QString::number(MTestDatabase::count(QLatin1String(table)));
        return counts.join(QLatin1Char(' '));
    };
    const int rating = int(MTestDatabase::insert(QStringLiteral("invoice_currency_rating"),
                                                 {{"bank_name", "NBP"}, {"currency_value", "4.25"}}));
    const int id = document(0, QDate(2024, 1, 30),
                            {{"id_seller", m_seller}, {"id_buyer", m_buyer}, {"id_buyer2", m_buyer},
                             {"id_currency_rating", rating}});
    // A join row makes __invoice_join part of what the editor loads and must give back.
    MTestDatabase::insert(QStringLiteral("invoice_join"), {{"id_invoice", id}, {"id_invoice_join", id + 100}});
    // Counted after every source row exists, so any difference later comes from the editor alone.
    const QString before = working();

    MInvoiceDlg* dlg = editor(kind);
    if (kind == 2) {
        dlg->setDocKind(2);
        dlg->setIdRecordParent(id);
    }
    dlg->setIdRecord(id, copy);
    QCOMPARE(dlg->loadError(), QString());
    // Loading must change some count; otherwise the final equality would prove nothing.
    QVERIFY(working() != before);
    if (lineRemoved) {
        const int products = MTestDatabase::count(QStringLiteral("__invoice_product"));
        dlg->m_productList->selectRow(0);
        // The slot is called by name; invokeMethod returns false when no method of that name
        // exists, which fails the test.
        QVERIFY(QMetaObject::invokeMethod(dlg, "doActionProductDelete"));
        QCOMPARE(dlg->m_productIds.size(), 1);
        // The line's product copy goes with it.
        QCOMPARE(MTestDatabase::count(QStringLiteral("__invoice_product")), products - 1);
    }
    // Deleting the dialog directly, without closing it, must still give back every working row,
    // including after a line was removed.
    delete dlg;
    QCOMPARE(working(), before);
}

void TestInvoiceDlgLoad::newDocumentDefaults_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("withSeller");
    QTest::addColumn<bool>("sellerDeleted");
    QTest::addColumn<QString>("place");
    QTest::addColumn<bool>("hideVat");
    // A seller of the option gives its city as the place of issue; option 0 or a deleted seller
    // leaves the place empty and the seller key 0; kind 15 starts with VAT hidden.
    QTest::newRow("seller of the option") << 0 << true << false << "Toruń" << false;
    QTest::newRow("option 0") << 0 << false << false << "" << false;
    QTest::newRow("deleted seller") << 0 << true << true << "" << false;
    QTest::newRow("reverse charge") << 15 << false << false << "" << true;
}

void TestInvoiceDlgLoad::newDocumentDefaults()
{
    QFETCH(int, kind);
    QFETCH(bool, withSeller);
    QFETCH(bool, sellerDeleted);
    QFETCH(QString, place);
    QFETCH(bool, hideVat);
    int seller = 0;
    if (withSeller) {
        // This is a base seller in `seller`, not a working snapshot; the editor is expected to
        // copy it into __invoice_seller and keep its id as m_idSellerBase.
        seller = int(MTestDatabase::insert(QStringLiteral("seller"), {{"firm", "Domyślny"}, {"city", "Toruń"},
                                                                       {"street", "Szeroka"}}));
        if (sellerDeleted)
            QVERIFY(MTestDatabase::exec(QStringLiteral("DELETE FROM seller WHERE id = %1").arg(seller)));
    }
    // The option is written even when it is 0, so each data row sets it explicitly.
    MAppWnd::setOption(QStringLiteral("ID_RECORD_DEFAULT_SELLER"), QString::number(seller));
    const int endText = int(MTestDatabase::insert(QStringLiteral("end_text"), {{"content", "Dziękujemy"}}));
    MAppWnd::setOption(QStringLiteral("ID_RECORD_DEFAULT_ENDTEXT"), QString::number(endText));

    MInvoiceDlg* dlg = editor(kind);
    dlg->setDocKind(kind);
    // Key 0 starts a new document, filled from the options instead of from a saved row.
    dlg->setIdRecord(0, false);
    QCOMPARE(dlg->m_currency->currentText(), QStringLiteral("PLN"));
    QCOMPARE(dlg->m_placePut->text(), place);
    const bool loaded = withSeller && !sellerDeleted;
    QCOMPARE(dlg->m_idSeller > 0, loaded);
    QCOMPARE(dlg->m_idSellerBase, loaded ? seller : 0);
    if (loaded)
        QCOMPARE(value("SELECT firm || '|' || street || '|' || id FROM __invoice_seller WHERE __id = %1",
                       dlg->m_idSeller),
                 QStringLiteral("Domyślny|Szeroka|%1").arg(seller));
    QCOMPARE(dlg->m_endText->toPlainText(), QStringLiteral("Dziękujemy"));
    QCOMPARE(dlg->m_hideVat->isChecked(), hideVat);
    QCOMPARE(dlg->m_idInvoice, 0);
    QCOMPARE(dlg->m_datePut->date(), QDate::currentDate());
}

void TestInvoiceDlgLoad::creatorLoadsDefaults()
{
    const int seller = int(MTestDatabase::insert(QStringLiteral("seller"), {{"firm", "Z menu"}, {"city", "Łódź"}}));
    MAppWnd::setOption(QStringLiteral("ID_RECORD_DEFAULT_SELLER"), QString::number(seller));
    // Here the window creates the editor itself; cleanup later deletes it like one made by
    // editor().
    m_window->newRecord(0, 0);
    auto* dlg = m_window->findChild<MInvoiceDlg*>();
    QVERIFY(dlg);
    QCOMPARE(dlg->m_idSellerBase, seller);
    QCOMPARE(dlg->m_placePut->text(), QStringLiteral("Łódź"));
}

void TestInvoiceDlgLoad::buyerDefaultsSetTerms_data()
{
    QTest::addColumn<int>("payForm");
    QTest::addColumn<QString>("formText");
    QTest::addColumn<int>("days");
    QTest::addColumn<bool>("inDays");
    QTest::newRow("przelew, 14 days") << 2 << "przelew" << 14 << true;
    QTest::newRow("gotówka, 0 days") << 1 << "gotówka" << 0 << false;
    QTest::newRow("barter, 30 days") << 3 << "barter" << 30 << false;
}

void TestInvoiceDlgLoad::buyerDefaultsSetTerms()
{
    QFETCH(int, payForm);
    QFETCH(QString, formText);
    QFETCH(int, days);
    QFETCH(bool, inDays);
    const int buyer = int(MTestDatabase::insert(QStringLiteral("buyer"), {{"firm", "Stały klient"}}));
    MTestDatabase::insert(QStringLiteral("buyer_defaults"),
                          {{"id_buyer", buyer}, {"id_pay_form", payForm}, {"payed", 1}, {"pay_text", "termin"},
                           {"day_period", days}, {"pay_in_days", inDays ? 1 : 0}, {"pay_form_text", "tekst"}});
    MInvoiceDlg* dlg = editor(0);
    dlg->setDocKind(0);
    dlg->setIdRecord(0, false);
    // The pay date is counted from the put date, so it is fixed first. Days 14, 0 and 30 then give
    // 2024-05-24, 2024-05-10 and 2024-06-09.
    dlg->m_datePut->setDate(QDate(2024, 5, 10));
    dlg->applyBuyerDefaults(buyer);
    QCOMPARE(dlg->m_payForm->currentText(), formText);
    // The barter row shows that the pay date still moves by day_period while "pay in days" stays
    // unchecked.
    QCOMPARE(dlg->m_payInDays->isChecked(), inDays);
    QCOMPARE(dlg->m_dayPeriod->value(), days);
    QCOMPARE(dlg->m_datePay->date(), QDate(2024, 5, 10).addDays(days));
    QVERIFY(dlg->m_payed->isChecked());
    QCOMPARE(dlg->m_payText->text(), QStringLiteral("termin"));
    QCOMPARE(dlg->m_payFormText->text(), QStringLiteral("tekst"));
}

namespace {

// Clicks every tab of `tabs` in turn and, on each page shown, the tabs of the pages within it.
void clickEveryTab(QTabWidget* tabs)
{
    // Clicks the centre of each tab as a user would and checks that the page really changed; the
    // bar is fetched again on every pass.
    for (int index = 0; index < tabs->count(); ++index) {
        QTabBar* bar = tabs->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(index).center());
        QCOMPARE(tabs->currentIndex(), index);
        // findChildren searches all descendants, so a tab widget nested two deep is reached here
        // directly as well as through its parent's call; isVisible skips tab widgets on pages not
        // shown.
        for (QTabWidget* inner : tabs->currentWidget()->findChildren<QTabWidget*>()) {
            if (inner->isVisible())
                clickEveryTab(inner);
        }
    }
}

} // namespace

void TestInvoiceDlgLoad::lookingAtPagesAsksNothing_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("VAT invoice") << 0;
    QTest::newRow("correction") << 2;
    QTest::newRow("VAT MP invoice") << 3;
    QTest::newRow("reverse charge") << 15;
    QTest::newRow("advance invoice") << 19;
    QTest::newRow("final invoice") << 23;
    QTest::newRow("margin invoice") << 27;
    QTest::newRow("RR invoice") << 11;
    QTest::newRow("bill") << 9;
    QTest::newRow("pro forma") << 1;
}

// A saved document opened, every page looked at: leaving asks nothing until a field is changed.
void TestInvoiceDlgLoad::lookingAtPagesAsksNothing()
{
    QFETCH(int, kind);
    QVariantMap more{{"id_seller", m_seller}, {"id_buyer", m_buyer}, {"id_buyer2", m_buyer}};
    // A correction needs a parent, so a VAT invoice is saved first and its id stored as
    // id_parent_invoice.
    if (kind == 2)
        more.insert(QStringLiteral("id_parent_invoice"), document(0, QDate(2024, 1, 20), more));
    const int id = document(kind, QDate(2024, 1, 30), more);
    // QPointer becomes null once WA_DeleteOnClose deletes the dialog, which is how the first round
    // checks that it closed.
    QPointer<MInvoiceDlg> dlg = editor(kind);
    dlg->setIdRecord(id, false);
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    dlg->show();
    QVERIFY(QTest::qWaitForWindowExposed(dlg));
    // Discards message boxes shown so far, so the check after Escape sees only boxes raised by
    // looking at the pages or by leaving.
    takeShownBoxes();

    clickEveryTab(dlg->m_tabMain);
    QVERIFY(dlg->m_tabMain->count() >= 5);
    // Escape right after looking must close without a question; the deletion happens later, so
    // QTRY_VERIFY waits for it.
    QTest::keyClick(dlg, Qt::Key_Escape);
    QCOMPARE(takeShownBoxes(), QStringList());
    QTRY_VERIFY(dlg.isNull());

    dlg = editor(kind);
    dlg->setIdRecord(id, false);
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    dlg->show();
    QVERIFY(QTest::qWaitForWindowExposed(dlg));
    clickEveryTab(dlg->m_tabMain);
    for (int index = 0; index < dlg->m_tabMain->count(); ++index) {
        // Makes the page that holds the place field current before typing into it.
        if (dlg->m_tabMain->widget(index)->isAncestorOf(dlg->m_placePut))
            dlg->m_tabMain->setCurrentIndex(index);
    }
    QTest::keyClicks(dlg->m_placePut, QStringLiteral(" Zachodni"));
    QTest::keyClick(dlg, Qt::Key_Escape);
    // After a change, Escape must ask exactly the discard question once and leave the editor open
    // with "Sopot" plus the typed text.
    QCOMPARE(takeShownBoxes(), QStringList{discardQuestion()});
    QVERIFY(dlg && dlg->isVisible());
    QCOMPARE(dlg->m_placePut->text(), QStringLiteral("Sopot Zachodni"));
    // This editor stays open after the question, so the test deletes it itself.
    delete dlg;
}

INVOICE_TEST_MAIN(TestInvoiceDlgLoad)
#include "tst_invoicedlgload.moc"
