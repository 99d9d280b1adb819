#pragma once

// PNG files made chunk by chunk, for pictures no image writer makes: pixel streams longer than
// their header allows, text chunks by the hundred.
#include <QByteArray>
#include <QList>
#include <zlib.h>

namespace pngfiles {

inline QByteArray bigEndian(quint32 value)
{
    const char bytes[] = {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
    return QByteArray(bytes, 4);
}

inline QByteArray chunk(const QByteArray& type, const QByteArray& data)
{
    const QByteArray typed = type + data;
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(typed.constData()), uInt(typed.size()));
    return bigEndian(quint32(data.size())) + typed + bigEndian(quint32(crc));
}

inline QByteArray header(quint32 width, quint32 height, int bitDepth, int colourType, int interlace = 0)
{
    const char rest[] = {char(bitDepth), char(colourType), 0, 0, char(interlace)};
    return chunk("IHDR", bigEndian(width) + bigEndian(height) + QByteArray(rest, 5));
}

// The signature, the chunks and the end.
inline QByteArray file(const QList<QByteArray>& chunks)
{
    QByteArray png = "\x89PNG\r\n\x1a\n";
    for (const QByteArray& c : chunks)
        png += c;
    return png + chunk("IEND", {});
}

inline QByteArray zlibStream(const QByteArray& data)
{
    uLongf size = compressBound(uLong(data.size()));
    QByteArray out(qsizetype(size), '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.constData()), uLong(data.size()), 9);
    out.resize(qsizetype(size));
    return out;
}

// A zlib stream of `mebibytes` MiB of zeros, about a thousandth of that in size: one compressed
// MiB, flushed to a byte's edge, repeated, and the stream's checksum made for the whole.
inline QByteArray zerosStream(int mebibytes)
{
    const QByteArray zeros(1024 * 1024, '\0');
    z_stream stream{};
    deflateInit(&stream, 9);
    QByteArray out(qsizetype(deflateBound(&stream, uLong(zeros.size()))) * 2 + 64, '\0');
    const auto run = [&](const QByteArray& input, int flush) {
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.constData()));
        stream.avail_in = uInt(input.size());
        stream.next_out = reinterpret_cast<Bytef*>(out.data());
        stream.avail_out = uInt(out.size());
        deflate(&stream, flush);
        return out.left(out.size() - qsizetype(stream.avail_out));
    };
    QByteArray result = run(zeros, Z_FULL_FLUSH); // with the stream's own header
    const QByteArray more = run(zeros, Z_FULL_FLUSH);
    for (int i = 1; i < mebibytes; ++i)
        result += more;
    QByteArray end = run({}, Z_FINISH);
    deflateEnd(&stream);
    const uLong oneMiB = adler32(1, reinterpret_cast<const Bytef*>(zeros.constData()), uInt(zeros.size()));
    uLong whole = oneMiB;
    for (int i = 1; i < mebibytes; ++i)
        whole = adler32_combine(whole, oneMiB, z_off_t(zeros.size()));
    end.chop(4);
    return result + end + bigEndian(quint32(whole));
}

// A compressed text chunk of `size` bytes of one letter, about a thousandth of that in the file.
inline QByteArray compressedText(qsizetype size)
{
    return chunk("zTXt", QByteArray("Comment", 8) + '\0' + zlibStream(QByteArray(size, 'a')));
}

// A picture of 16 x 16 grey pixels, all black, with the chunks given before its pixels.
inline QByteArray black16(const QList<QByteArray>& before = {}, const QByteArray& pixels = zlibStream(QByteArray(16 * 17, '\0')))
{
    return file(QList<QByteArray>{header(16, 16, 8, 0)} + before + QList<QByteArray>{chunk("IDAT", pixels)});
}

} // namespace pngfiles
