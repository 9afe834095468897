#pragma once

#include <QByteArray>
#include <QtGlobal>

class CArchiveWriter;

// The record classes of the old data files as the old program stored them,
// shared by the tests that write data folders byte by byte and by the
// generator of large folders.
namespace CLegacyRecords {

constexpr qint32 newYear = 1262304000; // 2010-01-01 00:00:00 UTC
constexpr qint32 noon = 1262347384; // 2010-01-01 12:03:04 UTC
constexpr qint32 march = 1267401600; // 2010-03-01 00:00:00 UTC

// Text as the old program kept it: Windows-1250 bytes.
QByteArray pl(const char* utf8);

struct DataFile
{
    const char* name;
    const char* className;
};

// The fifteen data files, in the order of their tables.
extern const DataFile dataFiles[15];

bool isVersionable(const QByteArray& className);
int currentSchema(const QByteArray& className);

// Opens the first record of a class with the schema (the versionable mark
// added where the class has it); returns the record's object index.
quint32 newRecordClass(CArchiveWriter& w, const QByteArray& className, int schema);

// The fields of one record as the old program stored them with the schema.
// Every value differs from the others, so a column out of place shows.
void writeTestFields(CArchiveWriter& w, const QByteArray& className, int schema, int id);

} // namespace CLegacyRecords
