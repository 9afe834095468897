/*
 * Exercises the invoice editor's OK path against a test database. Each test opens an editor
 * through openEditor, changes form widgets or the editor's ids, and presses OK through clickOk or
 * the OK button. It then compares the message boxes MMessageBox recorded, the rows written to the
 * invoice tables and the number of finished signals. initTestCase opens the database once and puts
 * MMessageBox in automatic mode, which the tests rely on to record each box and answer it from
 * setNextAnswer; init empties the tables and drains old boxes before every test; cleanup destroys
 * the editor and drops the one trigger a test may add. Boxes are compared as icon|title|text
 * strings, so an expected list fixes both their order and their count.
 */
#include "MTestDatabase.h"
#include "MTestEnvironment.h"
#include "editor/MInvoiceDlg.h"
#include "views/MMessageBox.h"
#include "views/MTableView.h"
#include "views/MTextEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QSignalSpy>
#include <QSpinBox>
#include <QtTest>

#include <memory>

// "OK" of the editor: the form checked, one message for the first problem,
// the document saved only when there is none.
class TestInvoiceDlgValidate : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void firstProblemOnly_data();
    void firstProblemOnly();
    void formValuesRefreshed();
    void okSavesValidDocument();
    void failedSaveKeepsEditorOpen();
    void marginWithoutProcedureKeepsWhatWasTyped();
    void invoiceWithoutBuyerIsRefused_data();
    void invoiceWithoutBuyerIsRefused();
    void foreignCurrencyWithoutRatingAsks_data();
    void foreignCurrencyWithoutRatingAsks();
    void foreignCurrencyWithoutRatingAfterTheChecks();

private:
    // Builds a fresh editor with a VAT invoice (kind 0), issue date 10 March, pay date 20 March,
    // first number 4 and PLN, and inserts buyer id 1. When withSeller is true it also inserts
    // seller id 1. The returned pointer stays owned by m_editor.
    MInvoiceDlg* openEditor(bool withSeller);

    // Opened once for the whole run; init clears its invoice tables before each test.
    std::unique_ptr<MTestDatabase> m_db;
    // Owned here so cleanup destroys the editor after each test, even one that stopped at a failed
    // check; openEditor replaces it.
    std::unique_ptr<MInvoiceDlg> m_editor;
};

namespace {

// Title of every validation warning built by warning(); the foreign-currency question uses the
// editor's window title instead.
const QString title = QStringLiteral("Niezgodność wprowadzonych danych");

// Drains the boxes recorded since the last take, so each check sees only boxes shown after the
// previous one, and formats each in the same shape as warning() so a mismatch prints every box.
QStringList shownTexts()
{
    QStringList texts;
    for (const MMessageBox::Shown& shown : MMessageBox::takeShown())
        texts << QStringLiteral("%1|%2|%3").arg(int(shown.icon)).arg(shown.title, shown.text);
    return texts;
}

QString warning(const QString& text)
{
    return QStringLiteral("%1|%2|%3").arg(int(QMessageBox::Warning)).arg(title, text);
}

} // namespace

void TestInvoiceDlgValidate::initTestCase()
{
    m_db = std::make_unique<MTestDatabase>();
    // A failure here stops the whole run and prints the database's own error text.
    QVERIFY2(m_db->isOpen(), qPrintable(m_db->errorText()));
    MMessageBox::setAutomatic(true);
}

void TestInvoiceDlgValidate::init()
{
    // Every test starts from empty tables, so counts and row lists see only what that test saved,
    // and the fixed ids openEditor inserts never collide with an earlier test's rows.
    for (const char* table : {"invoice", "__invoice_seller", "__invoice_buyer", "__invoice_currency_rating"})
        QVERIFY(MTestDatabase::exec(QStringLiteral("DELETE FROM ") + QLatin1String(table)));
    // Discards boxes a previous test left unread.
    MMessageBox::takeShown();
}

void TestInvoiceDlgValidate::cleanup()
{
    m_editor.reset();
    // IF EXISTS because only failedSaveKeepsEditorOpen creates the trigger; if that test stops
    // before dropping it, this keeps it from refusing saves in later tests.
    MTestDatabase::exec(QStringLiteral("DROP TRIGGER IF EXISTS refuse_documents"));
}

MInvoiceDlg* TestInvoiceDlgValidate::openEditor(bool withSeller)
{
    // Resetting m_editor here destroys any editor an earlier call made.
    m_editor = std::make_unique<MInvoiceDlg>(nullptr, Qt::WindowFlags(), 0);
    m_editor->setDocKind(0);
    // Pay date ten days after issue, so the date check passes unless a test moves it.
    m_editor->m_datePut->setDate(QDate(2024, 3, 10));
    m_editor->m_datePay->setDate(QDate(2024, 3, 20));
    // Saved as invoice_index 4, as okSavesValidDocument checks.
    m_editor->m_firstInvoiceNumber->setValue(4);
    // In złoty, as a new document starts.
    m_editor->m_currency->setCurrentIndex(m_editor->m_currency->findText(QStringLiteral("PLN")));
    if (withSeller) {
        // The returned row id becomes the editor's seller; the base id 1 is what is stored as
        // id_seller_base.
        m_editor->m_idSeller = int(MTestDatabase::insert(
            QStringLiteral("__invoice_seller"), {{"id", 1}, {"firm", "Firma"}, {"city", "Gdańsk"}, {"id_invoice_index_format", 1},
                                                 {"invoice_index_format_text", "[nr]/[mm]/[rrrr]"}}));
        m_editor->m_idSellerBase = 1;
    }
    // Every VAT invoice names its buyer; the checks below are about other fields.
    m_editor->m_idBuyer = int(MTestDatabase::insert(QStringLiteral("__invoice_buyer"), {{"id", 1}, {"firm", "Klient"}, {"city", "Sopot"}}));
    return m_editor.get();
}

// Each row expects at most one box: with no seller and an early pay date only the seller message
// appears, so the seller check comes first and validation stops there.
void TestInvoiceDlgValidate::firstProblemOnly_data()
{
    QTest::addColumn<bool>("withSeller");
    QTest::addColumn<bool>("payBefore");
    QTest::addColumn<QStringList>("shown");

    const QString noSeller = QStringLiteral("Aby zapisać dokument należy wybrać sprzedawcę.");
    const QString payBefore = QStringLiteral("Termin płatności nie może być wcześniejszy niż data wystawienia.");
    QTest::newRow("no seller") << false << false << QStringList{warning(noSeller)};
    QTest::newRow("no seller, paid before issue") << false << true << QStringList{warning(noSeller)};
    QTest::newRow("paid before issue") << true << true << QStringList{warning(payBefore)};
    // No problem gives no box, and validate returns true.
    QTest::newRow("valid") << true << false << QStringList();
}

void TestInvoiceDlgValidate::firstProblemOnly()
{
    QFETCH(bool, withSeller);
    QFETCH(bool, payBefore);
    QFETCH(QStringList, shown);

    MInvoiceDlg* editor = openEditor(withSeller);
    // Unchecked so the explicit pay date below is what validate compares with the issue date.
    editor->m_payInDays->setChecked(false);
    if (payBefore)
        editor->m_datePay->setDate(QDate(2024, 3, 9));
    // validate returns true exactly when no box was expected.
    QCOMPARE(editor->validate(), shown.isEmpty());
    QCOMPARE(shownTexts(), shown);
}

void TestInvoiceDlgValidate::formValuesRefreshed()
{
    MInvoiceDlg* editor = openEditor(true);
    // The widgets now say VAT-MP and EUR while the editor's fields hold stale values; validate
    // must reread them, giving kind 3, currency id 1 and index period 1.
    editor->m_docKindCombo->setCurrentText(QStringLiteral("Faktura VAT-MP"));
    editor->m_docKind = 0;
    const int eur = editor->m_currency->findText(QStringLiteral("EUR"));
    QVERIFY(eur >= 0);
    editor->m_currency->setCurrentIndex(eur);
    editor->m_idCurrency = 0;
    editor->m_invoiceIndexPeriod = 0;

    editor->validate();
    QCOMPARE(editor->m_docKind, 3);
    QCOMPARE(editor->m_idCurrency, 1);
    QCOMPARE(editor->m_invoiceIndexPeriod, 1);
}

void TestInvoiceDlgValidate::okSavesValidDocument()
{
    MInvoiceDlg* editor = openEditor(false);
    QSignalSpy finished(editor, &QDialog::finished);
    // First OK without a seller: one box, no save, no finished signal.
    editor->clickOk(false);
    QCOMPARE(finished.count(), 0);
    QCOMPARE(MTestDatabase::count(QStringLiteral("invoice")), 0);
    QCOMPARE(shownTexts().size(), 1);

    // The seller added to the same open editor lets the second OK save and close it.
    editor->m_idSeller = int(MTestDatabase::insert(QStringLiteral("__invoice_seller"),
                                                   {{"id", 1}, {"firm", "Firma"}, {"city", "Gdańsk"}, {"id_invoice_index_format", 1}}));
    editor->m_idSellerBase = 1;
    editor->clickOk(false);
    QCOMPARE(shownTexts(), QStringList());
    QCOMPARE(finished.count(), 1);
    // The issue date is stored as midnight of 10 March.
    QCOMPARE(MTestDatabase::rows(QStringLiteral("SELECT invoice_kind, invoice_index, id_seller_base, date_put FROM "
                                                "invoice")),
             QStringList{QStringLiteral("0|4|1|2024-03-10 00:00:00")});
}

void TestInvoiceDlgValidate::failedSaveKeepsEditorOpen()
{
    MInvoiceDlg* editor = openEditor(true);
    QSignalSpy finished(editor, &QDialog::finished);
    // Aborts every insert into invoice, so saving fails after validation has passed.
    QVERIFY(MTestDatabase::exec(QStringLiteral("CREATE TRIGGER refuse_documents BEFORE INSERT ON invoice BEGIN "
                                               "SELECT RAISE(ABORT, 'refused'); END")));
    editor->clickOk(false);
    const QList<MMessageBox::Shown> shown = MMessageBox::takeShown();
    QCOMPARE(shown.size(), 1);
    // A failed save shows a Critical box, not a validation warning, and the editor stays open.
    QCOMPARE(shown.first().icon, QMessageBox::Critical);
    QVERIFY(!shown.first().text.isEmpty());
    QCOMPARE(finished.count(), 0);
    QCOMPARE(MTestDatabase::count(QStringLiteral("invoice")), 0);

    // Once the trigger is gone the same editor saves, so the failed attempt left it usable.
    QVERIFY(MTestDatabase::exec(QStringLiteral("DROP TRIGGER refuse_documents")));
    editor->clickOk(false);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(MTestDatabase::count(QStringLiteral("invoice")), 1);
}

void TestInvoiceDlgValidate::marginWithoutProcedureKeepsWhatWasTyped()
{
    MInvoiceDlg* editor = openEditor(true);
    QSignalSpy finished(editor, &QDialog::finished);
    // Kind 27 with a text lacking the procedure phrase is refused; the box names the field, and
    // the typed text is not altered.
    editor->setDocKind(27);
    editor->m_endText2->setPlainText(QStringLiteral("Towar używany, bez gwarancji."));
    editor->clickOk(false);
    const QStringList shown = shownTexts();
    QCOMPARE(shown.size(), 1);
    QVERIFY2(shown.first().contains(QStringLiteral("„Tekst dodatkowy”")), qPrintable(shown.first()));
    QCOMPARE(finished.count(), 0);
    QCOMPARE(MTestDatabase::count(QStringLiteral("invoice")), 0);
    QCOMPARE(editor->m_endText2->toPlainText(), QStringLiteral("Towar używany, bez gwarancji."));

    // Appending the phrase makes the text acceptable; it is saved in invoice_end_text and linked
    // through id_end_text2.
    editor->m_endText2->setPlainText(QStringLiteral("Towar używany, bez gwarancji. Procedura marży - towary używane."));
    editor->clickOk(false);
    QCOMPARE(shownTexts(), QStringList());
    QCOMPARE(finished.count(), 1);
    QCOMPARE(MTestDatabase::rows(QStringLiteral("SELECT i.invoice_kind, t.content FROM invoice i "
                                                "JOIN invoice_end_text t ON t.id = i.id_end_text2")),
             QStringList{QStringLiteral("27|Towar używany, bez gwarancji. Procedura marży - towary używane.")});
}

// Kinds 1 and 9 may be saved without a buyer; all other listed kinds are refused.
void TestInvoiceDlgValidate::invoiceWithoutBuyerIsRefused_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("refused");
    QTest::newRow("VAT invoice") << 0 << true;
    QTest::newRow("correction") << 2 << true;
    QTest::newRow("VAT MP invoice") << 3 << true;
    QTest::newRow("VAT MP correction") << 4 << true;
    QTest::newRow("reverse charge") << 15 << true;
    QTest::newRow("advance invoice") << 19 << true;
    QTest::newRow("final invoice") << 23 << true;
    QTest::newRow("margin invoice") << 27 << true;
    QTest::newRow("pro forma") << 1 << false;
    QTest::newRow("bill") << 9 << false;
}

void TestInvoiceDlgValidate::invoiceWithoutBuyerIsRefused()
{
    QFETCH(int, kind);
    QFETCH(bool, refused);

    MInvoiceDlg* editor = openEditor(true);
    QSignalSpy finished(editor, &QDialog::finished);
    editor->setDocKind(kind);
    editor->m_idBuyer = 0;
    editor->m_placePut->setText(QStringLiteral("Opole"));
    // Lets kind 27 pass its own end-text check, so the buyer check is the one tested for every
    // kind.
    editor->m_endText2->setPlainText(QStringLiteral("Procedura marży - towary używane."));
    // Starts on the last tab so a refusal must visibly switch to the buyer tab.
    editor->m_tabMain->setCurrentIndex(editor->m_tabMain->count() - 1);
    editor->clickOk(false);
    if (!refused) {
        QCOMPARE(shownTexts(), QStringList());
        QCOMPARE(finished.count(), 1);
        // The document is stored with id_buyer 0.
        QCOMPARE(MTestDatabase::rows(QStringLiteral("SELECT invoice_kind, id_buyer FROM invoice")),
                 QStringList{QStringLiteral("%1|0").arg(kind)});
        return;
    }
    QCOMPARE(shownTexts(), QStringList{warning(QStringLiteral("Aby zapisać dokument należy wybrać nabywcę."))});
    QCOMPARE(finished.count(), 0);
    QCOMPARE(MTestDatabase::count(QStringLiteral("invoice")), 0);
    // The refusal keeps what was typed elsewhere in the form.
    QCOMPARE(editor->m_placePut->text(), QStringLiteral("Opole"));
    QVERIFY(editor->m_buyerTable->isVisibleTo(editor));
    QCOMPARE(editor->m_tabMain->tabText(editor->m_tabMain->currentIndex()), QStringLiteral("Kontrahent"));

    // A distinct buyer id 7 so the join shows that this buyer, not the one from openEditor, was
    // saved.
    editor->m_idBuyer = int(MTestDatabase::insert(QStringLiteral("__invoice_buyer"), {{"id", 7}, {"firm", "Nabywca"}, {"city", "Sopot"}}));
    editor->clickOk(false);
    QCOMPARE(shownTexts(), QStringList());
    QCOMPARE(finished.count(), 1);
    QCOMPARE(MTestDatabase::rows(QStringLiteral("SELECT i.invoice_kind, b.firm, i.place_put FROM invoice i "
                                                "JOIN invoice_buyer b ON b.id = i.id_buyer")),
             QStringList{QStringLiteral("%1|Nabywca|Opole").arg(kind)});
}

namespace {

// Compared in full, so any change to the question's wording fails the test.
const QString withoutRating = QStringLiteral("Dokument w walucie obcej nie ma kursu waluty: faktura nie poda podatku "
                                             "w złotych, a dokument nie trafi do JPK_VAT. Zapisać mimo to?");

} // namespace

void TestInvoiceDlgValidate::foreignCurrencyWithoutRatingAsks_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("currency");
    QTest::addColumn<bool>("rating");
    QTest::addColumn<int>("answer"); // queued for the box; NoButton leaves the box its default
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("saved");

    // The NoButton and No rows expect the same outcome, so the box's default answer is No.
    QTest::newRow("euro invoice without a rating, Nie by default") << 0 << "EUR" << false << int(QMessageBox::NoButton)
                                                                   << true << false;
    QTest::newRow("euro invoice without a rating, Nie") << 0 << "EUR" << false << int(QMessageBox::No) << true
                                                        << false;
    QTest::newRow("euro invoice without a rating, Tak") << 0 << "EUR" << false << int(QMessageBox::Yes) << true
                                                        << true;
    QTest::newRow("dollar VAT-MP invoice without a rating, Nie") << 3 << "USD" << false << int(QMessageBox::No)
                                                                 << true << false;
    // A chosen rating, PLN, or a pro forma (kind 1) gives no question at all.
    QTest::newRow("euro invoice with its rating") << 0 << "EUR" << true << int(QMessageBox::NoButton) << false
                                                  << true;
    QTest::newRow("invoice in złoty") << 0 << "PLN" << false << int(QMessageBox::NoButton) << false << true;
    QTest::newRow("euro pro forma without a rating") << 1 << "EUR" << false << int(QMessageBox::NoButton) << false
                                                     << true;
}

// A foreign-currency invoice states its tax in PLN at its rating: saved without
// one only when the user says so; otherwise the editor shows where the rating is chosen.
void TestInvoiceDlgValidate::foreignCurrencyWithoutRatingAsks()
{
    QFETCH(int, kind);
    QFETCH(QString, currency);
    QFETCH(bool, rating);
    QFETCH(int, answer);
    QFETCH(bool, asked);
    QFETCH(bool, saved);

    MInvoiceDlg* editor = openEditor(true);
    QSignalSpy finished(editor, &QDialog::finished);
    editor->setDocKind(kind);
    const int index = editor->m_currency->findText(currency);
    QVERIFY(index >= 0);
    editor->m_currency->setCurrentIndex(index);
    // The currency's id is looked up by symbol so the saved id_currency can be compared.
    const int idCurrency = int(MTestDatabase::value(QStringLiteral("SELECT id FROM currency WHERE symbol = '%1'")
                                                        .arg(currency)).toInt());
    if (rating) {
        editor->m_idCurrencyRating = int(MTestDatabase::insert(
            QStringLiteral("__invoice_currency_rating"),
            {{"id", 0}, {"bank_name", "NBP"}, {"id_currency_from", idCurrency}, {"rating_date", "2024-03-08"},
             {"currency_amount_from", 1}, {"currency_value", 4.3210}, {"time_create", "2024-03-08 00:00:00"},
             {"time_modify", "2024-03-08 00:00:00"}}));
    }
    // Starts on the first tab so the test can see the editor move to "Produkty" after a No.
    editor->m_tabMain->setCurrentIndex(0);
    if (answer != int(QMessageBox::NoButton))
        MMessageBox::setNextAnswer(QMessageBox::StandardButton(answer));
    // Clicks the real button so the whole OK path, including the question, runs.
    editor->m_buttonOk->click();

    const QList<MMessageBox::Shown> shown = MMessageBox::takeShown();
    QCOMPARE(shown.size(), asked ? 1 : 0);
    if (asked) {
        QCOMPARE(shown.first().icon, QMessageBox::Question);
        // The question uses the editor's window title, not the warning title.
        QCOMPARE(shown.first().title, editor->windowTitle());
        QCOMPARE(shown.first().text, withoutRating);
    }
    QCOMPARE(finished.count(), saved ? 1 : 0);
    QCOMPARE(MTestDatabase::rows(QStringLiteral("SELECT invoice_kind, id_currency FROM invoice")),
             saved ? QStringList{QStringLiteral("%1|%2").arg(kind).arg(idCurrency)} : QStringList());
    if (saved)
        return;
    // Back on the form, where the rating is chosen; "Tak" then saves it as it is.
    QCOMPARE(editor->m_tabMain->tabText(editor->m_tabMain->currentIndex()), QStringLiteral("Produkty"));
    // The rating table must be visible once the editor returns to the form.
    QVERIFY(editor->m_currencyRatingTable->isVisibleTo(editor));
    // The second press is answered Yes, so the document is saved with id_currency_rating 0.
    MMessageBox::setNextAnswer(QMessageBox::Yes);
    editor->m_buttonOk->click();
    QCOMPARE(MMessageBox::takeShown().size(), 1);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(MTestDatabase::rows(QStringLiteral("SELECT invoice_kind, id_currency, id_currency_rating FROM invoice")),
             QStringList{QStringLiteral("%1|%2|0").arg(kind).arg(idCurrency)});
}

// The question comes only once every check has passed: a form with a problem
// shows that problem alone.
void TestInvoiceDlgValidate::foreignCurrencyWithoutRatingAfterTheChecks()
{
    // No seller and EUR without a rating: only the seller warning appears, no question, and
    // nothing is saved.
    MInvoiceDlg* editor = openEditor(false);
    QSignalSpy finished(editor, &QDialog::finished);
    editor->m_currency->setCurrentIndex(editor->m_currency->findText(QStringLiteral("EUR")));
    editor->m_buttonOk->click();
    QCOMPARE(shownTexts(), QStringList{warning(QStringLiteral("Aby zapisać dokument należy wybrać sprzedawcę."))});
    QCOMPARE(finished.count(), 0);
    QCOMPARE(MTestDatabase::count(QStringLiteral("invoice")), 0);
}

INVOICE_TEST_MAIN(TestInvoiceDlgValidate)
#include "tst_invoicedlgvalidate.moc"
