#include "MFreshHome.h"
#include "MTestActiveWindow.h"
#include "MTestDatabase.h"
#include "MTestEnvironment.h"
#include "core/MAppWnd.h"
#include "data/program/MDbStartReads.h"
#include "documents/MInvoiceDbView.h"
#include "documents/MInvoicePaymentDlg.h"
#include "resources/MResources.h"
#include "views/MDbFileGuard.h"
#include "views/MFilterDbView.h"
#include "views/MItemRoles.h"
#include "views/MMessageBox.h"
#include "views/MSqlQueryTreeModel.h"
#include "views/MTabWidget.h"
#include "views/MTableView.h"

#include <QApplication>
#include <QAbstractButton>
#include <QCryptographicHash>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QSemaphore>
#include <QSqlDatabase>
#include <QTreeView>
#include <QtTest>


#include <algorithm>
#include <atomic>
#include <memory>

namespace {

const QString uncheckedOption = QStringLiteral("FILTER_TREE_UNCHECKED_INVOICE_SELL_DB_VIEW");
// The bills ("Rachunek", kind 9) unchecked in the sales list's tree.
const QString uncheckedBills = QStringLiteral("2,9");

// Releases the held reads when the window's wait note is shown, from inside the waiting write.
class MReleaseOnShow : public QObject
{
public:
    MReleaseOnShow(QSemaphore* gate, QLabel* note)
        : m_gate(gate)
        , m_note(note)
    {
        note->installEventFilter(this);
    }
    QStringList shownTexts;
    QList<QRect> shownPlaces;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_note && event->type() == QEvent::Show) {
            shownTexts.append(m_note->text());
            shownPlaces.append(m_note->geometry());
            m_gate->release(100);
        }
        return false;
    }

private:
    QSemaphore* m_gate;
    QLabel* m_note;
};

QByteArray fileHash(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1)
                                          : QByteArray();
}

// The button or check box of `parent` with the text `text`, or null.
QAbstractButton* buttonOf(QWidget* parent, const QString& text)
{
    for (QAbstractButton* button : parent->findChildren<QAbstractButton*>()) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

} // namespace

// The first start of a day: the window with its lists is there while the check
// and the day's copy run beside it, and the filter trees fill when their counts come.
// Later a list told to reload without a document counts its tree beside the window
// too, and a write of the window stops such a count instead of waiting for it.
class TestStartReads : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void windowAndListComeBeforeTheChecks();
    void writeWaitsForTheChecksWithANote();
    void documentSavedWhileCountingKeepsItsEntries();
    void damagedFileFoundBesideTheWindowTakesNoWrite();
    void treeCountedBesideAfterAnAction_data();
    void treeCountedBesideAfterAnAction();
    void treeFollowsAnActionWithoutCounting_data();
    void treeFollowsAnActionWithoutCounting();
    void writeStopsATreeCountAndGoesOn();
    void refreshWhileCountingKeepsTheKeysOfEntriesToCome();
    void salesTabOpenedLaterCountsItsTreeBeside();
    void reloadCountsOnlyWhatChanged_data();
    void reloadCountsOnlyWhatChanged();
    void writeStopsOnlyTheReadUnderWay();
    void countedInPartsIsTheWholeTree();

private:
    QString dbFile() const { return MAppWnd::pathData + QStringLiteral("data/Invoice.db3"); }
    QString dailyCopy() const
    {
        return MAppWnd::pathData + QStringLiteral("data/backup/Invoice_")
            + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".db3");
    }
    // A database of a few documents with the sales list as the open tab, its tree switched on
    // with the bills unchecked; the day's copy still to be made.
    void prepareDatabase(const QString& unchecked = uncheckedBills);
    // A start with every start read held until `m_gate` is released.
    void startHeld();
    // A start whose reads have ended with the tree shown; from then on every read beside
    // the window is held until `m_gate` is released, or it is told to stop.
    void startThenHoldCounts();
    // Writes a kind's name again, unchanged: the journal of the documents cannot tell which
    // documents that touched, so the next reload counts the whole tree again.
    void rewriteKind();
    // With document 1 selected, deletes it or marks it cancelled in payment control.
    void doAction(const QString& action);
    MInvoiceDbView* salesList() const { return qobject_cast<MInvoiceDbView*>(m_window->tabMain()->currentWidget()); }
    QList<int> listedIds() const;
    MFilterDbView* panel() const { return m_window->findChild<MFilterDbView*>(); }
    QStandardItemModel* treeModel() const
    {
        auto* tree = panel()->findChild<QTreeView*>(QStringLiteral("filterTree"));
        return qobject_cast<QStandardItemModel*>(tree->model());
    }
    // The tree item under `group` whose value is `value`, or null.
    QStandardItem* treeItem(const QString& group, const QString& value) const;
    // Every item of the tree as "label|state", each before its children, indented by its level.
    QStringList treeDump(QStandardItem* parent = nullptr, int level = 0) const;

    std::unique_ptr<MFreshHome> m_home;
    std::unique_ptr<MAppWnd> m_window;
    QSemaphore m_gate;
    std::atomic<int> m_countsHeld{0};
    // The held reads that were told to stop while held.
    std::atomic<int> m_countsStopped{0};
};

void TestStartReads::initTestCase()
{
    initInvoiceResources();
}

void TestStartReads::init()
{
    m_home = std::make_unique<MFreshHome>();
    QVERIFY(m_home->isValid());
    m_gate.acquire(m_gate.available());
    m_countsHeld = 0;
    m_countsStopped = 0;
    MMessageBox::takeShown();
}

void TestStartReads::cleanup()
{
    m_gate.release(100);
    m_window.reset();
    MDbStartReads::setBeforeWork(nullptr);
    MTestDatabase::close();
    m_home.reset();
}

void TestStartReads::prepareDatabase(const QString& unchecked)
{
    {
        MAppWnd first;
        QVERIFY(!first.hasEnded());
        first.loadTab(7, true);
        first.saveTabs();
    }
    const QString columns = QStringLiteral("INSERT INTO invoice (id, id_parent_invoice, id_seller_base, invoice_kind, "
                                           "is_payed, is_cancelled, date_put, date_pay, date_sell, time_create, "
                                           "time_modify) VALUES ");
    QVERIFY(MTestDatabase::exec(columns + QStringLiteral("(1, 0, 1, 0, 0, 0, '2023-01-10', '2000-01-01', '', 0, 0)")));
    QVERIFY(MTestDatabase::exec(columns + QStringLiteral("(2, 0, 1, 9, 1, 0, '2024-03-01', '2000-01-01', '', 0, 0)")));
    QVERIFY(MTestDatabase::exec(columns + QStringLiteral("(3, 0, 1, 0, 1, 0, '2024-03-02', '2000-01-01', '', 0, 0)")));
    MAppWnd::setOption(QStringLiteral("FILTER_TREE_SWITCH_INVOICE_SELL_DB_VIEW"), QStringLiteral("1"));
    MAppWnd::setOption(uncheckedOption, unchecked);
    MTestDatabase::close();
    QFile::remove(dailyCopy());
}

void TestStartReads::startHeld()
{
    // Held at most as long as a test waits for anything; cleanup() lets them all go.
    MDbStartReads::setBeforeWork([this](const std::atomic<bool>*) { m_gate.tryAcquire(1, unreachableMilliseconds); });
    m_window = std::make_unique<MAppWnd>();
    QVERIFY(!m_window->hasEnded());
    // As after the splash; a note on a hidden window is never shown.
    m_window->show();
}

void TestStartReads::startThenHoldCounts()
{
    m_window = std::make_unique<MAppWnd>();
    QVERIFY(!m_window->hasEnded());
    m_window->show();
    QTRY_VERIFY(!MDbStartReads::active());
    QVERIFY(treeItem(QStringLiteral("3"), QStringLiteral("2023")));
    MDbStartReads::setBeforeWork([this](const std::atomic<bool>* stop) {
        ++m_countsHeld;
        QElapsedTimer held;
        held.start();
        while (!m_gate.tryAcquire(1, 5) && held.elapsed() < unreachableMilliseconds) {
            if (stop && stop->load()) {
                ++m_countsStopped;
                return;
            }
        }
    });
}

void TestStartReads::rewriteKind()
{
    QVERIFY(MTestDatabase::exec(QStringLiteral("UPDATE invoice_kind SET basic_form = basic_form WHERE id = 9")));
}

void TestStartReads::doAction(const QString& action)
{
    MInvoiceDbView* list = salesList();
    QVERIFY(list);
    list->tableView()->selectRowAt(list->rowOfId(1, true));
    QCOMPARE(list->currentId(), 1);
    if (action == QLatin1String("delete")) {
        MMessageBox::setNextAnswer(QMessageBox::Yes);
        list->doDocDelete();
    } else {
        list->doIsPayed();
        auto* dialog = m_window->findChild<MInvoicePaymentDlg*>();
        QVERIFY(dialog);
        QAbstractButton* cancelled = buttonOf(dialog, QStringLiteral("Anulowane"));
        QAbstractButton* ok = buttonOf(dialog, QStringLiteral("OK"));
        QVERIFY(cancelled && ok);
        cancelled->setChecked(true);
        QTest::mouseClick(ok, Qt::LeftButton);
    }
    // Only the delete's question was asked; no error.
    for (const MMessageBox::Shown& box : MMessageBox::takeShown())
        QVERIFY2(box.icon == QMessageBox::Warning, qPrintable(box.text));
}

QList<int> TestStartReads::listedIds() const
{
    QList<int> ids;
    const QAbstractItemModel* model = salesList()->tableView()->model();
    for (int row = 0; row < model->rowCount(); ++row)
        ids << model->index(row, 0).data().toInt();
    std::sort(ids.begin(), ids.end());
    return ids;
}

QStringList TestStartReads::treeDump(QStandardItem* parent, int level) const
{
    QStringList lines;
    if (!parent)
        parent = treeModel()->invisibleRootItem();
    for (int row = 0; row < parent->rowCount(); ++row) {
        QStandardItem* item = parent->child(row);
        lines << QString(level, QLatin1Char(' ')) + item->text() + QLatin1Char('|')
                + item->data(ItemRole::State).toString();
        lines << treeDump(item, level + 1);
    }
    return lines;
}

QStandardItem* TestStartReads::treeItem(const QString& group, const QString& value) const
{
    QStandardItemModel* model = treeModel();
    for (int row = 0; model && row < model->rowCount(); ++row) {
        QStandardItem* top = model->item(row);
        if (top->data(ItemRole::Value).toString() != group)
            continue;
        for (int child = 0; child < top->rowCount(); ++child)
            if (top->child(child)->data(ItemRole::Value).toString() == value)
                return top->child(child);
    }
    return nullptr;
}

void TestStartReads::windowAndListComeBeforeTheChecks()
{
    prepareDatabase();
    startHeld();

    // The reads are held: the window is built with its list, the tree waits for its counts.
    QVERIFY(MDbStartReads::active());
    QVERIFY(!QFileInfo::exists(dailyCopy()));
    auto* table = m_window->tabMain()->currentWidget()->findChild<MTableView*>();
    QVERIFY(table && table->model());
    // The stored filter already holds back the bill.
    QCOMPARE(table->model()->rowCount(), 2);
    QCOMPARE(treeModel()->rowCount(), 0);

    // A refresh meanwhile (its writes wait for the reads) keeps the stored tree state that the
    // empty tree cannot show.
    MReleaseOnShow release(&m_gate, m_window->findChild<QLabel*>(QStringLiteral("startReadsNote")));
    QTest::mouseClick(panel()->findChild<QPushButton*>(QStringLiteral("refreshButton")), Qt::LeftButton);
    QCOMPARE(MAppWnd::option(uncheckedOption), uncheckedBills);
    QCOMPARE(MTestDatabase::value(QStringLiteral("SELECT content FROM _options WHERE id = '") + uncheckedOption
                                  + QStringLiteral("'")).toString(),
             uncheckedBills);
    QCOMPARE(release.shownTexts.size(), 1);

    QTRY_VERIFY(treeItem(QStringLiteral("2"), QStringLiteral("9")));
    QCOMPARE(treeItem(QStringLiteral("2"), QStringLiteral("9"))->data(ItemRole::State).toInt(),
             int(FilterTreeItemState::Unchecked));
    QCOMPARE(treeItem(QStringLiteral("2"), QStringLiteral("0"))->data(ItemRole::State).toInt(),
             int(FilterTreeItemState::Checked));
    QCOMPARE(MAppWnd::option(uncheckedOption), uncheckedBills);

    // The day's copy is whole and holds what the database held.
    QTRY_VERIFY(!MDbStartReads::active());
    QVERIFY(QFileInfo(dailyCopy()).size() > 0);
    QCOMPARE(MTestDatabase::readApart(dailyCopy(), "PRAGMA integrity_check"), QStringLiteral("ok"));
    QCOMPARE(MTestDatabase::readApart(dailyCopy(),
                                      "SELECT group_concat(id || ':' || invoice_kind) FROM (SELECT * FROM invoice ORDER BY id)"),
             QStringLiteral("1:0,2:9,3:0"));

    // The reads are over: the file is the program's alone again.
    QCOMPARE(MTestDatabase::readApart(dbFile(), "SELECT count(*) FROM invoice"), QStringLiteral("busy"));
    QVERIFY(MMessageBox::takeShown().isEmpty());
}

void TestStartReads::writeWaitsForTheChecksWithANote()
{
    prepareDatabase();
    startHeld();
    auto* note = m_window->findChild<QLabel*>(QStringLiteral("startReadsNote"));
    QVERIFY(note);
    MReleaseOnShow release(&m_gate, note);
    QVERIFY(MDbStartReads::active());
    QVERIFY(release.shownTexts.isEmpty());
    m_window->resize(1000, 700);

    // The write meets the held reads' locks: it waits, tells so, and goes on once they end.
    MAppWnd::setOption(QStringLiteral("PRINTER_MARGINS"), QStringLiteral("11;12;13;14"));
    QCOMPARE(release.shownTexts, QStringList{QStringLiteral("Trwa sprawdzanie i kopia zapasowa bazy danych…")});
    QVERIFY(note->isVisible());
    // The note covers nothing: neither the lists and the tips panel below them (both in the
    // central widget) nor a menu.
    const QRect place = release.shownPlaces.value(0);
    QVERIFY(!place.isEmpty());
    QVERIFY(!place.intersects(m_window->centralWidget()->geometry()));
    const QMenuBar* bar = m_window->menuBar();
    const QPoint barOrigin = bar->mapTo(m_window.get(), QPoint(0, 0));
    QVERIFY(QRect(barOrigin, bar->size()).contains(place));
    for (QAction* menu : bar->actions())
        QVERIFY(!place.intersects(bar->actionGeometry(menu).translated(barOrigin)));
    // Whole, its text not cut.
    QVERIFY2(place.width() >= note->sizeHint().width(), qPrintable(QString::number(place.width())));
    QVERIFY(place.height() >= note->fontMetrics().height());
    QCOMPARE(QApplication::overrideCursor() ? QApplication::overrideCursor()->shape() : Qt::ArrowCursor,
             Qt::WaitCursor);
    QCOMPARE(MTestDatabase::value(QStringLiteral("SELECT content FROM _options WHERE id = 'PRINTER_MARGINS'"))
                 .toString(),
             QStringLiteral("11;12;13;14"));
    QTRY_VERIFY(!note->isVisible());
    QVERIFY(!QApplication::overrideCursor());

    // The copy is the database as checked, before the write.
    QTRY_VERIFY(!MDbStartReads::active());
    QCOMPARE(MTestDatabase::readApart(dailyCopy(), "SELECT content FROM _options WHERE id = 'PRINTER_MARGINS'"),
             QStringLiteral("5;5;5;5"));
    QVERIFY(MMessageBox::takeShown().isEmpty());
}

void TestStartReads::documentSavedWhileCountingKeepsItsEntries()
{
    prepareDatabase();
    startHeld();
    auto* note = m_window->findChild<QLabel*>(QStringLiteral("startReadsNote"));
    MReleaseOnShow release(&m_gate, note);

    // Saved after the counts' read began: the tree built from them must still show it.
    QVERIFY(MTestDatabase::exec(QStringLiteral(
        "INSERT INTO invoice (id, id_parent_invoice, id_seller_base, invoice_kind, is_payed, is_cancelled, "
        "date_put, date_pay, date_sell, time_create, time_modify) VALUES "
        "(4, 0, 1, 0, 1, 0, '2031-06-01', '2000-01-01', '', 0, 0)")));
    QCOMPARE(release.shownTexts.size(), 1);
    QVERIFY(QMetaObject::invokeMethod(panel(), "reloadView"));

    QTRY_VERIFY(treeItem(QStringLiteral("3"), QStringLiteral("2031")));
    QVERIFY(treeItem(QStringLiteral("3"), QStringLiteral("2024")));
    QCOMPARE(treeItem(QStringLiteral("2"), QStringLiteral("9"))->data(ItemRole::State).toInt(),
             int(FilterTreeItemState::Unchecked));
}

void TestStartReads::damagedFileFoundBesideTheWindowTakesNoWrite()
{
    prepareDatabase();
    QVERIFY(MTestDatabase::open(dbFile()));
    for (int id = 1; id <= 300; ++id)
        MTestDatabase::insert(QStringLiteral("buyer"), {{"id", id}, {"firm", QStringLiteral("Firma %1").arg(id)}});
    const qint64 pageSize = MTestDatabase::value(QStringLiteral("PRAGMA page_size")).toLongLong();
    const qint64 buyerPage =
        MTestDatabase::value(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = 'buyer'")).toLongLong();
    MTestDatabase::close();
    {
        QFile file(dbFile());
        QVERIFY(file.open(QIODevice::ReadWrite) && file.seek((buyerPage - 1) * pageSize));
        QCOMPARE(file.write(QByteArray(int(pageSize), '\xAB')), pageSize);
    }

    m_window = std::make_unique<MAppWnd>();
    QVERIFY(!m_window->hasEnded());
    QList<MMessageBox::Shown> shown;
    QTRY_VERIFY((shown += MMessageBox::takeShown(), !shown.isEmpty()));
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first().icon, QMessageBox::Critical);
    QVERIFY2(shown.first().text.contains(QStringLiteral("jest uszkodzony"))
                 && shown.first().text.contains(QStringLiteral("nie zapisze w nim niczego więcej")),
             qPrintable(shown.first().text));
    QTRY_VERIFY(!MDbStartReads::active());
    QVERIFY(!QFileInfo::exists(dailyCopy()));

    // From now on nothing goes into the file.
    const QByteArray before = fileHash(dbFile());
    MAppWnd::setOption(QStringLiteral("PRINTER_MARGINS"), QStringLiteral("11;12;13;14"));
    QVERIFY(MDbFileGuard::refuses(m_window.get()));
    const QList<MMessageBox::Shown> refused = MMessageBox::takeShown();
    QCOMPARE(refused.size(), 1);
    QCOMPARE(refused.first().title, QStringLiteral("Baza danych niedostępna"));
    QVERIFY2(refused.first().text.contains(QStringLiteral("jest uszkodzony")), qPrintable(refused.first().text));
    m_window.reset();
    QCOMPARE(fileHash(dbFile()), before);
}

void TestStartReads::treeCountedBesideAfterAnAction_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("gone");
    QTest::addColumn<QString>("come");
    QTest::addColumn<QList<int>>("listed");

    // Document 1, the only one of 2023, is overdue; document 2, the bill, stays held back.
    QTest::newRow("usunięcie dokumentu") << "delete" << "3" << "2023" << QString() << QList<int>{3};
    QTest::newRow("kontrola płatności") << "payment" << "4" << "3" << "4" << QList<int>{1, 3};
}

// After an action that the journal of the documents cannot follow (a kind was written
// before it) the list shows the change at once; the tree, counted beside the window, shows
// the entries it had with the stored state and takes the clicks made meanwhile over to
// the counted tree.
void TestStartReads::treeCountedBesideAfterAnAction()
{
    QFETCH(QString, action);
    QFETCH(QString, group);
    QFETCH(QString, gone);
    QFETCH(QString, come);
    QFETCH(QList<int>, listed);

    prepareDatabase();
    startThenHoldCounts();
    QVERIFY(treeItem(group, gone));
    // An entry clicked but not stored by a refresh is lost by the reload.
    auto* tree = panel()->findChild<QTreeView*>(QStringLiteral("filterTree"));
    QStandardItem* sellerEntry = treeItem(QStringLiteral("1"), QStringLiteral("1"));
    QVERIFY(sellerEntry);
    tree->clicked(sellerEntry->index());
    QCOMPARE(sellerEntry->data(ItemRole::State).toInt(), int(FilterTreeItemState::Unchecked));

    rewriteKind();
    doAction(action);
    if (QTest::currentTestFailed())
        return;

    // Back from the action while the count is held: the list is new, the tree the one shown.
    QCOMPARE(listedIds(), listed);
    QTRY_VERIFY(m_countsHeld.load() >= 1);
    QVERIFY(MDbStartReads::active());
    QVERIFY(treeItem(group, gone));
    QCOMPARE(treeItem(QStringLiteral("1"), QStringLiteral("1"))->data(ItemRole::State).toInt(),
             int(FilterTreeItemState::Checked));
    QCOMPARE(treeItem(QStringLiteral("2"), QStringLiteral("9"))->data(ItemRole::State).toInt(),
             int(FilterTreeItemState::Unchecked));
    // Clicked while the count runs: kept in the counted tree.
    QStandardItem* invoices = treeItem(QStringLiteral("2"), QStringLiteral("0"));
    tree->clicked(invoices->index());

    m_gate.release(10);
    QTRY_VERIFY(!treeItem(group, gone));
    if (!come.isEmpty())
        QVERIFY(treeItem(group, come));
    QCOMPARE(treeItem(QStringLiteral("2"), QStringLiteral("0"))->data(ItemRole::State).toInt(),
             int(FilterTreeItemState::Unchecked));
    QCOMPARE(treeItem(QStringLiteral("2"), QStringLiteral("9"))->data(ItemRole::State).toInt(),
             int(FilterTreeItemState::Unchecked));
    QCOMPARE(treeItem(QStringLiteral("1"), QStringLiteral("1"))->data(ItemRole::State).toInt(),
             int(FilterTreeItemState::Checked));
    // Nothing is stored until a refresh; the list keeps its filter.
    QCOMPARE(MAppWnd::option(uncheckedOption), uncheckedBills);
    QCOMPARE(listedIds(), listed);

    QTRY_VERIFY(!MDbStartReads::active());
    QCOMPARE(MTestDatabase::readApart(dbFile(), "SELECT count(*) FROM invoice"), QStringLiteral("busy"));
    QVERIFY(MMessageBox::takeShown().isEmpty());
}

void TestStartReads::treeFollowsAnActionWithoutCounting_data()
{
    treeCountedBesideAfterAnAction_data();
}

// An action on one document is followed from the journal of the documents: the tree, not
// counted again, at once drops the entries the document left and gains those it joined,
// and is the tree that a count gives.
void TestStartReads::treeFollowsAnActionWithoutCounting()
{
    QFETCH(QString, action);
    QFETCH(QString, group);
    QFETCH(QString, gone);
    QFETCH(QString, come);
    QFETCH(QList<int>, listed);

    prepareDatabase();
    startThenHoldCounts();
    QVERIFY(treeItem(group, gone));
    if (!come.isEmpty())
        QVERIFY(!treeItem(group, come));
    // An entry clicked but not stored by a refresh is lost by the reload.
    auto* tree = panel()->findChild<QTreeView*>(QStringLiteral("filterTree"));
    QStandardItem* sellerEntry = treeItem(QStringLiteral("1"), QStringLiteral("1"));
    QVERIFY(sellerEntry);
    tree->clicked(sellerEntry->index());

    doAction(action);
    if (QTest::currentTestFailed())
        return;

    QCOMPARE(listedIds(), listed);
    QVERIFY(!MDbStartReads::active());
    QCOMPARE(m_countsHeld.load(), 0);
    QVERIFY(!treeItem(group, gone));
    if (!come.isEmpty())
        QVERIFY(treeItem(group, come));
    QCOMPARE(treeItem(QStringLiteral("1"), QStringLiteral("1"))->data(ItemRole::State).toInt(),
             int(FilterTreeItemState::Checked));
    QCOMPARE(treeItem(QStringLiteral("2"), QStringLiteral("9"))->data(ItemRole::State).toInt(),
             int(FilterTreeItemState::Unchecked));
    const QStringList followed = treeDump();

    rewriteKind();
    m_gate.release(100);
    m_window->doChangeDbObject(7, 0);
    QTRY_VERIFY(m_countsHeld.load() >= 1);
    QTRY_VERIFY(!MDbStartReads::active());
    QCOMPARE(treeDump(), followed);
    QVERIFY(MMessageBox::takeShown().isEmpty());
}

// A write meeting a count's lock stops the count, goes on without the wait note, and the
// tree is counted again after it.
void TestStartReads::writeStopsATreeCountAndGoesOn()
{
    prepareDatabase();
    startThenHoldCounts();
    auto* note = m_window->findChild<QLabel*>(QStringLiteral("startReadsNote"));
    MReleaseOnShow release(&m_gate, note);
    QVERIFY(MTestDatabase::exec(QStringLiteral("DELETE FROM invoice WHERE id = 1")));
    rewriteKind();
    m_window->doChangeDbObject(7, 0);
    QTRY_COMPARE(m_countsHeld.load(), 1);

    // The held count would hold this write for good if it waited for it.
    MAppWnd::setOption(QStringLiteral("PRINTER_MARGINS"), QStringLiteral("11;12;13;14"));
    QCOMPARE(MTestDatabase::value(QStringLiteral("SELECT content FROM _options WHERE id = 'PRINTER_MARGINS'"))
                 .toString(),
             QStringLiteral("11;12;13;14"));
    QVERIFY(release.shownTexts.isEmpty());
    QVERIFY(!QApplication::overrideCursor());
    // Not waited for until the held count let go by itself.
    QCOMPARE(m_countsStopped.load(), 1);

    // Counted again, after the write.
    QTRY_VERIFY(m_countsHeld.load() >= 2);
    QVERIFY(treeItem(QStringLiteral("3"), QStringLiteral("2023")));
    m_gate.release(10);
    QTRY_VERIFY(!treeItem(QStringLiteral("3"), QStringLiteral("2023")));
    QCOMPARE(treeItem(QStringLiteral("2"), QStringLiteral("9"))->data(ItemRole::State).toInt(),
             int(FilterTreeItemState::Unchecked));
    QTRY_VERIFY(!MDbStartReads::active());
    QCOMPARE(MTestDatabase::readApart(dbFile(), "SELECT count(*) FROM invoice"), QStringLiteral("busy"));
}

// "Odśwież" pressed while the tree is counted: the stored unchecked key of an entry that
// the tree shown lacks, and the counts bring back, stays stored and unchecked.
void TestStartReads::refreshWhileCountingKeepsTheKeysOfEntriesToCome()
{
    const QString uncheckedCancelled = uncheckedBills + QStringLiteral(";4,4");
    prepareDatabase(uncheckedCancelled);
    startThenHoldCounts();
    QVERIFY(!treeItem(QStringLiteral("4"), QStringLiteral("4")));
    // Counted again after the payment, which the journal alone would follow.
    rewriteKind();
    doAction(QStringLiteral("payment"));
    if (QTest::currentTestFailed())
        return;
    QTRY_VERIFY(m_countsHeld.load() >= 1);
    QVERIFY(!treeItem(QStringLiteral("4"), QStringLiteral("4")));

    QTest::mouseClick(panel()->findChild<QPushButton*>(QStringLiteral("refreshButton")), Qt::LeftButton);
    QCOMPARE(MAppWnd::option(uncheckedOption), uncheckedCancelled);
    // The cancelled document stays held back, as stored.
    QCOMPARE(listedIds(), QList<int>{3});

    m_gate.release(10);
    QTRY_VERIFY(treeItem(QStringLiteral("4"), QStringLiteral("4")));
    QCOMPARE(treeItem(QStringLiteral("4"), QStringLiteral("4"))->data(ItemRole::State).toInt(),
             int(FilterTreeItemState::Unchecked));
    QCOMPARE(treeItem(QStringLiteral("2"), QStringLiteral("9"))->data(ItemRole::State).toInt(),
             int(FilterTreeItemState::Unchecked));
    QCOMPARE(MAppWnd::option(uncheckedOption), uncheckedCancelled);
    QTRY_VERIFY(!MDbStartReads::active());
}

// The sales tab opened after the start shows its list at once and its tree once counted.
void TestStartReads::salesTabOpenedLaterCountsItsTreeBeside()
{
    prepareDatabase();
    startThenHoldCounts();
    m_window->doCloseActiveTab();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!salesList());

    m_window->loadTab(7, true);
    QVERIFY(salesList());
    QCOMPARE(listedIds(), (QList<int>{1, 3}));
    QTRY_VERIFY(m_countsHeld.load() >= 1);
    QCOMPARE(treeModel()->rowCount(), 0);
    QVERIFY(MDbStartReads::active());

    m_gate.release(10);
    QTRY_VERIFY(treeItem(QStringLiteral("2"), QStringLiteral("9")));
    QCOMPARE(treeItem(QStringLiteral("2"), QStringLiteral("9"))->data(ItemRole::State).toInt(),
             int(FilterTreeItemState::Unchecked));
    QCOMPARE(treeItem(QStringLiteral("2"), QStringLiteral("0"))->data(ItemRole::State).toInt(),
             int(FilterTreeItemState::Checked));
    QTRY_VERIFY(!MDbStartReads::active());
    QCOMPARE(MTestDatabase::readApart(dbFile(), "SELECT count(*) FROM invoice"), QStringLiteral("busy"));
}

void TestStartReads::reloadCountsOnlyWhatChanged_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("counted");
    QTest::addColumn<bool>("with2023"); // document 1, the only one of 2023, still shown

    QTest::newRow("nothing changed") << QString() << false << true;
    QTest::newRow("an option written") << QStringLiteral("UPDATE _options SET content = '11;12;13;14' WHERE id = "
                                                         "'PRINTER_MARGINS'")
                                       << false << true;
    QTest::newRow("document deleted") << QStringLiteral("DELETE FROM invoice WHERE id = 1") << false << false;
    QTest::newRow("kind renamed") << QStringLiteral("UPDATE invoice_kind SET basic_form = basic_form || ' ' "
                                                    "WHERE id = 9")
                                  << true << true;
}

// A list told to reload without a document (the buyers' command to show one's documents, a
// delete that failed, a payment that changed nothing) counts its tree again only when what
// the tree counts has changed since it was counted; either way a click not stored by a
// refresh is lost, as in a tree read again.
void TestStartReads::reloadCountsOnlyWhatChanged()
{
    QFETCH(QString, change);
    QFETCH(bool, counted);
    QFETCH(bool, with2023);

    prepareDatabase();
    startThenHoldCounts();
    auto* tree = panel()->findChild<QTreeView*>(QStringLiteral("filterTree"));
    QStandardItem* invoices = treeItem(QStringLiteral("2"), QStringLiteral("0"));
    QVERIFY(invoices);
    tree->clicked(invoices->index());
    QCOMPARE(invoices->data(ItemRole::State).toInt(), int(FilterTreeItemState::Unchecked));
    if (!change.isEmpty())
        QVERIFY(MTestDatabase::exec(change));

    m_window->doChangeDbObject(7, 0);
    QCOMPARE(treeItem(QStringLiteral("2"), QStringLiteral("0"))->data(ItemRole::State).toInt(),
             int(FilterTreeItemState::Checked));
    QCOMPARE(treeItem(QStringLiteral("2"), QStringLiteral("9"))->data(ItemRole::State).toInt(),
             int(FilterTreeItemState::Unchecked));
    if (counted) {
        QTRY_VERIFY(m_countsHeld.load() >= 1);
        m_gate.release(100);
    }
    QTRY_VERIFY(!MDbStartReads::active());
    QCOMPARE(m_countsHeld.load() > 0, counted);
    QCOMPARE(treeItem(QStringLiteral("3"), QStringLiteral("2023")) != nullptr, with2023);
    QVERIFY(treeItem(QStringLiteral("3"), QStringLiteral("2024")));
    QCOMPARE(treeItem(QStringLiteral("2"), QStringLiteral("9"))->data(ItemRole::State).toInt(),
             int(FilterTreeItemState::Unchecked));
}

// A write of the window meeting the tree's count stops only the read under way: the reads
// done before it are not read again. Enough documents that a read goes on long enough to
// be stopped.
void TestStartReads::writeStopsOnlyTheReadUnderWay()
{
    prepareDatabase();
    QVERIFY(MTestDatabase::open(dbFile()));
    QVERIFY(MTestDatabase::exec(QStringLiteral(
        "WITH RECURSIVE n(id) AS (SELECT 100 UNION ALL SELECT id + 1 FROM n WHERE id < 2099) INSERT INTO invoice "
        "(id, id_parent_invoice, id_seller_base, invoice_kind, is_payed, is_cancelled, date_put, date_pay, date_sell, "
        "time_create, time_modify) SELECT id, 0, 1, 0, 1, 0, '2024-03-02', '2000-01-01', '', 0, 0 FROM n")));
    MTestDatabase::close();
    startThenHoldCounts();
    // The reads of one whole count, undisturbed.
    rewriteKind();
    m_window->doChangeDbObject(7, 0);
    m_gate.release(1000);
    QTRY_VERIFY(!MDbStartReads::active());
    const int reads = m_countsHeld.load();
    QVERIFY(reads >= 2);

    m_gate.acquire(m_gate.available());
    m_countsHeld = 0;
    QVERIFY(MTestDatabase::exec(QStringLiteral("DELETE FROM invoice WHERE id = 1")));
    rewriteKind();
    m_window->doChangeDbObject(7, 0);
    // Held at the last read, which reads every document.
    m_gate.release(reads - 1);
    QTRY_COMPARE(m_countsHeld.load(), reads);
    MAppWnd::setOption(QStringLiteral("PRINTER_MARGINS"), QStringLiteral("11;12;13;14"));
    m_gate.release(1000);
    QTRY_VERIFY(!MDbStartReads::active());
    QCOMPARE(m_countsHeld.load(), reads + 1);
    QVERIFY(!treeItem(QStringLiteral("3"), QStringLiteral("2023")));
    QVERIFY(treeItem(QStringLiteral("3"), QStringLiteral("2024")));
}

// Documents whose ids lie far apart are counted a range of ids at a time: the tree shown is
// the one that the whole tree query gives, read on the window's thread once reads beside it
// are over.
void TestStartReads::countedInPartsIsTheWholeTree()
{
    prepareDatabase();
    QVERIFY(MTestDatabase::open(dbFile()));
    const QString columns = QStringLiteral("INSERT INTO invoice (id, id_parent_invoice, id_seller_base, invoice_kind, "
                                           "is_payed, is_cancelled, date_put, date_pay, date_sell, time_create, "
                                           "time_modify) VALUES ");
    // A cancelled correction of another seller, a duplicate of document 1 and a paid bill
    // due in the future, each in a range of ids of its own.
    QVERIFY(MTestDatabase::exec(columns + QStringLiteral("(70001, 1, 2, 2, 0, 1, '2022-05-10', '2000-01-01', '', 0, 0)")));
    QVERIFY(MTestDatabase::exec(columns + QStringLiteral("(140001, 1, 0, 5, 0, 0, '2021-07-01', '', '', 0, 0)")));
    QVERIFY(MTestDatabase::exec(columns + QStringLiteral("(210001, 0, 1, 9, 1, 0, '2020-02-03', '2999-01-01', '', 0, 0)")));
    MTestDatabase::close();
    m_window = std::make_unique<MAppWnd>();
    QVERIFY(!m_window->hasEnded());
    m_window->show();
    QTRY_VERIFY(!MDbStartReads::active());
    QVERIFY(treeItem(QStringLiteral("3"), QStringLiteral("2020")));
    const QStringList counted = treeDump();

    MDbStartReads::cancel();
    rewriteKind();
    m_window->doChangeDbObject(7, 0);
    QVERIFY(!MDbStartReads::active());
    QCOMPARE(treeDump(), counted);
}

INVOICE_TEST_MAIN(TestStartReads)
#include "tst_startreads.moc"
