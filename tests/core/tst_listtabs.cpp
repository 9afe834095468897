#include "MTestActiveWindow.h"
#include "MTestDatabase.h"
#include "MTestEnvironment.h"
#include "MTestKeys.h"
#include "MTestRecordList.h"
#include "core/MAppWnd.h"
#include "core/MListTab.h"
#include "editor/MInvoiceDlg.h"
#include "records/MRecordDbView.h"
#include "resources/MResources.h"
#include "views/MTabWidget.h"
#include "views/MTableView.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QPointer>
#include <QtTest>

#include <memory>

// The real list of every tab in the real main window: the names by which the window,
// the stored tabs and the drop targets know the view and its table, the drag
// toggle reaching that table, and the keys that turn from one list to another.
class TestListTabs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void listAnswersToItsNames_data();
    void listAnswersToItsNames();
    void turnedToByKeysTheListHasTheFocus_data();
    void turnedToByKeysTheListHasTheFocus();
    void listHasTheKeysAtStartAndAfterADialog();
    void enterOpensTheRowAsADoubleClickDoes_data();
    void enterOpensTheRowAsADoubleClickDoes();

private:
    QAction* dragDropAction() const;
    QAction* action(const QString& text) const;

    std::unique_ptr<MAppWnd> m_window;
};

void TestListTabs::initTestCase()
{
    initInvoiceResources();
    MAppWnd::initPaths();
    QVERIFY(MTestDatabase::build(MAppWnd::pathData + QStringLiteral("data/Invoice.db3")));
    MTestDatabase::insert(QStringLiteral("seller"), {{"firm", "Pierwszy"}});
    MTestDatabase::insert(QStringLiteral("product"), {{"name", "Pierwszy"}});
    MTestDatabase::insert(QStringLiteral("buyer"), {{"firm", "Nabywca Enter"}, {"city", "Lublin"}});
    MTestDatabase::insert(QStringLiteral("end_text"), {{"content", "Tekst otwarty klawiszem"}});
    MTestDatabase::insert(QStringLiteral("currency_rating"),
                          {{"bank_name", "NBP"}, {"id_currency_from", 1}, {"id_currency_to", 0},
                           {"rating_date", "2026-01-15"}, {"currency_amount_from", 1}, {"currency_value", 4.3125},
                           {"table_name", "009/A/NBP/2026"}});
    for (int kind : {0, 11})
        MTestDatabase::insert(QStringLiteral("invoice"), {{"invoice_kind", kind},
                                                          {"invoice_index", 1},
                                                          {"date_put", "2026-03-05 00:00:00"},
                                                          {"date_sell", "2026-03-05 00:00:00"},
                                                          {"date_pay", "2026-03-19 00:00:00"}});
    MTestDatabase::close();
    m_window.reset(new MAppWnd);
    QVERIFY(!m_window->hasEnded());
}

void TestListTabs::cleanup()
{
    delete m_window->findChild<MInvoiceDlg*>();
    while (m_window->tabMain()->count() > 0)
        delete m_window->tabMain()->widget(0);
}

QAction* TestListTabs::dragDropAction() const
{
    for (QAction* action : m_window->findChildren<QAction*>())
        if (action->text() == QStringLiteral("Przeciągnij i upuść"))
            return action;
    return nullptr;
}

QAction* TestListTabs::action(const QString& text) const
{
    for (QAction* action : m_window->findChildren<QAction*>())
        if (action->text() == text)
            return action;
    return nullptr;
}

void TestListTabs::listAnswersToItsNames_data()
{
    QTest::addColumn<int>("kind");

    QTest::newRow("sellers") << 2;
    QTest::newRow("buyers") << 3;
    QTest::newRow("products") << 4;
    QTest::newRow("closing texts") << 5;
    QTest::newRow("sales documents") << 7;
    QTest::newRow("purchase documents") << 8;
    QTest::newRow("currency ratings") << 10;
}

void TestListTabs::listAnswersToItsNames()
{
    QFETCH(int, kind);

    const MListTab* tab = MListTab::byKind(kind);
    QVERIFY(tab);
    MAppWnd::setOption(QStringLiteral("DRAG_AND_DROP"), QStringLiteral("0"));
    MRecordDbView* view = openListTab(m_window.get(), kind);
    QVERIFY(view);
    QCOMPARE(view->accessibleName(), tab->viewName);
    MTableView* table = view->tableView();
    QCOMPARE(table->accessibleName(), tab->tableName());
    QCOMPARE(m_window->indexOfTab(tab->viewName), m_window->tabMain()->currentIndex());
    // Stored as it is called, the tab comes back as the same list.
    QCOMPARE(MListTab::storedKinds(MAppWnd::option(QStringLiteral("TAB_MAIN_OPENED"))), QList<int>{kind});

    QAction* dragDrop = dragDropAction();
    QVERIFY(dragDrop);
    QVERIFY(!table->dragEnabled());
    dragDrop->trigger();
    QVERIFY(table->dragEnabled());
    dragDrop->trigger();
    QVERIFY(!table->dragEnabled());
}

void TestListTabs::turnedToByKeysTheListHasTheFocus_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("kind");

    QTest::newRow("Ctrl+Tab") << int(Qt::Key_Tab) << int(Qt::ControlModifier) << 4;
    QTest::newRow("Ctrl+Shift+Tab") << int(Qt::Key_Backtab) << int(Qt::ControlModifier | Qt::ShiftModifier) << 2;
}

// Sellers, buyers and products open, the buyers' list current with the focus: the key
// turns to the next or the previous tab, whose list Up and Down then move in.
void TestListTabs::turnedToByKeysTheListHasTheFocus()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, kind);

    for (int opened : {2, 3, 4, 3})
        QVERIFY(openListTab(m_window.get(), opened));
    m_window->show();
    QVERIFY(switchToWindow(m_window.get()));
    auto* buyers = qobject_cast<MRecordDbView*>(m_window->tabMain()->currentWidget());
    QVERIFY(buyers);
    QCOMPARE(QApplication::focusWidget(), buyers->tableView());

    QVERIFY(pressKey(Qt::Key(key), Qt::KeyboardModifiers(modifiers)));
    auto* turnedTo = qobject_cast<MRecordDbView*>(m_window->tabMain()->currentWidget());
    QVERIFY(turnedTo);
    QCOMPARE(turnedTo->accessibleName(), MListTab::byKind(kind)->viewName);
    QCOMPARE(QApplication::focusWidget(), turnedTo->tableView());
    QVERIFY(pressKey(Qt::Key_Down));
    QCOMPARE(turnedTo->tableView()->currentIndex().row(), 0);
}

// A start with the products' list stored as the current tab: the keys are in that list, on
// its first row, so that the commands act on it; after a dialog opened and closed by keys
// they are there again; Ctrl+A in the list without a current row, as after a deletion,
// gives it one, and the commands follow.
void TestListTabs::listHasTheKeysAtStartAndAfterADialog()
{
    for (int kind : {3, 4})
        QVERIFY(openListTab(m_window.get(), kind));
    m_window.reset();
    m_window.reset(new MAppWnd);
    QVERIFY(!m_window->hasEnded());
    m_window->show();
    QVERIFY(switchToWindow(m_window.get()));
    auto* products = qobject_cast<MRecordDbView*>(m_window->tabMain()->currentWidget());
    QVERIFY(products);
    QCOMPARE(products->accessibleName(), MListTab::byKind(4)->viewName);
    MTableView* list = products->tableView();
    QCOMPARE(QApplication::focusWidget(), list);
    QCOMPARE(list->currentIndex().row(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(action(QStringLiteral("Edytuj"))->isEnabled(), unreachableMilliseconds);

    const QString failure = actOnModal(
        QStringLiteral("Nowy..."),
        [] {
            if (pressKey(Qt::Key_P, Qt::AltModifier)
                && QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, unreachableMilliseconds))
                pressKey(Qt::Key_Return);
        },
        [](QWidget*) {
            pressKey(Qt::Key_Escape);
            return QString();
        });
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QCOMPARE(QApplication::focusWidget(), list);
    QCOMPARE(list->currentIndex().row(), 0);

    // A record dialog, which stays open without a loop of its own: "Dodaj", then Esc.
    action(QStringLiteral("Dodaj"))->trigger();
    QPointer<QWidget> dialog = QApplication::activeModalWidget();
    QVERIFY(dialog && switchToWindow(dialog));
    QVERIFY(pressKey(Qt::Key_Escape));
    QTRY_VERIFY_WITH_TIMEOUT(!dialog || !dialog->isVisible(), unreachableMilliseconds);
    QVERIFY(switchToWindow(m_window.get()));
    QCOMPARE(QApplication::focusWidget(), list);
    QCOMPARE(list->currentIndex().row(), 0);

    list->selectionModel()->clear();
    QTRY_VERIFY_WITH_TIMEOUT(!action(QStringLiteral("Edytuj"))->isEnabled(), unreachableMilliseconds);
    QVERIFY(pressKey(Qt::Key_A, Qt::ControlModifier));
    QCOMPARE(list->currentIndex().row(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(action(QStringLiteral("Edytuj"))->isEnabled(), unreachableMilliseconds);
}

namespace {

// Every text that the fields of `dialog` show.
QStringList fieldTexts(const QWidget* dialog)
{
    QStringList texts;
    for (const QLineEdit* field : dialog->findChildren<QLineEdit*>())
        texts << field->text();
    for (const QTextEdit* field : dialog->findChildren<QTextEdit*>())
        texts << field->toPlainText();
    for (const QPlainTextEdit* field : dialog->findChildren<QPlainTextEdit*>())
        texts << field->toPlainText();
    return texts;
}

} // namespace

void TestListTabs::enterOpensTheRowAsADoubleClickDoes_data()
{
    QTest::addColumn<int>("kind");
    // The record dialog that a double click runs, with a text that its record shows; or, for
    // the documents, the kind of the document that the editor opens.
    QTest::addColumn<QString>("dialogClass");
    QTest::addColumn<QString>("shownText");
    QTest::addColumn<int>("docKind");

    QTest::newRow("sellers") << 2 << "MSellerDlg" << "Pierwszy" << -1;
    QTest::newRow("buyers") << 3 << "MBuyerDlg" << "Nabywca Enter" << -1;
    QTest::newRow("products") << 4 << "MProductDlg" << "Pierwszy" << -1;
    QTest::newRow("closing texts") << 5 << "MEndTextDlg" << "Tekst otwarty klawiszem" << -1;
    QTest::newRow("currency ratings") << 10 << "MCurrencyRatingDlg" << "009/A/NBP/2026" << -1;
    QTest::newRow("sales documents") << 7 << "" << "" << 0;
    QTest::newRow("purchase documents") << 8 << "" << "" << 11;
}

// Enter on the current row of a list, which has the keys, opens that row as a double click
// on it does: the record in its dialog, the document in the editor.
void TestListTabs::enterOpensTheRowAsADoubleClickDoes()
{
    QFETCH(int, kind);
    QFETCH(QString, dialogClass);
    QFETCH(QString, shownText);
    QFETCH(int, docKind);

    MRecordDbView* view = openListTab(m_window.get(), kind);
    QVERIFY(view);
    m_window->show();
    QVERIFY(switchToWindow(m_window.get()));
    MTableView* list = view->tableView();
    QCOMPARE(QApplication::focusWidget(), list);
    if (!list->currentIndex().isValid())
        QVERIFY(pressKey(Qt::Key_Down));
    QCOMPARE(list->currentIndex().row(), 0);

    if (docKind >= 0) {
        QVERIFY(pressKey(Qt::Key_Return));
        auto* editor = m_window->findChild<MInvoiceDlg*>();
        QVERIFY(editor);
        QCOMPARE(editor->docKind(), docKind);
        return;
    }
    const QString failure = actOnModal(
        dialogClass, [] { pressKey(Qt::Key_Return); },
        [&](QWidget* modal) {
            QString wrong;
            if (QLatin1String(modal->metaObject()->className()) != dialogClass)
                wrong = QStringLiteral("opened %1").arg(modal->metaObject()->className());
            else if (!fieldTexts(modal).contains(shownText))
                wrong = QStringLiteral("shows %1").arg(fieldTexts(modal).join(QLatin1Char('|')));
            pressKey(Qt::Key_Escape);
            return wrong;
        });
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QCOMPARE(QApplication::focusWidget(), list);
}

INVOICE_TEST_MAIN(TestListTabs)
#include "tst_listtabs.moc"
