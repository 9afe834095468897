/*
 * Paints each invoice line in the two halves of a 42-pixel row: the name across the top, and below
 * it quantity, unit, price base, currency, VAT rate, net and gross value in columns split by light
 * lines. The combo passed to setDocumentCurrency is read on every paint and tooltip. A line whose
 * currency differs from that combo's current text gets a tinted background, a bold currency and a
 * warning row at the top of its tooltip. The tooltip lists the line's details, leaving out an
 * empty symbol or code and a zero discount or margin.
 */
#include "MInvoiceProductItemDelegate.h"

#include "MInvoiceItemRow.h"
#include "data/program/MNumberText.h"

#include <QComboBox>
#include <QHelpEvent>
#include <QPainter>

namespace {

// Columns of a line's row, in the order of the constants below.
const QList<int> lineColumns = {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
enum {
    Name,
    Symbol,
    Code,
    Unit,
    PriceBase,
    UnitNetto,
    UnitBrutto,
    Netto,
    Brutto,
    VatText,
    Quantity,
    Reduct,
    Currency,
    ProfitBrutto,
    ReductKind
};

// Marks a line whose currency is not the document's.
const QColor otherCurrencyBackground(255, 221, 170);

// The width that shows `texts` whole in a column, with drawText's margins.
int columnWidthFor(const QFontMetrics& metrics, const QStringList& texts)
{
    int width = 0;
    for (const QString& text : texts)
        width = qMax(width, metrics.horizontalAdvance(text));
    // The 8 pixels exceed drawText's 6-pixel elision margin, so the longest text shows whole.
    return width + 8;
}

} // namespace

MInvoiceProductItemDelegate::MInvoiceProductItemDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
{
}

MInvoiceProductItemDelegate::~MInvoiceProductItemDelegate() = default;

void MInvoiceProductItemDelegate::setDocumentCurrency(const QComboBox* combo)
{
    // Only the combo is kept, and its current text is read at each use, so the mark follows later
    // changes of the document currency.
    m_documentCurrency = combo;
}

QString MInvoiceProductItemDelegate::otherDocumentCurrency(const QString& currency) const
{
    const QString document = m_documentCurrency ? m_documentCurrency->currentText() : QString();
    // This returns the document's currency only when both currencies are known and differ. An
    // unset combo or a line without a currency is never marked.
    return document.isEmpty() || currency.isEmpty() || currency == document ? QString() : document;
}

void MInvoiceProductItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QStringList v = MInvoiceItemRow::texts(index, lineColumns);
    const bool otherCurrency = !otherDocumentCurrency(v.at(Currency)).isEmpty();
    // A selected row keeps the selection colour instead of the tint.
    if (otherCurrency && !(opt.state & QStyle::State_Selected))
        opt.backgroundBrush = otherCurrencyBackground;
    painter->save();
    MInvoiceItemRow::drawCell(painter, opt);

    const int x = opt.rect.x();
    const int y = opt.rect.y();
    const int w = opt.rect.width();
    const int h = opt.rect.height();
    const int hh = h / 2;
    const int m = y + hh;
    // p, 1.4/7 of the width, serves quantity, net and gross. q and r start at 0.8/7 and 0.5/7 of
    // the width and grow to fit their texts.
    const int p = int(w * 1.4 / 7);
    const QFont regular = painter->font();
    QFont bold = regular;
    bold.setBold(true);
    const QString priceBase = tr("z") + QLatin1Char(' ') + v.at(PriceBase);
    // Price base, currency and rate are read whole, the longest rate included,
    // the currency also in bold; the unit gives way.
    const int q = qMax(int(w * 0.8 / 7),
                       columnWidthFor(painter->fontMetrics(), {tr("z") + QStringLiteral(" brutto"), priceBase}));
    const int r = qMax(int(w * 0.5 / 7),
                       columnWidthFor(QFontMetrics(bold, painter->device()),
                                      {QStringLiteral("100%"), QStringLiteral("o.o."), v.at(VatText), v.at(Currency)}));
    // The unit column u gives up whatever q and twice r took beyond their shares, so the columns
    // still sum to w. At w=700: p=140, q grows from 80 to 100 and r from 50 to 60, so
    // u=100-20-20=60, and 3·140+60+100+2·60=700. u stops at 0, and past that point the columns run
    // beyond w.
    const int u = qMax(0, w / 7 - (q - int(w * 0.8 / 7)) - 2 * (r - int(w * 0.5 / 7)));
    const int x1 = x + p;
    const int x2 = x1 + u;
    const int x3 = x2 + q;
    const int x4 = x3 + r;
    const int x5 = x4 + r;
    const int x6 = x5 + p;
    // A full-width line splits the name from the figures, and the vertical lines cover only the
    // lower half.
    painter->drawLine(x, m, x + w, m);
    for (int sx : {x1, x2, x3, x4, x5, x6})
        painter->drawLine(sx, m, sx, y + h);

    MInvoiceItemRow::setTextPen(painter, opt);
    MInvoiceItemRow::drawText(painter, opt, QRect(x, y, w, hh), v.at(Name).trimmed(), false);
    MInvoiceItemRow::drawText(painter, opt, QRect(x, m, p, hh),
                              amountText(MInvoiceItemRow::number(v.at(Quantity)), 4), true);
    MInvoiceItemRow::drawText(painter, opt, QRect(x1, m, u, hh), v.at(Unit).trimmed(), false);
    MInvoiceItemRow::drawText(painter, opt, QRect(x2, m, q, hh), priceBase, false);
    // Bold is set only for the currency text and reset right after, so the rate and amounts stay
    // regular.
    if (otherCurrency)
        painter->setFont(bold);
    MInvoiceItemRow::drawText(painter, opt, QRect(x3, m, r, hh), v.at(Currency), false);
    painter->setFont(regular);
    MInvoiceItemRow::drawText(painter, opt, QRect(x4, m, r, hh), v.at(VatText), true);
    MInvoiceItemRow::drawText(painter, opt, QRect(x5, m, p, hh), v.at(Netto), true);
    MInvoiceItemRow::drawText(painter, opt, QRect(x6, m, p, hh), v.at(Brutto), true);
    painter->restore();
}

QSize MInvoiceProductItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // A height of 42 gives each half 21 pixels, the hh used by paint.
    size.setHeight(42);
    return size;
}

bool MInvoiceProductItemDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                            const QStyleOptionViewItem& option, const QModelIndex& index)
{
    if (!event || !view)
        return false;
    if (event->type() != QEvent::ToolTip)
        return QAbstractItemDelegate::helpEvent(event, view, option, index);

    using MInvoiceItemRow::toolTipRow;
    const QStringList v = MInvoiceItemRow::texts(index, lineColumns);
    QString rows;
    const QString documentCurrency = otherDocumentCurrency(v.at(Currency));
    // The currency warning comes first so that it heads the tooltip.
    if (!documentCurrency.isEmpty())
        rows += toolTipRow(tr("Uwaga"), tr("Waluta pozycji (%1) różni się od waluty dokumentu (%2).")
                                            .arg(v.at(Currency), documentCurrency));
    rows += toolTipRow(tr("Nazwa"), v.at(Name));
    if (!v.at(Symbol).isEmpty())
        rows += toolTipRow(tr("Symbol"), v.at(Symbol));
    if (!v.at(Code).isEmpty())
        rows += toolTipRow(tr("PKWiU/PKOB"), v.at(Code));
    rows += toolTipRow(tr("Waluta"), v.at(Currency));
    rows += toolTipRow(tr("Ilość"),
                       amountText(MInvoiceItemRow::number(v.at(Quantity)), 4) + QLatin1Char(' ') + v.at(Unit));
    rows += toolTipRow(tr("Podstawa cenowa"), v.at(PriceBase));
    rows += toolTipRow(tr("Stawka VAT"), v.at(VatText));
    rows += toolTipRow(tr("Jednostkowe netto | brutto"), v.at(UnitNetto) + QStringLiteral(" | ") + v.at(UnitBrutto));
    const double reduct = MInvoiceItemRow::number(v.at(Reduct));
    // The discount and margin rows appear only when their amount is not zero.
    if (reduct != 0.0)
        rows += toolTipRow(tr("Rabat"), v.at(ReductKind) + QLatin1Char(' ') + numberText(reduct, 2));
    const double profit = MInvoiceItemRow::number(v.at(ProfitBrutto));
    if (profit != 0.0)
        rows += toolTipRow(tr("Marża brutto"), numberText(profit, 2));
    rows += toolTipRow(tr("Wartość netto | brutto"), v.at(Netto) + QStringLiteral(" | ") + v.at(Brutto));
    MInvoiceItemRow::showToolTip(event, view, rows);
    return true;
}
