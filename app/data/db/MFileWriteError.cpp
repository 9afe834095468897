#include "data/db/MFileWriteError.h"

#include <QDir>
#include <QFileDevice>
#include <QFileInfo>
#include <QStorageInfo>

#include <cerrno>

namespace {

// Less free space than this after a failed write means the disk ran full.
const qint64 fullDiskBytes = 64 * 1024;

} // namespace

QString MFileWriteError::fullDiskReason(const QString& target, const QFileDevice* file)
{
    const QStorageInfo storage(QFileInfo(target).absolutePath());
    // The system's own text of a full disk, or a disk with next to nothing left, whatever the call that failed.
    if ((file && file->errorString() == qt_error_string(ENOSPC))
        || (storage.isValid() && storage.bytesAvailable() < fullDiskBytes))
        return tr("brak miejsca na dysku");
    return QString();
}

QString MFileWriteError::refusal(const QString& target)
{
    const QFileInfo info(target);
    if (!QFileInfo(info.absolutePath()).isDir())
        return tr("nie ma katalogu %1").arg(QDir::toNativeSeparators(info.absolutePath()));
    // A link under the name is replaced, not followed: what it points to says nothing.
    if (info.isSymLink())
        return QString();
    if (info.isDir())
        return tr("pod tą nazwą istnieje katalog");
    // A file without any write permission is marked read-only on purpose;
    // an administrator, whom the system lets write it, must respect that too.
    const QFileDevice::Permissions writable =
        QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    if (info.isFile() && (!info.isWritable() || !(info.permissions() & writable)))
        return tr("plik jest tylko do odczytu");
    return QString();
}

QString MFileWriteError::reason(const QString& target, const QFileDevice* file)
{
    const QString fullDisk = fullDiskReason(target, file);
    if (!fullDisk.isEmpty())
        return fullDisk;
    const QString refused = refusal(target);
    if (!refused.isEmpty())
        return refused;
    const QFileInfo info(target);
    if (!QFileInfo(info.absolutePath()).isWritable())
        return tr("brak prawa zapisu w katalogu %1").arg(QDir::toNativeSeparators(info.absolutePath()));
    if (file && file->error() == QFileDevice::RenameError)
        return tr("nie można zastąpić istniejącego pliku");
    return tr("błąd zapisu na dysku");
}

QString MFileWriteError::replacedReason(const QString& temporary, Temporary kind)
{
    const QString text = kind == Temporary::File
        ? tr("plik tymczasowy %1 został w czasie zapisu zastąpiony innym plikiem lub dowiązaniem, więc niczego nie "
             "zapisano")
        : tr("katalog tymczasowy %1 został w czasie zapisu przeniesiony lub zastąpiony innym, więc niczego nie "
             "zapisano");
    return text.arg(QDir::toNativeSeparators(temporary));
}

QString MFileWriteError::message(const QString& target, const QString& reason)
{
    return tr("Nie można zapisać pliku %1: %2.").arg(QDir::toNativeSeparators(target), reason);
}
