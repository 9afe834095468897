#include "MBenchDatabase.h"
#include "MTestDatabase.h"
#include "MTestEnvironment.h"
#include "core/MAppWnd.h"
#include "data/db/MMemoryRelease.h"
#include "data/program/MProgramVersion.h"
#include "documents/MInvoiceDbView.h"
#include "export/MJpkFaDlg.h"
#include "export/MJpkVatDlg.h"
#include "printing/MGenerateDlg.h"
#include "printing/MInvoiceRegisterView.h"
#include "resources/MResources.h"
#include "views/MFileDialog.h"
#include "views/MMessageBox.h"
#include "views/MTabWidget.h"
#include "views/MTableView.h"

#include <QAction>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QPushButton>
#include <QSqlQuery>
#include <QtTest>

#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

// What large work leaves in the process, the pages SQLite keeps and the heap that
// they and the work leave free, goes back to the system once the work is done,
// whatever the sales list's order: the window's repair and import, the register,
// the CSV and the statement, and their tabs closed. A list's sort gives it back
// only when much is left, as the sort of a large list leaves. A JPK file gives
// back only what its own work left: one of a few documents keeps what a large
// list left, for the next action.
//
// The heap left free before the work stands for what a large database leaves; it is
// resident until something gives it back. What is resident is read from the kernel's
// figures for the process, never from the program's own estimate.
class TestMemoryRelease : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void largeWorkGivesMemoryBack_data();
    void largeWorkGivesMemoryBack();
    void fileOfAFewDocumentsKeepsWhatTheListLeft_data();
    void fileOfAFewDocumentsKeepsWhatTheListLeft();
    void workGivesBackWhatItLeft_data();
    void workGivesBackWhatItLeft();
    void pagesAreGivenBackWithTheHeap();
    void sortOfASmallListKeepsItsMemory();
    void sortLeavingMuchGivesMemoryBack();
    void upgradeAtStartGivesMemoryBack();

private:
    QAction* action(const char* text) const;
    MInvoiceDbView* salesList() const;
    void sortSalesList(int column);
    void runRegister();
    void runJpk(MJpkDlg* dialog, const QString& fileName);
    void runStatement();
    void closeCurrentTab();

    std::unique_ptr<MAppWnd> m_window;
};

namespace {

constexpr qint64 megabyte = 1024 * 1024;
// What is left free before the work, and what may lie free after it: the few MB that
// no trim gives back, far from what was left.
constexpr qint64 leftFree = 64 * megabyte;
constexpr qint64 freeAfter = 24 * megabyte;
const int buyerColumn = 5;

enum Piece { Repair, Import, Register, RegisterClosed, Csv, Statement, StatementClosed };

// Leaves `bytes` of the heap free and resident, as large work leaves it, in blocks of
// 64 KB (below the size the C library maps on its own): each written to and cut from
// the end of a larger one, whose start stays until the object goes, so that the freed
// blocks neither join each other nor the heap's top, which the library gives back by
// itself.
class MFreeHeap
{
public:
    explicit MFreeHeap(qint64 bytes)
    {
        const size_t freed = 64 * 1024;
        const size_t kept = 1024;
        for (qint64 left = bytes; left > 0; left -= freed) {
            auto* block = static_cast<char*>(std::malloc(kept + freed));
            // Written through volatile: a store into memory freed unread may be left out.
            volatile char* written = block;
            for (size_t page = 0; page < kept + freed; page += 4096)
                written[page] = 1;
            m_kept.push_back(block);
        }
        // Cut once all are there: the end of each lies before the start of the next.
        for (void*& block : m_kept)
            block = std::realloc(block, kept);
    }
    ~MFreeHeap()
    {
        for (void* block : m_kept)
            std::free(block);
    }

private:
    std::vector<void*> m_kept;
};

// Drops SQLite's cached pages, with the heap left free that makes it worth it.
void dropCachedPages()
{
    const MFreeHeap left(leftFree);
    MMemoryRelease::afterLargeWork();
}

QString megabytes(qint64 bytes)
{
    return QString::number(double(bytes) / megabyte, 'f', 3) + QStringLiteral(" MB");
}

// The process's resident anonymous memory as the kernel counts it (RssAnon in
// /proc/self/status): the heap's pages, in use or free, while they are held; -1
// when it cannot be read.
qint64 residentAnonymous()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        bool read = false;
        const qint64 kilobytes = line.startsWith("RssAnon:") ? line.mid(8).simplified().split(' ').first().toLongLong(&read)
                                                             : 0;
        if (read)
            return kilobytes * 1024;
    }
    return -1;
}

// What has become resident since `before`, as text for a failure.
QString grown(qint64 before)
{
    return QStringLiteral("%1 more resident than before").arg(megabytes(residentAnonymous() - before));
}

} // namespace

void TestMemoryRelease::initTestCase()
{
#ifndef __GLIBC__
    QSKIP("The free heap is left as the GNU C library lays out its blocks.");
#endif
    initInvoiceResources();
    MAppWnd::initPaths();
    QVERIFY(QDir().mkpath(MAppWnd::pathData + QStringLiteral("data")));
    MBenchDatabase::Size size;
    size.documents = 300;
    size.buyers = 20;
    size.products = 20;
    QVERIFY(MBenchDatabase::generate(MAppWnd::pathData + QStringLiteral("data/Invoice.db3"), MAppWnd::pathDocuments,
                                     size));
    m_window.reset(new MAppWnd);
    QVERIFY(!m_window->hasEnded());
    m_window->show();
    m_window->loadTab(7, true);
    QVERIFY(salesList());

    // The register of the generated documents' last month, all sellers.
    QStringList sellers;
    QSqlQuery query(QStringLiteral("SELECT id FROM seller ORDER BY id"));
    while (query.next())
        sellers << query.value(0).toString();
    MAppWnd::setOption(QStringLiteral("FILTER_INVOICE_REGISTER_DATE_FROM"), QStringLiteral("2024-12-01"));
    MAppWnd::setOption(QStringLiteral("FILTER_INVOICE_REGISTER_DATE_TO"), QStringLiteral("2024-12-31"));
    MAppWnd::setOption(QStringLiteral("FILTER_INVOICE_REGISTER_ID_SELLER_BASE"), sellers.value(0));
    MAppWnd::setOption(QStringLiteral("FILTER_INVOICE_REGISTER_ID_SELLER_BASE_DOC"), sellers.join(QLatin1Char(',')));
}

void TestMemoryRelease::cleanupTestCase()
{
    m_window.reset();
}

void TestMemoryRelease::init()
{
    MMessageBox::takeShown();
}

void TestMemoryRelease::cleanup()
{
    // What a case kept goes back, so that the next one's free heap becomes resident anew
    // instead of filling what is left.
    MMemoryRelease::afterLargeWork();
}

QAction* TestMemoryRelease::action(const char* text) const
{
    for (QAction* candidate : m_window->findChildren<QAction*>()) {
        if (candidate->text() == QString::fromUtf8(text))
            return candidate;
    }
    return nullptr;
}

MInvoiceDbView* TestMemoryRelease::salesList() const
{
    const int index = m_window->indexOfTab(QStringLiteral("MInvoiceDbView_Sell"));
    return index >= 0 ? qobject_cast<MInvoiceDbView*>(m_window->tabMain()->widget(index)) : nullptr;
}

void TestMemoryRelease::sortSalesList(int column)
{
    m_window->loadTab(7);
    salesList()->tableView()->horizontalHeader()->setSortIndicator(column, Qt::AscendingOrder);
}

void TestMemoryRelease::runRegister()
{
    m_window->loadTab(6);
    auto* view = qobject_cast<MInvoiceRegisterView*>(m_window->tabMain()->currentWidget());
    QVERIFY(view);
    bool ended = false;
    connect(view->findChild<MGenerateDlg*>(), &QDialog::finished, this, [&ended] { ended = true; });
    // As the filter panel's refresh does.
    QMetaObject::invokeMethod(view, "reloadView");
    QTRY_VERIFY_WITH_TIMEOUT(ended, 60000);
}

void TestMemoryRelease::runJpk(MJpkDlg* dialog, const QString& fileName)
{
    std::unique_ptr<MJpkDlg> owned(dialog);
    QList<int> ids;
    QSqlQuery query(QStringLiteral("SELECT id FROM invoice WHERE invoice_kind = 0 AND date_put >= '2024-01-01'"));
    while (query.next())
        ids << query.value(0).toInt();
    dialog->setIdsSelected(ids);
    MFileDialog::setNextFileName(fileName);
    QPushButton* ok = nullptr;
    for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
        if (button->text() == QLatin1String("OK"))
            ok = button;
    }
    QVERIFY(ok && ok->isEnabled());
    ok->click();
    QVERIFY(!QDir(QFileInfo(fileName).path()).entryList({QStringLiteral("jpk*.xml")}).isEmpty());
}

void TestMemoryRelease::runStatement()
{
    m_window->loadTab(7);
    MTableView* table = salesList()->tableView();
    table->selectionModel()->select(QItemSelection(table->model()->index(0, 0), table->model()->index(49, 0)),
                                    QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    const int tabs = m_window->tabMain()->count();
    action("Zestawienie")->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(m_window->tabMain()->count(), tabs + 1, 60000);
}

void TestMemoryRelease::closeCurrentTab()
{
    m_window->doCloseActiveTab();
    m_window->loadTab(7);
}

void TestMemoryRelease::largeWorkGivesMemoryBack_data()
{
    QTest::addColumn<int>("piece");
    QTest::addColumn<int>("sortColumn");
    QTest::newRow("Napraw bazę, lista po id") << int(Repair) << 0;
    QTest::newRow("Napraw bazę, lista po nabywcy") << int(Repair) << buyerColumn;
    QTest::newRow("import, lista po id") << int(Import) << 0;
    QTest::newRow("import, lista po nabywcy") << int(Import) << buyerColumn;
    QTest::newRow("rejestr VAT miesiąca") << int(Register) << 0;
    QTest::newRow("zakładka rejestru zamknięta") << int(RegisterClosed) << 0;
    QTest::newRow("CSV listy po nabywcy") << int(Csv) << buyerColumn;
    QTest::newRow("zestawienie wybranych") << int(Statement) << 0;
    QTest::newRow("zakładka zestawienia zamknięta") << int(StatementClosed) << 0;
}

void TestMemoryRelease::largeWorkGivesMemoryBack()
{
    QFETCH(int, piece);
    QFETCH(int, sortColumn);
    sortSalesList(sortColumn);
    QTemporaryDir files;
    // A tab to close is opened before the heap is left free.
    if (piece == RegisterClosed)
        runRegister();
    if (piece == StatementClosed)
        runStatement();

    const qint64 before = residentAnonymous();
    QVERIFY(before >= 0);
    const MFreeHeap left(leftFree);
    QVERIFY2(residentAnonymous() - before > 2 * freeAfter, qPrintable(grown(before)));
    switch (Piece(piece)) {
    case Repair:
        action("Napraw bazę")->trigger();
        break;
    case Import: {
        QFile sql(files.filePath(QStringLiteral("import.sql")));
        QVERIFY(sql.open(QIODevice::WriteOnly));
        sql.write("INSERT INTO buyer (id, firm, time_create, time_modify) VALUES (9000, 'Nowy nabywca', "
                  "'2024-03-14 10:00:00', '2024-03-14 10:00:00');\r\n");
        sql.close();
        MFileDialog::setNextFileName(sql.fileName());
        action("Importuj do bazy")->trigger();
        QVERIFY(MTestDatabase::value(QStringLiteral("SELECT COUNT(*) FROM buyer WHERE id = 9000")).toInt() == 1);
        break;
    }
    case Register:
        runRegister();
        break;
    case Csv:
        MFileDialog::setNextFileName(files.filePath(QStringLiteral("lista.csv")));
        action("Eksportuj do CSV")->trigger();
        QVERIFY(QFileInfo(files.filePath(QStringLiteral("lista.csv"))).size() > 0);
        break;
    case Statement:
        runStatement();
        break;
    case RegisterClosed:
    case StatementClosed:
        closeCurrentTab();
        break;
    }
    QVERIFY(!QTest::currentTestFailed());
    // A closed tab's pages go once the tab is gone, after the events that delete it.
    QTRY_VERIFY2(residentAnonymous() - before < freeAfter, qPrintable(grown(before)));
}

void TestMemoryRelease::fileOfAFewDocumentsKeepsWhatTheListLeft_data()
{
    QTest::addColumn<bool>("vat");
    QTest::newRow("JPK_VAT") << true;
    QTest::newRow("JPK_FA") << false;
}

void TestMemoryRelease::fileOfAFewDocumentsKeepsWhatTheListLeft()
{
    QFETCH(bool, vat);
    sortSalesList(buyerColumn);
    QTemporaryDir files;
    const qint64 before = residentAnonymous();
    QVERIFY(before >= 0);
    // What a large list leaves: the file's pages, every one read, and the free heap.
    QCOMPARE(MTestDatabase::value(QStringLiteral("PRAGMA quick_check")).toString(), QStringLiteral("ok"));
    const MFreeHeap left(leftFree);
    const qint64 cached = MMemoryRelease::cachedPages(QSqlDatabase());
    QVERIFY2(cached > 256 * 1024, qPrintable(megabytes(cached)));
    if (vat)
        runJpk(new MJpkVatDlg(salesList()), files.filePath(QStringLiteral("jpk_vat.xml")));
    else
        runJpk(new MJpkFaDlg(salesList()), files.filePath(QStringLiteral("jpk_fa.xml")));
    QVERIFY(!QTest::currentTestFailed());
    // A release would leave a few KB of pages and next to nothing of the free heap.
    QVERIFY2(MMemoryRelease::cachedPages(QSqlDatabase()) >= cached / 2,
             qPrintable(megabytes(MMemoryRelease::cachedPages(QSqlDatabase()))));
    QVERIFY2(residentAnonymous() - before >= leftFree / 2, qPrintable(grown(before)));
}

void TestMemoryRelease::workGivesBackWhatItLeft_data()
{
    QTest::addColumn<bool>("leftByTheWork");
    QTest::newRow("the work left much") << true;
    QTest::newRow("earlier work left much") << false;
}

void TestMemoryRelease::workGivesBackWhatItLeft()
{
    QFETCH(bool, leftByTheWork);
    const qint64 before = residentAnonymous();
    QVERIFY(before >= 0);
    std::optional<MFreeHeap> left;
    if (!leftByTheWork)
        left.emplace(leftFree);
    const qint64 workStart = MMemoryRelease::beforeWork();
    if (leftByTheWork)
        left.emplace(leftFree);
    QVERIFY2(residentAnonymous() - before > 2 * freeAfter, qPrintable(grown(before)));
    MMemoryRelease::afterWork(workStart);
    if (leftByTheWork)
        QVERIFY2(residentAnonymous() - before < freeAfter, qPrintable(grown(before)));
    else
        QVERIFY2(residentAnonymous() - before >= leftFree / 2, qPrintable(grown(before)));
}

void TestMemoryRelease::pagesAreGivenBackWithTheHeap()
{
    // Every page read.
    QCOMPARE(MTestDatabase::value(QStringLiteral("PRAGMA quick_check")).toString(), QStringLiteral("ok"));
    const qint64 cached = MMemoryRelease::cachedPages(QSqlDatabase());
    QVERIFY2(cached > 256 * 1024, qPrintable(megabytes(cached)));
    dropCachedPages();
    // What stays are the cache's own few KB and the pages of temporary tables, which
    // hold their rows.
    QVERIFY2(MMemoryRelease::cachedPages(QSqlDatabase()) < cached / 8,
             qPrintable(megabytes(MMemoryRelease::cachedPages(QSqlDatabase()))));
}

void TestMemoryRelease::sortOfASmallListKeepsItsMemory()
{
    sortSalesList(0);
    const qint64 before = residentAnonymous();
    QVERIFY(before >= 0);
    const MFreeHeap left(freeAfter);
    sortSalesList(buyerColumn);
    // Kept for the next sort's allocations: trimming it would cost that sort more
    // than the sort itself. A trim would leave next to nothing of it.
    QVERIFY2(residentAnonymous() - before >= freeAfter / 2, qPrintable(grown(before)));
}

void TestMemoryRelease::sortLeavingMuchGivesMemoryBack()
{
    sortSalesList(0);
    const qint64 before = residentAnonymous();
    QVERIFY(before >= 0);
    {
        // What the sort of a large list leaves.
        const MFreeHeap left(2 * leftFree);
        sortSalesList(buyerColumn);
    }
    QVERIFY2(residentAnonymous() - before < freeAfter, qPrintable(grown(before)));
}

// The window itself holds memory of its own: what a start holds after the free heap
// was left is compared with what the same start holds without it.
void TestMemoryRelease::upgradeAtStartGivesMemoryBack()
{
    // What became resident over an upgrading start after `free` bytes were left free; none
    // when the start did not upgrade, or the free heap did not become resident.
    const auto upgradingStart = [this](qint64 free) -> std::optional<qint64> {
        m_window.reset();
        if (!MTestDatabase::connect(MAppWnd::pathData + QStringLiteral("data/Invoice.db3"))
            || !MTestDatabase::exec(QStringLiteral("UPDATE _version SET num_minor = num_minor - 1, "
                                                   "check_num_minor = check_num_minor - 1")))
            return std::nullopt;
        MTestDatabase::close();
        const qint64 before = residentAnonymous();
        {
            const MFreeHeap left(free);
            if (before < 0 || residentAnonymous() - before < free / 2)
                return std::nullopt;
            m_window.reset(new MAppWnd);
        }
        const bool upgraded = !m_window->hasEnded() &&
            MTestDatabase::value(QStringLiteral("SELECT check_num_minor FROM _version")).toInt()
                == MProgramVersion::versionMinor;
        if (!upgraded)
            return std::nullopt;
        return residentAnonymous() - before;
    };
    const std::optional<qint64> plain = upgradingStart(0);
    QVERIFY(plain);
    const std::optional<qint64> afterFreeHeap = upgradingStart(leftFree);
    QVERIFY(afterFreeHeap);
    QVERIFY2(*afterFreeHeap < *plain + freeAfter, qPrintable(QStringLiteral("%1 more resident, %2 without the free heap")
                                                                 .arg(megabytes(*afterFreeHeap), megabytes(*plain))));
}

INVOICE_TEST_MAIN(TestMemoryRelease)
#include "tst_memoryrelease.moc"
