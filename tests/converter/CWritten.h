#pragma once

#include "CTime.h"

#include <QByteArray>

class CRecord;

// What the converter writes for a record or a value, as text for tests to
// compare: each through a CSqlWriter of its own, times in the time zone the
// C library has read last.
namespace CWritten {

QByteArray statement(const CRecord& record, const QByteArray& table);
QByteArray quoted(const QByteArray& text);
QByteArray integer(qint32 value);
QByteArray real(double value);
QByteArray time(CTime value);

} // namespace CWritten
