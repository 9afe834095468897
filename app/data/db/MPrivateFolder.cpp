#include "data/db/MPrivateFolder.h"

#include "data/db/MFileReplace.h"
#include "data/db/MOwnFile.h"
#include "data/db/MOwnerAccess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <sqlite3.h>

#include <algorithm>
#include <cstring>

#ifdef Q_OS_UNIX
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#ifdef Q_OS_LINUX
namespace {

int pathAsGiven(sqlite3_vfs*, const char* path, int size, char* out)
{
    const size_t length = qstrlen(path);
    if (path[0] != '/' || length >= size_t(size))
        return SQLITE_CANTOPEN;
    std::memcpy(out, path, length + 1);
    return SQLITE_OK;
}

} // namespace
#endif

#ifdef Q_OS_UNIX
namespace {

// Opens the folder `path` without following a link at its name; -1 unless it
// is a folder of this account's, whose `status` it gives.
int openOwnFolder(const QByteArray& path, struct stat& status)
{
    const int handle = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (handle >= 0 && (::fstat(handle, &status) != 0 || status.st_uid != ::geteuid())) {
        ::close(handle);
        return -1;
    }
    return handle;
}

// The names in the folder open as `handle`, read through the descriptor rather
// than the folder's name, which another account may have given to a folder of its own.
QList<QByteArray> entriesOf(int handle)
{
    QList<QByteArray> entries;
    const int listed = ::dup(handle);
    DIR* dir = listed >= 0 ? ::fdopendir(listed) : nullptr;
    if (!dir) {
        if (listed >= 0)
            ::close(listed);
        return entries;
    }
    while (const dirent* entry = ::readdir(dir)) {
        if (qstrcmp(entry->d_name, ".") != 0 && qstrcmp(entry->d_name, "..") != 0)
            entries.append(QByteArray(entry->d_name));
    }
    ::closedir(dir);
    return entries;
}

} // namespace
#endif

const char* MPrivateFolder::sqliteVfs()
{
#ifdef Q_OS_LINUX
    static const char* const name = [] {
        static sqlite3_vfs vfs = *sqlite3_vfs_find(nullptr);
        vfs.zName = "morva_path_as_given";
        vfs.xFullPathname = pathAsGiven;
        return sqlite3_vfs_register(&vfs, 0) == SQLITE_OK ? vfs.zName : nullptr;
    }();
    return name;
#else
    return nullptr;
#endif
}

MPrivateFolder::MPrivateFolder(const QString& target)
{
#ifdef Q_OS_UNIX
    QByteArray name = QFile::encodeName(QFileInfo(target).absoluteFilePath() + QStringLiteral(".XXXXXX"));
    if (!::mkdtemp(name.data()))
        return;
    m_path = QFile::decodeName(name);
    // Between making and opening, another account may have put a folder of its
    // own under the name. The mode is not asked for: a file system without
    // modes (FAT, a network share) shows its own.
    struct stat status;
    m_handle = openOwnFolder(name, status);
#else
    // Other systems give no way past a folder's name; the folder is only the user's own.
    for (int attempt = 0; attempt < 100 && m_path.isEmpty(); ++attempt) {
        const QString name = target + QLatin1Char('.')
            + QString::number(QRandomGenerator::global()->generate64(), 36).right(6);
        if (QDir().mkdir(name))
            m_path = name;
    }
    if (!m_path.isEmpty())
        QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
#endif
}

MPrivateFolder::~MPrivateFolder()
{
#ifdef Q_OS_UNIX
    if (m_handle < 0)
        return;
    for (const QByteArray& entry : entriesOf(m_handle))
        ::unlinkat(m_handle, entry.constData(), 0);
    if (isInPlace())
        ::rmdir(QFile::encodeName(m_path).constData());
    ::close(m_handle);
#else
    if (!m_path.isEmpty())
        QDir(m_path).removeRecursively();
#endif
}

bool MPrivateFolder::isValid() const
{
#ifdef Q_OS_UNIX
    return m_handle >= 0;
#else
    return !m_path.isEmpty();
#endif
}

QString MPrivateFolder::path() const
{
    return m_path;
}

QString MPrivateFolder::filePath(const QString& name) const
{
#ifdef Q_OS_LINUX
    const QString opened = QStringLiteral("/proc/self/fd/%1").arg(m_handle);
    if (QFileInfo(opened).isDir())
        return opened + QLatin1Char('/') + name;
#endif
    return m_path + QLatin1Char('/') + name;
}

bool MPrivateFolder::isInPlace() const
{
#ifdef Q_OS_UNIX
    return MFileReplace::namesFile(m_path, m_handle);
#else
    return QFileInfo(m_path).isDir();
#endif
}

void MPrivateFolder::removeStale(const QString& path, const QString& fileName)
{
#ifdef Q_OS_UNIX
    const QByteArray name = QFile::encodeName(path);
    struct stat status;
    const int handle = openOwnFolder(name, status);
    if (handle < 0)
        return;
    const QList<QByteArray> left = entriesOf(handle);
    const QList<QByteArray> removable{QFile::encodeName(fileName),
                                      QFile::encodeName(fileName + QStringLiteral("-journal"))};
    const auto isLeftFile = [&](const QByteArray& entry) {
        struct stat file;
        return removable.contains(entry) && ::fstatat(handle, entry.constData(), &file, AT_SYMLINK_NOFOLLOW) == 0
            && MOwnFile::isOwnRegular(file);
    };
    const bool stale = MOwnerAccess::isPrivate(status) && std::all_of(left.cbegin(), left.cend(), isLeftFile);
    if (stale) {
        for (const QByteArray& entry : left)
            ::unlinkat(handle, entry.constData(), 0);
        ::rmdir(name.constData());
    }
    ::close(handle);
#else
    Q_UNUSED(path)
    Q_UNUSED(fileName)
#endif
}

bool MPrivateFolder::moveOut(const QString& name, const QString& target) const
{
#ifdef Q_OS_UNIX
    return ::renameat(m_handle, QFile::encodeName(name).constData(), AT_FDCWD, QFile::encodeName(target).constData())
        == 0;
#else
    return MFileReplace::rename(m_path + QLatin1Char('/') + name, target);
#endif
}
