#include "data/db/MSqlFileEncoding.h"

#include "data/db/MUtf8.h"

#include <QTextCodec>
#include <QVector>

#include <algorithm>

namespace {

const QByteArray byteOrderMark("\xEF\xBB\xBF");

QTextCodec* utf8Codec()
{
    static QTextCodec* const codec = QTextCodec::codecForMib(106);
    return codec;
}

QTextCodec* legacyCodec()
{
#ifdef Q_OS_WIN
    static QTextCodec* const codec = QTextCodec::codecForLocale();
#else
    static QTextCodec* const codec = QTextCodec::codecForName("Windows-1250");
#endif
    return codec;
}

// Each byte of Windows-1250 in UTF-8; empty on a system whose legacy
// encoding is another, which may take more than a byte for a character.
const QVector<QByteArray>& legacyBytes()
{
    static const QVector<QByteArray> bytes = [] {
        QVector<QByteArray> table;
        if (legacyCodec()->mibEnum() != 2250)
            return table;
        table.resize(256);
        for (int byte = 0; byte < 256; ++byte) {
            const char c = char(byte);
            table[byte] = legacyCodec()->toUnicode(&c, 1).toUtf8();
        }
        return table;
    }();
    return bytes;
}

// An ASCII byte that QString::trimmed() leaves at either end of a line.
bool isAsciiEdge(char c)
{
    const uchar u = uchar(c);
    return u < 0x80 && u != ' ' && (u < '\t' || u > '\r');
}

// Characters of Polish text and of the punctuation the program's data holds.
bool isPlausible(uint u)
{
    return (u >= 0x20 && u < 0x7F) || u == '\t' || (u >= 0xA0 && u <= 0x17F) || (u >= 0x2010 && u <= 0x2030)
        || u == 0x20AC || u == 0x2116 || u == 0x2122 || u == 0xFEFF;
}

} // namespace

MSqlFileEncoding::Kind MSqlFileEncoding::classify(const QByteArray& line)
{
    const uchar* p = reinterpret_cast<const uchar*>(line.constData());
    const uchar* const end = p + line.size();
    bool ascii = true;
    bool plausible = true;
    while (p < end) {
        int length = 1;
        int code = *p;
        if (code >= 0x80) {
            code = MUtf8::character(p, end, &length);
            if (code < 0)
                return Kind::Legacy;
            ascii = false;
        }
        plausible = plausible && isPlausible(uint(code));
        p += length;
    }
    if (ascii)
        return Kind::Ascii;
    return plausible ? Kind::Utf8 : Kind::Unsure;
}

void MSqlFileEncoding::add(const QByteArray& line)
{
    switch (classify(line)) {
    case Kind::Ascii:
        break;
    case Kind::Utf8:
        ++m_utf8Lines;
        break;
    case Kind::Legacy:
        ++m_legacyLines;
        break;
    case Kind::Unsure:
        ++m_unsureLines;
        break;
    }
}

MSqlFileEncoding::Kind MSqlFileEncoding::reading() const
{
    if (m_utf8Lines > m_legacyLines)
        return Kind::Utf8;
    return m_legacyLines > 0 || m_unsureLines > 0 ? Kind::Legacy : Kind::Utf8;
}

QString MSqlFileEncoding::decode(const QByteArray& line, Kind reading)
{
    if (reading == Kind::Legacy)
        return legacyCodec()->toUnicode(line);
    if (line.startsWith(byteOrderMark))
        return utf8Codec()->toUnicode(line.constData() + 3, line.size() - 3);
    return utf8Codec()->toUnicode(line);
}

QByteArray MSqlFileEncoding::utf8(const QByteArray& line, Kind reading)
{
    // A line that begins and ends in ASCII, as statements do, is trimmed
    // already; a legacy one maps byte by byte where the table has its bytes.
    const bool legacy = reading == Kind::Legacy;
    const QVector<QByteArray>& bytes = legacyBytes();
    if (line.isEmpty() || !isAsciiEdge(line.front()) || !isAsciiEdge(line.back()) || (legacy && bytes.isEmpty()))
        return decode(line, reading).trimmed().toUtf8();
    if (!legacy)
        return line;
    int size = 0;
    for (const char c : line)
        size += uchar(c) < 0x80 ? 1 : bytes[uchar(c)].size();
    QByteArray text(size, Qt::Uninitialized);
    char* out = text.data();
    for (const char c : line) {
        if (uchar(c) < 0x80) {
            *out++ = c;
        } else {
            const QByteArray& mapped = bytes[uchar(c)];
            out = std::copy(mapped.cbegin(), mapped.cend(), out);
        }
    }
    return text;
}

QString MSqlFileEncoding::name(Kind reading)
{
    if (reading != Kind::Legacy)
        return QStringLiteral("UTF-8");
#ifdef Q_OS_WIN
    return QString::fromLatin1(legacyCodec()->name());
#else
    return QStringLiteral("Windows-1250");
#endif
}
