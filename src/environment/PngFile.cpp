/*
 * Reads a PNG's chunk structure without inflating anything, so that what decoding it could cost is
 * known from its header before any work is done. parse walks the chunks in order, records the
 * header's size, depth, channels and interlace, and keeps the offsets of the chunks drawing needs
 * and of the pixel data; the returned object holds the bytes itself. rowBytes derives the exact
 * inflated size from the header. pixelStreamFitsRows inflates into a small scratch buffer to check
 * the stream against that size, and drawable joins the kept chunks into a file for the decoder.
 */
#include "environment/PngFile.h"

#include <algorithm>
#include <array>
#include <limits>

#define ZLIB_CONST
#include <zlib.h>

namespace {

// The eight-byte PNG signature; drawable starts every file with it.
const QByteArray kSignature = QByteArrayLiteral("\x89PNG\r\n\x1a\n");
// An end chunk with its checksum: the drawable file always ends with one.
const QByteArray kEnd = QByteArray("\0\0\0\0IEND\xae\x42\x60\x82", 12);

// Reads four bytes from at, most significant first; quint8 keeps a byte above 127 from
// sign-extending, so bytes 00 00 00 0D give 13. The caller has checked that the four bytes exist.
quint32 bigEndian(const QByteArray& bytes, qsizetype at)
{
    const auto byte = [&bytes, at](int i) { return quint32(quint8(bytes[at + i])); };
    return byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
}

// Every chunk type byte must be an ASCII letter; anything else ends parsing.
bool isChunkType(QByteArrayView type)
{
    return std::all_of(type.begin(), type.end(), [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); });
}

// The channels of a colour type, where the bit depth suits it; 0 otherwise.
int channelsOf(int colourType, int bitDepth)
{
    // For example, colour type 2 at depth 8 has 3 channels, a palette at depth 16 gives 0, and
    // depth 3 gives 0 for every type.
    const bool wide = bitDepth == 8 || bitDepth == 16;
    const bool any = wide || bitDepth == 1 || bitDepth == 2 || bitDepth == 4;
    switch (colourType) {
    case 0:
        return any ? 1 : 0;
    case 2:
        return wide ? 3 : 0;
    case 3:
        return any && bitDepth != 16 ? 1 : 0;
    case 4:
        return wide ? 2 : 0;
    case 6:
        return wide ? 4 : 0;
    default:
        return 0;
    }
}

// Ancillary chunks that change what is drawn or how its colours are taken, each of a small
// fixed size; only before the pixels, where they belong.
bool drawingNeeds(QByteArrayView type, quint32 length)
{
    if (type == "tRNS")
        return length <= 256;
    if (type == "gAMA")
        return length == 4;
    if (type == "cHRM")
        return length == 32;
    if (type == "sRGB")
        return length == 1;
    return false;
}

bool isCritical(QByteArrayView type)
{
    // An upper-case first letter marks a critical chunk, which a decoder may not skip.
    return type[0] >= 'A' && type[0] <= 'Z';
}

} // namespace

std::optional<PngFile> PngFile::parse(const QByteArray& bytes)
{
    if (!bytes.startsWith(kSignature))
        return std::nullopt;
    PngFile png;
    png.m_bytes = bytes;
    bool header = false;
    bool pixelsEnded = false;
    for (qsizetype at = kSignature.size(); at < bytes.size();) {
        // A chunk needs at least its length, type and checksum, which take 12 bytes.
        if (bytes.size() - at < 12)
            return std::nullopt;
        const quint32 length = bigEndian(bytes, at);
        const QByteArrayView type = QByteArrayView(bytes).sliced(at + 4, 4);
        // The length must fit a qint32, and the data plus checksum must lie within the file.
        if (length > quint32(std::numeric_limits<qint32>::max()) || qint64(length) > bytes.size() - at - 12 || !isChunkType(type))
            return std::nullopt;
        // Data starts after the length and type; whole also counts the 4-byte checksum, so at
        // moves on to the next chunk's length.
        const qsizetype data = at + 8;
        const qsizetype whole = 12 + qsizetype(length);
        // Only the first chunk may be the header, and it must be 13 bytes long.
        if (!header) {
            if (type != "IHDR" || length != 13)
                return std::nullopt;
            png.m_width = bigEndian(bytes, data);
            png.m_height = bigEndian(bytes, data + 4);
            png.m_bitDepth = quint8(bytes[data + 8]);
            const int colourType = quint8(bytes[data + 9]);
            const int interlace = quint8(bytes[data + 12]);
            png.m_channels = channelsOf(colourType, png.m_bitDepth);
            png.m_interlaced = interlace == 1;
            // Compression and filter methods must be 0 and interlace 0 or 1; the size bounds keep
            // pixels() and rowBytes within qint64.
            if (png.m_width == 0 || png.m_height == 0 || png.m_width > std::numeric_limits<qint32>::max()
                || png.m_height > std::numeric_limits<qint32>::max() || png.m_channels == 0 || bytes[data + 10] != 0
                || bytes[data + 11] != 0 || interlace > 1)
                return std::nullopt;
            header = true;
            png.m_kept.append({at, whole});
        } else if (type == "IEND") {
            // Bytes after the end chunk are not read; drawable appends its own end chunk.
            break;
        } else if (type == "IDAT") {
            // Pixel chunks follow one another; a decoder refuses a second run of them.
            if (pixelsEnded)
                return std::nullopt;
            png.m_pixelData.append({data, qsizetype(length)});
            png.m_kept.append({at, whole});
        } else if (!png.m_pixelData.isEmpty()) {
            pixelsEnded = true;
            if (isCritical(type))
                return std::nullopt;
        } else if (type == "PLTE" || drawingNeeds(type, length)) {
            png.m_kept.append({at, whole});
        } else if (isCritical(type)) {
            // A chunk a decoder must understand to draw, and none does.
            return std::nullopt;
        }
        at += whole;
    }
    // Chunks that run to the end of the file without an IEND are still accepted when there is
    // pixel data.
    if (png.m_pixelData.isEmpty())
        return std::nullopt;
    return png;
}

qint64 PngFile::rowBytes() const
{
    constexpr qint64 kMost = std::numeric_limits<qint64>::max();
    const int bitsPerPixel = m_bitDepth * m_channels;
    // Each pass's first column and row and its steps between them (Adam7).
    struct Pass {
        int x, y, dx, dy;
    };
    constexpr std::array<Pass, 7> kPasses = {
        {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4}, {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}}};
    const auto rowsOf = [bitsPerPixel](qint64 width, qint64 height) -> qint64 {
        if (width <= 0 || height <= 0)
            return 0;
        // One filter byte plus the pixels' bits rounded up to whole bytes: 10 pixels of 8-bit RGB
        // give 1 + 30 = 31; a product past qint64 saturates at kMost.
        const qint64 row = 1 + (width * bitsPerPixel + 7) / 8;
        return row > kMost / height ? kMost : row * height;
    };
    if (!m_interlaced)
        return rowsOf(m_width, m_height);
    qint64 total = 0;
    for (const Pass& p : kPasses) {
        // Each pass takes the columns from x in steps of dx, rounded up; a width of 3 gives (3 - 4
        // + 7) / 8 = 0 columns in the second pass, so that pass adds nothing.
        const qint64 rows = rowsOf((m_width - p.x + p.dx - 1) / p.dx, (m_height - p.y + p.dy - 1) / p.dy);
        total = rows > kMost - total ? kMost : total + rows;
    }
    return total;
}

bool PngFile::pixelStreamFitsRows(qint64* inflated) const
{
    const qint64 rows = rowBytes();
    // Zero-initialised, so zlib uses its default allocator.
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return false;
    std::array<Bytef, 16 * 1024> scratch{};
    qint64 out = 0;
    int result = Z_OK;
    for (const auto& [offset, length] : m_pixelData) {
        stream.next_in = reinterpret_cast<const Bytef*>(m_bytes.constData() + offset);
        stream.avail_in = uInt(length);
        // Stops when this chunk's data is used up, when the stream ends or fails, or once the
        // output has passed the rows.
        while (stream.avail_in > 0 && result == Z_OK && out <= rows) {
            // Never room for more than one byte past the rows.
            const qint64 room = rows - out < qint64(scratch.size()) ? rows - out + 1 : qint64(scratch.size());
            stream.next_out = scratch.data();
            stream.avail_out = uInt(room);
            result = inflate(&stream, Z_NO_FLUSH);
            // The inflated bytes are discarded; only their count matters.
            out += room - qint64(stream.avail_out);
        }
        // Z_STREAM_END also stops the walk, so pixel chunks after the stream's end are not
        // inflated.
        if (result != Z_OK || out > rows)
            break;
    }
    inflateEnd(&stream);
    // Added to rather than assigned, so a caller can total the counts across calls.
    if (inflated)
        *inflated += out;
    // A stream that still wants input counts as fitting.
    return (result == Z_OK || result == Z_STREAM_END) && out <= rows;
}

QByteArray PngFile::drawable() const
{
    QByteArray file = kSignature;
    // Kept chunks are written in the order they were read, with their checksums unchanged.
    for (const auto& [offset, size] : m_kept)
        file += QByteArrayView(m_bytes).sliced(offset, size);
    return file + kEnd;
}
