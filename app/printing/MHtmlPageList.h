#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QVector>

#include <functional>
#include <memory>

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
// A page may come with the document it was measured from, still laid out: it is
// then printed from that document, with the number of pages put in and its fill
// line set to what the page was finished with, as long as it then fits on one
// page (a measure is laid out without pages). The fill line is the one paragraph
// styled "-qt-user-state:1", whose line height is set, or "-qt-user-state:2",
// whose top margin is set.
class MHtmlPageList : public QObject
{
    Q_OBJECT

public:
    explicit MHtmlPageList(QObject* parent);

    // Where addMeasuredPage() finds the laid-out document of the HTML it was measured
    // from, and the height of the page it is printed on.
    void setMeasuredSource(const std::function<std::shared_ptr<QTextDocument>(const QString&)>& source,
                           const std::function<qreal()>& pageHeight);

    // True once the template has said the pages are complete (finish()).
    bool isFinished() const;
    int count() const;
    // Page i (from 0) as a document of its own, with the page count put in.
    QString page(int i) const;
    // Page i laid out as page(i) would be, once the pages are finished; null when
    // it was not handed over with its measured document.
    std::shared_ptr<QTextDocument> laidOutPage(int i) const;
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
    // whole document, head and end included).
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
        std::shared_ptr<QTextDocument> laidOut;
        int fill = 0;
    };

    QString pageCountText() const;
    QString withPageCount(const QString& html) const;
    // Puts the page count and the fill line's height into the page's document; false
    // when the document has not exactly one fill line or is then taller than pageHeight.
    bool completeLaidOut(const Page& page, qreal pageHeight) const;

    std::function<std::shared_ptr<QTextDocument>(const QString&)> m_measuredSource;
    std::function<qreal()> m_pageHeight;
    QString m_head;
    QString m_end;
    QVector<Page> m_pages;
    int m_uncounted = 0;
    int m_keptPages = 0;
    bool m_finished = false;
};
