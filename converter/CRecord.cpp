#include "CRecord.h"

#include "CArchiveReader.h"
#include "CBytes.h"
#include "CRecordClass.h"
#include "CRecordStore.h"
#include "CSqlWriter.h"

#include <cmath>
#include <cstring>

namespace {

template <typename T>
T valueAt(const char* data)
{
    T value;
    std::memcpy(&value, data, sizeof value);
    return value;
}

template <typename T>
void appendValue(CBytes& draft, T value)
{
    draft.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// Walks the packed fields of a record, one after another.
class FieldReader
{
public:
    explicit FieldReader(const char* data) : m_next(data + sizeof(quint32)) {}

    template <typename T>
    T take()
    {
        const T value = valueAt<T>(m_next);
        m_next += sizeof(T);
        return value;
    }

    // A text's bytes and their count.
    const char* text(int* size)
    {
        *size = int(take<quint32>());
        const char* bytes = m_next;
        m_next += *size;
        return bytes;
    }

private:
    const char* m_next;
};

} // namespace

CRecord::CRecord(const CRecordClass& recordClass, const char* data)
    : m_class(&recordClass)
    , m_data(data)
{
}

quint32 CRecord::number() const
{
    return valueAt<quint32>(m_data);
}

const char* CRecord::Serialize(CArchiveReader& ar, const CRecordClass& recordClass, int storedSchema, quint32 number,
                               CBytes& draft, CRecordStore& store)
{
    draft.clear();
    appendValue(draft, number);
    for (const CField& field : recordClass.fields()) {
        const bool stored = field.fromSchema <= storedSchema;
        switch (field.type) {
        case CFieldType::Int:
            appendValue(draft, stored ? ar.readInt() : field.defaultInt);
            break;
        case CFieldType::Double:
            appendValue(draft, stored ? ar.readDouble() : 0.0);
            break;
        case CFieldType::Text: {
            const size_t length = draft.size();
            appendValue(draft, quint32(0));
            if (stored) {
                ar.appendString(draft);
                const quint32 size = quint32(draft.size() - length - sizeof(quint32));
                std::memcpy(draft.data() + length, &size, sizeof size);
            }
            break;
        }
        case CFieldType::Time:
            appendValue(draft, stored ? ar.readTime().seconds : qint64(0));
            break;
        }
    }
    return store.keep(draft.data(), draft.size());
}

std::vector<const char*> CRecord::nonFiniteFields() const
{
    std::vector<const char*> names;
    FieldReader fields(m_data);
    for (const CField& field : m_class->fields()) {
        int size = 0;
        switch (field.type) {
        case CFieldType::Int:
            fields.take<qint32>();
            break;
        case CFieldType::Double:
            if (!std::isfinite(fields.take<double>()))
                names.push_back(field.name);
            break;
        case CFieldType::Text:
            fields.text(&size);
            break;
        case CFieldType::Time:
            fields.take<qint64>();
            break;
        }
    }
    return names;
}

void CRecord::GetSQL(CSqlWriter& sql, const QByteArray& table) const
{
    sql.raw("INSERT INTO ", 12);
    sql.raw(table.constData(), size_t(table.size()));
    sql.raw(m_class->columnsClause().constData(), size_t(m_class->columnsClause().size()));
    FieldReader fields(m_data);
    bool first = true;
    for (const CField& field : m_class->fields()) {
        if (!first)
            sql.raw(',');
        first = false;
        int size = 0;
        switch (field.type) {
        case CFieldType::Int:
            sql.integer(fields.take<qint32>());
            break;
        case CFieldType::Double:
            sql.real(fields.take<double>());
            break;
        case CFieldType::Text: {
            const char* text = fields.text(&size);
            sql.QuoteSQL(text, size_t(size));
            break;
        }
        case CFieldType::Time:
            sql.time(CTime{fields.take<qint64>()});
            break;
        }
    }
    sql.raw(");", 2);
}
