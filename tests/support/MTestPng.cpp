/*
 * Builds 8-bit grey PNG files from bytes: the signature and IHDR from header(), one IDAT holding
 * the zlib stream of all-black rows, and an empty IEND. The rows are compressed one at a time, so
 * a large image never exists in memory.
 */
#include "MTestPng.h"

#include <QtEndian>

#include <zlib.h>

#include <vector>

namespace {

QByteArray chunk(const char* type, const QByteArray& data)
{
    // A chunk is laid out as a big-endian length, the type, the data, then a CRC computed over the
    // type and data only. An empty IEND chunk is therefore 12 bytes.
    QByteArray bytes(4, '\0');
    qToBigEndian(quint32(data.size()), bytes.data());
    const QByteArray typed = QByteArray(type, 4) + data;
    QByteArray crc(4, '\0');
    qToBigEndian(quint32(crc32(0, reinterpret_cast<const Bytef*>(typed.constData()), uInt(typed.size()))),
                 crc.data());
    return bytes + typed + crc;
}

QByteArray header(const QSize& size)
{
    // Bytes 10 to 12 (compression, filter, interlace) stay 0, which is the only compression and
    // filter method and no interlacing.
    QByteArray ihdr(13, '\0');
    qToBigEndian(quint32(size.width()), ihdr.data());
    qToBigEndian(quint32(size.height()), ihdr.data() + 4);
    ihdr[8] = 8; // bits per sample
    ihdr[9] = 0; // grey
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", ihdr);
}

// The zlib stream of `rows` rows of `width` black pixels, each after its filter byte.
QByteArray compressedRows(int width, int rows)
{
    z_stream stream{};
    deflateInit(&stream, Z_BEST_COMPRESSION);
    // Each row starts with a filter byte of 0 (None), followed by `width` pixels of 0, which is
    // black.
    std::vector<Bytef> row(size_t(width) + 1, 0);
    std::vector<Bytef> out(64 * 1024);
    QByteArray compressed;
    for (int r = 0; r < rows; ++r) {
        stream.next_in = row.data();
        stream.avail_in = uInt(row.size());
        const int flush = r + 1 == rows ? Z_FINISH : Z_NO_FLUSH;
        do {
            stream.next_out = out.data();
            stream.avail_out = uInt(out.size());
            deflate(&stream, flush);
            compressed.append(reinterpret_cast<const char*>(out.data()), int(out.size() - stream.avail_out));
        } while (stream.avail_out == 0 || (flush == Z_FINISH && stream.avail_in > 0));
    }
    deflateEnd(&stream);
    return compressed;
}

} // namespace

QByteArray MTestPng::declaring(const QSize& size)
{
    // Only one row is compressed, whatever height the header declares.
    return header(size) + chunk("IDAT", compressedRows(size.width(), 1)) + chunk("IEND", QByteArray());
}

QByteArray MTestPng::blank(const QSize& size)
{
    return header(size) + chunk("IDAT", compressedRows(size.width(), size.height())) + chunk("IEND", QByteArray());
}
