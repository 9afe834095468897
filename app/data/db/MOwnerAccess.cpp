#include "data/db/MOwnerAccess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>
#endif

namespace {

#ifdef Q_OS_UNIX
QString accountName(uid_t uid)
{
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? size_t(size) : 16384);
    passwd entry;
    passwd* found = nullptr;
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found)
        return QString::fromLocal8Bit(found->pw_name);
    return QString::number(uid);
}
#endif

} // namespace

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
    if (status.st_uid != ::geteuid() || isPrivate(status))
        return;
    ::chmod(QFile::encodeName(path).constData(), status.st_mode & (S_IRWXU | S_ISVTX));
#else
    Q_UNUSED(path)
#endif
}

QString MOwnerAccess::otherOwner(const QString& path)
{
#ifdef Q_OS_UNIX
    const QByteArray name = QFile::encodeName(path);
    struct stat status;
    if (::lstat(name.constData(), &status) != 0)
        return QString();
    if (status.st_uid == ::geteuid() && S_ISLNK(status.st_mode) && ::stat(name.constData(), &status) != 0)
        return QString();
    return status.st_uid == ::geteuid() ? QString() : accountName(status.st_uid);
#else
    Q_UNUSED(path)
    return QString();
#endif
}

#ifdef Q_OS_UNIX
bool MOwnerAccess::isPrivate(const struct stat& status)
{
    return status.st_uid == ::geteuid() && (status.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}
#endif
