/*
 * Caches up to six laid-out documents keyed by HTML, newest first. measured reuses a document
 * whose width and paint device still match. On a mismatch the old entry is dropped and a fresh
 * unpaged layout is pushed to the front. take hands a document over and forgets it.
 */
#include "MMeasuredDocuments.h"

#include "printing/MTextDocumentSettings.h"

#include <QAbstractTextDocumentLayout>
#include <QTextDocument>

namespace {

// A few more than a template looks back on, so that the page it hands over after
// measuring it is still here.
const std::size_t keptDocuments = 6;

} // namespace

QTextDocument* MMeasuredDocuments::measured(const QString& html, const MTextDocumentSettings& settings)
{
    for (auto entry = m_recent.begin(); entry != m_recent.end(); ++entry) {
        if (entry->html != html)
            continue;
        QTextDocument* document = entry->document.get();
        // A stale entry with the same HTML is erased before rebuilding, so no HTML is kept twice.
        if (document->textWidth() == settings.pageSize().width()
            && document->documentLayout()->paintDevice() == settings.device())
            return document;
        m_recent.erase(entry);
        break;
    }
    std::shared_ptr<QTextDocument> document = settings.newDocument();
    settings.placeOnDeviceUnpaged(document.get());
    document->setHtml(html);
    m_recent.push_front({html, document});
    // Measuring a seventh different HTML pushes out the oldest entry.
    if (m_recent.size() > keptDocuments)
        m_recent.pop_back();
    return document.get();
}

std::shared_ptr<QTextDocument> MMeasuredDocuments::take(const QString& html)
{
    // The search runs from the newest entry, and the first match is handed over.
    for (auto entry = m_recent.begin(); entry != m_recent.end(); ++entry) {
        if (entry->html == html) {
            std::shared_ptr<QTextDocument> document = std::move(entry->document);
            m_recent.erase(entry);
            return document;
        }
    }
    return nullptr;
}

void MMeasuredDocuments::clear()
{
    m_recent.clear();
}
