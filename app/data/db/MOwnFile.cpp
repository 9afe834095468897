#include "data/db/MOwnFile.h"

#include "data/db/MFileReplace.h"

#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

MOwnFile::MOwnFile(const QString& path)
    : m_path(path)
{
#ifdef Q_OS_UNIX
    // O_NONBLOCK: a FIFO opens at once instead of waiting for a writer, and is then refused.
    const int handle = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    struct stat status;
    if (handle < 0)
        return;
    if (::fstat(handle, &status) != 0 || !isOwnRegular(status)) {
        ::close(handle);
        return;
    }
    m_handle = handle;
    m_open = true;
    m_size = status.st_size;
    const qint64 milliseconds = qint64(status.st_mtim.tv_sec) * 1000 + status.st_mtim.tv_nsec / 1000000;
    m_lastModified = QDateTime::fromMSecsSinceEpoch(milliseconds, Qt::UTC);
#else
    const QFileInfo info(path);
    if (!info.isFile() || info.isSymLink())
        return;
    m_open = true;
    m_size = info.size();
    m_lastModified = info.lastModified().toUTC();
#endif
}

MOwnFile::~MOwnFile()
{
#ifdef Q_OS_UNIX
    if (m_handle >= 0)
        ::close(m_handle);
#endif
}

bool MOwnFile::isOpen() const
{
    return m_open;
}

qint64 MOwnFile::size() const
{
    return m_size;
}

QDateTime MOwnFile::lastModified() const
{
    return m_lastModified;
}

QByteArray MOwnFile::head(int count) const
{
    if (!isOpen())
        return QByteArray();
#ifdef Q_OS_UNIX
    QByteArray bytes(count, '\0');
    const ssize_t read = ::pread(m_handle, bytes.data(), size_t(count), 0);
    bytes.resize(read > 0 ? int(read) : 0);
    return bytes;
#else
    QFile file(m_path);
    return file.open(QIODevice::ReadOnly) ? file.read(count) : QByteArray();
#endif
}

bool MOwnFile::remove()
{
    if (!isOpen())
        return false;
#ifdef Q_OS_UNIX
    return MFileReplace::namesFile(m_path, m_handle) && ::unlink(QFile::encodeName(m_path).constData()) == 0;
#else
    return QFile::remove(m_path);
#endif
}

#ifdef Q_OS_UNIX
int MOwnFile::mode(const QString& path)
{
    struct stat status;
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0 || !isOwnRegular(status))
        return -1;
    return int(status.st_mode & 07777);
}

bool MOwnFile::isOwnRegular(const struct stat& status)
{
    return S_ISREG(status.st_mode) && status.st_uid == ::geteuid();
}
#endif
