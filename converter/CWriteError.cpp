#include "CWriteError.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

#include <cerrno>

namespace {

// Less free space than this after a failed write means the disk ran full.
const qint64 fullDiskBytes = 64 * 1024;

} // namespace

QString CWriteError::reason(const QString& target, const QString& errorText)
{
    const QFileInfo info(target);
    const QString folder = info.absolutePath();
    const QStorageInfo storage(folder);
    if (info.isDir())
        return tr("pod tą nazwą istnieje katalog");
    // A short write leaves no text of the system's behind ("Unknown error"):
    // then only the free space tells what happened.
    if (errorText == qt_error_string(ENOSPC) || errorText == qt_error_string(EDQUOT))
        return tr("brak miejsca na dysku");
    if (errorText == qt_error_string(EROFS) || (storage.isValid() && storage.isReadOnly()))
        return tr("dysk jest tylko do odczytu");
    if (errorText == qt_error_string(EACCES) || errorText == qt_error_string(EPERM) || !QFileInfo(folder).isWritable())
        return tr("brak prawa zapisu w katalogu %1").arg(QDir::toNativeSeparators(folder));
    if (storage.isValid() && storage.bytesAvailable() < fullDiskBytes)
        return tr("brak miejsca na dysku");
    return tr("błąd zapisu na dysku");
}
