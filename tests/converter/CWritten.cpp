/*
 * Renders one record or value with the converter's own SQL writer, each call through a fresh
 * `CSqlWriter` over its own `CBytes` and `CLocalTime`, and returns what was written as a
 * QByteArray.
 */
#include "CWritten.h"

#include "CBytes.h"
#include "CLocalTime.h"
#include "CRecord.h"
#include "CSqlWriter.h"

namespace {

template <typename Write>
QByteArray written(Write write)
{
    // Nothing is shared between calls, so one value's output never carries over into the next.
    CBytes bytes;
    CLocalTime localTime;
    CSqlWriter sql(bytes, localTime);
    write(sql);
    // Copies the written bytes out before `bytes` goes out of scope.
    return QByteArray(bytes.data(), int(bytes.size()));
}

} // namespace

namespace CWritten {

QByteArray statement(const CRecord& record, const QByteArray& table)
{
    return written([&](CSqlWriter& sql) { record.GetSQL(sql, table); });
}

QByteArray quoted(const QByteArray& text)
{
    return written([&](CSqlWriter& sql) { sql.QuoteSQL(text.constData(), size_t(text.size())); });
}

QByteArray integer(qint32 value)
{
    return written([&](CSqlWriter& sql) { sql.integer(value); });
}

QByteArray real(double value)
{
    return written([&](CSqlWriter& sql) { sql.real(value); });
}

QByteArray time(CTime value)
{
    return written([&](CSqlWriter& sql) { sql.time(value); });
}

} // namespace CWritten
