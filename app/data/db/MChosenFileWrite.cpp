#include "data/db/MChosenFileWrite.h"

#include "data/db/MFileReplace.h"
#include "data/db/MFileWriteError.h"
#include "data/db/MOwnFile.h"
#include "data/db/MProcessUmask.h"
#include "data/db/MStaleTemporaries.h"

#include <QDateTime>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

MChosenFileWrite::MChosenFileWrite(const QString& target, const Kind& kind)
    : m_target(target)
    , m_kind(kind)
{
}

MChosenFileWrite::~MChosenFileWrite()
{
    discard();
}

bool MChosenFileWrite::open()
{
    // What would stop the rename is found before anything is written.
    const QString refused = MFileWriteError::refusal(m_target);
    if (!refused.isEmpty()) {
        fail(refused);
        return false;
    }
    // Files of this run are younger than its first save: another save of
    // this run may still be filling one.
    static const QDateTime firstSave = QDateTime::currentDateTimeUtc();
    const QFileInfo target(m_target);
    MStaleTemporaries::removeWritten(target.absolutePath(), m_kind.suffix, m_kind.signature, firstSave);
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

QString MChosenFileWrite::target() const
{
    return m_target;
}

QFileDevice* MChosenFileWrite::file()
{
    return &m_temporary;
}

QString MChosenFileWrite::temporaryName() const
{
    return m_temporary.fileName();
}

QString MChosenFileWrite::writeName() const
{
#ifdef Q_OS_LINUX
    const QString opened = QStringLiteral("/proc/self/fd/%1").arg(m_temporary.handle());
    if (m_temporary.isOpen() && QFileInfo::exists(opened))
        return opened;
#endif
    return m_temporary.fileName();
}

bool MChosenFileWrite::commit()
{
    if (!m_temporary.isOpen())
        return false;
    // The buffered end goes out here, where a full disk is seen, and the
    // bytes reach the disk before the name does.
    if (!m_temporary.flush() || m_temporary.error() != QFileDevice::NoError
        || !MFileReplace::sync(m_temporary.handle())) {
        abandon(MFileWriteError::reason(m_target, &m_temporary));
        return false;
    }
    setFinalMode();
    if (!MFileReplace::namesFile(m_temporary.fileName(), m_temporary.handle())) {
        abandon(MFileWriteError::replacedReason(m_temporary.fileName()));
        return false;
    }
    if (!MFileReplace::rename(m_temporary.fileName(), m_target)) {
        abandon(tr("nie można zastąpić istniejącego pliku"));
        return false;
    }
    m_temporary.setAutoRemove(false);
    m_temporary.close();
    return true;
}

void MChosenFileWrite::abandon(const QString& reason)
{
    fail(reason);
    discard();
}

void MChosenFileWrite::fail(const QString& reason)
{
    m_errorReason = reason;
}

void MChosenFileWrite::discard()
{
    if (!m_temporary.isOpen())
        return;
    if (MFileReplace::namesFile(m_temporary.fileName(), m_temporary.handle())) {
        m_temporary.remove();
        return;
    }
    m_temporary.resize(0);
    m_temporary.setAutoRemove(false);
    m_temporary.close();
}

// A temporary file is its owner's alone while it is written; the saved file
// is an ordinary one, or keeps the permissions of the user's file it
// replaces. A link, or another account's file, under the target's name gives
// it nothing: its mode is not the user's choice for this file.
void MChosenFileWrite::setFinalMode()
{
#ifdef Q_OS_UNIX
    const int replaced = MOwnFile::mode(m_target);
    ::fchmod(m_temporary.handle(), replaced >= 0 ? mode_t(replaced & 0777) : mode_t(MProcessUmask::newFileMode()));
#else
    const QFileInfo target(m_target);
    m_temporary.setPermissions(target.exists()
                                   ? target.permissions()
                                   : QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
#endif
}

QString MChosenFileWrite::errorText() const
{
    return m_errorReason.isEmpty() ? QString() : MFileWriteError::message(m_target, m_errorReason);
}

QString MChosenFileWrite::errorReason() const
{
    return m_errorReason;
}
