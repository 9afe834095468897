/*
 * Holds each page a paginated template hands over, with its HTML compressed and, when measured, a
 * recorded drawing. The drawing's commands go to a temporary file, or stay in memory when the file
 * fails. page() and wholeHtml() unpack the pages and put the page count in place of the mark.
 * drawPage() replays recordings, but only after finish(). clear() resets pages, file, uncounted
 * sheets and the finished flag for a new run.
 */
#include "MHtmlPageList.h"

#include "printing/MRecordedPage.h"

#include <QTemporaryFile>
#include <QTextDocument>

namespace {

const QLatin1String pageCountMark("[[PAGES]]");
const QLatin1String plainPageStart("<div>");
const QLatin1String breakPageStart("<div style=\"page-break-before:always;\">");

// Page HTML is mostly markup repeated row after row: held compressed, a long
// register takes a tenth of the memory it would as text.
QByteArray packed(const QString& html)
{
    // Level 1 is zlib's fastest, as every page of a long run is packed as it arrives.
    QByteArray bytes = qCompress(html.toUtf8(), 1);
    // Packed in a buffer as large as the text was.
    bytes.squeeze();
    return bytes;
}

QString unpacked(const QByteArray& html)
{
    return QString::fromUtf8(qUncompress(html));
}

} // namespace

MHtmlPageList::MHtmlPageList(QObject* parent)
    : QObject(parent)
{
}

MHtmlPageList::~MHtmlPageList() = default;

void MHtmlPageList::setMeasuredSource(const std::function<std::shared_ptr<QTextDocument>(const QString&)>& source,
                                      const std::function<qreal()>& pageHeight)
{
    m_measuredSource = source;
    m_pageHeight = pageHeight;
}

bool MHtmlPageList::isFinished() const
{
    return m_finished;
}

int MHtmlPageList::count() const
{
    return m_pages.size();
}

QString MHtmlPageList::page(int i) const
{
    // Each call unpacks again, and the count put in is the number of pages at that moment, so it
    // is final only after the last page is added.
    return m_head + withPageCount(unpacked(m_pages.at(i).html)) + m_end;
}

bool MHtmlPageList::isRecorded(int i) const
{
    return bool(m_pages.at(i).recorded);
}

bool MHtmlPageList::drawPage(int i, QPainter* painter) const
{
    const Page& page = m_pages.at(i);
    // Before finish(), or for an unrecorded page, nothing is drawn and true is still returned.
    if (!m_finished || !page.recorded)
        return true;
    // A drawingAt of -1 means the commands stayed in memory, in page.drawing.
    if (page.drawingAt < 0) {
        page.recorded->draw(painter, pageCountText(), page.drawing);
        return true;
    }
    QByteArray drawing;
    if (m_drawings->seek(page.drawingAt))
        drawing = m_drawings->read(page.drawingSize);
    // A failed seek leaves drawing empty, so this size check catches a failed seek as well as a
    // short read.
    if (drawing.size() != page.drawingSize) {
        qWarning("Page %d cannot be read back from %s: %s", i + 1, qPrintable(m_drawings->fileName()),
                 qPrintable(m_drawings->errorString()));
        return false;
    }
    page.recorded->draw(painter, pageCountText(), drawing);
    return true;
}

QString MHtmlPageList::title() const
{
    QTextDocument head;
    // Only the head and end are parsed, not the pages, to read the title.
    head.setHtml(m_head + m_end);
    return head.metaInformation(QTextDocument::DocumentTitle);
}

QString MHtmlPageList::wholeHtml() const
{
    QString html = m_head;
    for (int i = 0; i < m_pages.size(); ++i) {
        const QString page = unpacked(m_pages.at(i).html);
        // Each page after the first that starts with a plain <div> has that tag swapped for the
        // page-break <div>. A page starting otherwise is appended unchanged.
        if (i > 0 && page.startsWith(plainPageStart))
            html += breakPageStart + withPageCount(page.mid(plainPageStart.size()));
        else
            html += withPageCount(page);
    }
    return html + m_end;
}

void MHtmlPageList::setFrame(QString head, QString end)
{
    m_head = head;
    m_end = end;
}

void MHtmlPageList::setUncounted(int sheets)
{
    m_uncounted = sheets;
}

void MHtmlPageList::addPage(QString html)
{
    Page page;
    page.html = packed(html);
    m_pages.append(page);
}

void MHtmlPageList::addMeasuredPage(QString html, QString measured, int fill)
{
    std::unique_ptr<MRecordedPage> recorded;
    if (m_measuredSource) {
        // The measure is dropped once recorded.
        if (const std::shared_ptr<QTextDocument> laidOut = m_measuredSource(measured))
            recorded = MRecordedPage::record(laidOut.get(), fill, m_pageHeight ? m_pageHeight() : 0);
    }
    Page page;
    page.html = packed(html);
    if (recorded) {
        const QByteArray drawing = recorded->takeDrawing();
        // When the file cannot take the commands, the page keeps them in memory.
        if (!storeDrawing(&page, drawing))
            page.drawing = drawing;
        page.recorded = std::move(recorded);
    }
    m_pages.append(page);
}

bool MHtmlPageList::storeDrawing(Page* page, const QByteArray& drawing)
{
    if (!m_drawings) {
        // The file is made on the first recorded page. If it fails to open it stays set, so later
        // pages fail at isOpen() and keep their commands in memory without a second warning.
        m_drawings.reset(new QTemporaryFile);
        m_drawingsEnd = 0;
        if (!m_drawings->open()) {
            qWarning("The pages' drawings are held in memory: %s", qPrintable(m_drawings->errorString()));
            return false;
        }
    }
    // The commands are appended at m_drawingsEnd. Offset and size are stored only after the write
    // and flush succeed, so a failed write leaves m_drawingsEnd unchanged.
    if (!m_drawings->isOpen() || !m_drawings->seek(m_drawingsEnd)
        || m_drawings->write(drawing) != drawing.size() || !m_drawings->flush())
        return false;
    page->drawingAt = m_drawingsEnd;
    page->drawingSize = drawing.size();
    m_drawingsEnd += drawing.size();
    return true;
}

void MHtmlPageList::finish()
{
    m_finished = true;
    emit finished();
}

void MHtmlPageList::clear()
{
    m_head.clear();
    m_end.clear();
    m_pages.clear();
    m_drawings.reset();
    m_drawingsEnd = 0;
    m_uncounted = 0;
    m_finished = false;
}

QString MHtmlPageList::pageCountText() const
{
    // Example: 12 pages with 2 uncounted gives "10".
    return QString::number(m_pages.size() - m_uncounted);
}

QString MHtmlPageList::withPageCount(const QString& html) const
{
    if (!html.contains(pageCountMark))
        return html;
    return QString(html).replace(pageCountMark, pageCountText());
}
