/*
 * Mounts a tmpfs of a given size on a folder with the mount tool and unmounts it on destruction;
 * each tool runs through QProcess with a ten-second limit. fill() and leave() use one filler file
 * to take up the space, and makeRoom() deletes it. holdOlderFile() writes a file and snapshots the
 * folder, so files() can be compared with before() after a failed write.
 */
#include "MTestFullDisk.h"

#include <QDir>
#include <QFile>
#include <QProcess>

namespace {

bool run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // Success needs the tool to end within 10 s, normally and with exit code 0; a tool that cannot
    // start fails at waitForFinished.
    return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

} // namespace

MTestFullDisk::MTestFullDisk(const QString& folder, int kilobytes)
    : m_folder(QDir(folder).absolutePath())
{
    // mkpath runs first so the mount point exists. m_mounted stays false when either step fails,
    // and the destructor then runs no umount.
    m_mounted = QDir().mkpath(m_folder)
                && run(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                                 QStringLiteral("size=%1k").arg(kilobytes), QStringLiteral("tmpfs"),
                                                 m_folder});
}

MTestFullDisk::~MTestFullDisk()
{
    if (m_mounted)
        run(QStringLiteral("umount"), {m_folder});
}

bool MTestFullDisk::isMounted() const
{
    return m_mounted;
}

void MTestFullDisk::fill()
{
    QFile filler(QDir(m_folder).filePath(QStringLiteral("filler")));
    if (!filler.open(QIODevice::WriteOnly))
        return;
    // Writes 1024-byte blocks and flushes each one, so a full disk stops the loop at the first
    // block that cannot reach the file.
    while (filler.write(QByteArray(1024, 'x')) > 0 && filler.flush()) {
    }
}

bool MTestFullDisk::leave(int kilobytes)
{
    fill();
    // The filler is reopened after fill() has closed it on return, so size() reads what was
    // written. For example, with 200 KiB written and leave(16), the filler is cut to 184 KiB,
    // freeing 16 KiB; the call fails when the filler holds less than was asked.
    QFile filler(QDir(m_folder).filePath(QStringLiteral("filler")));
    return filler.size() >= qint64(kilobytes) * 1024 && filler.resize(filler.size() - qint64(kilobytes) * 1024);
}

bool MTestFullDisk::makeRoom()
{
    return QFile::remove(QDir(m_folder).filePath(QStringLiteral("filler")));
}

bool MTestFullDisk::holdOlderFile(const QString& fileName)
{
    const QByteArray older("%PDF-1.4 starsza wersja");
    QFile file(QDir(m_folder).filePath(fileName));
    if (!file.open(QIODevice::WriteOnly) || file.write(older) != older.size() || !file.flush())
        return false;
    file.close();
    // The snapshot is taken after the file has closed, so it holds the file's bytes as written.
    m_before = files();
    return true;
}

QMap<QString, QByteArray> MTestFullDisk::files() const
{
    QMap<QString, QByteArray> files;
    const QDir dir(m_folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        QFile file(dir.filePath(name));
        // An unreadable file still gets an entry, with a fixed marker in place of its bytes, so
        // comparing the maps shows it.
        files.insert(name, file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(nieczytelny)"));
    }
    return files;
}

QMap<QString, QByteArray> MTestFullDisk::before() const
{
    return m_before;
}

QString MTestFullDisk::message(const QString& target)
{
    return QStringLiteral("Nie można zapisać pliku %1: brak miejsca na dysku.").arg(target);
}
