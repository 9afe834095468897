/*
 * Checks, one data row at a time, which main-window operations MEnabledOperations reports as
 * enabled and which as checked for a given view state. Each row of rules_data gives a view name,
 * the current index, the selection count, whether the current record is the default, whether an
 * editor is open and which JPK options are shown, along with the operation names expected to be
 * enabled. rules builds an MEnabledOperations::State from the row and walks keys() in order. It
 * compares the enabled subset with the expected names, put into that same order.
 * lostDatabaseOffersOnlyReading sets databaseLost on an otherwise permissive state and expects
 * only its listed operations to remain.
 */
#include "MTestEnvironment.h"
#include "core/MEnabledOperations.h"

#include <QApplication>
#include <QtTest>

namespace {

// Which of the options "JPK_FA_SHOW" and "JPK_VAT_SHOW" are "1".
const int noJpk = 0;
// Bit flags combined in the jpkShow column; rules splits them back into the two State booleans by
// masking.
const int jpkFa = 1;
const int jpkVat = 2;
// Both bits set, value 3, so both JPK options are shown; most rows use it, so JPK hides nothing
// unless a row asks.
const int bothJpk = jpkFa | jpkVat;

} // namespace

// The rules by which the view in the current tab enables the operations of
// the main window, as a table of cases.
class TestEnabledOperations : public QObject
{
    Q_OBJECT

private slots:
    // Each _data slot fills a table, and QtTest runs the slot of the same name once per row.
    void rules_data();
    void rules();
    void lostDatabaseOffersOnlyReading_data();
    void lostDatabaseOffersOnlyReading();
};

void TestEnabledOperations::rules_data()
{
    // The order of these columns fixes the order of the values in every newRow below; a value of
    // the wrong type fails at QFETCH.
    QTest::addColumn<QString>("viewName");
    QTest::addColumn<bool>("hasCurrentIndex");
    QTest::addColumn<int>("selectedRowCount");
    QTest::addColumn<bool>("isCurrentDefault");
    QTest::addColumn<bool>("editorOpen");
    QTest::addColumn<int>("jpkShow");
    QTest::addColumn<QStringList>("expectedEnabled");
    QTest::addColumn<bool>("expectedDefaultChecked");

    const QString buyers = QStringLiteral("MBuyerDbView");
    const QString sales = QStringLiteral("MInvoiceDbView_Sell");
    const QString purchases = QStringLiteral("MInvoiceDbView_Buy");
    // Rows list names in any order, because rules sorts them into keys() order before comparing;
    // listOnly is what a list offers without a single current record.
    const QStringList listOnly = {"ADD", "EXPORT_CSV", "SHOW_FILTER"};
    const QStringList listWithRecord = {"ADD", "EDIT", "DELETE", "EXPORT_CSV", "SHOW_FILTER"};
    // Everything a document list offers when one row is both current and selected and both JPK
    // options are shown.
    const QStringList documentWithAll = {"ADD",       "VIEW",          "EDIT",          "DELETE",         "COPY",
                                         "CORRECT",   "DUPLICATE",     "PRINT",         "PRINT_PDF",      "SEND_MAIL_PDF",
                                         "EXPORT_CSV", "EXPORT_JPK_FA", "EXPORT_JPK_VAT", "SHOW_FILTER", "SET_SELECTED",
                                         "IS_PAYED"};

    // An empty view name stands for no open tab: nothing is enabled and DEFAULT is unchecked.
    QTest::newRow("no tab") << QString() << false << 0 << false << false << bothJpk << QStringList() << false;
    // A view name that matches no rule enables nothing, even with a current, selected, default
    // record.
    QTest::newRow("a tab no rule names") << QStringLiteral("QWidget") << true << 1 << true << false << bothJpk
                                        << QStringList() << false;
    QTest::newRow("buyers, nothing selected") << buyers << false << 0 << false << false << bothJpk << listOnly << false;
    // Two selected rows give the same list as none; EDIT and DELETE need one selected row with a
    // current index, as the next row also shows.
    QTest::newRow("buyers, two rows selected") << buyers << true << 2 << false << false << bothJpk << listOnly << false;
    QTest::newRow("buyers, one row without a current index")
        << buyers << false << 1 << false << false << bothJpk << listOnly << false;
    // An open editor does not take EDIT or DELETE from a buyers list, unlike the sales list
    // further down.
    QTest::newRow("buyers, one current row, editor open")
        << buyers << true << 1 << false << true << bothJpk << listWithRecord << false;
    QTest::newRow("products, one current row")
        << QStringLiteral("MProductDbView") << true << 1 << false << false << bothJpk << listWithRecord << false;
    QTest::newRow("currency ratings, one current row: no CSV export")
        << QStringLiteral("MCurrencyRatingDbView") << true << 1 << false << false << bothJpk
        << QStringList{"ADD", "EDIT", "DELETE", "SHOW_FILTER"} << false;
    // DEFAULT is enabled whether or not the current seller is the default one; only its checked
    // state follows isCurrentDefault.
    QTest::newRow("sellers, the default one current")
        << QStringLiteral("MSellerDbView") << true << 1 << true << false << bothJpk
        << QStringList{"ADD", "EDIT", "DELETE", "DEFAULT", "EXPORT_CSV", "SHOW_FILTER"} << true;
    QTest::newRow("sellers, another one current")
        << QStringLiteral("MSellerDbView") << true << 1 << false << false << bothJpk
        << QStringList{"ADD", "EDIT", "DELETE", "DEFAULT", "EXPORT_CSV", "SHOW_FILTER"} << false;
    // With two rows selected, the default closing text gets neither DEFAULT nor a checked mark.
    QTest::newRow("closing texts, the default one among two selected")
        << QStringLiteral("MEndTextDbView") << true << 2 << true << false << bothJpk << listOnly << false;
    QTest::newRow("closing texts, the default one current")
        << QStringLiteral("MEndTextDbView") << true << 1 << true << false << bothJpk
        << QStringList{"ADD", "EDIT", "DELETE", "DEFAULT", "EXPORT_CSV", "SHOW_FILTER"} << true;
    QTest::newRow("sales, nothing current") << sales << false << 0 << false << false << bothJpk << listOnly << false;
    QTest::newRow("sales, one current row") << sales << true << 1 << false << false << bothJpk << documentWithAll
                                            << false;
    // The current row clicked out of the selection: no document for the payment control.
    QTest::newRow("sales, a current row, none selected")
        << sales << true << 0 << false << false << bothJpk
        << QStringList{"ADD", "VIEW", "PRINT", "PRINT_PDF", "EXPORT_CSV", "EXPORT_JPK_FA", "EXPORT_JPK_VAT",
                       "SHOW_FILTER", "SET_SELECTED"}
        << false;
    // An open editor takes ADD and the record-changing operations from sales but keeps viewing,
    // printing, mailing, exports, SET_SELECTED and IS_PAYED.
    QTest::newRow("sales, one current row, editor open")
        << sales << true << 1 << false << true << bothJpk
        << QStringList{"VIEW", "PRINT", "PRINT_PDF", "SEND_MAIL_PDF", "EXPORT_CSV", "EXPORT_JPK_FA", "EXPORT_JPK_VAT",
                       "SHOW_FILTER", "SET_SELECTED", "IS_PAYED"}
        << false;
    // Three selected rows keep the operations that act on several documents, IS_PAYED among them,
    // and drop those that need a single record.
    QTest::newRow("sales, three rows")
        << sales << true << 3 << false << false << bothJpk
        << QStringList{"ADD", "VIEW", "PRINT", "PRINT_PDF", "EXPORT_CSV", "EXPORT_JPK_FA", "EXPORT_JPK_VAT",
                       "SHOW_FILTER", "SET_SELECTED", "IS_PAYED"}
        << false;
    // jpkShow = noJpk makes both JPK booleans false, so both JPK exports drop out of
    // documentWithAll.
    QTest::newRow("sales, one current row, JPK options off")
        << sales << true << 1 << false << false << noJpk
        << QStringList{"ADD", "VIEW", "EDIT", "DELETE", "COPY", "CORRECT", "DUPLICATE", "PRINT", "PRINT_PDF",
                       "SEND_MAIL_PDF", "EXPORT_CSV", "SHOW_FILTER", "SET_SELECTED", "IS_PAYED"}
        << false;
    // jpkShow = jpkFa = 1: 1 & jpkFa is 1 and 1 & jpkVat is 0, so only EXPORT_JPK_FA stays.
    QTest::newRow("sales, one current row, only JPK_FA shown")
        << sales << true << 1 << false << false << jpkFa
        << QStringList{"ADD", "VIEW", "EDIT", "DELETE", "COPY", "CORRECT", "DUPLICATE", "PRINT", "PRINT_PDF",
                       "SEND_MAIL_PDF", "EXPORT_CSV", "EXPORT_JPK_FA", "SHOW_FILTER", "SET_SELECTED", "IS_PAYED"}
        << false;
    // Without a current row the JPK option makes no difference, and the result is the plain
    // listOnly.
    QTest::newRow("sales, nothing current, only JPK_VAT shown")
        << sales << false << 0 << false << false << jpkVat << listOnly << false;
    // Purchases get no JPK export even with both options on.
    QTest::newRow("purchases, one current row: never JPK")
        << purchases << true << 1 << false << false << bothJpk
        << QStringList{"ADD", "VIEW", "EDIT", "DELETE", "COPY", "CORRECT", "DUPLICATE", "PRINT", "PRINT_PDF",
                       "SEND_MAIL_PDF", "EXPORT_CSV", "SHOW_FILTER", "SET_SELECTED", "IS_PAYED"}
        << false;
    // With the editor open and nothing current, even ADD is gone from purchases.
    QTest::newRow("purchases, nothing current, editor open")
        << purchases << false << 0 << false << true << bothJpk << QStringList{"EXPORT_CSV", "SHOW_FILTER"} << false;
    // These views have no current index at all and enable only their printing and mailing
    // operations, plus SHOW_FILTER for the VAT register.
    QTest::newRow("document preview") << QStringLiteral("MInvoicePrintPreview") << false << 0 << false << false
                                      << bothJpk << QStringList{"PRINT", "PRINT_PDF", "SEND_MAIL_PDF"} << false;
    QTest::newRow("VAT register") << QStringLiteral("MInvoiceRegisterView") << false << 0 << false << false << bothJpk
                                  << QStringList{"PRINT", "PRINT_PDF", "SHOW_FILTER"} << false;
    QTest::newRow("statement preview") << QStringLiteral("MInvoiceSetSelectedPrintPreview") << false << 0 << false
                                       << false << bothJpk << QStringList{"PRINT", "PRINT_PDF"} << false;
}

void TestEnabledOperations::rules()
{
    QFETCH(QString, viewName);
    QFETCH(bool, hasCurrentIndex);
    QFETCH(int, selectedRowCount);
    QFETCH(bool, isCurrentDefault);
    QFETCH(bool, editorOpen);
    QFETCH(int, jpkShow);
    QFETCH(QStringList, expectedEnabled);
    QFETCH(bool, expectedDefaultChecked);

    // The State is filled field by field from the row, and the flag column is split into jpkFaShow
    // and jpkVatShow.
    MEnabledOperations::State state;
    state.viewName = viewName;
    state.hasCurrentIndex = hasCurrentIndex;
    state.selectedRowCount = selectedRowCount;
    state.isCurrentDefault = isCurrentDefault;
    state.editorOpen = editorOpen;
    state.jpkFaShow = (jpkShow & jpkFa) != 0;
    state.jpkVatShow = (jpkShow & jpkVat) != 0;

    // enabled maps operation keys to bools; keys() gives the fixed order used to build both lists
    // below.
    const QMap<QString, bool> enabled = MEnabledOperations::enabled(state);
    QStringList actual;
    for (const QString& key : MEnabledOperations::keys()) {
        // A key missing from the map fails here, naming the key, instead of quietly reading as
        // false.
        QVERIFY2(enabled.contains(key), qPrintable(key));
        if (enabled.value(key))
            actual.append(key);
    }
    // Rebuilds the row's names in keys() order, so a row may list them in any order.
    QStringList expected;
    for (const QString& key : MEnabledOperations::keys()) {
        if (expectedEnabled.contains(key))
            expected.append(key);
    }
    // A listed name that is not a key, or one listed twice, shortens expected and fails here; for
    // example {"ADD","EDIT","EDIT"} gives 2 against 3.
    QCOMPARE(expected.size(), expectedEnabled.size());
    QCOMPARE(actual, expected);
    // With every key found above, equal sizes leave no room for an extra entry, provided keys()
    // holds each name once.
    QCOMPARE(enabled.size(), MEnabledOperations::keys().size());

    const QMap<QString, bool> checked = MEnabledOperations::checked(state);
    // checked must hold DEFAULT alone, whatever the view; its value is the row's expectation.
    QCOMPARE(checked.keys(), QStringList{QStringLiteral("DEFAULT")});
    QCOMPARE(checked.value(QStringLiteral("DEFAULT")), expectedDefaultChecked);
}

void TestEnabledOperations::lostDatabaseOffersOnlyReading_data()
{
    QTest::addColumn<QString>("viewName");
    QTest::addColumn<QStringList>("expectedEnabled");

    QTest::newRow("sales, one current row")
        << QStringLiteral("MInvoiceDbView_Sell")
        << QStringList{"VIEW", "PRINT", "PRINT_PDF", "SEND_MAIL_PDF", "EXPORT_CSV", "EXPORT_JPK_FA", "EXPORT_JPK_VAT",
                       "SHOW_FILTER", "SET_SELECTED"};
    QTest::newRow("sellers, the default one current")
        << QStringLiteral("MSellerDbView") << QStringList{"EXPORT_CSV", "SHOW_FILTER"};
    QTest::newRow("buyers, one current row") << QStringLiteral("MBuyerDbView") << QStringList{"EXPORT_CSV", "SHOW_FILTER"};
}

void TestEnabledOperations::lostDatabaseOffersOnlyReading()
{
    QFETCH(QString, viewName);
    QFETCH(QStringList, expectedEnabled);

    // Every other condition is as favourable as a rules row can make it, so what is missing is
    // taken away by databaseLost.
    MEnabledOperations::State state;
    state.viewName = viewName;
    state.hasCurrentIndex = true;
    state.selectedRowCount = 1;
    state.isCurrentDefault = true;
    state.jpkFaShow = true;
    state.jpkVatShow = true;
    state.databaseLost = true;

    const QMap<QString, bool> enabled = MEnabledOperations::enabled(state);
    QStringList actual;
    for (const QString& key : MEnabledOperations::keys()) {
        if (enabled.value(key))
            actual.append(key);
    }
    // Unlike rules, actual is compared directly, so each row must list its names in keys() order;
    // a key absent from the map reads as false here.
    QCOMPARE(actual, expectedEnabled);
}

INVOICE_TEST_MAIN(TestEnabledOperations)
#include "tst_enabledoperations.moc"
