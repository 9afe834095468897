#pragma once

#include <QString>

#include <deque>
#include <memory>

class MTextDocumentSettings;
class QTextDocument;

// The documents a template measured lately, kept laid out by their HTML: the same
// HTML measured again costs nothing, and a page handed over as output after it was
// measured is printed from that layout instead of being imported and laid out anew.
class MMeasuredDocuments
{
public:
    // The document of html laid out with settings, without pages, at the page's
    // width: kept from before when it was laid out with the same device and width,
    // else made now.
    QTextDocument* measured(const QString& html, const MTextDocumentSettings& settings);
    // The kept document of html, no longer kept here; null when there is none.
    std::shared_ptr<QTextDocument> take(const QString& html);
    void clear();

private:
    struct Entry
    {
        QString html;
        std::shared_ptr<QTextDocument> document;
    };
    // Newest first.
    std::deque<Entry> m_recent;
};
