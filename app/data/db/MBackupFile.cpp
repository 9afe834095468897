#include "data/db/MBackupFile.h"

#include "data/db/MFileReplace.h"
#include "data/db/MPrivateFolder.h"

#include <QFile>
#include <QFileInfo>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

// A rename is on the disk only once its folder is; Windows has no such step.
void flushFolder(const QString& folder)
{
#ifdef Q_OS_WIN
    Q_UNUSED(folder)
#else
    const int handle = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (handle < 0)
        return;
    ::fsync(handle);
    ::close(handle);
#endif
}

} // namespace

bool MBackupFile::flush(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadWrite) && MFileReplace::sync(file.handle());
}

bool MBackupFile::replace(const MPrivateFolder& folder, const QString& name, const QString& target)
{
    if (!folder.moveOut(name, target))
        return false;
    flushFolder(QFileInfo(target).absolutePath());
    return true;
}
