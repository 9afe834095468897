#pragma once

#include "CBytes.h"
#include "CTime.h"

#include <QtGlobal>

class CLocalTime;

// Appends the values of the statements of mirvole.sql in their text forms.
// Texts are the 8-bit bytes of the old files; everything else written is
// plain ASCII.
class CSqlWriter
{
public:
    CSqlWriter(CBytes& out, CLocalTime& localTime);

    // Bytes as they are: the fixed parts of a statement.
    void raw(const char* text, size_t size) { m_out.append(text, size); }
    void raw(char c) { m_out.append(c); }

    // A quoted text value. Tabs and line breaks are written as char() calls
    // joined to the quoted parts, so that the database receives the real
    // characters while the statement stays on one line.
    void QuoteSQL(const char* text, size_t size);

    // "%d" of the C library.
    void integer(qint32 value);

    // Qt's fixed form of a double with six decimals, which rounds a value
    // halfway between two (an odd multiple of 1/128) away from zero, where
    // the C library's "%f" rounds it to even; a negative value keeps its sign
    // however small. A double that is not a finite number (NaN, an infinity)
    // has no literal SQLite accepts: it is written as 0, the safe value of an
    // amount.
    void real(double value);
    // How many doubles were written as 0 for not being numbers.
    int nonFiniteCount() const { return m_nonFinite; }

    // The local time as 'yyyy-MM-dd HH:mm:ss'; '' for a time that has no such
    // form (see CLocalTime).
    void time(CTime value);

private:
    void quoteWithCharCalls(const char* text, size_t size);

    CBytes& m_out;
    CLocalTime& m_localTime;
    int m_nonFinite = 0;
};
