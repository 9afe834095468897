/*
 * Builds CSV text as UTF-8 bytes in m_text and writes it through MChosenFileWrite. In held mode,
 * addField and endLine only grow m_text, and save() writes the byte-order mark and the whole text
 * in one go. In streamed mode, open() writes the mark and whatever is held, endLine passes the
 * text on in 64 KiB chunks, and commit() writes the rest and replaces the target. A write failure
 * is remembered in m_writeFailed, and commit() then abandons the file.
 */
#include "MFileCsvWriter.h"

#include "data/db/MChosenFileWrite.h"
#include "data/db/MFileWriteError.h"

#include <cstring>

namespace {

// Held text passed on to an open file once it is this long.
const int chunkLength = 64 * 1024;

// Spreadsheets take a CSV file without it for the system's 8-bit code page.
const QByteArray byteOrderMark("\xEF\xBB\xBF");

// The file kind passed to every MChosenFileWrite: the "csv" extension and the byte-order mark.
const MChosenFileWrite::Kind csvKind{QStringLiteral("csv"), byteOrderMark};

bool needsQuotes(const char* data, int size)
{
    for (int i = 0; i < size; ++i) {
        switch (data[i]) {
        case ',':
        case '"':
        case ' ':
        case '\t':
        case '\r':
        case '\n':
            return true;
        default:
            break;
        }
    }
    return false;
}

// A signed number such as -12,50 or +3.5: a spreadsheet reads it as the number it is.
bool isPlainNumber(const char* data, int size)
{
    // The caller ensures size > 0, so data[0] is always readable. A sign must be followed by at
    // least one digit.
    int i = (data[0] == '-' || data[0] == '+') ? 1 : 0;
    const int digitsFrom = i;
    while (i < size && data[i] >= '0' && data[i] <= '9')
        ++i;
    if (i == digitsFrom)
        return false;
    // At most one decimal separator, and digits must follow it. "-12,50" passes, while "12," and
    // "1,2,3" fail because text is left over.
    if (i < size && (data[i] == ',' || data[i] == '.')) {
        const int fractionFrom = ++i;
        while (i < size && data[i] >= '0' && data[i] <= '9')
            ++i;
        if (i == fractionFrom)
            return false;
    }
    return i == size;
}

} // namespace

MFileCsvWriter::MFileCsvWriter(QObject* parent)
    : QObject(parent)
{
}

MFileCsvWriter::~MFileCsvWriter() = default;

void MFileCsvWriter::addField(const QString& field)
{
    const QByteArray bytes = field.toUtf8();
    addUtf8Field(bytes.constData(), bytes.size());
}

void MFileCsvWriter::addUtf8Field(const char* data, int size)
{
    // The fields go straight into the text: the current line is its unfinished tail.
    if (m_lineHasFields)
        m_text += separator;
    m_lineHasFields = true;

    if (!needsQuotes(data, size)) {
        m_text.append(data, size);
        return;
    }
    m_text += quote;
    for (const char* end = data + size; data < end;) {
        // Each quote is copied and then written again, so a"b becomes "a""b".
        const char* next = static_cast<const char*>(memchr(data, quote, size_t(end - data)));
        if (!next) {
            m_text.append(data, int(end - data));
            break;
        }
        m_text.append(data, int(next - data) + 1);
        m_text += quote;
        data = next + 1;
    }
    m_text += quote;
}

void MFileCsvWriter::addTextField(const QString& field)
{
    const QByteArray bytes = field.toUtf8();
    addUtf8TextField(bytes.constData(), bytes.size());
}

void MFileCsvWriter::addUtf8TextField(const char* data, int size)
{
    static const char formulaStarts[] = {'=', '+', '-', '@', '\t', '\r'};
    // An empty cell, one that does not start with a formula character, and a plain signed number
    // all go in unchanged. Only the rest get the apostrophe.
    if (size == 0 || !std::memchr(formulaStarts, data[0], sizeof(formulaStarts)) || isPlainNumber(data, size)) {
        addUtf8Field(data, size);
        return;
    }
    QByteArray text;
    text.reserve(size + 1);
    text += '\'';
    text.append(data, size);
    addUtf8Field(text.constData(), text.size());
}

void MFileCsvWriter::endLine()
{
    m_text += lineEnd;
    m_lineHasFields = false;
    // Chunks are passed on only at line ends and only in streamed mode. In held mode the text
    // keeps growing until save().
    if (m_file && m_text.size() >= chunkLength)
        writeHeldText();
}

bool MFileCsvWriter::save(const QString& fileName) const
{
    MChosenFileWrite file(fileName, csvKind);
    // Each step runs only if the one before it succeeded. A short write counts as a failure, and
    // then commit() is never reached.
    const bool written = file.open() && file.file()->write(byteOrderMark) == byteOrderMark.size()
        && file.file()->write(m_text) == m_text.size() && file.commit();
    if (!written) {
        // When MChosenFileWrite gave no message of its own, the reason is taken from the file's
        // error, and the file is abandoned so the target stays as it was.
        if (file.errorText().isEmpty())
            file.abandon(MFileWriteError::reason(fileName, file.file()));
        m_errorText = file.errorText();
    }
    return written;
}

bool MFileCsvWriter::open(const QString& fileName)
{
    m_file = std::make_unique<MChosenFileWrite>(fileName, csvKind);
    m_writeFailed = false;
    if (!m_file->open()) {
        m_errorText = m_file->errorText();
        m_file.reset();
        return false;
    }
    // Reserved, the buffer keeps its capacity from one chunk to the next.
    m_text.reserve(chunkLength + chunkLength / 4);
    // The mark goes before any fields added before open(), so it is always the first bytes
    // written.
    m_text.prepend(byteOrderMark);
    writeHeldText();
    return true;
}

bool MFileCsvWriter::commit()
{
    if (!m_file)
        return false;
    writeHeldText();
    // A chunk that failed earlier in endLine still stops the commit, so a partial file never
    // replaces the target.
    if (m_writeFailed)
        m_file->abandon(MFileWriteError::reason(m_file->target(), m_file->file()));
    const bool written = !m_writeFailed && m_file->commit();
    if (!written)
        m_errorText = m_file->errorText();
    // Resetting returns the writer to held mode. A later commit() without a new open() returns
    // false.
    m_file.reset();
    return written;
}

QString MFileCsvWriter::errorText() const
{
    return m_errorText;
}

void MFileCsvWriter::writeHeldText()
{
    if (m_file->file()->write(m_text) != m_text.size())
        m_writeFailed = true;
    // The buffer is emptied even after a failed write. The failure is kept only in m_writeFailed.
    m_text.resize(0);
}
