#pragma once

#include "CBytes.h"
#include "CLargePages.h"
#include "CTime.h"

#include <QByteArray>

#include <vector>

class CRecordClass;
class CRecordStore;
class QIODevice;

// Reads the persistent-object archive format of the old data files from a
// device, little-endian throughout, through a buffer of its own. Every
// failure throws a CLoadError: the archive kind for a short or malformed
// stream, the file kind when the device cannot be read.
class CArchiveReader
{
public:
    explicit CArchiveReader(QIODevice* device);
    ~CArchiveReader();

    CArchiveReader(const CArchiveReader&) = delete;
    CArchiveReader& operator=(const CArchiveReader&) = delete;

    qint32 readInt();
    double readDouble();

    // An element count: 16 bits, or 0xFFFF and 32 bits.
    quint32 readCount();

    // Bytes left to read; the largest count for a device of unknown size.
    qint64 remaining() const;

    // A text as 8-bit Windows-1250 bytes, cut at its first NUL character,
    // appended to `out`. Texts stored with 16-bit characters are converted;
    // a character that the code page lacks becomes '?'.
    void appendString(CBytes& out);
    QByteArray readString();

    // 32-bit seconds, or the marker 0x8000000A followed by 64-bit seconds.
    CTime readTime();

    // An object reference whose object must be a record of the expected class:
    // a new record read with its stored schema and kept in `store`, a record
    // read before in this archive, or nullptr for the null reference. Returns
    // the record's data (see CRecord). A record of another class, or of a
    // schema that the class cannot read, fails with the class and schema
    // causes, since its fields could not be told apart from what follows.
    // Every record of an archive is of the class its map expects.
    const char* readObject(const CRecordClass& expected, CRecordStore& store);

    // Makes room for the objects of a map of `count` elements, as many as
    // the rest of the file can hold at most, so that a damaged count claims
    // no memory the file could not fill; returns that many.
    size_t reserveElements(quint32 count);

private:
    struct LoadedClass
    {
        quint32 index;
        int schema;
    };

    void readRaw(char* data, qint64 size);
    void refill();
    void ensureAvailable(qint64 size);
    template <typename T>
    T readLittleEndian();
    quint8 readByte();
    quint16 readWord();
    quint32 readDword();
    quint32 readStringLength(bool* wide);
    void appendWideString(CBytes& out, quint32 length);
    // The schema of the objects that follow a class tag.
    int readNewClass(const CRecordClass& expected);
    int loadedClassSchema(quint32 index) const;
    const char* loadedObject(quint32 index) const;
    const char* readNewObject(const CRecordClass& recordClass, int schema, CRecordStore& store);

    QIODevice* m_device;
    qint64 m_size; // -1 for a sequential device
    qint64 m_position = 0;
    std::vector<char> m_buffer;
    size_t m_next = 0;
    size_t m_end = 0;
    // Classes and objects in the order they were met: an object's record, or
    // a mark for a class (whose schema m_classes holds); entry 0 is the null
    // object.
    std::vector<const char*, CLargePages::Allocator<const char*>> m_loaded;
    std::vector<LoadedClass> m_classes;
    quint32 m_records = 0; // read so far, which numbers them
    CBytes m_draft;
    std::vector<char> m_wideBytes;
};
