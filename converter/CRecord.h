#pragma once

#include <QByteArray>

#include <vector>

class CArchiveReader;
class CBytes;
class CRecordClass;
class CRecordStore;
class CSqlWriter;

// One record of an old data file, as its map keeps it: its number in the map,
// then the values of its class's fields in their order, packed (an int in 4
// bytes, a double and a time in 8, a text as its length in 4 bytes followed
// by its bytes). A record costs its data and little more, whatever the number
// of records; this class only reads it.
class CRecord
{
public:
    // The record whose packed bytes start at `data`.
    CRecord(const CRecordClass& recordClass, const char* data);

    const CRecordClass& recordClass() const { return *m_class; }

    // The record's number in its map, from 0 in the order of reading.
    quint32 number() const;

    // Reads the fields stored with the given schema in archive order, the
    // fields of later schemas taking their defaults, and keeps the record as
    // number `number` in the store; `draft` is room to build it in, reused
    // from one record to the next. Returns where the record is kept.
    static const char* Serialize(CArchiveReader& ar, const CRecordClass& recordClass, int storedSchema, quint32 number,
                                 CBytes& draft, CRecordStore& store);

    // Writes the statement of this record for the table, without a line end.
    void GetSQL(CSqlWriter& sql, const QByteArray& table) const;

    // The names of the double fields that hold no finite number; the
    // statement writes 0 for each.
    std::vector<const char*> nonFiniteFields() const;

private:
    const CRecordClass* m_class;
    const char* m_data;
};
