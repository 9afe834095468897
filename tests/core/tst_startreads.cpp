#include "MFreshHome.h"
#include "MTestDatabase.h"
#include "MTestEnvironment.h"
#include "core/MAppWnd.h"
#include "data/MDbStartReads.h"
#include "resources/MResources.h"
#include "views/MDbFileGuard.h"
#include "views/MFilterDbView.h"
#include "views/MItemRoles.h"
#include "views/MMessageBox.h"
#include "views/MSqlQueryTreeModel.h"
#include "views/MTabWidget.h"
#include "views/MTableView.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QSemaphore>
#include <QSqlDatabase>
#include <QTreeView>
#include <QtTest>

#include <sqlite3.h>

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

// The first column of `sql` on a connection of its own to `path`; "busy" when the file is locked.
QString readApart(const QString& path, const char* sql)
{
    sqlite3* db = nullptr;
    QString value;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        const int prepared = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
        const int step = prepared == SQLITE_OK ? sqlite3_step(statement) : prepared;
        if (step == SQLITE_ROW)
            value = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
        else
            value = (step & 0xFF) == SQLITE_BUSY ? QStringLiteral("busy") : QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_finalize(statement);
    }
    sqlite3_close_v2(db);
    return value;
}

} // namespace

// The first start of a day: the window with its lists is there while the check
// and the day's copy run beside it, and the filter trees fill when their counts come.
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

private:
    QString dbFile() const { return MAppWnd::pathData + QStringLiteral("data/Invoice.db3"); }
    QString dailyCopy() const
    {
        return MAppWnd::pathData + QStringLiteral("data/backup/Invoice_")
            + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".db3");
    }
    // A database of a few documents with the sales list as the open tab, its tree switched on
    // with the bills unchecked; the day's copy still to be made.
    void prepareDatabase();
    // A start with every start read held until `m_gate` is released.
    void startHeld();
    MFilterDbView* panel() const { return m_window->findChild<MFilterDbView*>(); }
    QStandardItemModel* treeModel() const
    {
        auto* tree = panel()->findChild<QTreeView*>(QStringLiteral("filterTree"));
        return qobject_cast<QStandardItemModel*>(tree->model());
    }
    // The tree item under `group` whose value is `value`, or null.
    QStandardItem* treeItem(const QString& group, const QString& value) const;

    std::unique_ptr<MFreshHome> m_home;
    std::unique_ptr<MAppWnd> m_window;
    QSemaphore m_gate;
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

void TestStartReads::prepareDatabase()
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
    MAppWnd::setOption(uncheckedOption, uncheckedBills);
    MTestDatabase::close();
    QFile::remove(dailyCopy());
}

void TestStartReads::startHeld()
{
    MDbStartReads::setBeforeWork([this] { m_gate.acquire(); });
    m_window = std::make_unique<MAppWnd>();
    QVERIFY(!m_window->hasEnded());
    // As after the splash; a note on a hidden window is never shown.
    m_window->show();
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
    QCOMPARE(readApart(dailyCopy(), "PRAGMA integrity_check"), QStringLiteral("ok"));
    QCOMPARE(readApart(dailyCopy(), "SELECT group_concat(id || ':' || invoice_kind) FROM (SELECT * FROM invoice ORDER BY id)"),
             QStringLiteral("1:0,2:9,3:0"));

    // The reads are over: the file is the program's alone again.
    QCOMPARE(readApart(dbFile(), "SELECT count(*) FROM invoice"), QStringLiteral("busy"));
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
    QCOMPARE(readApart(dailyCopy(), "SELECT content FROM _options WHERE id = 'PRINTER_MARGINS'"),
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
    QVERIFY(QMetaObject::invokeMethod(panel(), "reloadView", Q_ARG(int, 4)));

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

INVOICE_TEST_MAIN(TestStartReads)
#include "tst_startreads.moc"
