#pragma once

#include <QFont>
#include <QSizeF>
#include <QString>
#include <QTextOption>

#include <memory>

class QPaintDevice;
class QTextDocument;
class QTextEdit;

// What a text edit's document lays HTML out with: its default font, text option
// and style sheet, margin, indent, metrics, page size and device. A document
// made from these lays the same HTML out as the text edit would.
class MTextDocumentSettings
{
public:
    explicit MTextDocumentSettings(QTextEdit* textEdit);

    // A new empty document with these settings but without device and page size,
    // so that HTML set in it is not laid out yet: for an import on another thread.
    std::unique_ptr<QTextDocument> newDocument() const;
    // Gives the document its device and page size, which starts its layout.
    void placeOnDevice(QTextDocument* document) const;
    // Gives the document its device and the page's width but no pages: it is laid
    // out as one page as long as its text, which is cheaper than in pages and the
    // same where the text fits on one.
    void placeOnDeviceUnpaged(QTextDocument* document) const;

    QPaintDevice* device() const { return m_device; }
    QSizeF pageSize() const { return m_pageSize; }

private:
    QFont m_font;
    QTextOption m_textOption;
    QString m_styleSheet;
    qreal m_documentMargin;
    qreal m_indentWidth;
    bool m_designMetrics;
    QSizeF m_pageSize;
    QPaintDevice* m_device;
};
