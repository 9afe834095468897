#include "MRecordedPage.h"

#include "printing/MTextPrinter.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

namespace {

const QLatin1String pageCountMark("[[PAGES]]");
// The block states a fill line's "-qt-user-state" gives it: the fill is its line
// height, or its top margin.
const int fillByLineHeight = 1;
const int fillByTopMargin = 2;

bool setFill(QTextDocument* document, int fill)
{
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
    QTextBlockFormat format = fillLine.blockFormat();
    if (fillLine.userState() == fillByLineHeight)
        format.setLineHeight(fill, QTextBlockFormat::FixedHeight);
    else
        format.setTopMargin(fill);
    QTextCursor(fillLine).setBlockFormat(format);
    return true;
}

// The alignment of the line holding the page count at mark, when the line's anchor
// does not move as the count's width changes: any alignment in a paragraph of the
// page's own; in a table cell only the right one, in the last column of a table of
// the page's own whose width is set, so that a narrower count cannot change the
// widths of its columns. Null when it can move.
Qt::Alignment anchoredAlignment(const QTextCursor& mark)
{
    const Qt::Alignment alignment = mark.blockFormat().alignment() & Qt::AlignHorizontal_Mask;
    QTextFrame* frame = mark.currentFrame();
    if (frame == mark.document()->rootFrame())
        return alignment ? alignment : Qt::AlignLeft;
    const QTextTable* table = mark.currentTable();
    if (table != frame || table->parentFrame() != mark.document()->rootFrame() || !(alignment & Qt::AlignRight)
        || table->format().width().type() == QTextLength::VariableLength)
        return {};
    const QTextTableCell cell = table->cellAt(mark);
    return cell.column() + cell.columnSpan() == table->columns() ? Qt::AlignRight : Qt::Alignment();
}

} // namespace

MRecordedPage::MRecordedPage(const QPaintDevice* device)
    : m_drawing(device)
{
}

std::unique_ptr<MRecordedPage> MRecordedPage::record(QTextDocument* document, int fill, qreal pageHeight)
{
    if (!setFill(document, fill) || document->size().height() > pageHeight)
        return nullptr;
    int marks = 0;
    Qt::Alignment alignment = Qt::AlignLeft;
    for (QTextCursor mark = document->find(pageCountMark); !mark.isNull();
         mark = document->find(pageCountMark, mark)) {
        const Qt::Alignment lineAlignment = anchoredAlignment(mark);
        if (!lineAlignment || (marks++ > 0 && lineAlignment != alignment))
            return nullptr;
        alignment = lineAlignment;
    }

    QAbstractTextDocumentLayout* layout = document->documentLayout();
    std::unique_ptr<MRecordedPage> page(new MRecordedPage(layout->paintDevice()));
    page->m_drawing.setMark(pageCountMark, alignment);
    const QRectF body(0, 0, document->textWidth(), pageHeight);
    QPainter painter(&page->m_drawing);
    MTextPrinter::printPage(1, &painter, document, body);
    painter.end();
    if (page->m_drawing.marksDrawn() != marks)
        return nullptr;
    return page;
}

QByteArray MRecordedPage::takeDrawing()
{
    return m_drawing.takeCommands();
}

void MRecordedPage::draw(QPainter* painter, const QString& pageCount, const QByteArray& drawing) const
{
    m_drawing.play(painter, pageCount, drawing);
}
