/*
 * Checks the tooltips, row heights and painted colours of the two invoice editor delegates against
 * one row of a small model shown in a table view. The product-line delegate and the join delegate
 * each get their help event through askToolTip, which reads back the tooltip text. toolTipRows
 * parses that HTML into "label=value" rows, so the tests compare visible text rather than raw
 * markup. init empties and reshapes the shared model before every test row. The colour test paints
 * into an image with antialiasing off and looks for exact pixel colours.
 */
#include "MTestEnvironment.h"
#include "editor/MInvoiceJoinItemDelegate.h"
#include "editor/MInvoiceProductItemDelegate.h"

#include <QHelpEvent>
#include <QImage>
#include <QPainter>
#include <QStandardItemModel>
#include <QTableView>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QToolTip>
#include <QtTest>

namespace {

// A line as the editor's line list shows it: columns 2 to 16 in their display texts.
struct Line {
    QString name = QStringLiteral("Śruba M8");
    // symbol and code default to empty, and reduct and profit to 0,00; lineToolTip expects their
    // rows (Symbol, PKWiU/PKOB, Rabat, Marża brutto) to be absent then.
    QString symbol;
    QString code;
    QString unit = QStringLiteral("szt.");
    QString priceBase = QStringLiteral("netto");
    QString unitNetto = QStringLiteral("10,00");
    QString unitBrutto = QStringLiteral("12,30");
    QString netto = QStringLiteral("20,00");
    QString brutto = QStringLiteral("24,60");
    QString vat = QStringLiteral("23%");
    QString amount = QStringLiteral("2,0000");
    QString reduct = QStringLiteral("0,00");
    QString currency = QStringLiteral("PLN");
    QString profit = QStringLiteral("0,00");
    QString reductKind = QStringLiteral("procentowy");
};

// Column c of the list lands in model column c + 2, so columns 0 and 1 stay empty; the 15 texts of
// a Line fill columns 2 to 16, the last of the 17.
void fillRow(QStandardItemModel* model, int row, const QStringList& columns)
{
    for (int c = 0; c < columns.size(); ++c)
        model->setData(model->index(row, c + 2), columns.at(c));
}

// The order must match the column layout: name goes to column 2, vat to column 11 and reductKind
// to column 16.
QStringList lineColumns(const Line& l)
{
    return {l.name,      l.symbol, l.code, l.unit,     l.priceBase, l.unitNetto, l.unitBrutto, l.netto,
            l.brutto,    l.vat,    l.amount, l.reduct, l.currency,  l.profit,    l.reductKind};
}

// The label and value cells of a tooltip table as the tooltip shows them, "label=value".
QStringList toolTipRows(const QString& html)
{
    QStringList rows;
    QTextDocument document;
    document.setHtml(html);
    // Only top-level frames are read; a frame that is not a table gives a null cast, so the row
    // loop does not run for it.
    for (QTextFrame* frame : document.rootFrame()->childFrames()) {
        auto* table = qobject_cast<QTextTable*>(frame);
        for (int row = 0; table && row < table->rows(); ++row) {
            QTextCursor label = table->cellAt(row, 0).firstCursorPosition();
            // Selecting from a cell's first to its last cursor position gives that cell's plain
            // text, so markup that the HTML escaped comes back exactly as typed, e.g. "Nazwa=Śruba
            // M8".
            label.setPosition(table->cellAt(row, 0).lastCursorPosition().position(), QTextCursor::KeepAnchor);
            QTextCursor value = table->cellAt(row, 1).firstCursorPosition();
            value.setPosition(table->cellAt(row, 1).lastCursorPosition().position(), QTextCursor::KeepAnchor);
            rows << label.selectedText() + QLatin1Char('=') + value.selectedText();
        }
    }
    return rows;
}

QString askToolTip(QAbstractItemDelegate* delegate, QTableView* view, const QModelIndex& index)
{
    // Hidden first so that QToolTip::text() cannot return a tip shown by an earlier call.
    QToolTip::hideText();
    QHelpEvent event(QEvent::ToolTip, QPoint(5, 5), view->mapToGlobal(QPoint(5, 5)));
    QStyleOptionViewItem option;
    option.rect = view->visualRect(index);
    // A distinct marker string separates an unhandled event from a handled one that shows empty
    // text.
    if (!delegate->helpEvent(&event, view, option, index))
        return QStringLiteral("<not handled>");
    return QToolTip::text();
}

// Needs an exact colour match and returns at the first matching pixel; without a match it scans
// every pixel.
bool hasColour(const QImage& image, const QColor& colour)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == colour)
                return true;
    return false;
}

} // namespace

class TestItemDelegates : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void lineToolTip_data();
    void lineToolTip();
    void joinToolTip_data();
    void joinToolTip();
    void otherHelpEventGoesToBase();
    void rowHeights();
    void textColourFollowsSelection_data();
    void textColourFollowsSelection();

private:
    // Seventeen columns so that columns 2 to 16, written by fillRow, exist.
    QStandardItemModel m_model{1, 17};
    QTableView m_view;
};

void TestItemDelegates::init()
{
    // clear() also drops the row and column counts, so both are set again; init runs before every
    // data row.
    m_model.clear();
    m_model.setRowCount(1);
    m_model.setColumnCount(17);
    m_view.setModel(&m_model);
    // The view is sized and shown so that visualRect gives a real cell rectangle and mapToGlobal
    // real screen points.
    m_view.resize(520, 200);
    m_view.show();
}

void TestItemDelegates::lineToolTip_data()
{
    QTest::addColumn<QStringList>("changes");
    QTest::addColumn<QStringList>("rows");

    // Rows expected from a default Line, in display order.
    const QStringList plain{QStringLiteral("Nazwa=Śruba M8"),        QStringLiteral("Waluta=PLN"),
                            QStringLiteral("Ilość=2 szt."),           QStringLiteral("Podstawa cenowa=netto"),
                            QStringLiteral("Stawka VAT=23%"),         QStringLiteral("Jednostkowe netto | brutto=10,00 | 12,30"),
                            QStringLiteral("Wartość netto | brutto=20,00 | 24,60")};
    QTest::newRow("no symbol, code, discount or margin") << QStringList() << plain;

    QStringList half = plain;
    // Index 2 is the quantity row; amount "1,5000" is expected as "1,5", without trailing zeros.
    half[2] = QStringLiteral("Ilość=1,5 szt.");
    QTest::newRow("quantity 1,5") << QStringList{QStringLiteral("amount=1,5000")} << half;
    QStringList big = plain;
    // "1234,1250" is expected as "1 234,125": zeros trimmed and thousands grouped with a space.
    big[2] = QStringLiteral("Ilość=1 234,125 szt.");
    QTest::newRow("quantity 1 234,125") << QStringList{QStringLiteral("amount=1234,1250")} << big;

    QStringList full = plain;
    // After the inserts at 1 and 2 the unit-price row is at 7 and the value row at 8, so Rabat
    // goes to 8 and Marża to 9, both ahead of the value row.
    full.insert(1, QStringLiteral("Symbol=SR-8"));
    full.insert(2, QStringLiteral("PKWiU/PKOB=25.94.11"));
    full.insert(8, QStringLiteral("Rabat=procentowy 10,00"));
    full.insert(9, QStringLiteral("Marża brutto=4,30"));
    QTest::newRow("every row") << QStringList{QStringLiteral("symbol=SR-8"), QStringLiteral("code=25.94.11"),
                                              QStringLiteral("reduct=10,00"), QStringLiteral("profit=4,30")}
                               << full;

    QStringList amountDiscount = plain;
    // Index 6 is the value row, so the discount row comes just before it, with its kind kwotowy in
    // front of the amount.
    amountDiscount.insert(6, QStringLiteral("Rabat=kwotowy 0,50"));
    QTest::newRow("amount discount") << QStringList{QStringLiteral("reduct=0,50"), QStringLiteral("kind=kwotowy")}
                                     << amountDiscount;

    // A product's texts are shown as typed, never as markup.
    QStringList markup = plain;
    // The expected texts hold the literal tags; had the delegate passed them as markup,
    // toolTipRows would read "SR" rather than "<b>SR</b>".
    markup[0] = QStringLiteral("Nazwa=Śruby <M6 x 20> ocynk");
    markup.insert(1, QStringLiteral("Symbol=<b>SR</b>-8"));
    markup.insert(2, QStringLiteral("PKWiU/PKOB=25.94 &amp; <img src=\"x.png\">"));
    QTest::newRow("markup in name, symbol and code")
        << QStringList{QStringLiteral("name=Śruby <M6 x 20> ocynk"), QStringLiteral("symbol=<b>SR</b>-8"),
                       QStringLiteral("code=25.94 &amp; <img src=\"x.png\">")}
        << markup;
}

void TestItemDelegates::lineToolTip()
{
    QFETCH(QStringList, changes);
    QFETCH(QStringList, rows);

    Line line;
    for (const QString& change : changes) {
        const QString key = change.section(QLatin1Char('='), 0, 0);
        // section from field 1 to the end keeps any further '=' in the value, so the code change
        // with src="x.png" reaches Line intact.
        const QString value = change.section(QLatin1Char('='), 1);
        if (key == QLatin1String("name"))
            line.name = value;
        else if (key == QLatin1String("amount"))
            line.amount = value;
        else if (key == QLatin1String("symbol"))
            line.symbol = value;
        else if (key == QLatin1String("code"))
            line.code = value;
        else if (key == QLatin1String("reduct"))
            line.reduct = value;
        else if (key == QLatin1String("profit"))
            line.profit = value;
        else if (key == QLatin1String("kind"))
            line.reductKind = value;
    }
    fillRow(&m_model, 0, lineColumns(line));
    // Parented to the view, which owns and frees it; each data row installs a new one on column 2.
    auto* delegate = new MInvoiceProductItemDelegate(&m_view);
    m_view.setItemDelegateForColumn(2, delegate);

    const QString html = askToolTip(delegate, &m_view, m_model.index(0, 2));
    // The whole tooltip must be one table with this exact opening tag; the HTML is printed when
    // the check fails.
    QVERIFY2(html.startsWith(QLatin1String("<table border=\"0\" cellspacing=\"0\" cellpadding=\"3\" width=\"100%\">")),
             qPrintable(html));
    QVERIFY(html.endsWith(QLatin1String("</table>")));
    // Both the order and the text of the rows are compared.
    QCOMPARE(toolTipRows(html), rows);
}

void TestItemDelegates::joinToolTip_data()
{
    QTest::addColumn<QStringList>("columns");
    QTest::addColumn<QStringList>("rows");

    // Join columns are number, date, advance, gross value and currency, filling model columns 2 to
    // 6.
    QTest::newRow("advance paid") << QStringList{QStringLiteral("FZ 3/2024"), QStringLiteral("2024-03-10"),
                                                 QStringLiteral("500,00"), QStringLiteral("1230,00"),
                                                 QStringLiteral("EUR")}
                                  << QStringList{QStringLiteral("Numer=FZ 3/2024"),
                                                 QStringLiteral("Data wystawienia=2024-03-10"),
                                                 QStringLiteral("Zaliczka brutto=500,00 EUR"),
                                                 QStringLiteral("Wartość brutto=1230,00 EUR")};
    // An empty advance is expected as "0,00" and "99,5" as "99,50", each followed by the currency.
    QTest::newRow("no advance") << QStringList{QStringLiteral("FZ 4/2024"), QStringLiteral("2024-04-01"), QString(),
                                               QStringLiteral("99,5"), QStringLiteral("PLN")}
                                << QStringList{QStringLiteral("Numer=FZ 4/2024"),
                                               QStringLiteral("Data wystawienia=2024-04-01"),
                                               QStringLiteral("Zaliczka brutto=0,00 PLN"),
                                               QStringLiteral("Wartość brutto=99,50 PLN")};
}

void TestItemDelegates::joinToolTip()
{
    QFETCH(QStringList, columns);
    QFETCH(QStringList, rows);

    fillRow(&m_model, 0, columns);
    auto* delegate = new MInvoiceJoinItemDelegate(&m_view);
    m_view.setItemDelegateForColumn(2, delegate);
    // The join delegate is read from the same cell, column 2.
    QCOMPARE(toolTipRows(askToolTip(delegate, &m_view, m_model.index(0, 2))), rows);
}

void TestItemDelegates::otherHelpEventGoesToBase()
{
    fillRow(&m_model, 0, lineColumns(Line()));
    MInvoiceProductItemDelegate line(&m_view);
    MInvoiceJoinItemDelegate join(&m_view);
    // Both delegates must pass the same checks.
    for (QAbstractItemDelegate* delegate : {static_cast<QAbstractItemDelegate*>(&line),
                                            static_cast<QAbstractItemDelegate*>(&join)}) {
        const QString before = QStringLiteral("shown before");
        // A tip is shown first so the comparison below proves that the non-tooltip event left it
        // untouched.
        QToolTip::showText(m_view.mapToGlobal(QPoint(5, 5)), before, &m_view);
        QHelpEvent whatsThis(QEvent::QueryWhatsThis, QPoint(5, 5), m_view.mapToGlobal(QPoint(5, 5)));
        // A QueryWhatsThis event must report false.
        QVERIFY(!delegate->helpEvent(&whatsThis, &m_view, QStyleOptionViewItem(), m_model.index(0, 2)));
        QCOMPARE(QToolTip::text(), before);
        QHelpEvent toolTip(QEvent::ToolTip, QPoint(5, 5), m_view.mapToGlobal(QPoint(5, 5)));
        // A tooltip event with no view must also report false.
        QVERIFY(!delegate->helpEvent(&toolTip, nullptr, QStyleOptionViewItem(), m_model.index(0, 2)));
        // A null event must report false as well.
        QVERIFY(!delegate->helpEvent(nullptr, &m_view, QStyleOptionViewItem(), m_model.index(0, 2)));
    }
}

void TestItemDelegates::rowHeights()
{
    fillRow(&m_model, 0, lineColumns(Line()));
    QStyleOptionViewItem option;
    // The rect is only 10 pixels high, and the expected heights differ from it.
    option.rect = QRect(0, 0, 500, 10);
    const QModelIndex index = m_model.index(0, 2);
    QCOMPARE(MInvoiceProductItemDelegate().sizeHint(option, index).height(), 42);
    QCOMPARE(MInvoiceJoinItemDelegate().sizeHint(option, index).height(), 22);
}

void TestItemDelegates::textColourFollowsSelection_data()
{
    QTest::addColumn<bool>("join");
    QTest::addColumn<bool>("selected");

    QTest::newRow("line, selected") << false << true;
    QTest::newRow("line, not selected") << false << false;
    QTest::newRow("join, selected") << true << true;
    QTest::newRow("join, not selected") << true << false;
}

void TestItemDelegates::textColourFollowsSelection()
{
    QFETCH(bool, join);
    QFETCH(bool, selected);

    if (join)
        fillRow(&m_model, 0, {QStringLiteral("FZ 3/2024"), QStringLiteral("2024-03-10"), QStringLiteral("500,00"),
                              QStringLiteral("1230,00"), QStringLiteral("EUR")});
    else
        fillRow(&m_model, 0, lineColumns(Line()));
    MInvoiceProductItemDelegate lineDelegate;
    MInvoiceJoinItemDelegate joinDelegate;
    QAbstractItemDelegate* delegate =
        join ? static_cast<QAbstractItemDelegate*>(&joinDelegate) : static_cast<QAbstractItemDelegate*>(&lineDelegate);

    // Text, highlighted text and separator each have a colour found nowhere else in the palette,
    // so a pixel of that colour can only come from that role or line.
    const QColor text(0, 128, 0);
    const QColor highlightedText(255, 0, 0);
    const QColor separator(224, 224, 224);
    QStyleOptionViewItem option;
    // Image heights match each delegate's size hint, 22 for a join and 42 for a line.
    option.rect = QRect(0, 0, 500, join ? 22 : 42);
    option.state = QStyle::State_Enabled | (selected ? QStyle::State_Selected : QStyle::State_None);
    option.palette.setColor(QPalette::Base, Qt::white);
    option.palette.setColor(QPalette::Window, Qt::white);
    option.palette.setColor(QPalette::Highlight, QColor(0, 0, 255));
    option.palette.setColor(QPalette::Text, text);
    option.palette.setColor(QPalette::HighlightedText, highlightedText);
    option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;

    QImage image(option.rect.size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        // With antialiasing off, glyph pixels take exactly the pen colour; blended edge pixels
        // would not match hasColour.
        painter.setRenderHint(QPainter::TextAntialiasing, false);
        QFont font = painter.font();
        font.setStyleStrategy(QFont::NoAntialias);
        font.setPixelSize(12);
        painter.setFont(font);
        // The painter is destroyed at the closing brace, so painting has ended before the pixels
        // are read.
        delegate->paint(&painter, option, m_model.index(0, 2));
    }
    // Selected rows must use HighlightedText and unselected rows Text, never both, while the
    // separator is drawn in either case.
    QCOMPARE(hasColour(image, highlightedText), selected);
    QCOMPARE(hasColour(image, text), !selected);
    QVERIFY(hasColour(image, separator));
}

INVOICE_TEST_MAIN(TestItemDelegates)
#include "tst_itemdelegates.moc"
