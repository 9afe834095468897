#pragma once

#include <QtGlobal>

#include <array>

class CBytes;
class QTextCodec;

// The 8-bit Windows-1250 bytes of 16-bit text, as Qt's codec of that code
// page gives them (a character that the code page lacks becomes '?', one the
// codec passes over gives nothing), without asking the codec for every text:
// its answer for each character is kept in a table, made one block of 256
// characters at a time as texts need them.
class CCodePage
{
public:
    static const CCodePage& windows1250();

    // Appends the bytes of the `units` little-endian UTF-16 code units at
    // `littleEndian`, up to the first NUL character.
    void append(CBytes& out, const char* littleEndian, quint32 units) const;

private:
    CCodePage();
    void makeBlock(int block) const;
    void appendWithSurrogates(CBytes& out, const char* littleEndian, quint32 units) const;

    QTextCodec* m_codec;
    // A character's byte (0 to 255), or one of the marks below.
    mutable std::array<qint16, 0x10000> m_bytes;
    mutable std::array<bool, 0x100> m_made{};
};
