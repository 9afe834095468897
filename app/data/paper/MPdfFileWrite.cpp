/*
 * Writes PDF output through MChosenFileWrite and checks the written file before it replaces the
 * target. Most calls pass straight to the wrapped write. commit first checks the temporary file:
 * it must start with a PDF header, end with %%EOF, and its last startxref offset must land on the
 * "xref" keyword. When the check fails, the temporary file is abandoned with a reason and nothing
 * is committed.
 */
#include "data/paper/MPdfFileWrite.h"

#include "data/db/MFileWriteError.h"

#include <QFile>

namespace {

// The trailer of a PDF file, with startxref and %%EOF, fits in its last kilobyte.
const qint64 trailerBytes = 1024;

} // namespace

MPdfFileWrite::MPdfFileWrite(const QString& target)
    : m_file(target, {QStringLiteral("pdf"), QByteArrayLiteral("%PDF-")})
{
}

bool MPdfFileWrite::open()
{
    return m_file.open();
}

QString MPdfFileWrite::temporaryName() const
{
    return m_file.temporaryName();
}

QString MPdfFileWrite::writeName() const
{
    return m_file.writeName();
}

bool MPdfFileWrite::commit()
{
    if (!isComplete(*m_file.file())) {
        m_file.abandon(incompleteReason());
        return false;
    }
    return m_file.commit();
}

void MPdfFileWrite::abandon(const QString& reason)
{
    m_file.abandon(reason);
}

QString MPdfFileWrite::errorText() const
{
    return m_file.errorText();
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
    // For a file under 1024 bytes, the whole file is the tail.
    const qint64 tailStart = qMax<qint64>(0, size - trailerBytes);
    if (!file.seek(tailStart))
        return false;
    const QByteArray tail = file.readAll();
    if (!tail.trimmed().endsWith("%%EOF"))
        return false;
    const int startxref = tail.lastIndexOf("startxref");
    if (startxref < 0)
        return false;
    // Skips the nine letters of "startxref". In "startxref\n1234\n%%EOF" the first word is "1234",
    // which must lie inside the file and point at the text "xref".
    const QList<QByteArray> words = tail.mid(startxref + 9).simplified().split(' ');
    bool isNumber = false;
    const qint64 offset = words.value(0).toLongLong(&isNumber);
    return isNumber && offset > 0 && offset < size && file.seek(offset) && file.read(4) == "xref";
}

QString MPdfFileWrite::incompleteReason() const
{
    const QString fullDisk = MFileWriteError::fullDiskReason(m_file.target());
    return fullDisk.isEmpty() ? tr("zapis został przerwany przed końcem pliku") : fullDisk;
}
