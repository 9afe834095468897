#include "data/db/MOwnerAccess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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

// The group `gid` with its members, or nothing when it is not known.
bool readGroup(gid_t gid, group* entry, std::vector<char>* buffer)
{
    long size = ::sysconf(_SC_GETGR_R_SIZE_MAX);
    buffer->resize(size > 0 ? size_t(size) : 16384);
    for (;;) {
        group* found = nullptr;
        const int error = ::getgrgid_r(gid, entry, buffer->data(), buffer->size(), &found);
        if (error != ERANGE || buffer->size() >= (size_t(1) << 24))
            return error == 0 && found;
        buffer->resize(buffer->size() * 2);
    }
}

// Whether an account other than the user belongs to the group `gid`, as a
// member or by its primary group. A group that cannot be looked up counts as
// shared: who is in it is not known.
bool groupHasOthers(gid_t gid, QString* name)
{
    group entry;
    std::vector<char> buffer;
    if (!readGroup(gid, &entry, &buffer)) {
        *name = QString::number(gid);
        return true;
    }
    *name = QString::fromLocal8Bit(entry.gr_name);
    const QByteArray self = accountName(::geteuid()).toLocal8Bit();
    for (char** member = entry.gr_mem; *member; ++member) {
        if (self != *member)
            return true;
    }
    bool others = false;
    ::setpwent();
    while (const passwd* account = ::getpwent()) {
        if (account->pw_gid == gid && account->pw_uid != ::geteuid()) {
            others = true;
            break;
        }
    }
    ::endpwent();
    return others;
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

bool MOwnerAccess::openToOthers(const QString& path, QString* group)
{
#ifdef Q_OS_UNIX
    struct stat status;
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return false;
    QString name;
    const bool open = (status.st_mode & S_IWOTH) || ((status.st_mode & S_IWGRP) && groupHasOthers(status.st_gid, &name));
    if (group)
        *group = (status.st_mode & S_IWOTH) ? QString() : name;
    return open;
#else
    Q_UNUSED(path)
    Q_UNUSED(group)
    return false;
#endif
}

#ifdef Q_OS_UNIX
bool MOwnerAccess::isPrivate(const struct stat& status)
{
    return status.st_uid == ::geteuid() && (status.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}
#endif
