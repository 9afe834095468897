/*
 * Copies a text edit's document settings when it is built, so that documents made later, possibly
 * on another thread, lay HTML out as the text edit would. newDocument() gives an empty document
 * that is not laid out yet. One of the placeOnDevice functions then attaches the recorded device
 * and starts its layout.
 */
#include "MTextDocumentSettings.h"

#include <QAbstractTextDocumentLayout>
#include <QTextDocument>
#include <QTextEdit>

namespace {

QPaintDevice* layoutDevice(QTextEdit* textEdit)
{
    // When no device is set on the layout, the text edit itself stands in as the device.
    QPaintDevice* device = textEdit->document()->documentLayout()->paintDevice();
    return device ? device : textEdit;
}

} // namespace

// Only the device pointer is kept, and it is not owned, so that device must outlive every document
// placed with these settings.
MTextDocumentSettings::MTextDocumentSettings(QTextEdit* textEdit)
    : m_font(textEdit->document()->defaultFont())
    , m_textOption(textEdit->document()->defaultTextOption())
    , m_styleSheet(textEdit->document()->defaultStyleSheet())
    , m_documentMargin(textEdit->document()->documentMargin())
    , m_indentWidth(textEdit->document()->indentWidth())
    , m_designMetrics(textEdit->document()->useDesignMetrics())
    , m_pageSize(textEdit->document()->pageSize())
    , m_device(layoutDevice(textEdit))
{
}

std::unique_ptr<QTextDocument> MTextDocumentSettings::newDocument() const
{
    auto document = std::make_unique<QTextDocument>();
    document->setUndoRedoEnabled(false);
    document->setDefaultFont(m_font);
    document->setDefaultTextOption(m_textOption);
    document->setDefaultStyleSheet(m_styleSheet);
    document->setDocumentMargin(m_documentMargin);
    document->setIndentWidth(m_indentWidth);
    document->setUseDesignMetrics(m_designMetrics);
    // An empty page size keeps the document from being laid out until it has its device.
    document->setPageSize(QSizeF(0, 0));
    return document;
}

void MTextDocumentSettings::placeOnDevice(QTextDocument* document) const
{
    // The device comes before the page size: the size starts the layout.
    document->documentLayout()->setPaintDevice(m_device);
    document->setPageSize(m_pageSize);
}

void MTextDocumentSettings::placeOnDeviceUnpaged(QTextDocument* document) const
{
    // The order matches placeOnDevice(): the device comes first, then the width that starts the
    // layout.
    document->documentLayout()->setPaintDevice(m_device);
    document->setTextWidth(m_pageSize.width());
}
