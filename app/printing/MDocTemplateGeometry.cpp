/*
 * Converts lengths between millimetres, the text edit's device pixels and the pixels HTML lengths
 * are laid out in, so that a template can size its content to the page, the margins and the
 * envelope window. The document, page and printer-page getters, and the margin getters through
 * pixelsOfMillimetres, return 0 while there is no m_textEdit. The printer holds page size,
 * orientation and margins. setPageMargins keeps the millimetre fields and the printer in step, and
 * getPrinterClone copies that state into a new printer.
 */
#include "MDocTemplate.h"

#include <QMarginsF>
#include <QtMath>
#include <QPageLayout>
#include <QTextDocument>
#include <QTextEdit>

// The resolution at which a text document lays out pixel lengths of HTML (widths,
// margins, image sizes): 96 dpi under Qt::AA_Use96Dpi, otherwise the screen's
// logical resolution. Exported by Qt Gui for its text layout and used here so
// that the template's pixels are the ones the layout takes.
Q_GUI_EXPORT int qt_defaultDpiY();

namespace {

// The margin Qt gives a text document, in pixels.
const double qtDocumentMargin = 4.0;

} // namespace

double MDocTemplate::getMMHeight()
{
    // Pixels of HTML per millimetre: at 96 dpi this is 96 / 25.4 ≈ 3.78.
    return m_textEdit ? htmlDpi() / 25.4 : 0.0;
}

int MDocTemplate::getDocHeight()
{
    // The measured size is in the edit's device pixels; it is converted to HTML pixels and rounded
    // up, so 100.2 becomes 101 and the content still fits.
    return m_textEdit ? qCeil(cssPixels(measuredDocument()->size().height())) : 0;
}

int MDocTemplate::getDocWidth()
{
    return m_textEdit ? qCeil(cssPixels(measuredDocument()->size().width())) : 0;
}

int MDocTemplate::getEnvelopeWindowBottom()
{
    return m_envelopeWindowBottom;
}

int MDocTemplate::getEnvelopeWindowLeft()
{
    return m_envelopeWindowLeft;
}

int MDocTemplate::getEnvelopeWindowRight()
{
    return m_envelopeWindowRight;
}

int MDocTemplate::getEnvelopeWindowTop()
{
    return m_envelopeWindowTop;
}

int MDocTemplate::getMarginBottom()
{
    // Margins are kept in millimetres and truncated when converted: 10 mm at 96 dpi gives
    // int(37.8) = 37.
    return pixelsOfMillimetres(m_marginBottom);
}

int MDocTemplate::getMarginLeft()
{
    return pixelsOfMillimetres(m_marginLeft);
}

int MDocTemplate::getMarginRight()
{
    return pixelsOfMillimetres(m_marginRight);
}

int MDocTemplate::getMarginTop()
{
    return pixelsOfMillimetres(m_marginTop);
}

int MDocTemplate::getPageHeight()
{
    // The page size less the part of the scaled document margin that exceeds Qt's own, truncated
    // to whole pixels.
    return m_textEdit ? int(cssPixels(m_textEdit->document()->pageSize().height()) - extraMargins()) : 0;
}

int MDocTemplate::getPageWidth()
{
    return m_textEdit ? int(cssPixels(m_textEdit->document()->pageSize().width()) - extraMargins()) : 0;
}

QPrinter* MDocTemplate::getPrinter()
{
    return &m_printer;
}

QPrinter* MDocTemplate::getPrinterClone()
{
    // The new printer has no parent, so the caller owns it and must delete it. Its margins come
    // from the stored millimetre fields.
    auto* clone = new QPrinter(QPrinter::HighResolution);
    clone->setFullPage(m_printer.fullPage());
    clone->setPageSize(m_printer.pageLayout().pageSize());
    clone->setResolution(m_printer.resolution());
    clone->setPageOrientation(m_printer.pageLayout().orientation());
    clone->setPageMargins(QMarginsF(m_marginLeft, m_marginTop, m_marginRight, m_marginBottom),
                          QPageLayout::Millimeter);
    return clone;
}

int MDocTemplate::getPrinterPageHeight()
{
    if (!m_textEdit)
        return 0;
    const QRect page = m_printer.pageLayout().paintRectPixels(m_printer.resolution());
    // QRect::bottom() is inclusive, so bottom - top + 1 is the paint rect's full height.
    return int((page.bottom() - page.top() + 1) * m_textEdit->logicalDpiY() / 25.4);
}

int MDocTemplate::getPrinterPageWidth()
{
    if (!m_textEdit)
        return 0;
    const QRect page = m_printer.pageLayout().paintRectPixels(m_printer.resolution());
    return int((page.right() - page.left() + 1) * m_textEdit->logicalDpiY() / 25.4);
}

void MDocTemplate::setPageMargins(double left, double top, double right, double bottom)
{
    m_marginLeft = left;
    m_marginTop = top;
    m_marginRight = right;
    m_marginBottom = bottom;
    // The fields keep the millimetre values for the margin getters and getPrinterClone.
    m_printer.setPageMargins(QMarginsF(left, top, right, bottom), QPageLayout::Millimeter);
}

void MDocTemplate::setPageOrientation(QPrinter::Orientation orientation)
{
    // Any value other than Landscape maps to portrait.
    m_printer.setPageOrientation(orientation == QPrinter::Landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
}

int MDocTemplate::htmlDpi()
{
    return qt_defaultDpiY();
}

double MDocTemplate::documentMargin()
{
    // Qt's 4-pixel margin scaled from 96 dpi to the HTML resolution: at 120 dpi it becomes 5.0.
    return qtDocumentMargin * htmlDpi() / 96.0;
}

double MDocTemplate::extraMargins()
{
    // The excess on both sides: 0 at 96 dpi, and 2 × (5 − 4) = 2 at 120 dpi.
    return 2 * (documentMargin() - qtDocumentMargin);
}

double MDocTemplate::cssPixels(double devicePixels) const
{
    // m_textEdit must not be null here; the callers check it first.
    const int dpi = m_textEdit->logicalDpiY();
    // For example, 600 device pixels at 192 dpi with 96 dpi HTML give 300. A non-positive dpi
    // leaves the value unchanged instead of dividing by zero.
    return dpi > 0 ? devicePixels * htmlDpi() / dpi : devicePixels;
}

int MDocTemplate::pixelsOfMillimetres(double mm) const
{
    return m_textEdit ? int(mm * htmlDpi() / 25.4) : 0;
}
