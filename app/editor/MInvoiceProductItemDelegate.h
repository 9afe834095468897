#pragma once

#include <QPointer>
#include <QStyledItemDelegate>

class QComboBox;

// Draws a line of the editor's line list as two rows: the product name, then
// quantity, unit, price base, currency, VAT rate, net and gross value; its
// tooltip lists the line's details. A line priced in another currency than the
// document's is marked, and its tooltip says so.
class MInvoiceProductItemDelegate : public QStyledItemDelegate
{
public:
    explicit MInvoiceProductItemDelegate(QObject* parent = nullptr);
    ~MInvoiceProductItemDelegate() override;

    // The combo whose text is the document's currency; without one no line is marked.
    void setDocumentCurrency(const QComboBox* combo);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

private:
    // The document's currency when the line's `currency` differs from it, else empty.
    QString otherDocumentCurrency(const QString& currency) const;

    QPointer<const QComboBox> m_documentCurrency;
};
