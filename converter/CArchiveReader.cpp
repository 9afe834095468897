#include "CArchiveReader.h"

#include "CCodePage.h"
#include "CLoadError.h"
#include "CRecord.h"
#include "CRecordClass.h"

#include <QIODevice>
#include <QtEndian>

#include <cstring>
#include <limits>

namespace {

constexpr quint16 nullTag = 0;
constexpr quint16 newClassTag = 0xFFFF;
constexpr quint16 classTag = 0x8000;
constexpr quint16 bigObjectTag = 0x7FFF;
constexpr quint32 bigClassTag = 0x80000000;
constexpr quint16 versionableSchema = 0x8000;
constexpr quint16 wideStringMark = 0xFFFE;
constexpr quint32 wideTimeMark = 0x8000000A;
constexpr size_t bufferSize = 64 * 1024;
// The fewest bytes an element of a map takes: an empty key and a null reference.
constexpr qint64 smallestElement = 3;

// Marks an entry of the loaded list as a class, not an object.
const char classMark = 0;
const char* const classEntry = &classMark;

[[noreturn]] void fail(int cause)
{
    throw CLoadError(CLoadError::Archive, cause);
}

} // namespace

CArchiveReader::CArchiveReader(QIODevice* device)
    : m_device(device)
    , m_size(device->isSequential() ? -1 : device->size() - device->pos())
    , m_buffer(bufferSize)
    , m_loaded(1, nullptr)
{
}

CArchiveReader::~CArchiveReader() = default;

qint64 CArchiveReader::remaining() const
{
    if (m_size < 0)
        return std::numeric_limits<qint64>::max();
    return m_size - m_position;
}

void CArchiveReader::refill()
{
    const qint64 read = m_device->read(m_buffer.data(), qint64(m_buffer.size()));
    if (read < 0)
        throw CLoadError(CLoadError::File, 1);
    m_next = 0;
    m_end = size_t(read);
}

void CArchiveReader::readRaw(char* data, qint64 size)
{
    while (size > 0) {
        if (m_next == m_end) {
            // A large piece goes straight to its place, past the buffer.
            if (size >= qint64(m_buffer.size())) {
                const qint64 read = m_device->read(data, size);
                if (read < 0)
                    throw CLoadError(CLoadError::File, 1);
                m_position += read;
                if (read < size)
                    fail(CLoadError::EndOfFile);
                return;
            }
            refill();
            if (m_end == 0)
                fail(CLoadError::EndOfFile);
        }
        const size_t part = size_t(qMin(size, qint64(m_end - m_next)));
        std::memcpy(data, m_buffer.data() + m_next, part);
        m_next += part;
        m_position += qint64(part);
        data += part;
        size -= qint64(part);
    }
}

// Checked before a buffer is made for a length taken from the file, so that a
// damaged length ends in a clean end-of-file failure rather than a huge allocation.
void CArchiveReader::ensureAvailable(qint64 size)
{
    if (remaining() < size)
        fail(CLoadError::EndOfFile);
    if (size > std::numeric_limits<int>::max())
        throw CLoadError(CLoadError::Memory, 0);
}

template <typename T>
T CArchiveReader::readLittleEndian()
{
    if (m_end - m_next >= sizeof(T)) {
        const T value = qFromLittleEndian<T>(m_buffer.data() + m_next);
        m_next += sizeof(T);
        m_position += qint64(sizeof(T));
        return value;
    }
    uchar bytes[sizeof(T)];
    readRaw(reinterpret_cast<char*>(bytes), sizeof bytes);
    return qFromLittleEndian<T>(bytes);
}

quint8 CArchiveReader::readByte()
{
    return readLittleEndian<quint8>();
}

quint16 CArchiveReader::readWord()
{
    return readLittleEndian<quint16>();
}

quint32 CArchiveReader::readDword()
{
    return readLittleEndian<quint32>();
}

qint32 CArchiveReader::readInt()
{
    return qint32(readDword());
}

double CArchiveReader::readDouble()
{
    const quint64 bits = readLittleEndian<quint64>();
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

quint32 CArchiveReader::readCount()
{
    const quint16 count = readWord();
    return count == 0xFFFF ? readDword() : count;
}

quint32 CArchiveReader::readStringLength(bool* wide)
{
    const quint8 byteLength = readByte();
    if (byteLength < 0xFF)
        return byteLength;
    const quint16 wordLength = readWord();
    // Only the first 16-bit prefix can carry the mark; in the prefix that
    // follows it, 0xFFFE is an ordinary length.
    if (wordLength == wideStringMark && !*wide) {
        *wide = true;
        return readStringLength(wide);
    }
    if (wordLength < 0xFFFF)
        return wordLength;
    return readDword();
}

void CArchiveReader::appendString(CBytes& out)
{
    bool wide = false;
    const quint32 length = readStringLength(&wide);
    if (wide) {
        appendWideString(out, length);
        return;
    }
    // Most texts lie whole in the buffer: taken from there up to a NUL.
    if (length <= m_end - m_next) {
        const char* text = m_buffer.data() + m_next;
        const void* nul = std::memchr(text, '\0', length);
        out.append(text, nul ? size_t(static_cast<const char*>(nul) - text) : length);
        m_next += length;
        m_position += length;
        return;
    }
    ensureAvailable(length);
    char* const start = out.room(length);
    readRaw(start, length);
    const void* nul = std::memchr(start, '\0', length);
    out.took(nul ? size_t(static_cast<const char*>(nul) - start) : length);
}

void CArchiveReader::appendWideString(CBytes& out, quint32 length)
{
    const qint64 size = qint64(length) * 2;
    ensureAvailable(size);
    m_wideBytes.resize(size_t(size));
    readRaw(m_wideBytes.data(), size);
    CCodePage::windows1250().append(out, m_wideBytes.data(), length);
}

QByteArray CArchiveReader::readString()
{
    CBytes text;
    appendString(text);
    return QByteArray(text.data(), int(text.size()));
}

CTime CArchiveReader::readTime()
{
    const quint32 seconds = readDword();
    if (seconds != wideTimeMark)
        return CTime{qint32(seconds)};
    return CTime{readLittleEndian<qint64>()};
}

size_t CArchiveReader::reserveElements(quint32 count)
{
    const size_t possible = size_t(qMin(qint64(count), remaining() / smallestElement));
    // A class entry or two besides the objects.
    m_loaded.reserve(m_loaded.size() + possible + 4);
    return possible;
}

int CArchiveReader::readNewClass(const CRecordClass& expected)
{
    const quint16 schemaWord = readWord();
    const quint16 nameLength = readWord();
    ensureAvailable(nameLength);
    QByteArray name(nameLength, Qt::Uninitialized);
    readRaw(name.data(), nameLength);

    if (name != expected.name())
        fail(CLoadError::BadClass);
    const int schema = schemaWord & ~versionableSchema;
    if (!expected.readsSchema(schema))
        fail(CLoadError::BadSchema);

    m_classes.push_back(LoadedClass{quint32(m_loaded.size()), schema});
    m_loaded.push_back(classEntry);
    return schema;
}

int CArchiveReader::loadedClassSchema(quint32 index) const
{
    if (index < m_loaded.size() && m_loaded[index] == classEntry) {
        for (const LoadedClass& loaded : m_classes) {
            if (loaded.index == index)
                return loaded.schema;
        }
    }
    fail(CLoadError::BadIndex);
}

const char* CArchiveReader::loadedObject(quint32 index) const
{
    // A 32-bit tag can name entry 0 too: the null object, like the 16-bit null tag.
    if (index == 0)
        return nullptr;
    if (index >= m_loaded.size() || m_loaded[index] == classEntry)
        fail(CLoadError::BadIndex);
    return m_loaded[index];
}

const char* CArchiveReader::readNewObject(const CRecordClass& recordClass, int schema, CRecordStore& store)
{
    // The index is taken before the fields are read, as the writer gave it.
    const size_t index = m_loaded.size();
    m_loaded.push_back(nullptr);
    const char* record = CRecord::Serialize(*this, recordClass, schema, m_records, m_draft, store);
    ++m_records;
    m_loaded[index] = record;
    return record;
}

const char* CArchiveReader::readObject(const CRecordClass& expected, CRecordStore& store)
{
    const quint16 tag = readWord();
    if (tag == nullTag)
        return nullptr;
    if (tag == newClassTag)
        return readNewObject(expected, readNewClass(expected), store);

    bool isClass = tag & classTag;
    quint32 index = tag & ~classTag;
    if (tag == bigObjectTag) {
        const quint32 bigTag = readDword();
        isClass = bigTag & bigClassTag;
        index = bigTag & ~bigClassTag;
    }
    if (isClass)
        return readNewObject(expected, loadedClassSchema(index), store);
    return loadedObject(index);
}
