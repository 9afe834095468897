#pragma once

#include "MPaintRecording.h"

#include <QRectF>
#include <QString>

#include <memory>

class QPainter;
class QTextDocument;

// A page laid out once, when it was measured, kept as its drawing (MPaintRecording)
// rather than as its layout, which takes several times the memory. It is recorded
// before the number of pages is known: the text that shows it, "[[PAGES]]", is
// drawn with the number put in only when the page is.
class MRecordedPage
{
public:
    // The page laid out in document (without pages, at the page's width) with its fill
    // line set to `fill` pixels: the one paragraph styled "-qt-user-state:1", whose line
    // height is set, or "-qt-user-state:2", whose top margin is set. Null when there is
    // not exactly one fill line, when the filled page is taller than pageHeight, or when
    // a line showing "[[PAGES]]" could move with the count's width (in a table cell it
    // must end the last column of a table of set width), is aligned unlike the others
    // or shows the mark in a text broken into parts of other formats. Edits document.
    static std::unique_ptr<MRecordedPage> record(QTextDocument* document, int fill, qreal pageHeight);

    // The drawing's commands, handed over to be kept elsewhere until the page is drawn.
    QByteArray takeDrawing();
    // Draws the page from `drawing` (takeDrawing()) on painter as MTextPrinter::printPage()
    // draws a page laid out from its HTML with pageCount for "[[PAGES]]".
    void draw(QPainter* painter, const QString& pageCount, const QByteArray& drawing) const;

private:
    explicit MRecordedPage(const QPaintDevice* device);

    MPaintRecording m_drawing;
};
