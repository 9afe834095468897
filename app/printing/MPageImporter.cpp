/*
 * Imports pages on a producer thread, started by the constructor, and hands them over in order
 * through a small locked queue. run imports each page in order outside the lock and waits while
 * four documents are waiting. It moves each document to the caller's thread. next waits for the
 * front document and lays it out in the caller's thread. The destructor sets the stop flag, wakes
 * the importer and joins it.
 */
#include "MPageImporter.h"

#include <QTextDocument>

namespace {

// Documents imported and not yet taken; enough to keep the caller from waiting.
const std::size_t readyAhead = 4;

} // namespace

MPageImporter::MPageImporter(const std::function<QString(int)>& page, const QVector<int>& order,
                             QTextEdit* textEdit)
    : m_page(page)
    , m_order(order)
    , m_settings(textEdit)
    , m_target(QThread::currentThread())
{
    start();
}

MPageImporter::~MPageImporter()
{
    {
        QMutexLocker locker(&m_mutex);
        m_stopped = true;
        // Wakes an importer waiting for room in a full queue, so it sees the stop flag and
        // returns.
        m_changed.wakeAll();
    }
    wait();
}

std::unique_ptr<QTextDocument> MPageImporter::next()
{
    std::unique_ptr<QTextDocument> document;
    {
        QMutexLocker locker(&m_mutex);
        while (m_ready.empty())
            m_changed.wait(&m_mutex);
        document = std::move(m_ready.front());
        m_ready.pop_front();
        // Taking one frees a place, so an importer waiting at four documents goes on.
        m_changed.wakeAll();
    }
    m_settings.placeOnDevice(document.get());
    // pageCount forces the paged layout now, in this thread, before the caller draws it.
    document->pageCount();
    return document;
}

void MPageImporter::run()
{
    for (int index : m_order) {
        // Imported without the lock held, so the caller can take documents meanwhile.
        std::unique_ptr<QTextDocument> document = import(m_page(index));
        QMutexLocker locker(&m_mutex);
        while (m_ready.size() >= readyAhead && !m_stopped)
            m_changed.wait(&m_mutex);
        if (m_stopped)
            return;
        // Handed to the caller's thread, which lays it out and deletes it.
        document->moveToThread(m_target);
        m_ready.push_back(std::move(document));
        m_changed.wakeAll();
    }
}

std::unique_ptr<QTextDocument> MPageImporter::import(const QString& html) const
{
    std::unique_ptr<QTextDocument> document = m_settings.newDocument();
    document->setHtml(html);
    return document;
}
