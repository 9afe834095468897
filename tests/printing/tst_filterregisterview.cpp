/*
 * Drives the register filter in the real main window over a fresh home's database, which init
 * seeds with three sellers and three invoices, and checks what the filter reads from and writes to
 * the options. Each test opens the register through the toolbar and the modal chooser with
 * openRegister. It then acts on the filter panel by widgets, keys or mouse, and inspects the
 * panel's getters, the stored options or the run rows that a computation writes. showRegister
 * watches a progress dialog come and go before it reads the laid-out text. init and cleanup build
 * and tear down the home and the window around every test, so no test sees another test's options
 * or rows.
 */
#include "MFreshHome.h"
#include "MTestActiveWindow.h"
#include "MTestClicks.h"
#include "MTestDatabase.h"
#include "MTestEnvironment.h"
#include "MTestKeys.h"
#include "MTestModalWork.h"
#include "core/MAppWnd.h"
#include "data/program/MOptions.h"
#include "printing/MDocTemplate.h"
#include "printing/MFilterRegisterView.h"
#include "printing/MGenerateDlg.h"
#include "printing/MInvoiceRegisterPrintPreview.h"
#include "printing/MInvoiceRegisterView.h"
#include "resources/MResources.h"
#include "views/MFileDialog.h"
#include "views/MItemRoles.h"
#include "views/MMessageBox.h"
#include "views/MPrintDialog.h"
#include "views/MSelectListModel.h"
#include "views/MTabWidget.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QListView>
#include <QPushButton>
#include <QSqlDatabase>
#include <QTabBar>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <functional>
#include <memory>

// The register filter in the register tab of the real main window, on the
// program's own database in a fresh home: what it reads from the options, what
// it stores and when, the runs it computes, and "Pokaż" clicked.
class TestFilterRegisterView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void readsTheStoredOptions_data();
    void readsTheStoredOptions();
    void storesOptionsOnlyAtAComputation();
    void missingHeaderSeller();
    void computationListsTheCheckedSellers();
    void showComputesTheRegisterAndANewTabRemembersTheFilter();
    void sellerTickedByKeyGivesTheRegister_data();
    void sellerTickedByKeyGivesTheRegister();
    void noTickedSellerIsToldAndComputesNothing_data();
    void noTickedSellerIsToldAndComputesNothing();

private:
    // Opens the register as the user does, "Otwórz" and the tile "Rejestr VAT",
    // and returns the tab's filter panel.
    MFilterRegisterView* openRegister();
    // Closes the register tab with its close button on the tab bar.
    void closeRegister();
    MInvoiceRegisterView* registerTab() const;
    QStringList checkedIds(MFilterRegisterView* view) const;
    // Presses "Pokaż" by `press` and returns the text of the register laid out, once the
    // progress box has come and gone; empty when no register came.
    QString showRegister(const std::function<void()>& press);
    static void setOptions(const QString& from, const QString& to, const QString& base, const QString& docs);
    static QStringList storedOptions();

    std::unique_ptr<MFreshHome> m_home;
    std::unique_ptr<MAppWnd> m_wnd;
};

namespace {

// Option names under which the filter stores its start date, end date, header seller id and the
// comma-separated ids of the ticked document sellers; setOptions and storedOptions both use this
// order.
const QString keyFrom = QStringLiteral("FILTER_INVOICE_REGISTER_DATE_FROM");
const QString keyTo = QStringLiteral("FILTER_INVOICE_REGISTER_DATE_TO");
const QString keyBase = QStringLiteral("FILTER_INVOICE_REGISTER_ID_SELLER_BASE");
const QString keyDocs = QStringLiteral("FILTER_INVOICE_REGISTER_ID_SELLER_BASE_DOC");

// Returns the first row of the list's model whose display text equals text exactly, or an invalid
// index when none matches, because value(0) on an empty list gives a default index.
QModelIndex tileNamed(QListView* list, const QString& text)
{
    const QModelIndexList found =
        list->model()->match(list->model()->index(0, 0), Qt::DisplayRole, text, 1, Qt::MatchExactly);
    return found.value(0);
}

// Inserts an invoice whose seller and header seller are both seller, dated datePut for putting and
// selling, with one VAT summary row at id_vat 24 whose gross is net plus VAT, so 100 and 23 give
// 123.
void addInvoice(int id, int seller, const QString& datePut, double netto, double vat)
{
    MTestDatabase::insert(QStringLiteral("invoice"), {{"id", id}, {"invoice_kind", 0}, {"id_seller_base", seller},
                                                       {"id_seller", seller}, {"invoice_index", id},
                                                       {"date_put", datePut}, {"date_sell", datePut}});
    MTestDatabase::insert(QStringLiteral("invoice_summary_vat"),
                          {{"id_invoice", id}, {"id_vat", 24}, {"netto_price", netto}, {"vat_price", vat},
                           {"brutto_price", netto + vat}});
}

} // namespace

void TestFilterRegisterView::initTestCase()
{
    initInvoiceResources();
}

void TestFilterRegisterView::init()
{
    // Empties the message boxes recorded by an earlier test, so a test that expects none sees only
    // its own.
    MMessageBox::takeShown();
    m_home = std::make_unique<MFreshHome>();
    QVERIFY(m_home->isValid());
    m_wnd = std::make_unique<MAppWnd>();
    QVERIFY(!m_wnd->hasEnded());
    QVERIFY(waitForActiveWindow(m_wnd.get()));
    // Seeds sellers 1 to 3 as "Firma 1" to "Firma 3", each also as an invoice seller; the filter
    // lists them as "1. Firma 1" and so on.
    for (int id = 1; id <= 3; ++id) {
        MTestDatabase::insert(QStringLiteral("seller"), {{"id", id}, {"firm", QStringLiteral("Firma %1").arg(id)}});
        MTestDatabase::insert(QStringLiteral("invoice_seller"),
                              {{"id", id}, {"firm", QStringLiteral("Firma %1").arg(id)},
                               {"invoice_index_format_text", QStringLiteral("FV [nr]/[rrrr]")}});
    }
    // In May 2024 by the second seller; in June by the second; in May by the third.
    addInvoice(1, 2, QStringLiteral("2024-05-10 09:00:00"), 100, 23);
    // Gross amounts come to 123, 492 and 1230, which the register tests look for or rule out as
    // text.
    addInvoice(2, 2, QStringLiteral("2024-06-03 09:00:00"), 400, 92);
    addInvoice(3, 3, QStringLiteral("2024-05-20 09:00:00"), 1000, 230);
    MOptions::setOption(QStringLiteral("FILTER_SHOW_INVOICE_REGISTER_VIEW"), QStringLiteral("1"));
    // Clears the four filter options, so a test starts with no dates and no sellers unless it
    // stores its own before opening the register.
    setOptions(QString(), QString(), QString(), QString());
}

void TestFilterRegisterView::cleanup()
{
    // Teardown runs in reverse order: first the window, then the default database connection, then
    // the fresh home.
    m_wnd.reset();
    QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
    m_home.reset();
}

void TestFilterRegisterView::setOptions(const QString& from, const QString& to, const QString& base,
                                        const QString& docs)
{
    MOptions::setOption(keyFrom, from);
    MOptions::setOption(keyTo, to);
    MOptions::setOption(keyBase, base);
    MOptions::setOption(keyDocs, docs);
}

QStringList TestFilterRegisterView::storedOptions()
{
    return {MOptions::option(keyFrom), MOptions::option(keyTo), MOptions::option(keyBase), MOptions::option(keyDocs)};
}

// Returns the first register tab in the main tab widget, or null when none is open; closeRegister
// waits for that null.
MInvoiceRegisterView* TestFilterRegisterView::registerTab() const
{
    MTabWidget* tabs = m_wnd->tabMain();
    for (int index = 0; index < tabs->count(); ++index) {
        if (auto* tab = qobject_cast<MInvoiceRegisterView*>(tabs->widget(index)))
            return tab;
    }
    return nullptr;
}

MFilterRegisterView* TestFilterRegisterView::openRegister()
{
    QToolButton* button = toolBarButton(m_wnd.get(), QStringLiteral("Otwórz"));
    if (!button)
        return nullptr;
    // The chooser runs its own loop: its tile is double-clicked from within it, once shown.
    const auto tileOf = [](QWidget* chooser) {
        auto* list = chooser ? chooser->findChild<QListView*>() : nullptr;
        const QModelIndex tile = list ? tileNamed(list, QStringLiteral("Rejestr VAT")) : QModelIndex();
        return tile.isValid() && list->visualRect(tile).isValid() ? list->visualRect(tile).center() : QPoint(-1, -1);
    };
    MTestModalWork choose(
        QStringLiteral("the chooser"),
        [tileOf]() -> QWidget* {
            // The chooser counts as found only once its tile can be clicked, so the work never
            // double-clicks a tile that is not laid out.
            auto* chooser = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            return tileOf(chooser).x() >= 0 ? chooser : nullptr;
        },
        [tileOf](QWidget* chooser) {
            doubleClickAt(chooser->findChild<QListView*>()->viewport(), tileOf(chooser));
            // If the double-click left the chooser open, rejecting it ends its modal loop so that
            // the click on the button can return.
            if (QApplication::activeModalWidget() == chooser)
                static_cast<QDialog*>(chooser)->reject();
        });
    QTest::mouseClick(button, Qt::LeftButton);
    MInvoiceRegisterView* tab = registerTab();
    // Gives null when the work never ran, no register tab opened, or the tab did not become
    // current.
    if (!choose.done() || !tab || m_wnd->tabMain()->currentWidget() != tab)
        return nullptr;
    return tab->findChild<MFilterRegisterView*>();
}

void TestFilterRegisterView::closeRegister()
{
    MTabWidget* tabs = m_wnd->tabMain();
    const int index = tabs->indexOf(registerTab());
    // QVERIFY in this void helper returns only from the helper; the caller checks
    // QTest::currentTestFailed afterwards.
    QVERIFY(index >= 0);
    QWidget* close = tabs->tabBar()->tabButton(index, QTabBar::RightSide);
    QVERIFY(close);
    QTest::mouseClick(close, Qt::LeftButton);
    // Waits, because the tab may leave the tab widget only after the click's events are handled.
    QTRY_VERIFY(!registerTab());
}

QStringList TestFilterRegisterView::checkedIds(MFilterRegisterView* view) const
{
    // Collects the Value of each row whose State is Checked, in row order, so a stored "1,3" reads
    // back as {"1", "3"}.
    QStringList ids;
    const QAbstractItemModel* model = view->findChild<QListView*>()->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        if (index.data(ItemRole::State).toInt() == CheckItemState::Checked)
            ids << index.data(ItemRole::Value).toString();
    }
    return ids;
}

void TestFilterRegisterView::readsTheStoredOptions_data()
{
    QTest::addColumn<QString>("storedFrom");
    QTest::addColumn<QString>("storedBase");
    QTest::addColumn<QDate>("dateFrom");
    QTest::addColumn<int>("idSellerBase");
    QTest::addColumn<QString>("comboText");

    // Today is taken when the rows are built. An empty or non-ISO start date, such as "1.05.2024",
    // is expected to fall back to today, and an empty header seller to id 0 with an empty combo
    // text.
    const QDate today = QDate::currentDate();
    QTest::newRow("every option stored") << "2024-05-01" << "2" << QDate(2024, 5, 1) << 2 << "2. Firma 2";
    QTest::newRow("empty start date is today, no header seller") << "" << "" << today << 0 << "";
    QTest::newRow("unreadable start date is today") << "1.05.2024" << "3" << today << 3 << "3. Firma 3";
}

void TestFilterRegisterView::readsTheStoredOptions()
{
    QFETCH(QString, storedFrom);
    QFETCH(QString, storedBase);
    // The end date and the document sellers are the same in every row, so only the start date and
    // the header seller vary.
    setOptions(storedFrom, QStringLiteral("2024-05-31"), storedBase, QStringLiteral("1,3"));
    MFilterRegisterView* view = openRegister();
    QVERIFY(view);
    QTEST(view->dateFrom(), "dateFrom");
    QCOMPARE(view->dateTo(), QDate(2024, 5, 31));
    QCOMPARE(view->datePrint(), QDate::currentDate());
    QTEST(view->idSellerBase(), "idSellerBase");
    QTEST(view->findChild<QComboBox*>()->currentText(), "comboText");
    QCOMPARE(checkedIds(view), (QStringList{"1", "3"}));
}

void TestFilterRegisterView::storesOptionsOnlyAtAComputation()
{
    MFilterRegisterView* view = openRegister();
    QVERIFY(view);
    auto edits = view->findChildren<QDateEdit*>();
    QCOMPARE(edits.size(), 3);
    // The three date edits are taken in child order as start, end and print date, which the
    // getters below confirm.
    edits.at(0)->setDate(QDate(2024, 2, 1));
    edits.at(1)->setDate(QDate(2024, 2, 29));
    edits.at(2)->setDate(QDate(2024, 1, 15));
    // Index 3 gives header seller 3, as the check below shows; index 0 is the empty entry.
    view->findChild<QComboBox*>()->setCurrentIndex(3);
    auto* model = qobject_cast<MSelectListModel*>(view->findChild<QListView*>()->model());
    QVERIFY(model);
    // No sellers are stored, so clicking rows 0 and 1 ticks sellers 1 and 2.
    model->itemClicked(model->index(0, 0));
    model->itemClicked(model->index(1, 0));

    QCOMPARE(view->dateFrom(), QDate(2024, 2, 1));
    QCOMPARE(view->datePrint(), QDate(2024, 1, 15));
    QCOMPARE(view->idSellerBase(), 3);
    QCOMPARE(storedOptions(), (QStringList{"", "", "", ""}));

    QVERIFY(view->buildRegisterData() > 0);
    // Only a computation stores the four options, and the print date is not among them.
    QCOMPARE(storedOptions(), (QStringList{"2024-02-01", "2024-02-29", "3", "1,2"}));
}

void TestFilterRegisterView::missingHeaderSeller()
{
    // Seller 9 is not among the seeded three. The combo falls back to its first entry, yet
    // idSellerBase still answers 9 until a computation stores 0.
    setOptions(QString(), QString(), QStringLiteral("9"), QString());
    MFilterRegisterView* view = openRegister();
    QVERIFY(view);
    QCOMPARE(view->findChild<QComboBox*>()->currentIndex(), 0);
    QCOMPARE(view->idSellerBase(), 9);
    view->buildRegisterData();
    QCOMPARE(MOptions::option(keyBase), QStringLiteral("0"));
}

void TestFilterRegisterView::computationListsTheCheckedSellers()
{
    setOptions(QStringLiteral("2024-05-01"), QStringLiteral("2024-05-31"), QString(), QStringLiteral("1,3"));
    MFilterRegisterView* view = openRegister();
    QVERIFY(view);
    // Reads a run's rows in the summary table as "invoice|vat text|gross", one string per row.
    const QString runRows =
        QStringLiteral("SELECT id_invoice, vat_text, brutto FROM __invoice_vat_summary WHERE id = %1 ORDER BY id_invoice");

    // With sellers 1 and 3 ticked in May, seller 1 has no invoices, so only invoice 3 comes, with
    // 1000 + 230 = 1230 gross.
    const int thirdSeller = view->buildRegisterData();
    QCOMPARE(MTestDatabase::rows(runRows.arg(thirdSeller)), QStringList{"3|23%|1230"});

    auto* model = qobject_cast<MSelectListModel*>(view->findChild<QListView*>()->model());
    // Ticking seller 2 adds its May invoice 1 (100 + 23 = 123) but not its June invoice 2; each
    // computation returns a larger run id than the one before.
    model->itemClicked(model->index(1, 0));
    const int withSecond = view->buildRegisterData();
    QVERIFY(withSecond > thirdSeller);
    QCOMPARE(MOptions::option(keyDocs), QStringLiteral("1,2,3"));
    QCOMPARE(MTestDatabase::rows(runRows.arg(withSecond)), (QStringList{"1|23%|123", "3|23%|1230"}));

    // Unticks every ticked row, so the next computation stores an empty seller list and writes no
    // rows for its run.
    for (int row = 0; row < 3; ++row) {
        if (model->index(row, 0).data(ItemRole::State).toInt() == CheckItemState::Checked)
            model->itemClicked(model->index(row, 0));
    }
    const int noneChecked = view->buildRegisterData();
    QVERIFY(noneChecked > withSecond);
    QCOMPARE(MOptions::option(keyDocs), QString());
    QCOMPARE(MTestDatabase::rows(runRows.arg(noneChecked)), QStringList());
}

// A user's first register: the seller chosen with the keys, a document seller
// ticked with the mouse, the period set, "Pokaż" clicked; the register is laid
// out from the period's documents, and a register tab opened after this one was
// closed comes back with the same filter.
void TestFilterRegisterView::showComputesTheRegisterAndANewTabRemembersTheFilter()
{
    MFilterRegisterView* view = openRegister();
    QVERIFY(view);
    QVERIFY(view->isVisible());

    auto* combo = view->findChild<QComboBox*>();
    combo->setFocus();
    // From the empty first entry, two Down keys reach the second seller.
    QTest::keyClick(combo, Qt::Key_Down);
    QTest::keyClick(combo, Qt::Key_Down);
    QCOMPARE(combo->currentText(), QStringLiteral("2. Firma 2"));

    auto* list = view->findChild<QListView*>();
    const QModelIndex second = list->model()->index(1, 0);
    // Waits for the row to be laid out, because a click on an invalid rect would miss it.
    QTRY_VERIFY(list->visualRect(second).isValid());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualRect(second).center());
    QCOMPARE(checkedIds(view), QStringList{"2"});

    auto edits = view->findChildren<QDateEdit*>();
    QCOMPARE(edits.size(), 3);
    edits.at(0)->setDate(QDate(2024, 5, 1));
    edits.at(1)->setDate(QDate(2024, 5, 31));
    // Nothing is stored before "Pokaż", even though the filter has changed.
    QCOMPARE(storedOptions(), (QStringList{"", "", "", ""}));

    QPushButton* show = pushButtonNamed(view, QStringLiteral("Pokaż"));
    QVERIFY(show);
    const QString text = showRegister([show] { QTest::mouseClick(show, Qt::LeftButton); });
    QVERIFY2(text.contains(QStringLiteral("REJESTR VAT")), qPrintable(text));
    // Only the May document of the second seller: not its June one, not the third seller's.
    QVERIFY2(text.contains(QStringLiteral("123,00")), qPrintable(text));
    // 492,00 is the June invoice's gross and 230,00 is the third seller's VAT, so their absence
    // shows that both the period and the seller were filtered.
    QVERIFY2(!text.contains(QStringLiteral("492,00")), qPrintable(text));
    QVERIFY2(!text.contains(QStringLiteral("230,00")), qPrintable(text));
    QCOMPARE(storedOptions(), (QStringList{"2024-05-01", "2024-05-31", "2", "2"}));

    closeRegister();
    // A failed QVERIFY in closeRegister returns only from closeRegister, so the test stops here
    // itself.
    if (QTest::currentTestFailed())
        return;
    MFilterRegisterView* reopened = openRegister();
    QVERIFY(reopened);
    // A new panel carries nothing over from the old one, so every value below comes from the
    // options stored at "Pokaż".
    QVERIFY(reopened != view);
    QCOMPARE(reopened->findChild<QComboBox*>()->currentText(), QStringLiteral("2. Firma 2"));
    QCOMPARE(reopened->idSellerBase(), 2);
    QCOMPARE(checkedIds(reopened), QStringList{"2"});
    QCOMPARE(reopened->dateFrom(), QDate(2024, 5, 1));
    QCOMPARE(reopened->dateTo(), QDate(2024, 5, 31));
    const auto reopenedEdits = reopened->findChildren<QDateEdit*>();
    QCOMPARE(reopenedEdits.at(0)->date(), QDate(2024, 5, 1));
    QCOMPARE(reopenedEdits.at(1)->date(), QDate(2024, 5, 31));
    QVERIFY(MMessageBox::takeShown().isEmpty());
}

QString TestFilterRegisterView::showRegister(const std::function<void()>& press)
{
    MInvoiceRegisterView* tab = registerTab();
    bool boxSeen = false;
    // Polls every 10 ms whether the progress dialog is visible and latches boxSeen, because the
    // dialog can come and go while press is still running.
    QTimer watch;
    connect(&watch, &QTimer::timeout, this, [&] {
        auto* box = tab->findChild<MGenerateDlg*>();
        boxSeen = boxSeen || (box && box->isVisible());
    });
    watch.start(10);
    press();
    auto* preview = tab->findChild<MInvoiceRegisterPrintPreview*>();
    MDocTemplate* shown = preview->docTemplatePreview();
    // The && order looks the dialog up only after it has been seen; done is false unless the
    // dialog, its closing and the generated document all come within unreachableMilliseconds.
    const bool done = QTest::qWaitFor(
        [&] { return boxSeen && !tab->findChild<MGenerateDlg*>()->isVisible() && shown->isDocGenerated(); },
        unreachableMilliseconds);
    // Returns empty when the wait timed out or the preview has no page, so the callers' contains
    // checks fail and print the text.
    return done && preview->pageCount() >= 1 ? shown->getTextEdit()->toPlainText() : QString();
}

void TestFilterRegisterView::sellerTickedByKeyGivesTheRegister_data()
{
    QTest::addColumn<int>("key");

    QTest::newRow("Space") << int(Qt::Key_Space);
    QTest::newRow("Enter") << int(Qt::Key_Return);
}

// The sellers' list reached by Tab, the second seller ticked by a key, "Pokaż" pressed by
// Space: the register of May lists the second seller's May document, 100,00 net at 23 %,
// that is 23,00 VAT and 123,00 gross, and nothing of the third seller (1 000,00 net).
void TestFilterRegisterView::sellerTickedByKeyGivesTheRegister()
{
    QFETCH(int, key);
    // No document sellers are stored, so the list starts with none ticked.
    setOptions(QStringLiteral("2024-05-01"), QStringLiteral("2024-05-31"), QString(), QString());
    MFilterRegisterView* view = openRegister();
    QVERIFY(view);
    // The chooser closed, the window manager gives the keys back to the main window.
    QVERIFY(switchToWindow(m_wnd.get()));
    auto* list = view->findChild<QListView*>();
    QVERIFY(tabTo(list));
    // Tab lands on the list with its first row current but not ticked.
    QCOMPARE(list->currentIndex().data().toString(), QStringLiteral("1. Firma 1"));
    QVERIFY(pressKey(Qt::Key_Down));
    QCOMPARE(list->currentIndex().data().toString(), QStringLiteral("2. Firma 2"));
    // Both Space and Return tick the current row, as the two data rows check.
    QVERIFY(pressKey(Qt::Key(key)));
    QCOMPARE(checkedIds(view), QStringList{"2"});

    QVERIFY(tabTo(pushButtonNamed(view, QStringLiteral("Pokaż"))));
    const QString text = showRegister([] { pressKey(Qt::Key_Space); });
    QVERIFY2(text.contains(QStringLiteral("REJESTR VAT")), qPrintable(text));
    for (const char* amount : {"100,00", "23,00", "123,00"})
        QVERIFY2(text.contains(QLatin1String(amount)), qPrintable(text));
    QVERIFY2(!text.contains(QStringLiteral("230,00")), qPrintable(text));
    QCOMPARE(MOptions::option(keyDocs), QStringLiteral("2"));
    QVERIFY(MMessageBox::takeShown().isEmpty());
}

void TestFilterRegisterView::noTickedSellerIsToldAndComputesNothing_data()
{
    QTest::addColumn<QString>("job");

    QTest::newRow("Pokaż") << "show";
    QTest::newRow("PDF") << "pdf";
    QTest::newRow("Drukuj") << "print";
}

// With no seller ticked there is no register to show, print or save: the tab says so instead of
// laying out a register of no document, computes no run and asks for no file or printer.
void TestFilterRegisterView::noTickedSellerIsToldAndComputesNothing()
{
    QFETCH(QString, job);
    setOptions(QStringLiteral("2024-05-01"), QStringLiteral("2024-05-31"), QString(), QString());
    MFilterRegisterView* view = openRegister();
    QVERIFY(view);
    // Counts the run ids before and after, so a run computed by any job would show as a change.
    const QString runs = QStringLiteral("SELECT COUNT(*) FROM __invoice_vat_summary_id");
    const QVariant runsBefore = MTestDatabase::value(runs);
    const QString pdf = m_home->path() + QStringLiteral("/rejestr.pdf");
    // Queues the name that the next file dialog call returns; a job that asked for a file would
    // use it up.
    MFileDialog::setNextFileName(pdf);

    QVERIFY(switchToWindow(m_wnd.get()));
    // Each row starts one job: "Pokaż" by key, or the tab's PDF or print start called directly.
    if (job == QLatin1String("show")) {
        QVERIFY(tabTo(pushButtonNamed(view, QStringLiteral("Pokaż"))));
        QVERIFY(pressKey(Qt::Key_Space));
    } else if (job == QLatin1String("pdf")) {
        registerTab()->startDocPrintPdf();
    } else {
        registerTab()->startDocPrint();
    }
    const QList<MMessageBox::Shown> shown = MMessageBox::takeShown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first().text, QStringLiteral("Nie wybrano sprzedawcy"));
    QCOMPARE(MTestDatabase::value(runs), runsBefore);
    QVERIFY(!QFile::exists(pdf));
    // The name queued for a file dialog is still there, and no printer was asked for.
    QCOMPARE(MFileDialog::getSaveFileName(nullptr, QString()), pdf);
    QCOMPARE(MPrintDialog::takeShown(), QStringList());
}

INVOICE_TEST_MAIN(TestFilterRegisterView)
#include "tst_filterregisterview.moc"
