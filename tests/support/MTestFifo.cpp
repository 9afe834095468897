/*
 * Creates a FIFO at a path and starts a watch thread in the constructor. The thread polls every 20
 * ms until the destructor sets m_stop, joins the thread and removes the FIFO. m_stop and m_opened
 * are atomics because the thread and the test both use them.
 */
#include "MTestFifo.h"

#include <QFile>

#include <chrono>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

MTestFifo::MTestFifo(const QString& path)
    : m_path(path)
{
    // The mode 0666 is reduced by the process umask. The watch starts only when mkfifo succeeded,
    // so an invalid object has no thread to join.
    m_valid = ::mkfifo(QFile::encodeName(path).constData(), 0666) == 0;
    if (m_valid)
        m_watch = std::thread([this] { watch(); });
}

MTestFifo::~MTestFifo()
{
    m_stop = true;
    if (m_watch.joinable())
        m_watch.join();
    if (m_valid)
        ::unlink(QFile::encodeName(m_path).constData());
}

bool MTestFifo::isValid() const
{
    return m_valid;
}

QString MTestFifo::path() const
{
    return m_path;
}

bool MTestFifo::wasOpened() const
{
    return m_opened;
}

void MTestFifo::watch()
{
    const QByteArray name = QFile::encodeName(m_path);
    while (!m_stop) {
        // Opening the writing end without waiting succeeds only while a reader has it open.
        const int fd = ::open(name.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            // Closing the writing end at once gives the waiting reader end of file.
            m_opened = true;
            ::close(fd);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}
