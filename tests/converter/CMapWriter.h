#pragma once

#include "CArchiveWriter.h"

#include <QByteArray>
#include <QString>

// One data file's map as the old program wrote it: its element count, then
// each record under its key, the first naming the record's class with its
// schema and the others referring back to that class.
class CMapWriter
{
public:
    CMapWriter(const QByteArray& className, quint16 schemaWord, quint32 records);

    // The archive, ready for the fields of record `id` after its id.
    CArchiveWriter& record(qint32 id);

    const QByteArray& bytes() const { return m_archive.bytes(); }
    bool save(const QString& path) const { return m_archive.save(path); }

private:
    CArchiveWriter m_archive;
    QByteArray m_className;
    quint16 m_schemaWord;
    quint32 m_classIndex = 0;
};
