#include "MHtmlPageList.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace {

const QLatin1String pageCountMark("[[PAGES]]");
const QLatin1String plainPageStart("<div>");
const QLatin1String breakPageStart("<div style=\"page-break-before:always;\">");
// The block states a fill line's "-qt-user-state" gives it: the fill is its line
// height, or its top margin.
const int fillByLineHeight = 1;
const int fillByTopMargin = 2;
// Each kept page holds its whole layout until it is printed: past this many, the
// pages of a long run are imported again when they are printed.
const int keptPagesAtMost = 128;

// Page HTML is mostly markup repeated row after row: held compressed, a long
// register takes a tenth of the memory it would as text.
QByteArray packed(const QString& html)
{
    return qCompress(html.toUtf8(), 1);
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

std::shared_ptr<QTextDocument> MHtmlPageList::laidOutPage(int i) const
{
    return m_finished ? m_pages.at(i).laidOut : nullptr;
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
    m_pages.append({packed(html), nullptr, 0});
}

void MHtmlPageList::addMeasuredPage(QString html, QString measured, int fill)
{
    std::shared_ptr<QTextDocument> laidOut;
    if (m_measuredSource && m_keptPages < keptPagesAtMost)
        laidOut = m_measuredSource(measured);
    if (laidOut)
        ++m_keptPages;
    m_pages.append({packed(html), laidOut, fill});
}

void MHtmlPageList::finish()
{
    const qreal pageHeight = m_pageHeight ? m_pageHeight() : 0;
    for (Page& page : m_pages) {
        if (page.laidOut && !completeLaidOut(page, pageHeight))
            page.laidOut.reset();
    }
    m_finished = true;
    emit finished();
}

void MHtmlPageList::clear()
{
    m_head.clear();
    m_end.clear();
    m_pages.clear();
    m_uncounted = 0;
    m_keptPages = 0;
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

bool MHtmlPageList::completeLaidOut(const Page& page, qreal pageHeight) const
{
    QTextDocument* document = page.laidOut.get();
    QTextBlock fillLine;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        if (block.userState() != fillByLineHeight && block.userState() != fillByTopMargin)
            continue;
        if (fillLine.isValid())
            return false;
        fillLine = block;
    }
    if (!fillLine.isValid())
        return false;

    // One edit, so that the page is laid out again once.
    QTextCursor edit(document);
    edit.beginEditBlock();
    QTextBlockFormat format = fillLine.blockFormat();
    if (fillLine.userState() == fillByLineHeight)
        format.setLineHeight(page.fill, QTextBlockFormat::FixedHeight);
    else
        format.setTopMargin(page.fill);
    QTextCursor(fillLine).setBlockFormat(format);
    const QString count = pageCountText();
    for (QTextCursor mark = document->find(pageCountMark); !mark.isNull();
         mark = document->find(pageCountMark, mark)) {
        mark.insertText(count, mark.charFormat());
    }
    edit.endEditBlock();
    return document->size().height() <= pageHeight;
}
