/*
 * Drives the statement of documents selected in an invoice list, end to end. Each test gets a
 * fresh home and main window from init, seeded with one seller, one buyer and three documents, and
 * cleanup tears them down. openList builds a list view, select marks rows by document id,
 * startDocSetSelected starts the statement, and waitForBox waits until the progress box has been
 * shown and then hidden; openStatement chains these and hands back the new tab. Tests read the
 * tab's text, or a PDF written through MFileDialog or MPrintDialog, whose automatic modes and next
 * choices are static settings the tests set and reset. The scratch tables and the count of live
 * statement widgets show that stopped or failed runs leave nothing behind.
 */
#include "MFreshHome.h"
#include "MTestActiveWindow.h"
#include "MTestDatabase.h"
#include "MTestDeniedRead.h"
#include "MTestEnvironment.h"
#include "MTestFullDisk.h"
#include "MTestModalWork.h"
#include "MTestPdf.h"
#include "core/MAppWnd.h"
#include "documents/MInvoiceDbView.h"
#include "printing/MDocTemplate.h"
#include "printing/MGenerateDlg.h"
#include "printing/MInvoiceSetSelectedPrintPreview.h"
#include "resources/MResources.h"
#include "views/MFileDialog.h"
#include "views/MMessageBox.h"
#include "views/MPrintDialog.h"
#include "views/MTabWidget.h"
#include "views/MTableView.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QItemSelectionModel>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>

#include <memory>

// The statement of the documents selected in a list, in the real event loop
// on the program's own database and template: the tab it opens, what the tab
// shows, stopping it, and printing it later.
class TestInvoiceStatement : public QObject
{
    Q_OBJECT

private slots:
    // Loads the invoice resources once, before any test runs.
    void initTestCase();
    // Builds a fresh home, window and seed data before every test, so that no test sees another's
    // documents, boxes or files.
    void init();
    // Tears down in the reverse order of init.
    void cleanup();

    // Rows for statementOpensItsTab: the list to open, the ids to select, the expected open name,
    // pieces that must appear in order, and pieces that must not appear.
    void statementOpensItsTab_data();
    void statementOpensItsTab();
    void summaryCountsWhatTheRegisterCounts();
    void stopLeavesNoTab();
    void pdfLaterUsesTheStoredRun();
    void shownStatementLeavesNoRun();
    void longStatementPages();
    void unwritablePdfIsReported();
    void printsOnTheChosenPrinter();
    void printToFileKeepsTheDialogsChoice();
    void fullDiskIsReportedAndLeavesNoPart_data();
    void fullDiskIsReportedAndLeavesNoPart();
    void stopDuringPdfWritesNothing();
    void nothingSelectedStartsNothing();
    void failedSelectionIsToldAndOpensNothing();

private:
    // Replaces any list view already open with a new one of the given kind, then shows it.
    void openList(int viewKind);
    // Selects whole rows by document id, failing the test if an id has no loaded row.
    void select(const QList<int>& ids);
    // True once a progress box under owner has been seen visible and then hidden, within
    // timeoutMs.
    bool waitForBox(QWidget* owner, int timeoutMs);
    // The main tab widget's current page, if it is a statement; null otherwise.
    MInvoiceSetSelectedPrintPreview* currentStatement() const;
    // Opens the statement of documents `ids` of list `viewKind` and waits for its tab.
    bool openStatement(int viewKind, const QList<int>& ids, MInvoiceSetSelectedPrintPreview** statement);

    // The home directory and database for one test; it is replaced in every init.
    std::unique_ptr<MFreshHome> m_home;
    // The main window whose tab widget receives the statements.
    std::unique_ptr<MAppWnd> m_wnd;
    // Owned here: openList deletes the previous view before making the next, and cleanup deletes
    // the last one.
    MInvoiceDbView* m_view = nullptr;
};

namespace {

// The text with the spaces that must not wrap (drawn as transparent apostrophes) as plain spaces.
QString readable(QString text)
{
    // For example, "80,00" drawn with an apostrophe in place of a space becomes "80,00", and
    // "1'000,00" becomes "1 000,00". simplified() also folds runs of whitespace, so pieces can be
    // matched across line breaks.
    return text.replace(QLatin1Char('\''), QLatin1Char(' ')).simplified();
}

// The statements prepared for a tab and not deleted yet.
int preparedStatements()
{
    // Counts every live widget in the application that casts to a statement, whether or not it
    // sits in a tab.
    int prepared = 0;
    for (QWidget* widget : QApplication::allWidgets())
        prepared += qobject_cast<MInvoiceSetSelectedPrintPreview*>(widget) ? 1 : 0;
    return prepared;
}

} // namespace

void TestInvoiceStatement::initTestCase()
{
    // Runs once for the whole class, not before each test.
    initInvoiceResources();
}

void TestInvoiceStatement::init()
{
    // Drops the message-box records left by the previous test, so each test sees only its own
    // boxes.
    MMessageBox::takeShown();
    m_home = std::make_unique<MFreshHome>();
    // The remaining steps need a valid home, so the test stops here if there is none.
    QVERIFY(m_home->isValid());
    m_wnd = std::make_unique<MAppWnd>();
    QVERIFY(!m_wnd->hasEnded());
    // The seller's number format yields the numbers the tests look for; invoice_index 1 with a May
    // 2014 date gives "FV 1/05/2014".
    MTestDatabase::insert(QStringLiteral("invoice_seller"),
                          {{"id", 1}, {"firm", QStringLiteral("Morva")}, {"nip", QStringLiteral("111-222-33-44")},
                           {"invoice_index_format_text", QStringLiteral("FV [nr]/[mm]/[rrrr]")}});
    MTestDatabase::insert(QStringLiteral("invoice_buyer"),
                          {{"id", 1}, {"firm", QStringLiteral("Alfa")}, {"nip", QStringLiteral("555-666-77-88")}});
    // 1 sale, 2 its correction, 3 an RR purchase.
    const QList<QVariantList> documents = {{1, 0, 0, 1, 80.0}, {2, 2, 1, 2, 100.0}, {3, 11, 0, 3, 300.0}};
    for (const QVariantList& d : documents) {
        const int id = d.at(0).toInt();
        // Dates follow the id: document 1 is dated 2014-05-11, document 2 is dated 2014-05-12, and
        // so on.
        MTestDatabase::insert(QStringLiteral("invoice"),
                              {{"id", id}, {"invoice_kind", d.at(1)}, {"id_parent_invoice", d.at(2)},
                               {"invoice_index", d.at(3)}, {"id_seller", 1}, {"id_seller_base", 1}, {"id_buyer", 1},
                               {"date_put", QStringLiteral("2014-05-1%1 00:00:00").arg(id)},
                               {"date_sell", QStringLiteral("2014-05-1%1 00:00:00").arg(id)}});
        const double netto = d.at(4).toDouble();
        // One VAT line per document at 23%. For example, a net of 80 gives 18,40 VAT and 98,40
        // gross.
        MTestDatabase::insert(QStringLiteral("invoice_summary_vat"),
                              {{"id_invoice", id}, {"id_vat", 24}, {"netto_price", netto},
                               {"vat_price", netto * 0.23}, {"brutto_price", netto * 1.23}});
    }
    // File dialogs answer without a user, taking the name set by setNextFileName.
    MFileDialog::setAutomatic(true);
}

void TestInvoiceStatement::cleanup()
{
    // The view and the window go before the default connection is removed, because Qt warns when a
    // connection that is still in use is removed.
    delete m_view;
    m_view = nullptr;
    m_wnd.reset();
    QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
    m_home.reset();
}

void TestInvoiceStatement::openList(int viewKind)
{
    // Deleting a null pointer does nothing, so the first call needs no check.
    delete m_view;
    m_view = new MInvoiceDbView(m_wnd.get(), nullptr, viewKind);
    m_view->initWidget();
    m_view->show();
    // afterInitWidget comes after show, in that order, so the view is built, shown and then
    // finished, and its rows are loaded before select looks them up.
    m_view->afterInitWidget();
}

void TestInvoiceStatement::select(const QList<int>& ids)
{
    MTableView* table = m_view->tableView();
    // Starts from an empty selection, so rows chosen earlier in the same test are not carried
    // over.
    table->selectionModel()->clearSelection();
    for (int id : ids) {
        const int row = m_view->loadedRowOfId(id);
        // QVERIFY2 returns only from this helper, so the caller carries on, and any rows already
        // selected stay selected.
        QVERIFY2(row >= 0, qPrintable(QStringLiteral("document %1 not listed").arg(id)));
        // Column 0 with the Rows flag selects the whole row.
        table->selectionModel()->select(table->model()->index(row, 0),
                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}

bool TestInvoiceStatement::waitForBox(QWidget* owner, int timeoutMs)
{
    // The box runs its own event loop inside the wait, so a timer watches it.
    bool seen = false;
    QTimer watch;
    // The lambda uses owner as its context, so the watch stops calling it once owner is destroyed.
    connect(&watch, &QTimer::timeout, owner, [owner, &seen]() {
        auto* box = owner->findChild<MGenerateDlg*>();
        if (box && box->isVisible())
            seen = true;
    });
    // The timer fires every 5 ms, often enough to catch a box that stays open only briefly.
    watch.start(5);
    QElapsedTimer elapsed;
    elapsed.start();
    while (elapsed.elapsed() < timeoutMs) {
        // qWait runs events for 20 ms, which lets the timer fire and the work go on.
        QTest::qWait(20);
        auto* box = owner->findChild<MGenerateDlg*>();
        // A box that was never seen visible does not count, so a box that is hidden before work
        // starts does not end the wait early.
        if (seen && box && !box->isVisible())
            return true;
    }
    // A timeout returns false; it is the caller that fails the test.
    return false;
}

bool TestInvoiceStatement::openStatement(int viewKind, const QList<int>& ids,
                                         MInvoiceSetSelectedPrintPreview** statement)
{
    // The same steps as statementOpensItsTab, without its tab-count check.
    openList(viewKind);
    select(ids);
    m_view->startDocSetSelected();
    // Both waits must succeed: the box must close, and then a statement must become the current
    // tab.
    if (!waitForBox(m_view, unreachableMilliseconds)
        || !QTest::qWaitFor([this]() { return currentStatement() != nullptr; }, unreachableMilliseconds))
        return false;
    *statement = currentStatement();
    return true;
}

MInvoiceSetSelectedPrintPreview* TestInvoiceStatement::currentStatement() const
{
    // The newest statement becomes the current tab, so tests read it from there.
    return qobject_cast<MInvoiceSetSelectedPrintPreview*>(m_wnd->tabMain()->currentWidget());
}

void TestInvoiceStatement::statementOpensItsTab_data()
{
    QTest::addColumn<int>("viewKind");
    QTest::addColumn<QList<int>>("ids");
    QTest::addColumn<QString>("openName");
    QTest::addColumn<QStringList>("inOrder");
    QTest::addColumn<QStringList>("absent");

    // The correction counts as 100 - 80 = 20 net, 4,60 VAT.
    QTest::newRow("sales with a correction")
        << 7 << QList<int>{1, 2} << "INVOICE_SELL"
        << QStringList{"ZESTAWIENIE WYBRANYCH DOKUMENTÓW", "Sprzedawca", "Nabywca", "FV 1/05/2014", "Morva",
                       "NIP: 111-222-33-44", "Alfa", "NIP: 555-666-77-88", "80,00", "FV 2/05/2014", "20,00",
                       "4,60", "Podsumowanie"}
        << QStringList{"FV 3/05/2014"};
    // Purchase document 3: 300,00 net at 23% gives 69,00 VAT.
    QTest::newRow("purchases") << 8 << QList<int>{3} << "INVOICE_BUY"
                               << QStringList{"ZESTAWIENIE WYBRANYCH DOKUMENTÓW", "Nabywca", "Sprzedawca",
                                              "FV 3/05/2014", "Morva", "Alfa", "300,00", "69,00", "Podsumowanie"}
                               << QStringList{"FV 1/05/2014"};
}

void TestInvoiceStatement::statementOpensItsTab()
{
    QFETCH(int, viewKind);
    QFETCH(QList<int>, ids);
    QFETCH(QString, openName);
    QFETCH(QStringList, inOrder);
    QFETCH(QStringList, absent);

    openList(viewKind);
    select(ids);
    // The count is taken before the start, so the check after it shows that exactly one tab was
    // added.
    const int tabsBefore = m_wnd->tabMain()->count();
    m_view->startDocSetSelected();
    QVERIFY(waitForBox(m_view, unreachableMilliseconds));
    QTRY_COMPARE(m_wnd->tabMain()->count(), tabsBefore + 1);

    MInvoiceSetSelectedPrintPreview* statement = currentStatement();
    QVERIFY(statement);
    QCOMPARE(m_wnd->tabMain()->tabText(m_wnd->tabMain()->currentIndex()),
             QStringLiteral("Zestawienie wybranych dokumentów"));
    QCOMPARE(statement->docTemplatePreview()->getDocOpenName(), openName);
    const QString text = readable(statement->docTemplatePreview()->getTextEdit()->toPlainText());
    // at moves past each match, so every piece must appear after the one before it. For example,
    // "80,00" must come after "Alfa".
    int at = 0;
    for (const QString& piece : inOrder) {
        const int found = text.indexOf(piece, at);
        QVERIFY2(found >= 0, qPrintable(piece + QStringLiteral(" missing after ") + QString::number(at) + ": " + text));
        at = found + piece.size();
    }
    for (const QString& piece : absent)
        QVERIFY2(!text.contains(piece), qPrintable(piece));
    // A successful statement shows no message box.
    QVERIFY(MMessageBox::takeShown().isEmpty());
    // Disconnecting everything reports whether anything was still connected.
    QVERIFY(!QObject::disconnect(m_view->findChild<QTimer*>(QStringLiteral("jobTimer")), &QTimer::timeout, nullptr,
                                 nullptr));
}

void TestInvoiceStatement::summaryCountsWhatTheRegisterCounts()
{
    // 4 a pro-forma of 1 000,00 net, 5 a cancelled invoice of 500,00 net, both at 23 %.
    const QList<QVariantList> documents = {{4, 1, 0, 1000.0}, {5, 0, 1, 500.0}};
    for (const QVariantList& d : documents) {
        const int id = d.at(0).toInt();
        MTestDatabase::insert(QStringLiteral("invoice"),
                              {{"id", id}, {"invoice_kind", d.at(1)}, {"is_cancelled", d.at(2)}, {"invoice_index", id},
                               {"id_seller", 1}, {"id_seller_base", 1}, {"id_buyer", 1},
                               {"date_put", QStringLiteral("2014-05-20 00:00:00")},
                               {"date_sell", QStringLiteral("2014-05-20 00:00:00")}});
        const double netto = d.at(3).toDouble();
        MTestDatabase::insert(QStringLiteral("invoice_summary_vat"),
                              {{"id_invoice", id}, {"id_vat", 24}, {"netto_price", netto},
                               {"vat_price", netto * 0.23}, {"brutto_price", netto * 1.23}});
    }
    MInvoiceSetSelectedPrintPreview* statement = nullptr;
    QVERIFY(openStatement(7, {1, 4, 5}, &statement));
    // The lines of the tables are images, each an object character in the text.
    const QString text =
        readable(statement->docTemplatePreview()->getTextEdit()->toPlainText().remove(QChar::ObjectReplacementCharacter));
    // The text is split at the summary heading: the list comes before it and the summary after it.
    const int summary = text.indexOf(QStringLiteral("Podsumowanie w/g stawek VAT"));
    QVERIFY2(summary > 0, qPrintable(text));
    // All three are listed; the summary holds the sale alone: 80,00 + 18,40 = 98,40.
    for (const char* listed : {"80,00", "1 000,00", "230,00", "500,00", "115,00"})
        QVERIFY2(text.left(summary).contains(QLatin1String(listed)), qPrintable(QLatin1String(listed) + QStringLiteral(": ") + text));
    const QString summed = text.mid(summary);
    QVERIFY2(summed.contains(QStringLiteral("23% 80,00 18,40 98,40")), qPrintable(summed));
    // The note counts the documents left out by kind: 2 of the 3 selected, one of each kind.
    QVERIFY2(summed.contains(QStringLiteral("Podsumowanie nie obejmuje 2 z 3 zaznaczonych dokumentów, których nie "
                                            "ujmuje rejestr VAT (faktury proforma, duplikaty, rachunki i faktury RR: 1, "
                                            "dokumenty anulowane: 1).")),
             qPrintable(summed));
    // Not the sum of all three: 80,00 + 1 000,00 + 500,00 = 1 580,00 net, 363,40 VAT.
    for (const char* absent : {"1 000,00", "500,00", "1 580,00", "363,40"})
        QVERIFY2(!summed.contains(QLatin1String(absent)), qPrintable(QLatin1String(absent) + QStringLiteral(": ") + summed));
}

void TestInvoiceStatement::stopLeavesNoTab()
{
    openList(7);
    select({1, 2});
    const int tabsBefore = m_wnd->tabMain()->count();
    // Counting the statement widgets that exist beforehand lets the check after the stop ignore
    // statements opened in other ways.
    const int prepared = preparedStatements();
    // The box runs its own loop: its stop is clicked from within it.
    MTestModalWork stop(
        QStringLiteral("the statement's box"), [this]() -> QWidget* { return m_view->findChild<MGenerateDlg*>(); },
        [](QWidget* box) { box->findChild<QPushButton*>()->click(); });
    // The scratch table's row count before the run, compared again after the stop.
    const int runsBefore = MTestDatabase::count(QStringLiteral("__invoice_vat_summary_id"));
    m_view->startDocSetSelected();
    // waitDone reports whether the box appeared and the click was made while its loop was running.
    QVERIFY(stop.waitDone());
    // The run's next tick, after the box has closed, drops the stopped statement.
    QTRY_COMPARE_WITH_TIMEOUT(preparedStatements(), prepared, unreachableMilliseconds);
    QCOMPARE(m_wnd->tabMain()->count(), tabsBefore);
    // The stopped statement's figures go with it.
    QTRY_COMPARE(MTestDatabase::count(QStringLiteral("__invoice_vat_summary_id")), runsBefore);
    // The detail table is expected to be empty, not merely back to its earlier count.
    QCOMPARE(MTestDatabase::count(QStringLiteral("__invoice_vat_summary")), 0);
    // The box still exists as a child of the view, but it is hidden.
    QVERIFY(!m_view->findChild<MGenerateDlg*>()->isVisible());
}

void TestInvoiceStatement::pdfLaterUsesTheStoredRun()
{
    MInvoiceSetSelectedPrintPreview* statement = nullptr;
    QVERIFY(openStatement(7, {2}, &statement));

    // The documents change after the statement: its print keeps the figures of then.
    QVERIFY(MTestDatabase::exec(QStringLiteral("UPDATE invoice_summary_vat SET netto_price = 999 WHERE id_invoice = 2")));
    // A second statement, of document 1, runs after the first. Its run must not change what the
    // first one prints.
    select({1});
    m_view->startDocSetSelected();
    QVERIFY(waitForBox(m_view, unreachableMilliseconds));
    // The new statement is a different widget and has become the current tab.
    QTRY_VERIFY(currentStatement() && currentStatement() != statement);

    // No extension is given; the file is read back with .pdf added.
    const QString fileName = m_home->path() + QStringLiteral("/zestawienie");
    MFileDialog::setNextFileName(fileName);
    // The PDF box belongs to the statement, not the view, so the wait watches the statement.
    statement->startDocPrintPdf();
    QVERIFY(waitForBox(statement, unreachableMilliseconds));
    const QString text = readable(MTestPdf::pageTexts(fileName + QStringLiteral(".pdf")).join(QLatin1Char(' ')));
    QVERIFY2(text.contains(QStringLiteral("FV 2/05/2014")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("20,00")), qPrintable(text));
    QVERIFY2(!text.contains(QStringLiteral("FV 1/05/2014")), qPrintable(text));
    QVERIFY2(!text.contains(QStringLiteral("919,00")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Sprzedawca")), qPrintable(text));
}

// A statement's figures are stored only until its pages are laid out: with
// two statements open the scratch tables are empty, and each statement still
// saves its own documents.
void TestInvoiceStatement::shownStatementLeavesNoRun()
{
    MInvoiceSetSelectedPrintPreview* first = nullptr;
    QVERIFY(openStatement(7, {1}, &first));
    // Both scratch tables are empty again after the first statement has been laid out.
    QCOMPARE(MTestDatabase::count(QStringLiteral("__invoice_vat_summary_id")), 0);
    QCOMPARE(MTestDatabase::count(QStringLiteral("__invoice_vat_summary")), 0);
    select({2});
    m_view->startDocSetSelected();
    QVERIFY(waitForBox(m_view, unreachableMilliseconds));
    QTRY_VERIFY(currentStatement() && currentStatement() != first);
    QCOMPARE(MTestDatabase::count(QStringLiteral("__invoice_vat_summary_id")), 0);
    QCOMPARE(MTestDatabase::count(QStringLiteral("__invoice_vat_summary")), 0);

    const struct
    {
        MInvoiceSetSelectedPrintPreview* statement;
        const char* number;
        const char* other;
    } shown[] = {{first, "FV 1/05/2014", "FV 2/05/2014"}, {currentStatement(), "FV 2/05/2014", "FV 1/05/2014"}};
    for (const auto& each : shown) {
        // The pointer difference gives the entry's index, so the files are zestawienie_0 and
        // zestawienie_1.
        const QString fileName = m_home->path() + QStringLiteral("/zestawienie_") + QString::number(&each - shown);
        MFileDialog::setNextFileName(fileName);
        each.statement->startDocPrintPdf();
        QVERIFY(waitForBox(each.statement, unreachableMilliseconds));
        const QString text = readable(MTestPdf::pageTexts(fileName + QStringLiteral(".pdf")).join(QLatin1Char(' ')));
        QVERIFY2(text.contains(QLatin1String(each.number)), qPrintable(text));
        QVERIFY2(!text.contains(QLatin1String(each.other)), qPrintable(text));
    }
    // Printing from the stored figures adds no rows to the scratch table.
    QCOMPARE(MTestDatabase::count(QStringLiteral("__invoice_vat_summary_id")), 0);
}

// A statement over several pages: each page ends in its number of all, starts its
// documents under the heading and is full when more documents follow.
void TestInvoiceStatement::longStatementPages()
{
    QList<int> ids;
    // Documents 10 to 59 make 50 sales. Their dates step one day for every two ids: ids 10 and 11
    // fall on 2014-06-01, and id 59 on 2014-06-25.
    for (int id = 10; id < 60; ++id) {
        MTestDatabase::insert(QStringLiteral("invoice"),
                              {{"id", id}, {"invoice_kind", 0}, {"invoice_index", id}, {"id_seller", 1},
                               {"id_seller_base", 1}, {"id_buyer", 1},
                               {"date_put", QStringLiteral("2014-06-%1 00:00:00").arg(1 + (id - 10) / 2, 2, 10, QLatin1Char('0'))},
                               {"date_sell", QStringLiteral("2014-06-01 00:00:00")}});
        // The amounts grow with the id. For example, id 10 has 100,00 net and 23,00 VAT.
        MTestDatabase::insert(QStringLiteral("invoice_summary_vat"),
                              {{"id_invoice", id}, {"id_vat", 24}, {"netto_price", 10.0 * id},
                               {"vat_price", 2.3 * id}, {"brutto_price", 12.3 * id}});
        ids.append(id);
    }
    openList(7);
    select(ids);
    m_view->startDocSetSelected();
    // Fifty documents take longer than the usual wait, so the timeout is raised to 60000 ms.
    QVERIFY(waitForBox(m_view, 60000));
    QTRY_VERIFY(currentStatement());
    const QString fileName = m_home->path() + QStringLiteral("/dlugie");
    MFileDialog::setNextFileName(fileName);
    currentStatement()->startDocPrintPdf();
    QVERIFY(waitForBox(currentStatement(), 60000));

    const QStringList pages = MTestPdf::pageTexts(fileName + QStringLiteral(".pdf"));
    QVERIFY2(pages.size() >= 2, qPrintable(pages.join(QStringLiteral(" | "))));
    // Captures the document number from each "FV n/06/2014" on a page.
    const QRegularExpression number(QStringLiteral("FV (\\d+)/06/2014"));
    QList<int> printed;
    QList<int> perPage;
    for (int page = 0; page < pages.size(); ++page) {
        const QString text = readable(pages.at(page));
        // Each page must end with its own number and the total, for example "Strona 1 z 3" on the
        // first of three pages.
        QVERIFY2(text.endsWith(QStringLiteral("Strona %1 z %2").arg(page + 1).arg(pages.size())), qPrintable(text));
        perPage.append(0);
        // Each match appends its number to printed and raises the current page's count.
        for (auto match = number.globalMatch(text); match.hasNext(); ++perPage.last())
            printed.append(match.next().captured(1).toInt());
        if (perPage.last() > 0)
            QVERIFY2(text.indexOf(QStringLiteral("Rodzaj")) < text.indexOf(number), qPrintable(text));
    }
    // All 50 numbers appear, in id order, with none repeated or missing across pages.
    QCOMPARE(printed, ids);
    // The tab shows the pages the PDF has.
    QCOMPARE(currentStatement()->pageCount(), pages.size());
    // Each page that is followed by a page with documents must hold at least two documents. The
    // loop stops at the first following page that has none.
    for (int page = 0; page + 1 < perPage.size() && perPage.at(page + 1) > 0; ++page)
        QVERIFY2(perPage.at(page) >= 2, qPrintable(QStringLiteral("page %1: %2 documents").arg(page + 1).arg(perPage.at(page))));
}

void TestInvoiceStatement::unwritablePdfIsReported()
{
    MInvoiceSetSelectedPrintPreview* statement = nullptr;
    QVERIFY(openStatement(7, {1}, &statement));
    // Drops any boxes shown while the statement opened, so the count below sees only the print's
    // box.
    MMessageBox::takeShown();

    // The folders in this path are not created, so writing the file must fail.
    const QString fileName = m_home->path() + QStringLiteral("/nie/ma/folderu.pdf");
    MFileDialog::setNextFileName(fileName);
    statement->startDocPrintPdf();
    QVERIFY(waitForBox(statement, unreachableMilliseconds));
    const auto shown = MMessageBox::takeShown();
    QCOMPARE(shown.size(), 1);
    // The failure must be told in a single box that names the file.
    QVERIFY2(shown.first().text.contains(fileName), qPrintable(shown.first().text));
    QVERIFY(!QFile::exists(fileName));
}

void TestInvoiceStatement::printsOnTheChosenPrinter()
{
    MInvoiceSetSelectedPrintPreview* statement = nullptr;
    QVERIFY(openStatement(8, {3}, &statement));

    const QDir folder(m_home->path() + QStringLiteral("/printed"));
    QVERIFY(folder.mkpath(QStringLiteral(".")));
    // The print dialog answers by itself and writes each print into folder, to the printer named
    // next.
    MPrintDialog::setAutomatic(true);
    MPrintDialog::takeShown();
    MPrintDialog::setPrintFolder(folder.path());
    MPrintDialog::setNextPrinterName(QStringLiteral("Biuro"));
    statement->startDocPrint();
    // The result is kept, and the dialog settings are reset before QVERIFY, which returns early on
    // failure and would otherwise leave them set for later tests.
    const bool ended = waitForBox(statement, unreachableMilliseconds);
    MPrintDialog::setPrintFolder(QString());
    MPrintDialog::setAutomatic(false);
    QVERIFY(ended);
    // Exactly one dialog was shown, the printer settings dialog.
    QCOMPARE(MPrintDialog::takeShown(), QStringList{QStringLiteral("Ustawienia drukarki")});
    // One print gives exactly one file in the folder.
    QCOMPARE(folder.entryList(QDir::Files), QStringList{QStringLiteral("print-1.pdf")});
    const QString text = readable(MTestPdf::pageTexts(folder.filePath(QStringLiteral("print-1.pdf"))).join(' '));
    QVERIFY2(text.contains(QStringLiteral("FV 3/05/2014")), qPrintable(text));
    QVERIFY2(text.indexOf(QStringLiteral("Nabywca")) < text.indexOf(QStringLiteral("Sprzedawca")), qPrintable(text));
    // 300,00 net at 23% is 369,00 gross.
    QVERIFY2(text.contains(QStringLiteral("369,00")), qPrintable(text));
}

// "Drukuj do pliku (PDF)" in the printer dialog: the statement goes to the chosen
// file as many times as chosen.
void TestInvoiceStatement::printToFileKeepsTheDialogsChoice()
{
    MInvoiceSetSelectedPrintPreview* statement = nullptr;
    QVERIFY(openStatement(8, {3}, &statement));
    MMessageBox::takeShown();

    const QString fileName = m_home->path() + QStringLiteral("/zestawienie.pdf");
    MPrintDialog::setAutomatic(true);
    // The 2 here gives the two pages checked below: a one-page statement printed twice.
    MPrintDialog::setNextPrintToFile(fileName, 2, 0, 0);
    statement->startDocPrint();
    const bool ended = waitForBox(statement, unreachableMilliseconds);
    MPrintDialog::setAutomatic(false);
    QVERIFY(ended);

    QVERIFY(MMessageBox::takeShown().isEmpty());
    const QStringList pages = MTestPdf::pageTexts(fileName);
    // The statement of one document fits one page, so two pages mean two copies.
    QCOMPARE(pages.size(), 2);
    for (const QString& page : pages)
        QVERIFY2(readable(page).contains(QStringLiteral("FV 3/05/2014")), qPrintable(page));
}

void TestInvoiceStatement::fullDiskIsReportedAndLeavesNoPart_data()
{
    // Runs the same check twice: once by PDF export and once by printing to a file from the print
    // dialog.
    QTest::addColumn<bool>("printToFile");
    QTest::newRow("PDF") << false;
    QTest::newRow("print to file") << true;
}

// The statement's file runs out of space: told with its name and the reason,
// nothing cut short is left and an older file of its name is kept.
void TestInvoiceStatement::fullDiskIsReportedAndLeavesNoPart()
{
    QFETCH(bool, printToFile);

    const QString folder = m_home->path() + QStringLiteral("/pelny");
    MTestFullDisk disk(folder, 8);
    // Skips, rather than fails, where the small file system cannot be mounted.
    if (!disk.isMounted())
        QSKIP("A small file system cannot be mounted here.");
    const QString fileName = folder + QStringLiteral("/zestawienie.pdf");
    // An older file of the same name is placed first, and it must survive the failed write.
    QVERIFY(disk.holdOlderFile(QStringLiteral("zestawienie.pdf")));

    MInvoiceSetSelectedPrintPreview* statement = nullptr;
    QVERIFY(openStatement(7, {1}, &statement));
    MMessageBox::takeShown();

    if (printToFile) {
        MPrintDialog::setAutomatic(true);
        MPrintDialog::setNextPrintToFile(fileName, 1, 0, 0);
        statement->startDocPrint();
    } else {
        MFileDialog::setNextFileName(fileName);
        statement->startDocPrintPdf();
    }
    const bool ended = waitForBox(statement, unreachableMilliseconds);
    // Reset before the check, as in printsOnTheChosenPrinter; on the PDF path, setting false does
    // nothing harmful.
    MPrintDialog::setAutomatic(false);
    QVERIFY(ended);

    const auto shown = MMessageBox::takeShown();
    QCOMPARE(shown.size(), 1);
    // One box, marked critical, with exactly the text MTestFullDisk builds for this file.
    QCOMPARE(shown.first().icon, QMessageBox::Critical);
    QCOMPARE(shown.first().text, MTestFullDisk::message(fileName));
    // The files on the disk match the ones there before the write: the older file is kept and no
    // partial file is added.
    QCOMPARE(disk.files(), disk.before());
}

void TestInvoiceStatement::stopDuringPdfWritesNothing()
{
    MInvoiceSetSelectedPrintPreview* statement = nullptr;
    QVERIFY(openStatement(7, {1, 2}, &statement));

    // The job timer is found before the print starts, so it can be watched after the stop.
    const QTimer* job = statement->findChild<QTimer*>(QString(), Qt::FindDirectChildrenOnly);
    QVERIFY(job);
    MTestModalWork stop(
        QStringLiteral("the statement's PDF box"), [statement]() -> QWidget* { return statement->findChild<MGenerateDlg*>(); },
        [](QWidget* box) { box->findChild<QPushButton*>()->click(); });
    const QString fileName = m_home->path() + QStringLiteral("/przerwane.pdf");
    MFileDialog::setNextFileName(fileName);
    statement->startDocPrintPdf();
    QVERIFY(stop.waitDone());
    // The run comes after the box has closed and lays out nothing; the job's next tick, due
    // after it, stops the job's timer.
    QTRY_VERIFY_WITH_TIMEOUT(!job->isActive(), unreachableMilliseconds);
    QVERIFY(statement->docTemplatePrint()->isDocAborted());
    // The job is marked both aborted and generated, so it will not run again.
    QVERIFY(statement->docTemplatePrint()->isDocGenerated());
    QVERIFY(!QFile::exists(fileName));
    QVERIFY(MMessageBox::takeShown().isEmpty());
}

void TestInvoiceStatement::nothingSelectedStartsNothing()
{
    openList(7);
    // Clears the selection explicitly, even though the new view should start with none.
    m_view->tableView()->selectionModel()->clearSelection();
    const int runs = MTestDatabase::count(QStringLiteral("__invoice_vat_summary_id"));
    const int prepared = preparedStatements();
    // Nothing is waited for, because a statement started with no selection must not even be
    // prepared.
    m_view->startDocSetSelected();
    // The box and the tab come only from a statement prepared at once.
    QCOMPARE(preparedStatements(), prepared);
    QCOMPARE(MTestDatabase::count(QStringLiteral("__invoice_vat_summary_id")), runs);
    // The box exists as a child of the view but was never shown.
    QVERIFY(!m_view->findChild<MGenerateDlg*>()->isVisible());
}

// The statement that selects the documents refused: a box names the failure, and no statement
// shows a summary of nothing as if it were the selection's.
void TestInvoiceStatement::failedSelectionIsToldAndOpensNothing()
{
    openList(7);
    select({1, 2});
    const int tabsBefore = m_wnd->tabMain()->count();
    const int runs = MTestDatabase::count(QStringLiteral("__invoice_vat_summary_id"));
    const int prepared = preparedStatements();
    {
        // The denial lives only inside this block, so the database reads normally again before the
        // checks below.
        const MTestDeniedRead denied(QStringLiteral("invoice"), QStringLiteral("id_seller_base"));
        QVERIFY(denied.isActive());
        m_view->startDocSetSelected();
    }
    const QList<MMessageBox::Shown> shown = MMessageBox::takeShown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].icon, QMessageBox::Critical);
    QCOMPARE(shown[0].title, QStringLiteral("Zestawienie wybranych dokumentów"));
    // Only the start of the text is compared; the rest of the message may vary.
    QVERIFY2(shown[0].text.startsWith(QStringLiteral("Nie można przygotować zestawienia: błąd bazy danych (kod 23)")),
             qPrintable(shown[0].text));
    QCOMPARE(preparedStatements(), prepared);
    QVERIFY(!m_view->findChild<MGenerateDlg*>()->isVisible());
    QCOMPARE(m_wnd->tabMain()->count(), tabsBefore);
    // A failed selection leaves the scratch table's row count unchanged.
    QCOMPARE(MTestDatabase::count(QStringLiteral("__invoice_vat_summary_id")), runs);
}

INVOICE_TEST_MAIN(TestInvoiceStatement)
#include "tst_invoicestatement.moc"
