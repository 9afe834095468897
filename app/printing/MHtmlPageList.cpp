#include "MHtmlPageList.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace {

const QLatin1String pageCountMark("[[PAGES]]");
const QLatin1String plainPageStart("<div>");
const QLatin1String breakPageStart("<div style=\"page-break-before:always;\">");
// The block state the fill line's "-qt-user-state" gives it.
const int fillLineState = 1;

} // namespace

MHtmlPageList::MHtmlPageList(QObject* parent)
    : QObject(parent)
{
}

void MHtmlPageList::setMeasuredSource(const std::function<std::shared_ptr<QTextDocument>(const QString&)>& source)
{
    m_measuredSource = source;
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
    return m_head + withPageCount(m_pages.at(i).html) + m_end;
}

std::shared_ptr<QTextDocument> MHtmlPageList::laidOutPage(int i) const
{
    return m_finished ? m_pages.at(i).laidOut : nullptr;
}

QString MHtmlPageList::wholeHtml() const
{
    QString html = m_head;
    for (int i = 0; i < m_pages.size(); ++i) {
        const QString& page = m_pages.at(i).html;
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
    m_pages.append({html, nullptr, 0});
}

void MHtmlPageList::addMeasuredPage(QString html, QString measured, int fill)
{
    m_pages.append({html, m_measuredSource ? m_measuredSource(measured) : nullptr, fill});
}

void MHtmlPageList::finish()
{
    for (Page& page : m_pages) {
        if (page.laidOut && !completeLaidOut(page))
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

bool MHtmlPageList::completeLaidOut(const Page& page) const
{
    QTextDocument* document = page.laidOut.get();
    QTextBlock fillLine;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        if (block.userState() != fillLineState)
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
    format.setLineHeight(page.fill, QTextBlockFormat::FixedHeight);
    QTextCursor(fillLine).setBlockFormat(format);
    const QString count = pageCountText();
    for (QTextCursor mark = document->find(pageCountMark); !mark.isNull();
         mark = document->find(pageCountMark, mark)) {
        mark.insertText(count, mark.charFormat());
    }
    edit.endEditBlock();
    return true;
}
