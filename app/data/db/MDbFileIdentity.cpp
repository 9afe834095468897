#include "data/db/MDbFileIdentity.h"

#include "data/db/MSqliteHandle.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>

#include <sqlite3.h>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <sys/stat.h>
#endif

namespace {

struct Identity
{
    quint64 device = 0;
    quint64 file = 0;
    bool operator==(const Identity& other) const { return device == other.device && file == other.file; }
};

bool identityOf(const QString& path, Identity* identity)
{
#ifdef Q_OS_WIN
    const HANDLE handle = CreateFileW(reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(path).utf16()), 0,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    BY_HANDLE_FILE_INFORMATION info;
    const bool read = GetFileInformationByHandle(handle, &info);
    CloseHandle(handle);
    if (!read)
        return false;
    identity->device = info.dwVolumeSerialNumber;
    identity->file = (quint64(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
#else
    struct stat status;
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return false;
    identity->device = quint64(status.st_dev);
    identity->file = quint64(status.st_ino);
#endif
    return true;
}

QString s_path;
Identity s_identity;
bool s_known = false;
bool s_lost = false;
bool s_damaged = false;
// The connection whose file is watched, and that file as SQLite names it.
sqlite3* s_handle = nullptr;
QByteArray s_sqliteName;

// Whether the default connection is the one remember() was told of; another
// one (opened later, on another file) is none of this class's business.
bool watched()
{
    sqlite3* db = MSqliteHandle::of(QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false));
    return db && db == s_handle && s_sqliteName == sqlite3_db_filename(db, "main");
}

// A non-zero answer turns the commit into a rollback.
int refuseLostFile(void*)
{
    return MDbFileIdentity::acceptsWrites() ? 0 : 1;
}

} // namespace

void MDbFileIdentity::remember(const QString& path)
{
    s_path = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    s_known = identityOf(s_path, &s_identity);
    s_lost = false;
    s_damaged = false;
    s_handle = MSqliteHandle::of(QSqlDatabase::database());
    s_sqliteName = s_handle ? QByteArray(sqlite3_db_filename(s_handle, "main")) : QByteArray();
    if (s_handle)
        sqlite3_commit_hook(s_handle, refuseLostFile, nullptr);
}

bool MDbFileIdentity::isSame()
{
    if (!watched())
        return true;
    if (s_lost || !s_known)
        return !s_lost;
    Identity now;
    s_lost = !identityOf(s_path, &now) || !(now == s_identity);
    return !s_lost;
}

void MDbFileIdentity::refuseDamaged()
{
    s_damaged = true;
}

MDbFileIdentity::Refusal MDbFileIdentity::refusal()
{
    if (!watched())
        return Refusal::None;
    if (s_damaged)
        return Refusal::Damaged;
    return s_lost ? Refusal::Lost : Refusal::None;
}

bool MDbFileIdentity::acceptsWrites()
{
    const bool same = isSame();
    return same && refusal() == Refusal::None;
}

QString MDbFileIdentity::path()
{
    return s_path;
}
