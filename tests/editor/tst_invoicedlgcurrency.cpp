/*
 * Qt tests of the currency handling in the invoice editor, driven through the real main window on
 * a database built once in initTestCase. Each test opens a fresh editor with MAppWnd::newRecord
 * and finds inner pages and tables by tab text and delegate type. cleanup deletes the editor and
 * every main tab, so the next test starts from the bare window. The application font is set per
 * data row and restored in init and cleanup. Painted text is captured by rendering a list into a
 * recording paint device, colours by grabbing the viewport, and tooltips by sending a help event.
 */
#include "MTestActiveWindow.h"
#include "MTestClicks.h"
#include "MTestDatabase.h"
#include "MTestEnvironment.h"
#include "MTestRecordList.h"
#include "core/MAppWnd.h"
#include "editor/MInvoiceDlg.h"
#include "editor/MInvoiceProductItemDelegate.h"
#include "records/MRecordDbView.h"
#include "resources/MResources.h"
#include "views/MTabWidget.h"
#include "views/MTableView.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QHelpEvent>
#include <QImage>
#include <QPaintEngine>
#include <QScrollBar>
#include <QStyleOptionViewItem>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QToolTip>
#include <QtTest>

#include <memory>

// The currencies of a document in the editor opened from the main window: the
// rating it counts at, read whole on the currency page whatever the font's
// size, and the lines priced in another currency, shown whole and marked.
class TestInvoiceDlgCurrency : public QObject
{
    Q_OBJECT

private slots:
    // Builds the database file, inserts one currency rating and two products once the window
    // exists, and keeps the application font for later restores.
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    // Two data rows: the application font at its own size and at one and a half times that size.
    void ratingRowIsWhole_data();
    void ratingRowIsWhole();
    void lineInAnotherCurrencyIsMarked();

private:
    // Asks the window for a new document of kind 0 and returns its editor, or null when no editor
    // was made or it is hidden.
    MInvoiceDlg* openEditor();
    // The page of the editor's inner tabs titled `title`, made current by a click on its tab.
    QWidget* showPage(MInvoiceDlg* editor, const QString& title);
    // Returns the editor's table whose column 2 uses MInvoiceProductItemDelegate, or null; the
    // delegate, not a name, tells the product lines apart from the editor's other tables.
    MTableView* lineList(MInvoiceDlg* editor) const;

    // Owned here for the whole run: created in initTestCase, destroyed in cleanupTestCase, shared
    // by every test.
    std::unique_ptr<MAppWnd> m_window;
    // The application font as it was at start; init and cleanup set it back, so a scaled font from
    // one data row never reaches the next test.
    QFont m_font;
};

namespace {

// Records the texts painted on it, with the metrics of the widget it stands for.
class TextRecorder : public QPaintDevice
{
public:
    // `like` must outlive the recorder, because every metric query reads it.
    explicit TextRecorder(const QWidget* like)
        : m_like(like)
    {
    }

    // Returns a copy, so later paints do not change a list already taken.
    QStringList texts() const { return m_engine.texts; }
    // The same engine serves every painter opened on this device, so texts from successive renders
    // accumulate.
    QPaintEngine* paintEngine() const override { return &m_engine; }

protected:
    // Answers with the widget's own size and resolution, so fonts, elision and layout come out as
    // they would on screen; text elided there is elided here too.
    int metric(PaintDeviceMetric kind) const override
    {
        switch (kind) {
        case PdmWidth:
            return m_like->width();
        case PdmHeight:
            return m_like->height();
        case PdmWidthMM:
            return m_like->widthMM();
        case PdmHeightMM:
            return m_like->heightMM();
        case PdmNumColors:
            return INT_MAX;
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmPhysicalDpiX:
            return m_like->logicalDpiX();
        case PdmDpiY:
        case PdmPhysicalDpiY:
            return m_like->logicalDpiY();
        // A ratio of 1 keeps device and logical pixels equal, so sizes need no scaling.
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        }
        // Reached only for a metric the switch does not name.
        return 0;
    }

private:
    // Claims every feature, so QPainter passes drawing straight to it; every call except
    // drawTextItem is dropped, and only text is kept.
    class Engine : public QPaintEngine
    {
    public:
        Engine()
            : QPaintEngine(QPaintEngine::AllFeatures)
        {
        }
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        // Each text item arrives as laid out, so an elided item carries its ellipsis.
        void drawTextItem(const QPointF&, const QTextItem& item) override { texts << item.text(); }
        Type type() const override { return QPaintEngine::User; }

        QStringList texts;
    };

    const QWidget* m_like;
    // Mutable because paintEngine() is const yet must hand out a writable engine.
    mutable Engine m_engine;
};

// Returns the tooltip text shown for `index`, or an empty string when none appears.
QString toolTipOver(QAbstractItemView* view, const QModelIndex& index)
{
    // Hiding first makes the isVisible check below report only a tooltip raised by this event, not
    // one left over from an earlier call.
    QToolTip::hideText();
    // The cell centre is in viewport coordinates; the global position is mapped from the same
    // point, so both positions agree.
    const QPoint pos = view->visualRect(index).center();
    QHelpEvent event(QEvent::ToolTip, pos, view->viewport()->mapToGlobal(pos));
    QApplication::sendEvent(view->viewport(), &event);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

// The colour a line is painted on, beside its name's end.
QRgb lineBackground(QAbstractItemView* view, int row)
{
    // Grabs what is currently painted, so a background set by the delegate or the model shows as
    // it would on screen.
    const QImage image = view->viewport()->grab().toImage();
    const QRect rect = view->visualRect(view->model()->index(row, 2));
    // Samples 3 px inside the top-right corner of the column-2 cell, which keeps the point off the
    // cell's edge.
    return image.pixel(rect.right() - 3, rect.top() + 3);
}

} // namespace

void TestInvoiceDlgCurrency::initTestCase()
{
    initInvoiceResources();
    MAppWnd::initPaths();
    // The database must exist before MAppWnd is built; closing the test connection leaves the file
    // for the window to open.
    QVERIFY(MTestDatabase::build(MAppWnd::pathData + QStringLiteral("data/Invoice.db3")));
    MTestDatabase::close();
    m_window = std::make_unique<MAppWnd>();
    QVERIFY(!m_window->hasEnded());
    // Waits until the window is the active one, so later clicks reach it.
    QVERIFY(waitForActiveWindow(m_window.get()));
    m_font = QApplication::font();
    // One rating from currency id 1 to id 0, 4.3125 per 1 unit, from bank "NBP"; ratingRowIsWhole
    // expects this row as the first one of the list it picks from.
    MTestDatabase::insert(QStringLiteral("currency_rating"),
                          {{"bank_name", "NBP"}, {"id_currency_from", 1}, {"id_currency_to", 0},
                           {"rating_date", "2026-01-15"}, {"currency_amount_from", 1}, {"currency_value", 4.3125},
                           {"table_name", "009/A/NBP/2026"}});
    // Śruba is priced in currency 0 and Licencja in currency 1 at 100 % VAT;
    // lineInAnotherCurrencyIsMarked expects EUR on Licencja's line only.
    MTestDatabase::insert(QStringLiteral("product"), {{"name", "Śruba"}, {"netto_price", 10}, {"brutto_price", 12.3},
                                                      {"vat", 23}, {"vat_text", "23%"}, {"id_currency", 0}});
    MTestDatabase::insert(QStringLiteral("product"), {{"name", "Licencja"}, {"netto_price", 100},
                                                      {"brutto_price", 200}, {"vat", 100}, {"vat_text", "100%"},
                                                      {"id_currency", 1}});
}

void TestInvoiceDlgCurrency::cleanupTestCase()
{
    m_window.reset();
}

void TestInvoiceDlgCurrency::init()
{
    QApplication::setFont(m_font);
}

void TestInvoiceDlgCurrency::cleanup()
{
    // The editor is deleted first, then each main tab; deleting widget(0) again and again drains
    // the tab widget, since each deletion removes its tab.
    if (auto* editor = m_window->findChild<MInvoiceDlg*>())
        delete editor;
    while (m_window->tabMain()->count() > 0)
        delete m_window->tabMain()->widget(0);
    QApplication::setFont(m_font);
}

MInvoiceDlg* TestInvoiceDlgCurrency::openEditor()
{
    m_window->newRecord(0, 0);
    auto* editor = m_window->findChild<MInvoiceDlg*>();
    return editor && editor->isVisible() ? editor : nullptr;
}

// Walks every QTabWidget inside the editor, nested ones included, and stops at the first tab whose
// text matches; returns null if none matches or if the click left another tab current.
QWidget* TestInvoiceDlgCurrency::showPage(MInvoiceDlg* editor, const QString& title)
{
    for (QTabWidget* tabs : editor->findChildren<QTabWidget*>()) {
        for (int index = 0; index < tabs->count(); ++index) {
            if (tabs->tabText(index) != title)
                continue;
            QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, Qt::NoModifier, tabs->tabBar()->tabRect(index).center());
            return tabs->currentIndex() == index ? tabs->widget(index) : nullptr;
        }
    }
    return nullptr;
}

MTableView* TestInvoiceDlgCurrency::lineList(MInvoiceDlg* editor) const
{
    for (MTableView* table : editor->findChildren<MTableView*>()) {
        if (dynamic_cast<MInvoiceProductItemDelegate*>(table->itemDelegateForColumn(2)))
            return table;
    }
    return nullptr;
}

void TestInvoiceDlgCurrency::ratingRowIsWhole_data()
{
    QTest::addColumn<double>("fontScale");
    QTest::newRow("100 %") << 1.0;
    QTest::newRow("150 %") << 1.5;
}

// The rating taken from the ratings list with the page's own "Dodaj": its row
// lies whole inside the table, no shorter than its text needs, with no
// vertical scroll bar, and a horizontal one, if shown, below it.
void TestInvoiceDlgCurrency::ratingRowIsWhole()
{
    QFETCH(double, fontScale);
    QFont font = m_font;
    // Scales the point size: for example, a 9 pt font becomes 13.5 pt in the "150 %" row.
    font.setPointSizeF(m_font.pointSizeF() * fontScale);
    QApplication::setFont(font);

    MInvoiceDlg* editor = openEditor();
    QVERIFY(editor);
    // Both pages must exist: the test fails early if either tab is missing or refuses the click.
    QVERIFY(showPage(editor, QStringLiteral("Produkty")));
    QWidget* page = showPage(editor, QStringLiteral("Waluty"));
    QVERIFY(page);
    auto* currency = page->findChild<QComboBox*>();
    // The document currency is switched to EUR before a rating is added.
    currency->setCurrentIndex(currency->findText(QStringLiteral("EUR")));
    QCOMPARE(currency->currentText(), QStringLiteral("EUR"));

    // Opens the main window's list tab of view kind 10 and selects its first row, which the page's
    // "Dodaj" then takes in.
    selectListRows(openListTab(m_window.get(), 10)->tableView(), {0});
    QToolButton* add = toolBarButton(page, QStringLiteral("Dodaj"));
    QVERIFY(add);
    // QTRY waits because the button becomes usable only after the page and the selection settle.
    QTRY_VERIFY(add->isVisible() && add->isEnabled());
    QTest::mouseClick(add, Qt::LeftButton);

    auto* table = page->findChild<MTableView*>();
    QVERIFY(table);
    // Exactly one row must arrive, and its column 1 must read "NBP", the bank of the inserted
    // rating.
    QTRY_VERIFY(table->model() && table->model()->rowCount() == 1);
    QCOMPARE(table->model()->index(0, 1).data().toString(), QStringLiteral("NBP"));
    QTRY_VERIFY(table->isVisible());

    const QRect row = table->visualRect(table->model()->index(0, 0));
    QVERIFY(row.isValid());
    // On failure the message prints the row's geometry against the viewport height, so a clipped
    // row at 150 % shows by how much.
    QVERIFY2(table->viewport()->rect().contains(row),
             qPrintable(QStringLiteral("row %1,%2 %3x%4 in a viewport %5 high")
                            .arg(row.x()).arg(row.y()).arg(row.width()).arg(row.height())
                            .arg(table->viewport()->height())));
    // Builds the option the view would give its delegate, with the table's font, so sizeHint
    // reports the height the row's text needs at the current scale.
    QStyleOptionViewItem option;
    option.initFrom(table);
    option.font = table->font();
    const int needed = table->itemDelegate()->sizeHint(option, table->model()->index(0, 0)).height();
    QVERIFY2(row.height() >= needed,
             qPrintable(QStringLiteral("row %1 high, its text needs %2").arg(row.height()).arg(needed)));
    // A second lower bound that does not depend on the delegate: the row is at least one line of
    // the table's font high.
    QVERIFY(row.height() >= QFontMetrics(table->font()).height());
    // A vertical scroll bar would mean the single row does not fit, and the header must still show
    // above the row.
    QVERIFY(!table->verticalScrollBar()->isVisible());
    QVERIFY(table->horizontalHeader()->isVisible());
}

// A line whose product is priced in euro at 100 % on a document in złoty: its
// currency and rate are painted whole, the line is painted on another colour than a line
// in złoty and its tooltip says why; once the document is in euro the marks change places.
void TestInvoiceDlgCurrency::lineInAnotherCurrencyIsMarked()
{
    MInvoiceDlg* editor = openEditor();
    QVERIFY(editor);
    QVERIFY(showPage(editor, QStringLiteral("Produkty")));
    MTableView* lines = lineList(editor);
    QVERIFY(lines);
    QWidget* currencies = showPage(editor, QStringLiteral("Waluty"));
    QVERIFY(currencies);
    auto* currency = currencies->findChild<QComboBox*>();
    // A new document starts in PLN, the currency of the plain product's line.
    QCOMPARE(currency->currentText(), QStringLiteral("PLN"));

    // Opens the product list (view kind 4) and finds each product's row from its id; indexOf gives
    // -1 for an id not listed, and the check below rejects that.
    MTableView* products = openListTab(m_window.get(), 4)->tableView();
    const QList<int> ids = listIds(products);
    const int licence = ids.indexOf(MTestDatabase::value(QStringLiteral("SELECT id FROM product WHERE name = 'Licencja'")).toInt());
    const int screw = ids.indexOf(MTestDatabase::value(QStringLiteral("SELECT id FROM product WHERE name = 'Śruba'")).toInt());
    QVERIFY(licence >= 0 && screw >= 0);
    // Both rows are selected; the order in which the lines arrive is not assumed, so euroRow is
    // searched for by name.
    selectListRows(products, {screw, licence});
    QToolButton* add = toolBarButton(lines->parentWidget(), QStringLiteral("Dodaj"));
    QVERIFY(add);
    QTRY_VERIFY(add->isEnabled());
    QTest::mouseClick(add, Qt::LeftButton);
    QTRY_VERIFY(lines->model() && lines->model()->rowCount() == 2);
    // With no selection and no current cell, neither line is painted highlighted, so the sampled
    // colours come from the currency mark alone.
    lines->clearSelection();
    lines->setCurrentIndex(QModelIndex());
    int euroRow = -1;
    for (int row = 0; row < 2; ++row) {
        if (lines->model()->index(row, 2).data().toString() == QLatin1String("Licencja"))
            euroRow = row;
    }
    QVERIFY(euroRow >= 0);
    // There are only two lines: euroRow 0 gives zlotyRow 1, and euroRow 1 gives zlotyRow 0.
    const int zlotyRow = 1 - euroRow;
    // Column 14 of the line list shows the line's currency.
    QCOMPARE(lines->model()->index(euroRow, 14).data().toString(), QStringLiteral("EUR"));
    // Waits until the second line is laid out, so render and grab see both lines.
    QTRY_VERIFY(lines->visualRect(lines->model()->index(1, 2)).isValid());

    TextRecorder recorder(lines->viewport());
    // Every text passed to the paint engine while the viewport renders is collected by the
    // recorder.
    lines->viewport()->render(&recorder);
    const QStringList painted = recorder.texts();
    // Each listed text must appear as one painted item, exactly as written.
    for (const char* whole : {"EUR", "PLN", "23%", "100%", "Licencja", "Śruba", "z netto"})
        QVERIFY2(painted.contains(QString::fromUtf8(whole)), qPrintable(painted.join(QLatin1Char('|'))));
    // U+2026 is the ellipsis Qt appends to elided text; no painted item may end with it.
    for (const QString& text : painted)
        QVERIFY2(!text.endsWith(QChar(0x2026)), qPrintable(painted.join(QLatin1Char('|'))));

    const QString note = QStringLiteral("Waluta pozycji (EUR) różni się od waluty dokumentu (PLN).");
    // The euro line's tooltip names both currencies; the failure message repeats the tooltip
    // actually shown.
    QVERIFY2(toolTipOver(lines, lines->model()->index(euroRow, 2)).contains(note),
             qPrintable(toolTipOver(lines, lines->model()->index(euroRow, 2))));
    const QString zlotyTip = toolTipOver(lines, lines->model()->index(zlotyRow, 2));
    // The złoty line still has a tooltip, with the product's name, but no currency note.
    QVERIFY(zlotyTip.contains(QStringLiteral("Śruba")));
    QVERIFY(!zlotyTip.contains(QStringLiteral("różni się")));

    const QRgb zlotyPlain = lineBackground(lines, zlotyRow);
    const QRgb euroMarked = lineBackground(lines, euroRow);
    QVERIFY(zlotyPlain != euroMarked);

    // With the document in EUR, the euro line matches the document and loses the mark, while the
    // złoty line gains it; QTRY waits for the repaint.
    currency->setCurrentIndex(currency->findText(QStringLiteral("EUR")));
    QTRY_COMPARE(lineBackground(lines, euroRow), zlotyPlain);
    // The colours swap exactly: the marked and the plain colour are the same two values as before.
    QCOMPARE(lineBackground(lines, zlotyRow), euroMarked);
    QVERIFY(toolTipOver(lines, lines->model()->index(zlotyRow, 2))
                .contains(QStringLiteral("Waluta pozycji (PLN) różni się od waluty dokumentu (EUR).")));
    QVERIFY(!toolTipOver(lines, lines->model()->index(euroRow, 2)).contains(QStringLiteral("różni się")));
}

INVOICE_TEST_MAIN(TestInvoiceDlgCurrency)
#include "tst_invoicedlgcurrency.moc"
