#include "data/db/MChosenFile.h"

#include "data/db/MFileWriteError.h"

#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

#ifdef Q_OS_UNIX
// The kind of a file that is no regular one, for "lecz ..." and "dowiązanie do ...".
struct Kind
{
    const char* noun;
    const char* ofNoun;
};

Kind kindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return {QT_TRANSLATE_NOOP("MChosenFile", "katalog"), QT_TRANSLATE_NOOP("MChosenFile", "katalogu")};
    if (S_ISFIFO(mode))
        return {QT_TRANSLATE_NOOP("MChosenFile", "potok nazwany (FIFO)"),
                QT_TRANSLATE_NOOP("MChosenFile", "potoku nazwanego (FIFO)")};
    if (S_ISCHR(mode))
        return {QT_TRANSLATE_NOOP("MChosenFile", "urządzenie znakowe"),
                QT_TRANSLATE_NOOP("MChosenFile", "urządzenia znakowego")};
    if (S_ISBLK(mode))
        return {QT_TRANSLATE_NOOP("MChosenFile", "urządzenie blokowe"),
                QT_TRANSLATE_NOOP("MChosenFile", "urządzenia blokowego")};
    if (S_ISSOCK(mode))
        return {QT_TRANSLATE_NOOP("MChosenFile", "gniazdo (socket)"),
                QT_TRANSLATE_NOOP("MChosenFile", "gniazda (socket)")};
    return {QT_TRANSLATE_NOOP("MChosenFile", "plik specjalny"), QT_TRANSLATE_NOOP("MChosenFile", "pliku specjalnego")};
}

QString describe(const QByteArray& name, mode_t mode)
{
    const Kind kind = kindOf(mode);
    struct stat link;
    if (::lstat(name.constData(), &link) == 0 && S_ISLNK(link.st_mode))
        return MChosenFile::tr("to dowiązanie do %1, nie do zwykłego pliku")
            .arg(QCoreApplication::translate("MChosenFile", kind.ofNoun));
    return MChosenFile::tr("to nie jest zwykły plik, lecz %1").arg(QCoreApplication::translate("MChosenFile", kind.noun));
}
#endif

QString readReason(const QString& source)
{
    const QFileInfo info(source);
    if (!info.exists())
        return MChosenFile::tr("plik nie istnieje");
    return info.isReadable() ? MChosenFile::tr("błąd odczytu z dysku") : MChosenFile::tr("brak prawa odczytu");
}

} // namespace

bool MChosenFile::open(const QString& path, QFile* file, QString* notRegular)
{
    if (notRegular)
        notRegular->clear();
    // The program's own resources are no files of the disk.
    if (!QFileInfo(path).isNativePath()) {
        file->setFileName(path);
        return file->open(QIODevice::ReadOnly);
    }
#ifdef Q_OS_UNIX
    const QByteArray name = QFile::encodeName(path);
    // Told before anything is opened: opening some devices already does something.
    const QString kind = MChosenFile::notRegular(path);
    if (!kind.isEmpty()) {
        if (notRegular)
            *notRegular = kind;
        return false;
    }
    // What was a regular file a moment ago may have been swapped since: the
    // open waits on nothing, and what was opened is looked at again.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat status;
    const bool known = ::fstat(fd, &status) == 0;
    if (!known || !S_ISREG(status.st_mode)) {
        if (notRegular && known)
            *notRegular = describe(name, status.st_mode);
        ::close(fd);
        return false;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags == -1 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == -1
        || !file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
#else
    file->setFileName(path);
    return file->open(QIODevice::ReadOnly);
#endif
}

QString MChosenFile::notRegular(const QString& path)
{
#ifdef Q_OS_UNIX
    const QByteArray name = QFile::encodeName(path);
    struct stat status;
    if (::stat(name.constData(), &status) != 0 || S_ISREG(status.st_mode))
        return QString();
    return describe(name, status.st_mode);
#else
    const QFileInfo info(path);
    return info.isDir() ? tr("to nie jest zwykły plik, lecz katalog") : QString();
#endif
}

QString MChosenFile::copy(const QString& source, const QString& target)
{
    QFile in;
    QString refusal;
    if (!open(source, &in, &refusal))
        return refusal.isEmpty() ? readReason(source) : refusal;
    // Unbuffered: a write that fails says so at once, and closing the file
    // has nothing left to try again.
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        return MFileWriteError::reason(target, &out);
    QByteArray buffer(64 * 1024, Qt::Uninitialized);
    qint64 copied = 0;
    qint64 read = 0;
    QString reason;
    while ((read = in.read(buffer.data(), buffer.size())) > 0) {
        // A write can take part of a block and still report success.
        if (out.write(buffer.constData(), read) != read) {
            reason = MFileWriteError::reason(target, &out);
            break;
        }
        copied += read;
    }
    // The reason is read before the cut copy goes, while it still takes its room on the disk.
    if (reason.isEmpty() && (read < 0 || copied != in.size()))
        reason = readReason(source);
    if (reason.isEmpty()) {
        out.close();
        if (out.error() != QFileDevice::NoError)
            reason = MFileWriteError::reason(target, &out);
    }
    if (!reason.isEmpty()) {
        out.close();
        QFile::remove(target);
    }
    return reason;
}
