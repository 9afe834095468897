/*
 * Tests that text edits print the right pages in the right order. One group of tests prints to PDF
 * files in a temporary directory and reads each page's text back. Another group prints to
 * RecordingPrinter, whose engine keeps the text drawn on each page, can claim to make copies
 * itself, and can turn itself to the aborted state partway through a job. Whole-document printing
 * through MTextPrinter::print is compared with section-by-section printing through
 * MTextPrinter::printPages, which uses the sections returned by MHtmlPages::split.
 */
#include "MTestEnvironment.h"
#include "MTestPdf.h"
#include "printing/MHtmlPages.h"
#include "printing/MTextPrinter.h"

#include <QApplication>
#include <QPageLayout>
#include <QPaintEngine>
#include <QPrintEngine>
#include <QPrinter>
#include <QProcess>
#include <QTextDocument>
#include <QTextEdit>
#include <QtTest>

// A printer that keeps the text of each page it is given and can be told to
// make copies itself or to be cancelled after some pages, as a real
// printer's queue can.
class RecordingPrinter : public QPrinter
{
public:
    RecordingPrinter()
        : QPrinter(QPrinter::HighResolution)
    {
        // The same engine object serves as both paint engine and print engine. That is why Engine
        // derives from both engine classes. The engine is a member, so it shares the printer's
        // lifetime.
        setEngines(&m_engine, &m_engine);
    }

    // Each entry is the text of one page, in the order the pages were started.
    QStringList pages() const { return m_engine.pages; }
    void setSupportsMultipleCopies(bool supports) { m_engine.supportsMultipleCopies = supports; }
    // A negative value, the default, never aborts. A value of n aborts when the page count reaches
    // n at a page break.
    void abortAfterPages(int pages) { m_engine.abortAfterPages = pages; }

private:
    class Engine : public QPaintEngine, public QPrintEngine
    {
    public:
        Engine()
            : QPaintEngine(QPaintEngine::AllFeatures)
        {
        }

        bool begin(QPaintDevice*) override
        {
            // A job begins with one empty page already open, and each newPage adds one more. A job
            // with k page breaks therefore records k + 1 entries.
            pages = QStringList{QString()};
            state = QPrinter::Active;
            return true;
        }
        bool end() override
        {
            state = QPrinter::Idle;
            return true;
        }
        void updateState(const QPaintEngineState&) override {}
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawTextItem(const QPointF&, const QTextItem& textItem) override
        {
            QString& page = pages.last();
            // Text items on one page are joined with single spaces. For example, drawing "Strona"
            // and then "1" records "Strona 1".
            page += (page.isEmpty() ? QString() : QStringLiteral(" ")) + textItem.text();
        }
        // User keeps this engine from being mistaken for any built-in engine type.
        Type type() const override { return QPaintEngine::User; }

        // Values set through QPrinter, such as copy count and collation, are stored here. Apart
        // from the three keys handled in property, they read back exactly as set.
        void setProperty(PrintEnginePropertyKey key, const QVariant& value) override { properties[key] = value; }
        QVariant property(PrintEnginePropertyKey key) const override
        {
            switch (key) {
            case PPK_SupportsMultipleCopies:
                // This reports only the test's switch and ignores anything set for this key. With
                // it on, the printing code is expected to send the document once and leave the
                // copies to the printer.
                return supportsMultipleCopies;
            case PPK_Resolution:
                // The resolution is 1200 dpi unless a value was set, so page metrics follow any
                // resolution the printing code chooses.
                return properties.value(key, 1200);
            case QPrintEngine::PPK_QPageLayout:
                // The page is always A4 portrait with 10 mm margins, which leaves a 190 by 277 mm
                // printable area. Those are the millimetre figures metric reports.
                return QVariant::fromValue(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                                       QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter));
            default:
                return properties.value(key);
            }
        }
        bool newPage() override
        {
            // The size is checked before the new page is added. With abortAfterPages(2), the first
            // break brings the size to 2, and the second break finds 2 and aborts. It still
            // appends the third, empty page, so the printing code has to notice the state on its
            // own.
            if (pages.size() == abortAfterPages)
                state = QPrinter::Aborted;
            pages.append(QString());
            return true;
        }
        bool abort() override
        {
            state = QPrinter::Aborted;
            return true;
        }
        int metric(QPaintDevice::PaintDeviceMetric metricKind) const override
        {
            const int dpi = property(PPK_Resolution).toInt();
            // Pixel sizes come from the printable rect at the current resolution. At 1200 dpi, 190
            // mm comes to about 8976 pixels wide.
            const QRect paintRect = property(QPrintEngine::PPK_QPageLayout).value<QPageLayout>().paintRectPixels(dpi);
            switch (metricKind) {
            case QPaintDevice::PdmWidth:
                return paintRect.width();
            case QPaintDevice::PdmHeight:
                return paintRect.height();
            case QPaintDevice::PdmWidthMM:
                return 190;
            case QPaintDevice::PdmHeightMM:
                return 277;
            case QPaintDevice::PdmNumColors:
                return INT_MAX;
            case QPaintDevice::PdmDepth:
                return 32;
            case QPaintDevice::PdmDevicePixelRatio:
                return 1;
            case QPaintDevice::PdmDevicePixelRatioScaled:
                return 1 * QPaintDevice::devicePixelRatioFScale();
            default:
                // Every other metric, including the logical and physical dpi values, is answered
                // with the resolution.
                return dpi;
            }
        }
        // QPrinter::printerState reads this, which is how the printing code learns that a job was
        // aborted or has ended.
        QPrinter::PrinterState printerState() const override { return state; }

        QMap<PrintEnginePropertyKey, QVariant> properties;
        QStringList pages;
        QPrinter::PrinterState state = QPrinter::Idle;
        bool supportsMultipleCopies = false;
        int abortAfterPages = -1;
    };

    Engine m_engine;
};

// Prints to PDF and reads the result back page by page with poppler's tools,
// so that what is checked is what a printer would have received.
class TestTextPrinter : public QObject
{
    Q_OBJECT

private slots:
    void pagesOfThreePageDocument_data();
    void pagesOfThreePageDocument();
    void longTextFlowsOverPrinterPages();
    void documentWithItsOwnPagesIsScaledToPrinterPages();
    void printerMakingCopiesGetsDocumentOnce_data();
    void printerMakingCopiesGetsDocumentOnce();
    void cancelledPrinterGetsNoFurtherPage_data();
    void cancelledPrinterGetsNoFurtherPage();
    void htmlSplitIntoPages_data();
    void htmlSplitIntoPages();
    void pagesPrintedOneByOne_data();
    void pagesPrintedOneByOne();

private:
    // Holds each PDF written by the tests for the whole run, and the directory is removed when the
    // test object is destroyed.
    QTemporaryDir m_dir;
};

namespace {

// Three pages in the form the register writes them: each a top-level <div>, the
// ones after the first with a page break; the second holds a break of its own,
// so that it prints on two pages.
const QString sectionedHtml = QStringLiteral(
    "<html><head><title>Rejestr</title></head><body style=\"font-size:8pt;\">"
    "<div><p>Strona 1</p></div>"
    "<div style=\"page-break-before:always;\"><p>Strona 2</p>"
    "<p style=\"page-break-before:always\">Strona 3</p></div>"
    "<div style=\"page-break-before:always;\"><p>Strona 4</p></div>"
    "</body></html>");

// A text edit laid out in pages of 300 by 420 pixels, as a template's is. One that
// neither wraps nor shows scroll bars keeps the page size given to its document;
// the document itself still wraps its lines at the page width.
void setUpPages(QTextEdit* textEdit, const QString& html)
{
    // Without NoWrap, the text edit would reset the document's width to its viewport and throw
    // away the 300-pixel page width set below.
    textEdit->setLineWrapMode(QTextEdit::NoWrap);
    textEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    textEdit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QTextOption wrapping = textEdit->document()->defaultTextOption();
    wrapping.setWrapMode(QTextOption::WordWrap);
    textEdit->document()->setDefaultTextOption(wrapping);
    // The page size must be set before the HTML so that the content is laid out into 300 by 420
    // pages from the start.
    textEdit->document()->setPageSize(QSizeF(300, 420));
    textEdit->setHtml(html);
}

} // namespace

void TestTextPrinter::pagesOfThreePageDocument_data()
{
    QTest::addColumn<int>("fromPage");
    QTest::addColumn<int>("toPage");
    QTest::addColumn<bool>("lastPageFirst");
    QTest::addColumn<int>("copies");
    QTest::addColumn<bool>("collate");
    QTest::addColumn<QStringList>("expected");

    const QString one = QStringLiteral("Strona 1");
    const QString two = QStringLiteral("Strona 2");
    const QString three = QStringLiteral("Strona 3");

    // A from/to of 0 and 0 means the whole document. A to-page past the end is cut back to the
    // last page, so 2 to 99 of three pages prints pages 2 and 3.
    QTest::newRow("whole document") << 0 << 0 << false << 1 << false << QStringList{one, two, three};
    QTest::newRow("pages 2 to 99 of three") << 2 << 99 << false << 1 << false << QStringList{two, three};
    QTest::newRow("last page first") << 0 << 0 << true << 1 << false << QStringList{three, two, one};
    QTest::newRow("pages 2 to 99, last page first") << 2 << 99 << true << 1 << false << QStringList{three, two};
    // Collated copies repeat the whole range, giving two, three, two, three. Uncollated copies
    // repeat each page in turn, giving two, two, three, three.
    QTest::newRow("two copies collated") << 2 << 99 << false << 2 << true << QStringList{two, three, two, three};
    QTest::newRow("two copies not collated") << 2 << 99 << false << 2 << false << QStringList{two, two, three, three};
    QTest::newRow("two copies collated, last page first")
        << 0 << 0 << true << 2 << true << QStringList{three, two, one, three, two, one};
    QTest::newRow("two copies not collated, last page first")
        << 2 << 99 << true << 2 << false << QStringList{three, three, two, two};
    // A range that starts past the last page prints nothing.
    QTest::newRow("range past the last page") << 4 << 9 << false << 1 << false << QStringList();
}

void TestTextPrinter::pagesOfThreePageDocument()
{
    QFETCH(int, fromPage);
    QFETCH(int, toPage);
    QFETCH(bool, lastPageFirst);
    QFETCH(int, copies);
    QFETCH(bool, collate);
    QFETCH(QStringList, expected);

    QTextEdit textEdit;
    textEdit.setHtml(QStringLiteral("<p>Strona 1</p>"
                                    "<p style=\"page-break-before: always\">Strona 2</p>"
                                    "<p style=\"page-break-before: always\">Strona 3</p>"));

    // Each data row writes to its own file, named after the row's tag, so the rows do not
    // overwrite one another.
    const QString fileName = m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()) + QStringLiteral(".pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(fileName);
    printer.setFromTo(fromPage, toPage);
    printer.setPageOrder(lastPageFirst ? QPrinter::LastPageFirst : QPrinter::FirstPageFirst);
    printer.setCopyCount(copies);
    printer.setCollateCopies(collate);

    MTextPrinter::print(&textEdit, &printer, false);
    // After printing, this high-resolution PDF printer must report 600 dpi.
    QCOMPARE(printer.resolution(), 600);

    const QStringList texts = MTestPdf::pageTexts(fileName);
    if (expected.isEmpty()) {
        // The PDF writer always closes one page; nothing may be drawn on it.
        QVERIFY(!texts.isEmpty());
        // The pages' texts are concatenated and must form an empty string, so any text drawn on
        // any page fails the check.
        QCOMPARE(texts.join(QString()), QString());
    } else {
        QCOMPARE(texts, expected);
    }
}

void TestTextPrinter::longTextFlowsOverPrinterPages()
{
    QStringList lines;
    for (int i = 1; i <= 300; ++i)
        lines.append(QStringLiteral("Pozycja %1").arg(i));

    QTextEdit textEdit;
    textEdit.setHtml(QStringLiteral("<html><head><title>Zestawienie 1/2026</title></head><body><p>")
                     + lines.join(QStringLiteral("</p><p>")) + QStringLiteral("</p></body></html>"));
    const QSizeF pageSize = textEdit.document()->pageSize();
    // This accepts any of three forms in which the document may report having no fixed page
    // height. It confirms the paginated layout comes from the printer and not from the document.
    QVERIFY(!pageSize.isValid() || pageSize.isNull() || pageSize.height() == INT_MAX);

    const QString fileName = m_dir.filePath(QStringLiteral("unpaginated.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(fileName);
    MTextPrinter::print(&textEdit, &printer, false);

    // The HTML title must be carried into the PDF's Title metadata.
    QCOMPARE(MTestPdf::info(fileName, QStringLiteral("Title")), QStringLiteral("Zestawienie 1/2026"));
    const QStringList texts = MTestPdf::pageTexts(fileName);
    QVERIFY2(texts.size() > 1, qPrintable(QString::number(texts.size())));
    // Every line once, in order, none cut off between two pages.
    QCOMPARE(texts.join(QLatin1Char(' ')), lines.join(QLatin1Char(' ')));
    // The first page must begin with the first lines, which rules out reversed or shifted output.
    QVERIFY(texts.first().startsWith(QStringLiteral("Pozycja 1 Pozycja 2 ")));
}

void TestTextPrinter::documentWithItsOwnPagesIsScaledToPrinterPages()
{
    QTextEdit textEdit;
    setUpPages(&textEdit, QStringLiteral("<p>Strona 1 ") + QStringLiteral("wiersz ").repeated(40)
                              + QStringLiteral("</p><p style=\"page-break-before: always\">Strona 2</p>"));
    QCOMPARE(textEdit.document()->pageSize(), QSizeF(300, 420));
    QCOMPARE(textEdit.document()->pageCount(), 2);

    const QString fileName = m_dir.filePath(QStringLiteral("own-pages.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(fileName);
    // With LastPageFirst, PDF page 1 holds document page 2 and PDF page 2 holds document page 1.
    // That is why the box check below reads page 2, where the wrapped text is.
    printer.setPageOrder(QPrinter::LastPageFirst);
    MTextPrinter::print(&textEdit, &printer, false);
    const QStringList texts = MTestPdf::pageTexts(fileName);
    QCOMPARE(texts.size(), 2);
    QCOMPARE(texts.at(0), QStringLiteral("Strona 2"));
    QVERIFY(texts.at(1).startsWith(QStringLiteral("Strona 1 wiersz wiersz")));

    // The lines wrapped at 300 pixels end near the right edge of the printed
    // area, not where 300 screen pixels would end on paper.
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-f"), QStringLiteral("2"),
                                                QStringLiteral("-l"), QStringLiteral("2"), fileName,
                                                QStringLiteral("-")});
    QVERIFY(process.waitForFinished());
    const QString boxes = QString::fromUtf8(process.readAllStandardOutput());
    const QRegularExpressionMatch page =
        QRegularExpression(QStringLiteral("<page width=\"([0-9.]+)\"")).match(boxes);
    QVERIFY2(page.hasMatch(), qPrintable(boxes));
    double rightmost = 0;
    QRegularExpressionMatchIterator words = QRegularExpression(QStringLiteral("xMax=\"([0-9.]+)\"")).globalMatch(boxes);
    while (words.hasNext())
        rightmost = qMax(rightmost, words.next().captured(1).toDouble());
    const double pageWidth = page.captured(1).toDouble();
    // The wrapped text's right edge must fall between 80% of the printed page width and that
    // width, so the 300-pixel layout has to be scaled up to the printer page.
    QVERIFY2(rightmost > 0.8 * pageWidth && rightmost < pageWidth, qPrintable(boxes));
}

void TestTextPrinter::printerMakingCopiesGetsDocumentOnce_data()
{
    QTest::addColumn<bool>("supportsMultipleCopies");
    QTest::addColumn<bool>("collate");
    QTest::addColumn<QStringList>("expected");

    const QString one = QStringLiteral("Strona 1");
    const QString two = QStringLiteral("Strona 2");
    QTest::newRow("copies made by the printer, collated") << true << true << QStringList{one, two};
    QTest::newRow("copies made by the printer, not collated") << true << false << QStringList{one, two};
    // When the printer cannot make copies itself, all three copies are sent here, ordered the same
    // way as the PDF copy rows.
    QTest::newRow("copies made here, collated") << false << true << QStringList{one, two, one, two, one, two};
    QTest::newRow("copies made here, not collated") << false << false << QStringList{one, one, one, two, two, two};
}

void TestTextPrinter::printerMakingCopiesGetsDocumentOnce()
{
    QFETCH(bool, supportsMultipleCopies);
    QFETCH(bool, collate);
    QFETCH(QStringList, expected);

    QTextEdit textEdit;
    textEdit.setHtml(QStringLiteral("<p>Strona 1</p><p style=\"page-break-before: always\">Strona 2</p>"));
    RecordingPrinter printer;
    printer.setSupportsMultipleCopies(supportsMultipleCopies);
    // Three copies make the difference visible: the printer either receives two pages or six.
    printer.setCopyCount(3);
    printer.setCollateCopies(collate);
    // Validity here depends only on the engines passed through setEngines.
    QVERIFY(printer.isValid());

    MTextPrinter::print(&textEdit, &printer, false);
    QCOMPARE(printer.pages(), expected);
}

void TestTextPrinter::cancelledPrinterGetsNoFurtherPage_data()
{
    QTest::addColumn<bool>("byPages");
    QTest::newRow("whole document") << false;
    QTest::newRow("page by page") << true;
}

void TestTextPrinter::cancelledPrinterGetsNoFurtherPage()
{
    QFETCH(bool, byPages);
    QTextEdit textEdit;
    setUpPages(&textEdit, sectionedHtml);
    RecordingPrinter printer;
    // The abort comes at the second page break, after page two has been drawn, under both ways of
    // printing.
    printer.abortAfterPages(2);
    if (byPages)
        MTextPrinter::printPages(MHtmlPages::split(sectionedHtml), &textEdit, &printer, false);
    else
        MTextPrinter::print(&textEdit, &printer, false);
    // The queue was cancelled while the second page went out: the new page
    // already started stays empty and the third is never drawn.
    QCOMPARE(printer.pages(), (QStringList{QStringLiteral("Strona 1"), QStringLiteral("Strona 2"), QString()}));
}

void TestTextPrinter::htmlSplitIntoPages_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QStringList>("expected");

    const QString head = QStringLiteral("<html><head><title>R</title></head><body style=\"font-size:8pt;\">");
    const QString end = QStringLiteral("</body></html>");
    const QString pageBreak = QStringLiteral("<div style=\"page-break-before:always;\">");

    QTest::newRow("three pages")
        << head + QStringLiteral("<div>A</div>") + pageBreak + QStringLiteral("<table><tr><td>B</td></tr></table></div>")
               + pageBreak + QStringLiteral("C</div>") + end
        << QStringList{head + QStringLiteral("<div>A</div>") + end,
                       head + QStringLiteral("<div><table><tr><td>B</td></tr></table></div>") + end,
                       head + QStringLiteral("<div>C</div>") + end};
    // An empty result means the HTML cannot be split. That covers a single section, a break nested
    // below the top level, a break written on a <p> with a space after the colon, and HTML without
    // a body.
    QTest::newRow("one page") << head + QStringLiteral("<div>A</div>") + end << QStringList();
    QTest::newRow("break inside a page")
        << head + QStringLiteral("<div>A<div>") + pageBreak + QStringLiteral("B</div></div></div>") + end
        << QStringList();
    QTest::newRow("break of another form")
        << head + QStringLiteral("<p>A</p><p style=\"page-break-before: always\">B</p>") + end << QStringList();
    QTest::newRow("no body") << QStringLiteral("<div>A</div>") + pageBreak + QStringLiteral("B</div>")
                             << QStringList();
}

void TestTextPrinter::htmlSplitIntoPages()
{
    QFETCH(QString, html);
    QFETCH(QStringList, expected);
    QCOMPARE(MHtmlPages::split(html), expected);
}

void TestTextPrinter::pagesPrintedOneByOne_data()
{
    // The same ranges, orders and copy settings are reused here. Their expected lists are not
    // read, because the two printing paths are compared with each other.
    pagesOfThreePageDocument_data();
}

// Printed page by page, a document goes to the printer as it does printed whole,
// for every range, order and way of making copies; the second of its three
// sections takes two pages.
void TestTextPrinter::pagesPrintedOneByOne()
{
    QFETCH(int, fromPage);
    QFETCH(int, toPage);
    QFETCH(bool, lastPageFirst);
    QFETCH(int, copies);
    QFETCH(bool, collate);

    QTextEdit textEdit;
    setUpPages(&textEdit, sectionedHtml);
    // The three sections lay out as four pages because the second section contains a break of its
    // own.
    QCOMPARE(textEdit.document()->pageCount(), 4);
    const QStringList sections = MHtmlPages::split(sectionedHtml);
    // The split must yield three sections, or the page-by-page path would have nothing to match
    // the whole-document layout.
    QCOMPARE(sections.size(), 3);

    // Index 0 holds the whole-document output and index 1 holds the page-by-page output, indexed
    // by the loop counter.
    QStringList printed[2];
    for (int byPages = 0; byPages < 2; ++byPages) {
        // Each pass gets a fresh printer, so no pages or state carry over from the first pass.
        RecordingPrinter printer;
        printer.setFromTo(fromPage, toPage);
        printer.setPageOrder(lastPageFirst ? QPrinter::LastPageFirst : QPrinter::FirstPageFirst);
        printer.setCopyCount(copies);
        printer.setCollateCopies(collate);
        if (byPages)
            MTextPrinter::printPages(sections, &textEdit, &printer, false);
        else
            MTextPrinter::print(&textEdit, &printer, false);
        printed[byPages] = printer.pages();
    }
    QCOMPARE(printed[1], printed[0]);
    // Each copy must have produced at least one page. Without this, two empty outputs would
    // compare equal and pass.
    QVERIFY(printed[0].size() >= copies);
}

INVOICE_TEST_MAIN(TestTextPrinter)
#include "tst_textprinter.moc"
