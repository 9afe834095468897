#include "data/paper/MPdfFileWrite.h"

#include "data/db/MFileReplace.h"
#include "data/db/MFileWriteError.h"
#include "data/db/MProcessUmask.h"
#include "data/db/MStaleTemporaries.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// The trailer of a PDF file, with startxref and %%EOF, fits in its last kilobyte.
const qint64 trailerBytes = 1024;

// The name of a temporary file of ours: the target's name, which ends in ".pdf",
// and the six letters or digits of QTemporaryFile.
const QRegularExpression& staleName()
{
    static const QRegularExpression name(QStringLiteral("^.+\\.pdf\\.[A-Za-z0-9]{6}\\.tmp$"),
                                         QRegularExpression::CaseInsensitiveOption);
    return name;
}

bool isPdfOrEmpty(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && (file.size() == 0 || file.read(5) == "%PDF-");
}

} // namespace

MPdfFileWrite::MPdfFileWrite(const QString& target)
    : m_target(target)
{
}

bool MPdfFileWrite::open()
{
    // What would stop the rename is found before any page is laid out.
    const QString refused = MFileWriteError::refusal(m_target);
    if (!refused.isEmpty()) {
        fail(refused);
        return false;
    }
    const QFileInfo target(m_target);
    removeStale(target.absolutePath());
    m_temporary.setFileTemplate(MStaleTemporaries::fileTemplate(target.absoluteFilePath()));
    if (!m_temporary.open()) {
        fail(MFileWriteError::reason(m_target, &m_temporary));
        return false;
    }
    // Where the system makes it unnamed, the file is given its name now, as
    // on the file systems that cannot: the same steps everywhere.
    m_temporary.fileName();
    return true;
}

QString MPdfFileWrite::temporaryName() const
{
    return m_temporary.fileName();
}

QString MPdfFileWrite::writeName() const
{
#ifdef Q_OS_LINUX
    const QString opened = QStringLiteral("/proc/self/fd/%1").arg(m_temporary.handle());
    if (m_temporary.isOpen() && QFileInfo::exists(opened))
        return opened;
#endif
    return m_temporary.fileName();
}

bool MPdfFileWrite::commit()
{
    if (!isComplete(m_temporary)) {
        fail(incompleteReason());
        discard();
        return false;
    }
    setFinalMode();
    if (!MFileReplace::namesFile(m_temporary.fileName(), m_temporary.handle())) {
        fail(MFileWriteError::replacedReason(m_temporary.fileName()));
        discard();
        return false;
    }
    if (!MFileReplace::rename(m_temporary.fileName(), m_target)) {
        fail(tr("nie można zastąpić istniejącego pliku"));
        discard();
        return false;
    }
    m_temporary.setAutoRemove(false);
    return true;
}

void MPdfFileWrite::abandon(const QString& reason)
{
    fail(reason);
    discard();
}

void MPdfFileWrite::discard()
{
    if (!m_temporary.isOpen() || MFileReplace::namesFile(m_temporary.fileName(), m_temporary.handle())) {
        m_temporary.remove();
        return;
    }
    m_temporary.resize(0);
    m_temporary.setAutoRemove(false);
    m_temporary.close();
}

// A temporary file is its owner's alone while it is written; the document is an
// ordinary file, or keeps the permissions of the one it replaces.
void MPdfFileWrite::setFinalMode()
{
#ifdef Q_OS_UNIX
    struct stat replaced;
    const bool replacing = ::stat(QFile::encodeName(m_target).constData(), &replaced) == 0;
    ::fchmod(m_temporary.handle(), replacing ? (replaced.st_mode & 0777) : MProcessUmask::newFileMode());
#else
    const QFileInfo target(m_target);
    m_temporary.setPermissions(target.exists() ? target.permissions()
                                               : QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
#endif
}

QString MPdfFileWrite::errorText() const
{
    return m_errorText;
}

bool MPdfFileWrite::isComplete(const QString& fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) && isComplete(file);
}

bool MPdfFileWrite::isComplete(QIODevice& file)
{
    if (!file.seek(0) || !file.read(5).startsWith("%PDF-"))
        return false;
    const qint64 size = file.size();
    const qint64 tailStart = qMax<qint64>(0, size - trailerBytes);
    if (!file.seek(tailStart))
        return false;
    const QByteArray tail = file.readAll();
    if (!tail.trimmed().endsWith("%%EOF"))
        return false;
    const int startxref = tail.lastIndexOf("startxref");
    if (startxref < 0)
        return false;
    const QList<QByteArray> words = tail.mid(startxref + 9).simplified().split(' ');
    bool isNumber = false;
    const qint64 offset = words.value(0).toLongLong(&isNumber);
    return isNumber && offset > 0 && offset < size && file.seek(offset) && file.read(4) == "xref";
}

void MPdfFileWrite::removeStale(const QString& folder)
{
    // Files of this run are younger than its first write: another write of
    // this run may still be filling one.
    static const QDateTime firstWrite = QDateTime::currentDateTimeUtc();
    QDir dir(folder);
    const QFileInfoList files = dir.entryInfoList({QStringLiteral("*.tmp")}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo& file : files) {
        if (staleName().match(file.fileName()).hasMatch() && file.lastModified().toUTC() < firstWrite
            && isPdfOrEmpty(file.filePath()))
            dir.remove(file.fileName());
    }
}

void MPdfFileWrite::fail(const QString& reason)
{
    m_errorText = MFileWriteError::message(m_target, reason);
}

QString MPdfFileWrite::incompleteReason() const
{
    const QString fullDisk = MFileWriteError::fullDiskReason(m_target);
    return fullDisk.isEmpty() ? tr("zapis został przerwany przed końcem pliku") : fullDisk;
}
