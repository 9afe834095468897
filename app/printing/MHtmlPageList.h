#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QVector>

#include <functional>
#include <memory>

class MRecordedPage;
class QPainter;
class QTemporaryFile;
class QTextDocument;

// The finished pages of a paginated template's output, handed over one by one
// as the template closes them (the template reaches this object as `doc.pages`).
// A long register is thus never one text in the script, nor copied whole to
// have its page count put in: the pages are held once, here, compressed, and
// each is made a document of its own only when it is printed.
//
// A page is the template's top-level <div> of that page without a page break;
// every "[[PAGES]]" in it stands for the number of pages, put in when the page
// is read.
//
// A page may come with the document it was measured from, still laid out: its fill
// line is then set to what the page was finished with and, as long as it then fits
// on one page (a measure is laid out without pages), the page is kept as its
// drawing (MRecordedPage) and printed from it, without being laid out again. The
// drawings' commands, the bulk of a long register, wait in a temporary file until
// they are printed; in memory only when the file cannot take them.
class MHtmlPageList : public QObject
{
    Q_OBJECT

public:
    explicit MHtmlPageList(QObject* parent);
    ~MHtmlPageList() override;

    // Where addMeasuredPage() finds the laid-out document of the HTML it was measured
    // from, and the height of the page it is printed on.
    void setMeasuredSource(const std::function<std::shared_ptr<QTextDocument>(const QString&)>& source,
                           const std::function<qreal()>& pageHeight);

    // True once the template has said the pages are complete (finish()).
    bool isFinished() const;
    int count() const;
    // Page i (from 0) as a document of its own, with the page count put in.
    QString page(int i) const;
    // True when page i was recorded from its measured document (see drawPage()).
    bool isRecorded(int i) const;
    // Draws recorded page i, once the pages are finished, on painter as page(i) laid
    // out would be drawn (MTextPrinter::printPage). False when its drawing cannot be
    // read back.
    bool drawPage(int i, QPainter* painter) const;
    // The title the document's head gives it.
    QString title() const;
    // All pages as one document, every page after the first with a page break before it.
    QString wholeHtml() const;

public slots:
    // The document's head (up to and with the <body> tag) and end (from </body> on).
    void setFrame(QString head, QString end);
    // The first `sheets` pages stand outside the numbering: "[[PAGES]]" counts the rest.
    void setUncounted(int sheets);
    void addPage(QString html);
    // A page whose content, with its fill line filled by `fill` pixels and without
    // the <div> around it, is the HTML `measured` the template measured last (the
    // whole document, head and end included). The fill line is the one paragraph
    // styled "-qt-user-state:1", whose line height is set, or "-qt-user-state:2",
    // whose top margin is set.
    void addMeasuredPage(QString html, QString measured, int fill);
    void finish();
    // No pages, not finished: for a new run or a stopped one.
    void clear();

signals:
    // The pages are complete.
    void finished();

private:
    struct Page
    {
        // UTF-8, compressed.
        QByteArray html;
        std::shared_ptr<const MRecordedPage> recorded;
        // Where the recorded drawing's commands stand in m_drawings; -1 when they are
        // held in `drawing`.
        qint64 drawingAt = -1;
        int drawingSize = 0;
        QByteArray drawing;
    };

    QString pageCountText() const;
    QString withPageCount(const QString& html) const;
    // Puts the commands in m_drawings; false when the file cannot take them.
    bool storeDrawing(Page* page, const QByteArray& drawing);

    std::function<std::shared_ptr<QTextDocument>(const QString&)> m_measuredSource;
    std::function<qreal()> m_pageHeight;
    QString m_head;
    QString m_end;
    QVector<Page> m_pages;
    std::unique_ptr<QTemporaryFile> m_drawings;
    qint64 m_drawingsEnd = 0;
    int m_uncounted = 0;
    bool m_finished = false;
};
