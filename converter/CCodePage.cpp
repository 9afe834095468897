#include "CCodePage.h"

#include "CBytes.h"

#include <QString>
#include <QTextCodec>
#include <QtEndian>

namespace {

// The codec gives no byte for the character.
constexpr qint16 nothing = -1;
// The codec gives more than one byte: it is asked each time.
constexpr qint16 askCodec = -2;

quint16 unitAt(const char* littleEndian, quint32 index)
{
    return qFromLittleEndian<quint16>(littleEndian + 2 * index);
}

void appendBytes(CBytes& out, const QByteArray& bytes)
{
    out.append(bytes.constData(), size_t(bytes.size()));
}

} // namespace

const CCodePage& CCodePage::windows1250()
{
    static const CCodePage codePage;
    return codePage;
}

CCodePage::CCodePage()
    : m_codec(QTextCodec::codecForName("Windows-1250"))
{
}

// One call for the whole block; where its characters do not give one byte
// each, one call for each character.
void CCodePage::makeBlock(int block) const
{
    const int first = block * 0x100;
    QString characters(0x100, Qt::Uninitialized);
    for (int i = 0; i < 0x100; ++i)
        characters[i] = QChar(first + i);
    const QByteArray bytes = m_codec->fromUnicode(characters);
    for (int i = 0; i < 0x100; ++i) {
        if (bytes.size() == characters.size()) {
            m_bytes[size_t(first + i)] = qint16(uchar(bytes.at(i)));
            continue;
        }
        const QByteArray one = m_codec->fromUnicode(characters.mid(i, 1));
        m_bytes[size_t(first + i)] = one.isEmpty() ? nothing : one.size() == 1 ? qint16(uchar(one.at(0))) : askCodec;
    }
    m_made[size_t(block)] = true;
}

void CCodePage::append(CBytes& out, const char* littleEndian, quint32 units) const
{
    const size_t before = out.size();
    // One byte a character at most, but for those the codec is asked for.
    char* start = out.room(units);
    char* at = start;
    for (quint32 i = 0; i < units; ++i) {
        const quint16 unit = unitAt(littleEndian, i);
        if (unit == 0)
            break;
        if (QChar::isSurrogate(unit)) {
            out.truncate(before);
            appendWithSurrogates(out, littleEndian, units);
            return;
        }
        if (!m_made[unit >> 8])
            makeBlock(unit >> 8);
        const qint16 byte = m_bytes[unit];
        if (byte >= 0) {
            *at++ = char(byte);
        } else if (byte == askCodec) {
            out.took(size_t(at - start));
            appendBytes(out, m_codec->fromUnicode(QString(QChar(unit))));
            start = out.room(units - i - 1);
            at = start;
        }
    }
    out.took(size_t(at - start));
}

// Surrogates make one character of two: the codec reads the text as a whole.
void CCodePage::appendWithSurrogates(CBytes& out, const char* littleEndian, quint32 units) const
{
    QString text(int(units), Qt::Uninitialized);
    qFromLittleEndian<quint16>(littleEndian, units, text.data());
    const int nul = text.indexOf(QChar(0));
    if (nul >= 0)
        text.truncate(nul);
    appendBytes(out, m_codec->fromUnicode(text));
}
