/*
 * Writes the map's element count on construction, then one record per `record` call: the key as
 * the decimal id, a class tag and the id, leaving the archive for the caller's other fields.
 */
#include "CMapWriter.h"

CMapWriter::CMapWriter(const QByteArray& className, quint16 schemaWord, quint32 records)
    : m_className(className)
    , m_schemaWord(schemaWord)
{
    m_archive.count(records);
}

CArchiveWriter& CMapWriter::record(qint32 id)
{
    m_archive.text(QByteArray::number(id));
    // A zero index means no record has been written yet: the first defines the class and keeps its
    // index, and later records refer back to it.
    if (m_classIndex == 0)
        m_archive.newClass(m_className, m_schemaWord, &m_classIndex);
    else
        m_archive.knownClass(m_classIndex);
    return m_archive.int32(id);
}
