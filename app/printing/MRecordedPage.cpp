#include "MRecordedPage.h"

#include "printing/MTextPrinter.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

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
        const Qt::Alignment lineAlignment = mark.blockFormat().alignment() & Qt::AlignHorizontal_Mask;
        if (marks++ > 0 && lineAlignment != alignment)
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

void MRecordedPage::draw(QPainter* painter, const QString& pageCount) const
{
    m_drawing.play(painter, pageCount);
}
