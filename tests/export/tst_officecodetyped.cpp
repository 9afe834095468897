/*
 * A Qt test that builds a database with one seller lacking a tax office code and one invoice
 * issued in 2017, then opens the main window. It types the office code one key at a time into the
 * JPK export dialog and the new-seller dialog. After each key it checks the field's text, the
 * office the combo box shows and that the field still has the focus. In the JPK dialog it also
 * checks that OK and the "missing code" label change with each key, typing and then backspacing.
 * initTestCase must run first, and cleanup after each test removes the dialogs and tabs so that
 * the next test opens its own.
 */
#include "MTestActiveWindow.h"
#include "MTestClicks.h"
#include "MTestDatabase.h"
#include "MTestEnvironment.h"
#include "MTestRecordList.h"
#include "core/MAppWnd.h"
#include "documents/MInvoiceDbView.h"
#include "export/MJpkDlg.h"
#include "parties/MSellerDlg.h"
#include "resources/MResources.h"
#include "views/MTabWidget.h"
#include "views/MTableView.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

#include <memory>

// The tax office code typed key by key in the dialogs the real window opens: the
// office follows each key, and the JPK dialogs take the code for OK as it is typed,
// while the field still has the focus.
class TestOfficeCodeTyped : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void jpkOkFollowsEachKey_data();
    void jpkOkFollowsEachKey();
    void sellerOfficeFollowsEachKey();

private:
    std::unique_ptr<MAppWnd> m_window;
    // Id of the invoice row inserted in initTestCase, used to find its row in the invoice list.
    int m_document = 0;
};

namespace {

// The office code, typed a key at a time, and the office each prefix names.
struct Typed
{
    QString code;
    QString office; // empty: no office is chosen
};

// Each code extends the one before by one character, so the tests type only its last character. Of
// the four prefixes, only the full "1403" names an office.
const QList<Typed> typedKeys = {
    {QStringLiteral("1"), QString()},
    {QStringLiteral("14"), QString()},
    {QStringLiteral("140"), QString()},
    {QStringLiteral("1403"), QStringLiteral("Urząd Skarbowy w Ciechanowie")},
};

// Returns the first visible dialog of the type, or nullptr when none is shown, which callers check
// with QVERIFY.
template <typename Dialog>
Dialog* shownDialog(QWidget* window)
{
    for (Dialog* dialog : window->findChildren<Dialog*>()) {
        if (dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

// A label counts only if its text matches exactly and it is visible, so a hidden label with that
// text returns false.
bool labelShown(QWidget* dialog, const QString& text)
{
    for (QLabel* label : dialog->findChildren<QLabel*>()) {
        if (label->text() == text && label->isVisible())
            return true;
    }
    return false;
}

} // namespace

void TestOfficeCodeTyped::initTestCase()
{
    initInvoiceResources();
    MAppWnd::initPaths();
    // The database path comes from pathData, so initPaths must run before this.
    QVERIFY(MTestDatabase::build(MAppWnd::pathData + QStringLiteral("data/Invoice.db3")));
    // Everything JPK files need of the seller but the tax office.
    const int seller = int(MTestDatabase::insert(
        QStringLiteral("seller"), {{"firm", "Sprzedawca S.A."},
                                   {"nip", "525-000-12-56"},
                                   {"regon", "12345678512345"},
                                   {"id_province", 7},
                                   {"province2", "warszawski"},
                                   {"province3", "Warszawa"},
                                   {"street", "Prosta"},
                                   {"address_number1", "12"},
                                   {"city", "Warszawa"},
                                   {"zipcode", "00-850"},
                                   {"city_post", "Warszawa"},
                                   {"financial_office_code", ""}}));
    // insert returns the new row's id, so a value of 0 or less means the row was not written.
    QVERIFY(seller > 0);
    // The invoice's own copy of the seller, with the NIP written without dashes; the invoice links
    // both this copy and the base seller.
    const int sellerCopy = int(MTestDatabase::insert(
        QStringLiteral("invoice_seller"),
        {{"firm", "Sprzedawca S.A."}, {"nip", "5250001256"}, {"invoice_index_format_text", "FV [nr]/[rrrr]"}}));
    // The invoice refers to this buyer as id 1, the first row in the freshly built table.
    MTestDatabase::insert(QStringLiteral("invoice_buyer"), {{"firm", "Nabywca"}, {"city", "Kraków"}});
    // Issued in 2017, so that JPK_VAT offers its variant 2, which asks for the office.
    m_document = int(MTestDatabase::insert(
        QStringLiteral("invoice"), {{"invoice_kind", 0},
                                    {"invoice_index", 1},
                                    {"id_seller", sellerCopy},
                                    {"id_seller_base", seller},
                                    {"id_buyer", 1},
                                    {"id_pay_form", 2},
                                    {"global_brutto", 123},
                                    {"date_put", "2017-10-02 00:00:00"},
                                    {"date_sell", "2017-10-02 00:00:00"},
                                    {"date_pay", "2017-10-16 00:00:00"}}));
    QVERIFY(m_document > 0);
    MTestDatabase::close();

    m_window = std::make_unique<MAppWnd>();
    QVERIFY(!m_window->hasEnded());
    // The window must be running and active before any click reaches it.
    QVERIFY(waitForActiveWindow(m_window.get()));
}

void TestOfficeCodeTyped::cleanup()
{
    // findChildren returns a list, so deleting a dialog inside the loop does not disturb the
    // iteration.
    for (QDialog* dialog : m_window->findChildren<QDialog*>()) {
        if (dialog->inherits("MJpkDlg") || dialog->inherits("MSellerDlg")) {
            // Closed first, as its own "Anuluj" does: its code field loses the focus while it is whole.
            dialog->reject();
            delete dialog;
        }
    }
    // Deleting a tab's widget removes it from the tab widget, so count falls until the loop ends
    // with no tabs.
    while (m_window->tabMain()->count() > 0)
        delete m_window->tabMain()->widget(0);
}

void TestOfficeCodeTyped::jpkOkFollowsEachKey_data()
{
    // Each row is the text of the toolbar command that opens the JPK dialog.
    QTest::addColumn<QString>("command");
    QTest::newRow("JPK_VAT") << QStringLiteral("Eksportuj do JPK_VAT");
    QTest::newRow("JPK_FA") << QStringLiteral("Eksportuj do JPK_FA");
}

void TestOfficeCodeTyped::jpkOkFollowsEachKey()
{
    QFETCH(QString, command);
    auto* view = qobject_cast<MInvoiceDbView*>(openListTab(m_window.get(), 7));
    QVERIFY(view);
    view->reloadView(7, 0);
    MTableView* table = view->tableView();
    // Gives -1 when the invoice is not among the loaded rows.
    const int row = view->loadedRowOfId(m_document);
    QVERIFY(row >= 0);
    // Waits until the row's cell has a shown rectangle, since its center is clicked to select the
    // invoice, which the export command needs before it enables.
    QVERIFY(QTest::qWaitFor([&] { return shownCell(table, row).isValid(); }));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, shownCell(table, row).center());
    QToolButton* tool = toolBarButton(m_window.get(), command);
    QVERIFY(tool);
    QTRY_VERIFY(tool->isEnabled());
    QTest::mouseClick(tool, Qt::LeftButton);

    auto* dialog = shownDialog<MJpkDlg>(m_window.get());
    QVERIFY(dialog);
    QVERIFY(waitForActiveWindow(dialog));
    auto* code = dialog->findChild<QLineEdit*>(QStringLiteral("financial_office_code"));
    auto* offices = dialog->findChild<QComboBox*>(QStringLiteral("financial_office_static"));
    QPushButton* ok = pushButtonNamed(dialog, QStringLiteral("OK"));
    QVERIFY(code && offices && ok);
    QVERIFY(code->isVisible());
    // The seller's office code is empty, so OK starts disabled and the label names the missing
    // code.
    QVERIFY(!ok->isEnabled());
    QVERIFY(labelShown(dialog, QStringLiteral("- kod urzędu skarbowego")));

    // The click gives the code field the focus, so the keys below go to it.
    QTest::mouseClick(code, Qt::LeftButton);
    for (const Typed& typed : typedKeys) {
        // toLatin1 is enough here, as every typed character is a digit.
        QTest::keyClick(code, typed.code.back().toLatin1());
        QCOMPARE(code->text(), typed.code);
        QCOMPARE(offices->currentText(), typed.office);
        // The field keeps the focus: nothing but the typing itself has taken the code.
        QCOMPARE(dialog->focusWidget(), code);
        // OK enables from the first key: with "14" no office is chosen, yet OK is already enabled.
        QVERIFY(ok->isEnabled());
        QVERIFY(!labelShown(dialog, QStringLiteral("- kod urzędu skarbowego")));
    }

    // Taken back key by key, the code names no office, and without it OK disables.
    for (int left = 3; left >= 0; --left) {
        QTest::keyClick(code, Qt::Key_Backspace);
        // left counts down 3, 2, 1, 0, giving "140", "14", "1" and then an empty field.
        QCOMPARE(code->text(), QStringLiteral("1403").left(left));
        // No prefix shorter than "1403" selects an office, so the combo box has no current item.
        QCOMPARE(offices->currentIndex(), -1);
        // OK stays enabled for "140", "14" and "1" and disables only when the field is empty.
        QCOMPARE(ok->isEnabled(), left > 0);
    }
    // With the field empty again, the label for the missing code is shown once more.
    QVERIFY(labelShown(dialog, QStringLiteral("- kod urzędu skarbowego")));
}

void TestOfficeCodeTyped::sellerOfficeFollowsEachKey()
{
    MRecordDbView* sellers = openListTab(m_window.get(), 2);
    QVERIFY(sellers);
    QToolButton* add = toolBarButton(m_window.get(), QStringLiteral("Dodaj"));
    QVERIFY(add);
    QTRY_VERIFY(add->isEnabled());
    QTest::mouseClick(add, Qt::LeftButton);
    auto* dialog = shownDialog<MSellerDlg>(m_window.get());
    QVERIFY(dialog);
    QVERIFY(waitForActiveWindow(dialog));

    QTabWidget* pages = dialog->findChild<QTabWidget*>();
    QVERIFY(pages);
    // The page is found by its tab text; if no tab has that text, additional stays -1 and the
    // check below fails.
    int additional = -1;
    for (int i = 0; i < pages->count(); ++i) {
        if (pages->tabText(i) == QStringLiteral("Dodatkowe"))
            additional = i;
    }
    QVERIFY(additional >= 0);
    // Clicking the tab's center switches to that page; the code field becomes visible only then,
    // which QTRY_VERIFY waits for.
    QTest::mouseClick(pages->tabBar(), Qt::LeftButton, Qt::NoModifier, pages->tabBar()->tabRect(additional).center());
    auto* code = dialog->findChild<QLineEdit*>(QStringLiteral("financial_office_code"));
    auto* offices = dialog->findChild<QComboBox*>(QStringLiteral("financial_office_static"));
    QVERIFY(code && offices);
    QTRY_VERIFY(code->isVisible());

    QTest::mouseClick(code, Qt::LeftButton);
    for (const Typed& typed : typedKeys) {
        QTest::keyClick(code, typed.code.back().toLatin1());
        QCOMPARE(code->text(), typed.code);
        QCOMPARE(offices->currentText(), typed.office);
        QCOMPARE(dialog->focusWidget(), code);
    }
    // The code typed stays as typed, its cursor at its end.
    QCOMPARE(code->cursorPosition(), 4);
}

// The macro supplies the main function that runs this test class.
INVOICE_TEST_MAIN(TestOfficeCodeTyped)
#include "tst_officecodetyped.moc"
