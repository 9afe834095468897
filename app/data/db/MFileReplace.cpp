#include "data/db/MFileReplace.h"

#include <QFile>

#include <filesystem>
#include <system_error>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

std::filesystem::path fileSystemPath(const QString& path)
{
#ifdef Q_OS_WIN
    return std::filesystem::path(path.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

} // namespace

bool MFileReplace::rename(const QString& from, const QString& to)
{
    std::error_code error;
    std::filesystem::rename(fileSystemPath(from), fileSystemPath(to), error);
    return !error;
}

bool MFileReplace::namesFile(const QString& path, int handle)
{
#ifdef Q_OS_UNIX
    struct stat opened;
    struct stat named;
    return ::fstat(handle, &opened) == 0 && ::lstat(QFile::encodeName(path).constData(), &named) == 0
        && named.st_dev == opened.st_dev && named.st_ino == opened.st_ino;
#else
    Q_UNUSED(path)
    Q_UNUSED(handle)
    return true;
#endif
}

bool MFileReplace::sync(int handle)
{
#ifdef Q_OS_WIN
    return _commit(handle) == 0;
#else
    // EINVAL: a file system that has nothing to put on a disk.
    return ::fsync(handle) == 0 || errno == EINVAL;
#endif
}
