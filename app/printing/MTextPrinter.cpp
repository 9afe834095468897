/*
 * Prints QTextDocument pages on a QPrinter, scaled from the layout device's pixels to the
 * printer's page rectangle. print() prints a text edit's own document, or a clone laid out on the
 * printer when the document has no pages. printPages() prints a list of sections. Each section is
 * either imported as HTML into a document of its own or drawn by DrawnSections callbacks, and both
 * kinds go through MPagePainter, which begins the printer, adds page breaks and stops once the
 * printer is aborted or in error. pageSequence() turns the range, copies, collation and order into
 * page numbers, and printPage() draws one page.
 */
#include "MTextPrinter.h"

#include "MPageImporter.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QPrinter>
#include <QTextDocument>
#include <QTextEdit>

#include <algorithm>
#include <climits>
#include <memory>
#include <numeric>

namespace {

void setDocName(QPrinter* printer, const QString& title)
{
    // An empty title leaves the printer's document name as it was.
    if (!title.isEmpty())
        printer->setDocName(title);
}

bool preparePainter(QPainter& painter)
{
    if (!painter.isActive())
        return false;
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    return true;
}

// Scales the painter so that a page of pageSize, in pixels of the device the
// document was laid out on, fills the printer's page rectangle.
void scaleToPage(QPainter& painter, QPrinter* printer, const QSizeF& pageSize, const QPaintDevice* source)
{
    // For example, a source at 96 DPI on a printer at 600 gives a first scale of 6.25. A page 794
    // pixels wide then becomes 4962.5, and a paint rectangle 4960 wide adds a second scale of
    // about 0.9995.
    const QRect pageRect = printer->pageLayout().paintRectPixels(printer->resolution());
    const qreal scaleX = printer->logicalDpiX() / qreal(source->logicalDpiX());
    const qreal scaleY = printer->logicalDpiY() / qreal(source->logicalDpiY());
    painter.scale(scaleX, scaleY);
    const QSizeF scaledPageSize(pageSize.width() * scaleX, pageSize.height() * scaleY);
    painter.scale(pageRect.width() / scaledPageSize.width(), pageRect.height() / scaledPageSize.height());
}

// A printer that makes the copies itself gets the document once.
int madeCopies(QPrinter* printer)
{
    // A printer that cannot make copies gets the document copyCount() times, and a count of 0
    // still gives one copy.
    return printer->supportsMultipleCopies() ? 1 : qMax(printer->copyCount(), 1);
}

bool stopped(QPrinter* printer)
{
    return printer->printerState() == QPrinter::Aborted || printer->printerState() == QPrinter::Error;
}

// A printer that was stopped by its user has not failed.
bool failed(QPrinter* printer)
{
    return printer->printerState() == QPrinter::Error;
}

// Draws documents laid out in pages of one size on a printer, page after page.
class MPagePainter
{
public:
    // The body is one page of the layout, placed at the origin; printPage() moves the document
    // under it page by page.
    MPagePainter(QPrinter* printer, const QSizeF& pageSize)
        : m_printer(printer)
        , m_body(QPointF(0, 0), pageSize)
    {
    }

    // Starts the printer under title; false when it cannot be painted on.
    bool begin(const QString& title, bool preview, const QPaintDevice* device)
    {
        setDocName(m_printer, title);
        // The resolution is set before the painter begins, because QPrinter ignores a resolution
        // change once painting has started. A preview keeps its own resolution.
        if (!preview)
            m_printer->setResolution(600);
        if (!m_painter.begin(m_printer) || !preparePainter(m_painter))
            return false;
        // The scale comes from the device the documents were laid out on, so every page of every
        // section shares it.
        scaleToPage(m_painter, m_printer, m_body.size(), device);
        return true;
    }

    // Draws page `page` of document on the next printer page; false once the
    // printer has stopped: nothing more goes to it.
    bool draw(QTextDocument* document, int page)
    {
        if (!nextPage())
            return false;
        MTextPrinter::printPage(page, &m_painter, document, m_body);
        return true;
    }

    // Draws drawn section i on the next printer page; false as draw().
    bool draw(const MTextPrinter::DrawnSections& drawn, int i)
    {
        if (!nextPage())
            return false;
        return drawn.draw(i, &m_painter);
    }

    // Ends the printer's job; false when the printer reports an error.
    bool end()
    {
        m_painter.end();
        return !failed(m_printer);
    }

private:
    bool nextPage()
    {
        // The first page is the one begin() opened, so newPage() is called only between pages.
        if (!m_first)
            m_printer->newPage();
        m_first = false;
        // A user's abort also ends printing here, and end() still reports it as success.
        return !stopped(m_printer);
    }

    QPrinter* m_printer;
    const QRectF m_body;
    QPainter m_painter;
    bool m_first = true;
};

QVector<int> everySection(int count)
{
    // Gives the indices 0 to count - 1 in order, for example 3 gives 0, 1, 2.
    QVector<int> order(count);
    std::iota(order.begin(), order.end(), 0);
    return order;
}

} // namespace

QVector<int> MTextPrinter::pageSequence(int pageCount, int fromPage, int toPage, int copies, bool collate,
                                        bool lastPageFirst)
{
    // A range of 0 to 0 means the whole document.
    if (fromPage == 0 && toPage == 0) {
        fromPage = 1;
        toPage = pageCount;
    }
    fromPage = qMax(fromPage, 1);
    toPage = qMin(toPage, pageCount);
    // A range that lies entirely outside the document gives nothing; for example, page 5 to 7 of a
    // 3-page document.
    if (toPage < fromPage)
        return {};

    QVector<int> pages;
    for (int page = fromPage; page <= toPage; ++page)
        pages.append(page);
    if (lastPageFirst)
        std::reverse(pages.begin(), pages.end());

    // With 3 pages, 2 copies and collation the sequence is 1, 2, 3, 1, 2, 3; without collation it
    // is 1, 1, 2, 2, 3, 3. With lastPageFirst, the collated sequence is 3, 2, 1, 3, 2, 1.
    copies = qMax(copies, 1);
    QVector<int> sequence;
    sequence.reserve(pages.size() * copies);
    if (collate) {
        // Collated copies are whole documents one after another: 1, 2, 1, 2.
        for (int copy = 0; copy < copies; ++copy)
            sequence += pages;
    } else {
        for (int page : qAsConst(pages)) {
            for (int copy = 0; copy < copies; ++copy)
                sequence.append(page);
        }
    }
    return sequence;
}

bool MTextPrinter::print(QTextEdit* textEdit, QPrinter* printer, bool preview)
{
    if (!textEdit || !printer || !printer->isValid())
        return false;

    QTextDocument* document = textEdit->document();
    setDocName(printer, document->metaInformation(QTextDocument::DocumentTitle));

    const QSizeF pageSize = document->pageSize();
    // A page height of INT_MAX counts as an unpaged document, as does an invalid or null page
    // size.
    const bool paginated = pageSize.isValid() && !pageSize.isNull() && pageSize.height() != INT_MAX;

    if (!preview)
        printer->setResolution(600);

    QPainter painter(printer);
    if (!preparePainter(painter))
        return false;

    std::unique_ptr<QTextDocument> clone;
    QRectF body;

    if (paginated) {
        body = QRectF(QPointF(0, 0), pageSize);
        const QPaintDevice* source = document->documentLayout()->paintDevice();
        scaleToPage(painter, printer, pageSize, source ? source : textEdit);
    } else {
        // Laid out afresh on the printer itself, so that the text fills its pages.
        const QRect pageRect = printer->pageLayout().paintRectPixels(printer->resolution());
        // The clone takes the printer layout, so the text edit's own document keeps its device and
        // layout. The clone lives until the function returns.
        clone.reset(document->clone());
        document = clone.get();
        // The device is set before the page size, because setting the page size starts the layout.
        document->documentLayout()->setPaintDevice(painter.device());
        body = QRectF(0, 0, pageRect.width(), pageRect.height());
        document->setPageSize(body.size());
    }

    // The page count comes from the document actually drawn, which is the clone when the original
    // has no pages.
    const QVector<int> sequence =
        pageSequence(document->pageCount(), printer->fromPage(), printer->toPage(), madeCopies(printer),
                     printer->collateCopies(), printer->pageOrder() == QPrinter::LastPageFirst);

    for (int i = 0; i < sequence.size(); ++i) {
        // An aborted printer stops the loop, and the return value then depends only on whether the
        // printer is in error.
        if (stopped(printer))
            break;
        printPage(sequence.at(i), &painter, document, body);
        if (i + 1 < sequence.size())
            printer->newPage();
    }
    painter.end();
    return !failed(printer);
}

bool MTextPrinter::printPages(const QStringList& pages, QTextEdit* textEdit, QPrinter* printer, bool preview)
{
    return printPages(pages.size(), [pages](int i) { return pages.at(i); }, textEdit, printer, preview);
}

bool MTextPrinter::printPages(int sections, const std::function<QString(int)>& section, QTextEdit* textEdit,
                              QPrinter* printer, bool preview, const DrawnSections& drawn)
{
    if (!textEdit || sections <= 0 || !printer || !printer->isValid())
        return false;

    // A section that DrawnSections reports as drawn takes exactly one printer page and is never
    // imported. Without drawn.has, every section is imported.
    QVector<bool> isDrawn(sections, false);
    if (drawn.has) {
        for (int i = 0; i < sections; ++i)
            isDrawn[i] = drawn.has(i);
    }
    // Only the sections not drawn go to an importer.
    auto imported = [&isDrawn](const QVector<int>& order) {
        QVector<int> left;
        for (int i : order) {
            if (!isDrawn.at(i))
                left.append(i);
        }
        return left;
    };

    const int copies = madeCopies(printer);
    const bool collate = printer->collateCopies();
    // Every section is printed at the text edit document's page size, which must match how the
    // sections are laid out.
    MPagePainter painter(printer, textEdit->document()->pageSize());

    // Printing last page first needs every section's page count before the first page is drawn, so
    // the sections are imported twice: once to count the pages and once to print them.
    if (printer->pageOrder() == QPrinter::LastPageFirst) {
        // Backwards the range is known only from the page count of every section.
        QVector<int> firstPages;
        int pageCount = 0;
        QString title = drawn.title;
        {
            // The block destroys the counting importer before the printing importer is made.
            // next() is called once for each listed section, in list order.
            MPageImporter counting(section, imported(everySection(sections)), textEdit);
            for (int i = 0; i < sections; ++i) {
                // firstPages holds each section's first page number in the whole document. For
                // example, sections of 2 pages, 1 drawn page and 3 pages give 1, 3 and 4, and a
                // total of 6 pages.
                firstPages.append(pageCount + 1);
                if (isDrawn.at(i)) {
                    ++pageCount;
                    continue;
                }
                const std::unique_ptr<QTextDocument> document = counting.next();
                // The title comes from the first section's document, or from drawn.title when that
                // section is drawn.
                if (i == 0)
                    title = document->metaInformation(QTextDocument::DocumentTitle);
                pageCount += document->pageCount();
            }
        }
        const QVector<int> sequence =
            pageSequence(pageCount, printer->fromPage(), printer->toPage(), copies, collate, true);
        // Maps a document page number to its section. With firstPages 1, 3, 4, page 5 gives
        // upper_bound at index 3, so section 2, and page 3 gives index 2, so section 1.
        auto sectionOf = [&](int number) {
            return int(std::upper_bound(firstPages.cbegin(), firstPages.cend(), number) - firstPages.cbegin()) - 1;
        };
        // Lists the sections in printing order, dropping consecutive repeats so that each run of a
        // section's pages needs one import. For 6 pages in 3 sections, the sequence 6 to 1 gives
        // 2, 1, 0; two collated copies give 2, 1, 0, 2, 1, 0.
        QVector<int> order;
        for (int number : sequence) {
            const int i = sectionOf(number);
            if (order.isEmpty() || order.last() != i)
                order.append(i);
        }
        MPageImporter importer(section, imported(order), textEdit);
        if (!painter.begin(title, preview, importer.device()))
            return false;
        std::unique_ptr<QTextDocument> document;
        int current = -1;
        for (int number : sequence) {
            const int i = sectionOf(number);
            if (isDrawn.at(i)) {
                if (!painter.draw(drawn, i))
                    break;
                continue;
            }
            // A new document is taken exactly when the section changes, and this matches how
            // `order` was built, so next() returns the document for section i.
            if (i != current) {
                document = importer.next();
                current = i;
            }
            // This is the page within the section: page 5 of section 2, which starts at 4, is its
            // page 2.
            if (!painter.draw(document.get(), number - firstPages.at(i) + 1))
                break;
        }
        return painter.end();
    }

    // Forwards each section is laid out, drawn and dropped in turn.
    const int fromPage = qMax(printer->fromPage(), 1);
    // A toPage of 0 means there is no upper limit.
    const int toPage = printer->toPage() > 0 ? printer->toPage() : INT_MAX;
    // Collated copies run the whole document once per copy, laying every section out again with a
    // fresh importer. Uncollated copies run once and draw each page `copies` times in a row.
    for (int copy = 0; copy < (collate ? copies : 1); ++copy) {
        MPageImporter importer(section, imported(everySection(sections)), textEdit);
        int number = 0;
        // Sections after toPage are never imported.
        for (int i = 0; i < sections && number < toPage; ++i) {
            std::unique_ptr<QTextDocument> document;
            if (!isDrawn.at(i))
                document = importer.next();
            // The printer begins on the first section of the first copy, under that section's
            // document title or drawn.title.
            if (copy == 0 && i == 0
                && !painter.begin(document ? document->metaInformation(QTextDocument::DocumentTitle) : drawn.title,
                                  preview, importer.device()))
                return false;
            // A drawn section counts as one page for the page range.
            const int count = document ? document->pageCount() : 1;
            // Skipped pages still advance the page number. With pages 2 to 3, page 1 is skipped,
            // pages 2 and 3 are drawn, and page 4 fails the check and ends the section.
            for (int page = 1; page <= count && ++number <= toPage; ++page) {
                if (number < fromPage)
                    continue;
                for (int made = 0; made < (collate ? 1 : copies); ++made) {
                    // When drawing stops, the painter ends at once, and the result depends only on
                    // whether the printer is in error.
                    if (!(document ? painter.draw(document.get(), page) : painter.draw(drawn, i)))
                        return painter.end();
                }
            }
        }
    }
    return painter.end();
}

void MTextPrinter::printPage(int page, QPainter* painter, QTextDocument* document, const QRectF& body)
{
    // Saving and restoring keeps the translation and clip from building up across pages that share
    // one painter.
    painter->save();
    // The document is moved up by the pages above, so the page's slice sits at the body's top
    // left. For example, with a body height of 1000, page 3 is translated by -2000 and clipped to
    // 2000 through 3000 in document coordinates.
    painter->translate(body.left(), body.top() - (page - 1) * body.height());
    const QRectF view(0, (page - 1) * body.height(), body.width(), body.height());
    painter->setClipRect(view);

    QAbstractTextDocumentLayout::PaintContext context;
    context.clip = view;
    // Text is drawn black, whatever the palette of the widget the document came from.
    context.palette.setColor(QPalette::Text, Qt::black);
    document->documentLayout()->draw(painter, context);

    painter->restore();
}
