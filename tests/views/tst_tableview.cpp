/*
 * Widget tests for MTableView over MSqlQueryModel on a buyer table of 700 rows. They cover how
 * rows load on demand when selecting by row number or by stored id, which depends on the
 * ACTIVE_TABLE_CACHE option. They also cover tooltips, mouse and focus handling, and keys such as
 * Tab, Ctrl+Tab and Ctrl+A. The CSV export is checked for file content, file name, cancellation
 * and error messages. initTestCase fills the table once, and init resets the options, turns the
 * cache on and makes a fresh window. cleanup deletes that window with every widget parented to it
 * and drains the recorded message boxes.
 */
#include "MTestCsvReader.h"
#include "MTestEnvironment.h"
#include "MTestDatabase.h"
#include "MTestFullDisk.h"
#include "MTestKeys.h"
#include "data/program/MOptions.h"
#include "views/MFileCsvWriter.h"
#include "views/MFileDialog.h"
#include "views/MMessageBox.h"
#include "data/program/MNumberText.h"
#include "views/MSqlQueryModel.h"
#include "views/MTableView.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QTabWidget>
#include <QScrollBar>
#include <QSqlQuery>
#include <QtTest>

#include <memory>

namespace {

// Count of buyer rows made in initTestCase; their ids run 10, 20, … 7000, so row r holds id
// (r+1)*10.
const int buyerCount = 700;

} // namespace

class TestTableView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void selectRowAtLoadsOnlyWhatItNeeds();
    void selectRowAtLoadsEverythingWhenCacheIsOff();
    void selectIdsSelectsStoredIdsAndCurrentRow();
    void selectIdsWithEmptyMapDependsOnCache();
    void cellToolTipShowsTheDisplayText();
    void mousePressFlagFollowsPressAndContextMenu();
    void focusShowsTheCurrentRowSelected();
    void listWithoutCurrentRowMarksItsFocus_data();
    void listWithoutCurrentRowMarksItsFocus();
    void ctrlTabTurnsThePageOfTheList_data();
    void ctrlTabTurnsThePageOfTheList();
    void tabLeavesTheListArrowsMoveInIt_data();
    void tabLeavesTheListArrowsMoveInIt();
    void selectAllGivesAListACurrentRow();

    void exportWritesVisibleColumnsInViewOrder();
    void exportIsByteForByteWhatTheValuesRead_data();
    void exportIsByteForByteWhatTheValuesRead();
    void exportFileNameSuffix_data();
    void exportFileNameSuffix();
    void cancelledExportWritesNothing();
    void failedExportIsReported();
    void failedWriteNamesFileAndReason_data();
    void failedWriteNamesFileAndReason();

private:
    MTableView* makeBuyerTable(QWidget* parent, const QString& name);
    QString exportToFile(MTableView* table, const QString& sql, const QString& answer);

    // No connect call is made for it here; initTestCase only checks that it is open before filling
    // it.
    MTestDatabase m_db;
    // Folder for export files, shared by every test in the class; tests that need an empty listing
    // make their own subfolder in it.
    QTemporaryDir m_dir;
    // Made in init and deleted in cleanup, taking with it each table, field and tab widget a test
    // parents to it.
    QWidget* m_window = nullptr;
};

void TestTableView::initTestCase()
{
    QVERIFY2(m_db.isOpen(), qPrintable(m_db.errorText()));
    QSqlQuery query;
    // Buyer i gets firm 'Firma nr i', city ' Łódź ' with blanks around, and reduct i/8.0, so buyer
    // 1 has 0.125; later tests rely on these values.
    QVERIFY(query.exec(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 700) "
        "INSERT INTO buyer (id, firm, nip, city, reduct, time_create, time_modify) "
        "SELECT i * 10, 'Firma nr ' || i, '525-000-' || i, ' Łódź ', i / 8.0, current_timestamp, current_timestamp "
        "FROM n")));
}

void TestTableView::init()
{
    QSqlQuery query;
    // Options are cleared and reloaded so that no test sees another's setting; the cache is then
    // on unless a test turns it off.
    QVERIFY(query.exec(QStringLiteral("DELETE FROM _options")));
    MOptions::loadOptions();
    MOptions::setOption(QStringLiteral("ACTIVE_TABLE_CACHE"), QStringLiteral("1"));
    m_window = new QWidget;
    m_window->setLayout(new QHBoxLayout);
    m_window->resize(900, 400);
}

void TestTableView::cleanup()
{
    delete m_window;
    m_window = nullptr;
    // Drains the message boxes shown during the test, so that each test starts with none recorded.
    MMessageBox::takeShown();
}

MTableView* TestTableView::makeBuyerTable(QWidget* parent, const QString& name)
{
    auto* table = new MTableView(parent);
    table->setAccessibleName(name);
    table->setViewKind(3);
    auto* model = new MSqlQueryModel(table);
    // One kind per selected column: id as integer, firm as text, nip as identifier kind 6, city as
    // text, reduct as kind 3 with two decimals.
    model->setColumnKinds({ 1, 0, 6, 0, 3 });
    model->setQuery(QStringLiteral("SELECT b.id AS idx, b.firm, b.nip, b.city, b.reduct FROM buyer b ORDER BY b.id"));
    const QStringList titles = { "Id", "Firma / Osoba", "NIP / PESEL", "Miejscowość", "Rabat" };
    for (int column = 0; column < titles.size(); ++column)
        model->setHeaderData(column, Qt::Horizontal, titles.at(column), Qt::EditRole);
    table->setModel(model);
    // initHeaders runs after setModel, once the model and its EditRole titles are in place.
    table->initHeaders();
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // A null parent leaves placing the table to the caller, as when it becomes a tab page.
    if (parent)
        parent->layout()->addWidget(table);
    return table;
}

void TestTableView::selectRowAtLoadsOnlyWhatItNeeds()
{
    MTableView* table = makeBuyerTable(m_window, QStringLiteral("MBuyerDbView_MTableView"));
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    // The focus makes no row current in a list that has none.
    QVERIFY(!table->currentIndex().isValid());
    QVERIFY(!table->selectionModel()->hasSelection());
    QAbstractItemModel* model = table->model();
    // Only a first block is loaded before any selection.
    const int loaded = model->rowCount();
    QVERIFY(loaded < buyerCount);
    QVERIFY(model->canFetchMore(QModelIndex()));

    // A negative row selects nothing.
    table->selectRowAt(-1);
    QVERIFY(!table->selectionModel()->hasSelection());

    // The first row past the loaded block makes selectRowAt fetch more rows, but not all of them.
    table->selectRowAt(loaded);
    QVERIFY(model->rowCount() > loaded);
    QVERIFY(model->rowCount() < buyerCount);
    QCOMPARE(table->currentIndex().row(), loaded);
    QCOMPARE(table->selectionModel()->selectedRows().size(), 1);
    QCOMPARE(table->selectionModel()->selectedRows().first().data().toInt(), (loaded + 1) * 10);

    // Row 700 lies past the end: every row loads in search of it, and the current row stays where
    // it was.
    table->selectRowAt(buyerCount);
    QCOMPARE(model->rowCount(), buyerCount);
    QCOMPARE(table->currentIndex().row(), loaded);
}

void TestTableView::selectRowAtLoadsEverythingWhenCacheIsOff()
{
    // With the cache off, even row 2 makes the whole table load.
    MOptions::setOption(QStringLiteral("ACTIVE_TABLE_CACHE"), QStringLiteral("0"));
    MTableView* table = makeBuyerTable(m_window, QStringLiteral("MBuyerDbView_MTableView"));
    table->selectRowAt(2);
    QCOMPARE(table->model()->rowCount(), buyerCount);
    QCOMPARE(table->currentIndex().row(), 2);
}

void TestTableView::selectIdsSelectsStoredIdsAndCurrentRow()
{
    MTableView* table = makeBuyerTable(m_window, QStringLiteral("MBuyerDbView_MTableView"));
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));

    // The focus makes no row current in a list that has none.
    QVERIFY(!table->currentIndex().isValid());
    QVERIFY(!table->selectionModel()->hasSelection());
    // 4000 lies beyond the first block of rows: only as many rows load as needed.
    QMap<int, int> ids = { { 20, 1 }, { 50, 1 }, { 4000, 1 } };
    // The second argument is the id to make current; as ids are 10 apart, id 50 is row 4.
    table->selectIds(ids, 50);
    QModelIndexList rows = table->selectionModel()->selectedRows();
    QList<int> selected;
    for (const QModelIndex& row : rows)
        selected << row.data().toInt();
    std::sort(selected.begin(), selected.end());
    QCOMPARE(selected, QList<int>({ 20, 50, 4000 }));
    QCOMPARE(table->currentIndex().row(), 4);
    // Id 4000 is row 399, so at least 400 rows must load, yet not all 700.
    QVERIFY(table->model()->rowCount() >= 400);
    QVERIFY(table->model()->rowCount() < buyerCount);

    // An id mapped to 0 is not selected (nor ever counted as found, so every row loads);
    // a current id that is not found leaves the current index, the view goes to row 0.
    table->verticalScrollBar()->setValue(table->verticalScrollBar()->maximum());
    table->selectIds({ { 30, 0 }, { 7000, 1 } }, 123456);
    QCOMPARE(table->currentIndex().row(), 4);
    QCOMPARE(table->verticalScrollBar()->value(), 0);
    QCOMPARE(table->model()->rowCount(), buyerCount);
    // A count of four fits only if the three rows selected before stay and id 7000, the last
    // buyer, is added to them.
    QCOMPARE(table->selectionModel()->selectedRows().size(), 4);
}

void TestTableView::selectIdsWithEmptyMapDependsOnCache()
{
    MTableView* table = makeBuyerTable(m_window, QStringLiteral("MBuyerDbView_MTableView"));
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    table->selectRow(5);
    table->verticalScrollBar()->setValue(100);
    const int loaded = table->model()->rowCount();

    // With the cache on, an empty map changes nothing: the scroll position, the one selected row
    // and the loaded rows all stay.
    table->selectIds({}, 0);
    QCOMPARE(table->verticalScrollBar()->value(), 100);
    QCOMPARE(table->selectionModel()->selectedRows().size(), 1);
    QCOMPARE(table->model()->rowCount(), loaded);

    MOptions::setOption(QStringLiteral("ACTIVE_TABLE_CACHE"), QStringLiteral("0"));
    // With the cache off, the same call loads every row and scrolls to the top, yet keeps the
    // single selected row.
    table->selectIds({}, 0);
    QCOMPARE(table->model()->rowCount(), buyerCount);
    QCOMPARE(table->verticalScrollBar()->value(), 0);
    QCOMPARE(table->selectionModel()->selectedRows().size(), 1);
}

void TestTableView::cellToolTipShowsTheDisplayText()
{
    QSqlQuery query;
    // Buyer 20 (row 1) gets an empty name and buyer 30 (row 2) a name with markup characters; both
    // are restored at the end because later tests expect the original names.
    QVERIFY(query.exec(QStringLiteral("UPDATE buyer SET firm = '' WHERE id = 20")));
    QVERIFY(query.exec(QStringLiteral("UPDATE buyer SET firm = 'Firma <Test> & Syn' WHERE id = 30")));
    MTableView* table = makeBuyerTable(m_window, QStringLiteral("MBuyerDbView_MTableView"));
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    const auto moveTo = [table](int row, int column) {
        const QRect cell = table->visualRect(table->model()->index(row, column));
        const QPoint position = row < 0 ? QPoint(table->viewport()->width() - 2, table->viewport()->height() - 2)
                                        : cell.center();
        QMouseEvent move(QEvent::MouseMove, position, table->viewport()->mapToGlobal(position), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(table->viewport(), &move);
    };
    moveTo(0, 4);
    // Row 0, column 4 is buyer 1's reduct 0.125 at two decimals, that is 0,13; the tooltip wraps
    // the display text in a paragraph.
    QCOMPARE(table->toolTip(), QStringLiteral("<p>0,13</p>"));
    moveTo(0, 1);
    QCOMPARE(table->toolTip(), QStringLiteral("<p>Firma nr 1</p>"));
    moveTo(1, 1);
    // An empty display text gives no tooltip at all.
    QCOMPARE(table->toolTip(), QString());
    // A name is text, never markup: "<Test>" must not vanish as an unknown tag.
    moveTo(2, 1);
    QCOMPARE(table->toolTip(), QStringLiteral("<p>Firma &lt;Test&gt; &amp; Syn</p>"));
    QVERIFY(query.exec(QStringLiteral("UPDATE buyer SET firm = 'Firma nr 2' WHERE id = 20")));
    QVERIFY(query.exec(QStringLiteral("UPDATE buyer SET firm = 'Firma nr 3' WHERE id = 30")));
}

void TestTableView::mousePressFlagFollowsPressAndContextMenu()
{
    MTableView* table = makeBuyerTable(m_window, QStringLiteral("MBuyerDbView_MTableView"));
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    QVERIFY(!table->isMousePressed());
    const QPoint cell = table->visualRect(table->model()->index(1, 1)).center();
    // A left click sets the pressed flag and makes the clicked row current; a context menu over
    // the same cell must clear the flag.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, cell);
    QVERIFY(table->isMousePressed());
    QCOMPARE(table->currentIndex().row(), 1);
    QContextMenuEvent menu(QContextMenuEvent::Mouse, cell, table->viewport()->mapToGlobal(cell));
    QApplication::sendEvent(table->viewport(), &menu);
    QVERIFY(!table->isMousePressed());
}

void TestTableView::focusShowsTheCurrentRowSelected()
{
    MTableView* table = makeBuyerTable(m_window, QStringLiteral("MBuyerDbView_MTableView"));
    // NoUpdate makes row 3 current without selecting it; the focus-in event must then select that
    // row.
    table->selectionModel()->setCurrentIndex(table->model()->index(3, 2), QItemSelectionModel::NoUpdate);
    QVERIFY(!table->selectionModel()->hasSelection());
    QFocusEvent focus(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(table, &focus);
    const QModelIndexList rows = table->selectionModel()->selectedRows();
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().row(), 3);
}

void TestTableView::listWithoutCurrentRowMarksItsFocus_data()
{
    QTest::addColumn<QString>("sql");

    // Both rows leave the list without a current row: one has no rows, the other has rows but none
    // chosen.
    QTest::newRow("empty list") << "SELECT b.id AS idx, b.firm FROM buyer b WHERE b.id < 0";
    QTest::newRow("rows, none current") << "SELECT b.id AS idx, b.firm FROM buyer b WHERE b.id <= 30";
}

// Reached by Tab, a list with no current row, where the style marks nothing, still
// shows that it has the focus.
void TestTableView::listWithoutCurrentRowMarksItsFocus()
{
    QFETCH(QString, sql);
    auto* field = new QLineEdit(m_window);
    m_window->layout()->addWidget(field);
    auto* table = new MTableView(m_window);
    auto* model = new MSqlQueryModel(table);
    model->setQuery(sql);
    table->setModel(model);
    m_window->layout()->addWidget(table);
    m_window->show();
    QVERIFY(switchToWindow(m_window));
    field->setFocus();
    // The picture without focus is taken first, so that the focused one can be compared with it
    // pixel for pixel.
    const QImage unfocused = table->viewport()->grab().toImage();

    QVERIFY(pressKey(Qt::Key_Tab));
    QCOMPARE(QApplication::focusWidget(), table);
    QVERIFY(!table->currentIndex().isValid());
    QVERIFY(table->viewport()->grab().toImage() != unfocused);

    field->setFocus();
    // Moving the focus away must give back the exact first picture, so the focus mark leaves no
    // trace.
    QCOMPARE(table->viewport()->grab().toImage(), unfocused);
}

void TestTableView::ctrlTabTurnsThePageOfTheList_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("page");

    // From page 0, Ctrl+Tab goes to page 1 and Ctrl+Shift+Tab wraps round to page 2, the last of
    // three.
    QTest::newRow("Ctrl+Tab, the next page") << int(Qt::Key_Tab) << int(Qt::ControlModifier) << 1;
    QTest::newRow("Ctrl+Shift+Tab, the previous page")
        << int(Qt::Key_Backtab) << int(Qt::ControlModifier | Qt::ShiftModifier) << 2;
}

// The list takes Ctrl+Tab for no move of its own: the pages it stands on turn.
void TestTableView::ctrlTabTurnsThePageOfTheList()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, page);
    auto* pages = new QTabWidget(m_window);
    m_window->layout()->addWidget(pages);
    // Made without a parent so that addTab can take it as the first page.
    MTableView* table = makeBuyerTable(nullptr, QStringLiteral("MBuyerDbView_MTableView"));
    pages->addTab(table, QStringLiteral("Lista"));
    pages->addTab(new QLineEdit, QStringLiteral("Pole"));
    pages->addTab(new QLineEdit, QStringLiteral("Drugie pole"));
    m_window->show();
    QVERIFY(switchToWindow(m_window));
    table->setFocus();
    table->selectRow(1);
    const QModelIndex current = table->currentIndex();

    QVERIFY(pressKey(Qt::Key(key), Qt::KeyboardModifiers(modifiers)));
    QCOMPARE(pages->currentIndex(), page);
    // The current cell must not move: the key only turns the page.
    QCOMPARE(table->currentIndex(), current);
}

void TestTableView::tabLeavesTheListArrowsMoveInIt_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("focused");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");

    // Tab and Shift+Tab hand the focus to the fields named after and before and leave cell (1,1)
    // current; Right and Down keep the focus and move one cell.
    QTest::newRow("Tab, the next field") << int(Qt::Key_Tab) << int(Qt::NoModifier) << "after" << 1 << 1;
    QTest::newRow("Shift+Tab, the field before")
        << int(Qt::Key_Backtab) << int(Qt::ShiftModifier) << "before" << 1 << 1;
    QTest::newRow("Right, the next cell") << int(Qt::Key_Right) << int(Qt::NoModifier) << "list" << 1 << 2;
    QTest::newRow("Down, the next row") << int(Qt::Key_Down) << int(Qt::NoModifier) << "list" << 2 << 1;
}

// Tab takes the keys out of a list, as out of any field, to the controls beside it; the
// arrows keep moving within it.
void TestTableView::tabLeavesTheListArrowsMoveInIt()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, focused);
    QFETCH(int, row);
    QFETCH(int, column);
    auto* before = new QLineEdit(m_window);
    before->setObjectName(QStringLiteral("before"));
    m_window->layout()->addWidget(before);
    MTableView* table = makeBuyerTable(m_window, QStringLiteral("MBuyerDbView_MTableView"));
    table->setObjectName(QStringLiteral("list"));
    auto* after = new QLineEdit(m_window);
    after->setObjectName(QStringLiteral("after"));
    m_window->layout()->addWidget(after);
    m_window->show();
    QVERIFY(switchToWindow(m_window));
    QVERIFY(tabTo(table));
    table->setCurrentIndex(table->model()->index(1, 1));

    QVERIFY(pressKey(Qt::Key(key), Qt::KeyboardModifiers(modifiers)));
    QCOMPARE(QApplication::focusWidget()->objectName(), focused);
    QCOMPARE(table->currentIndex().row(), row);
    QCOMPARE(table->currentIndex().column(), column);
}

// Ctrl+A in a list without a current row, as after a deletion, selects every row and
// makes the first current, so that the commands that act on a record have one.
void TestTableView::selectAllGivesAListACurrentRow()
{
    MTableView* table = makeBuyerTable(m_window, QStringLiteral("MBuyerDbView_MTableView"));
    m_window->show();
    QVERIFY(switchToWindow(m_window));
    table->setFocus();
    QVERIFY(!table->currentIndex().isValid());

    // All 700 rows get selected, not only the loaded block, and row 0 becomes current.
    QVERIFY(pressKey(Qt::Key_A, Qt::ControlModifier));
    QCOMPARE(table->currentIndex().row(), 0);
    QCOMPARE(table->selectionModel()->selectedRows().size(), buyerCount);
}

QString TestTableView::exportToFile(MTableView* table, const QString& sql, const QString& answer)
{
    // The next file dialog is answered with this name, so exportCsv runs without a user; the
    // cancellation test passes an empty name.
    MFileDialog::setNextFileName(answer);
    table->exportCsv(sql);
    // The answer is handed back for the caller to open; the written name can differ, as
    // exportFileNameSuffix shows when .csv is added.
    return answer;
}

void TestTableView::exportWritesVisibleColumnsInViewOrder()
{
    auto* table = new MTableView(m_window);
    auto* model = new MSqlQueryModel(table);
    // Six kinds for seven columns; the expected rows show that the '_tech_' column does not reach
    // the file.
    model->setColumnKinds({ 1, 0, 6, 0, 3, 5 });
    const QString sql = QStringLiteral(
        "SELECT b.id AS idx, b.firm, b.nip, b.city, b.reduct, b.reduct, 'x' FROM buyer b WHERE b.id IN (10, 20) "
        "ORDER BY b.id");
    model->setQuery(sql);
    const QStringList titles = { "Id", "Firma, nazwa", "NIP / PESEL", "Miejscowość", "Rabat", "Rabat 4", "_tech_" };
    for (int column = 0; column < titles.size(); ++column)
        model->setHeaderData(column, Qt::Horizontal, titles.at(column), Qt::EditRole);
    table->setModel(model);
    table->initHeaders();
    // NIP is hidden and city moved to the front, so the export must follow the header's visual
    // order and skip hidden sections.
    table->horizontalHeader()->hideSection(2);
    table->horizontalHeader()->moveSection(3, 0); // Miejscowość first

    QSqlQuery query;
    // The name changes after setQuery yet shows in the file, so the export reads the rows through
    // the sql it is given rather than from what the model holds.
    QVERIFY(query.exec(QStringLiteral("UPDATE buyer SET firm = 'Zakład \"Żuraw\", s.c.' WHERE id = 20")));
    const QString fileName = exportToFile(table, sql, m_dir.filePath(QStringLiteral("lista.csv")));
    // Restored at once, since later tests expect 'Firma nr 2'.
    QVERIFY(query.exec(QStringLiteral("UPDATE buyer SET firm = 'Firma nr 2' WHERE id = 20")));

    QFile file(fileName);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // UTF-8 with its byte-order mark, once, so that a spreadsheet reads "Łódź" as it is.
    QVERIFY(bytes.startsWith("\xef\xbb\xbf"));
    QCOMPARE(bytes.count("\xef\xbb\xbf"), 1);
    // Lines end with a bare line feed.
    QVERIFY(!bytes.contains('\r'));
    // City comes trimmed of its blanks, reduct 0.125 appears at two and four decimals, and a name
    // with quotes and a comma reads back intact.
    QCOMPARE(readCsvWithPython(fileName),
             QList<QStringList>({ { "Miejscowość", "Id", "Firma, nazwa", "Rabat", "Rabat 4" },
                                  { "Łódź", "10", "Firma nr 1", "0,13", "0,1250" },
                                  { "Łódź", "20", "Zakład \"Żuraw\", s.c.", "0,25", "0,2500" } }));
    // A successful export remembers the folder in EXPORT_CSV_PATH.
    QCOMPARE(MOptions::option(QStringLiteral("EXPORT_CSV_PATH")), QFileInfo(fileName).absolutePath());
    QVERIFY(MMessageBox::takeShown().isEmpty());
}

void TestTableView::exportIsByteForByteWhatTheValuesRead_data()
{
    QTest::addColumn<QString>("value"); // an SQL expression

    // The rows cover text at its edges (Unicode blanks, invalid UTF-8, NULs), blobs, extreme
    // numbers, NULL, and text starting with =, + or -.
    QTest::newRow("plain text") << "'Zakład'";
    QTest::newRow("blanks around") << "'  Zakład Żuraw  '";
    QTest::newRow("Polish letters at both ends") << "'Łódź i Źródło Ą'";
    QTest::newRow("no-break space at the end") << "'Łódź' || char(160)";
    QTest::newRow("ideographic space first") << "char(12288) || 'x'";
    QTest::newRow("line separator last") << "'x' || char(8232)";
    QTest::newRow("four-byte letter") << "'a' || char(128512)";
    QTest::newRow("quotes, comma, tab and line break") << "'a\"b,c' || char(9) || 'd' || char(10)";
    QTest::newRow("text that is no valid UTF-8") << "CAST(X'C328A0' AS TEXT)";
    QTest::newRow("text cut inside a letter") << "CAST(X'41E282' AS TEXT)";
    QTest::newRow("surrogate written as UTF-8") << "CAST(X'EDA080' AS TEXT)";
    QTest::newRow("text with a NUL") << "CAST(X'410042' AS TEXT)";
    QTest::newRow("blob") << "X'C5C1'";
    QTest::newRow("blob with a NUL") << "X'41004243'";
    QTest::newRow("integer") << "-9223372036854775808";
    QTest::newRow("real") << "0.1 + 0.2";
    QTest::newRow("large real") << "1e20";
    QTest::newRow("number as text with a comma") << "'12,50'";
    QTest::newRow("number as text with blanks") << "' 3.5 '";
    QTest::newRow("NULL") << "NULL";
    QTest::newRow("empty text") << "''";
    QTest::newRow("formula text") << "'=HYPERLINK(\"http://x\";\"y\")'";
    QTest::newRow("command after a plus") << "'+cmd|'' /C calc''!A0'";
    QTest::newRow("text after a minus, blanks around") << "'  -2+3 '";
    QTest::newRow("negative real") << "-12.5";
}

// Every kind of column over one value, each field as the export has always made it
// from the value as Qt reads it (the oracle below), whatever way the rows are read;
// text cells that a spreadsheet would take for a formula carry a leading apostrophe.
void TestTableView::exportIsByteForByteWhatTheValuesRead()
{
    QFETCH(QString, value);
    // Column 0 is the idx id; the other eleven repeat v under kinds 0 to 9 and 42, which has no
    // meaning and falls to the default branch below.
    const QList<int> kinds = { 1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 42 };
    // A second row puts 'x ' before v, so each value is also checked inside text and not only at
    // its start.
    const QString sql = QStringLiteral("SELECT 7 AS idx, v, v, v, v, v, v, v, v, v, v, v FROM (SELECT ") + value
        + QStringLiteral(" AS v UNION ALL SELECT 'x ' || ") + value + QStringLiteral(")");

    auto* table = new MTableView(m_window);
    auto* model = new MSqlQueryModel(table);
    model->setColumnKinds(kinds);
    model->setQuery(sql);
    for (int column = 0; column < kinds.size(); ++column)
        model->setHeaderData(column, Qt::Horizontal, QStringLiteral("Kolumna %1").arg(column), Qt::EditRole);
    table->setModel(model);
    table->initHeaders();
    const QString fileName = exportToFile(table, sql, m_dir.filePath(QStringLiteral("wartosci.csv")));
    QVERIFY(MMessageBox::takeShown().isEmpty());

    // The expected file is built with the same writer from the values QSqlQuery reads, formatted
    // per kind below; the export must match it byte for byte.
    MFileCsvWriter expected;
    for (int column = 0; column < kinds.size(); ++column)
        expected.addField(QStringLiteral("Kolumna %1").arg(column));
    expected.endLine();
    QSqlQuery query;
    QVERIFY(query.exec(sql));
    while (query.next()) {
        for (int column = 0; column < kinds.size(); ++column) {
            const QVariant read = query.value(column);
            switch (kinds.at(column)) {
            case 1:
                // Integer kind: the read value as text, untrimmed.
                expected.addField(read.toString());
                break;
            case 2:
            case 3:
                // Kinds 2 and 3 give two decimals, kind 5 four, from the value read as a double,
                // so text that does not read as a number yields zero.
                expected.addField(numberText(read.toDouble(), 2));
                break;
            case 5:
                expected.addField(numberText(read.toDouble(), 4));
                break;
            // Every other kind, 0, 4 and 6 to 9 and 42, is trimmed.
            default:
                // A stored text is a text cell that a spreadsheet must not run as a formula.
                if (read.type() == QVariant::String)
                    expected.addTextField(read.toString().trimmed());
                else
                    expected.addField(read.toString().trimmed());
                break;
            }
        }
        expected.endLine();
    }
    const QString expectedName = m_dir.filePath(QStringLiteral("oczekiwane.csv"));
    QVERIFY(expected.save(expectedName));

    QFile written(fileName);
    QFile wanted(expectedName);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QVERIFY(wanted.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(), wanted.readAll());
}

void TestTableView::exportFileNameSuffix_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("written");
    // Only a name without a suffix gets .csv; .txt and .csv are kept.
    QTest::newRow("no suffix gets .csv") << "kontrahenci" << "kontrahenci.csv";
    QTest::newRow("txt suffix kept") << "kontrahenci.txt" << "kontrahenci.txt";
    QTest::newRow("csv suffix kept") << "k.csv" << "k.csv";
}

void TestTableView::exportFileNameSuffix()
{
    QFETCH(QString, answer);
    QFETCH(QString, written);
    // A fresh subfolder per row, so that the listing shows only this export's file.
    QTemporaryDir folder(m_dir.filePath(QStringLiteral("suffix-XXXXXX")));
    MTableView* table = makeBuyerTable(m_window, QString());
    exportToFile(table, QStringLiteral("SELECT b.id, b.firm, b.nip, b.city, b.reduct FROM buyer b"),
                 folder.filePath(answer));
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList({ written }));
    // 700 data lines plus the header line.
    QCOMPARE(readCsvWithPython(folder.filePath(written)).size(), buyerCount + 1);
}

void TestTableView::cancelledExportWritesNothing()
{
    MTableView* table = makeBuyerTable(m_window, QString());
    // A folder that does not exist, stored as the last path, must stay unchanged through a
    // cancelled export.
    MOptions::setOption(QStringLiteral("EXPORT_CSV_PATH"), QStringLiteral("/nie/ma/takiego"));
    const QStringList before = QDir(m_dir.path()).entryList(QDir::Files);
    // The empty answer stands for a cancelled dialog: no file is written and the option keeps its
    // value.
    exportToFile(table, QStringLiteral("SELECT 1"), QString());
    QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files), before);
    QCOMPARE(MOptions::option(QStringLiteral("EXPORT_CSV_PATH")), QStringLiteral("/nie/ma/takiego"));
}

void TestTableView::failedExportIsReported()
{
    MTableView* table = makeBuyerTable(m_window, QString());
    const QString fileName = m_dir.filePath(QStringLiteral("failed.csv"));
    // A failing query leaves no file behind and shows one critical message titled 'Eksport CSV'.
    exportToFile(table, QStringLiteral("SELECT nothing FROM nowhere"), fileName);
    QVERIFY(!QFile::exists(fileName));
    QList<MMessageBox::Shown> shown = MMessageBox::takeShown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first().icon, QMessageBox::Critical);
    QCOMPARE(shown.first().title, QStringLiteral("Eksport CSV"));

    // A path into a missing folder fails at writing, and the message names the file.
    exportToFile(table, QStringLiteral("SELECT 1"), m_dir.filePath(QStringLiteral("no/such/folder/x.csv")));
    shown = MMessageBox::takeShown();
    QCOMPARE(shown.size(), 1);
    QVERIFY(shown.first().text.contains(QStringLiteral("x.csv")));
}

void TestTableView::failedWriteNamesFileAndReason_data()
{
    QTest::addColumn<QString>("name"); // inside the test's folder
    // %1 is filled with the temporary folder's path before comparing.
    QTest::addColumn<QString>("reason"); // %1: the test's folder
    QTest::newRow("no such folder") << "brak/lista.csv" << "nie ma katalogu %1/brak";
    QTest::newRow("a folder of that name") << "katalog.csv" << "pod tą nazwą istnieje katalog";
    QTest::newRow("full disk") << "pelny/lista.csv" << "brak miejsca na dysku";
}

void TestTableView::failedWriteNamesFileAndReason()
{
    QFETCH(QString, name);
    QFETCH(QString, reason);
    QTemporaryDir folder(m_dir.filePath(QStringLiteral("failed-XXXXXX")));
    // katalog.csv is made as a folder, so the row that writes that name meets a folder.
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("katalog.csv")));
    std::unique_ptr<MTestFullDisk> disk;
    if (name.startsWith(QLatin1String("pelny/"))) {
        // The full-disk row mounts a small file system at 'pelny' and fills it; machines that
        // cannot mount one skip the row.
        disk = std::make_unique<MTestFullDisk>(folder.filePath(QStringLiteral("pelny")), 8);
        if (!disk->isMounted())
            QSKIP("this machine does not let the test mount a small file system");
        disk->fill();
    }

    MTableView* table = makeBuyerTable(m_window, QString());
    const QString target = folder.filePath(name);
    exportToFile(table, QStringLiteral("SELECT b.id, b.firm, b.nip, b.city, b.reduct FROM buyer b"), target);
    const QList<MMessageBox::Shown> shown = MMessageBox::takeShown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first().title, QStringLiteral("Eksport CSV"));
    QCOMPARE(shown.first().text, QStringLiteral("Nie można zapisać pliku %1: %2.")
                                     .arg(QDir::toNativeSeparators(target), reason.arg(folder.path())));
    // No file is left at the target; in the folder case the folder itself remains.
    QVERIFY(!QFileInfo(target).isFile());
}

INVOICE_TEST_MAIN(TestTableView)
#include "tst_tableview.moc"
