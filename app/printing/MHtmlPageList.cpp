#include "MHtmlPageList.h"

#include "printing/MRecordedPage.h"

#include <QTextDocument>

namespace {

const QLatin1String pageCountMark("[[PAGES]]");
const QLatin1String plainPageStart("<div>");
const QLatin1String breakPageStart("<div style=\"page-break-before:always;\">");

// Page HTML is mostly markup repeated row after row: held compressed, a long
// register takes a tenth of the memory it would as text.
QByteArray packed(const QString& html)
{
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
    return m_head + withPageCount(unpacked(m_pages.at(i).html)) + m_end;
}

bool MHtmlPageList::isRecorded(int i) const
{
    return bool(m_pages.at(i).recorded);
}

void MHtmlPageList::drawPage(int i, QPainter* painter) const
{
    if (m_finished && m_pages.at(i).recorded)
        m_pages.at(i).recorded->draw(painter, pageCountText());
}

QString MHtmlPageList::title() const
{
    QTextDocument head;
    head.setHtml(m_head + m_end);
    return head.metaInformation(QTextDocument::DocumentTitle);
}

QString MHtmlPageList::wholeHtml() const
{
    QString html = m_head;
    for (int i = 0; i < m_pages.size(); ++i) {
        const QString page = unpacked(m_pages.at(i).html);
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
    m_pages.append({packed(html), nullptr});
}

void MHtmlPageList::addMeasuredPage(QString html, QString measured, int fill)
{
    std::shared_ptr<const MRecordedPage> recorded;
    if (m_measuredSource) {
        // The measure is dropped once recorded.
        if (const std::shared_ptr<QTextDocument> laidOut = m_measuredSource(measured))
            recorded = MRecordedPage::record(laidOut.get(), fill, m_pageHeight ? m_pageHeight() : 0);
    }
    m_pages.append({packed(html), recorded});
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
    m_uncounted = 0;
    m_finished = false;
}

QString MHtmlPageList::pageCountText() const
{
    return QString::number(m_pages.size() - m_uncounted);
}

QString MHtmlPageList::withPageCount(const QString& html) const
{
    if (!html.contains(pageCountMark))
        return html;
    return QString(html).replace(pageCountMark, pageCountText());
}
