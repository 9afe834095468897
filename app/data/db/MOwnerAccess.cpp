#include "data/db/MOwnerAccess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

bool MOwnerAccess::makeFolder(const QString& path)
{
    if (!QDir().mkpath(path))
        return false;
    restrict(path);
    return true;
}

void MOwnerAccess::restrict(const QString& path)
{
#ifdef Q_OS_UNIX
    // lstat: a link is not followed to where another account may have pointed it.
    struct stat status;
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0 || S_ISLNK(status.st_mode))
        return;
    if (status.st_uid != ::geteuid() || (status.st_mode & (S_IRWXG | S_IRWXO)) == 0)
        return;
    ::chmod(QFile::encodeName(path).constData(), status.st_mode & (S_IRWXU | S_ISVTX));
#else
    Q_UNUSED(path)
#endif
}
