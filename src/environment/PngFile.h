#pragma once

#include <QByteArray>
#include <QList>
#include <QSize>
#include <optional>
#include <utility>

// A PNG file as the help window decodes it: what reading it may cost is bounded by its header.
// Walking its chunks inflates nothing; the chunks drawing does not need (text and other metadata,
// some of them compressed without a bound of their own) are never handed on; and the pixel stream
// may be checked, in small pieces, against the rows the header declares.
class PngFile {
public:
    // Empty unless the bytes are a PNG whose chunks are whole and in their order, with a header
    // that names a picture a PNG decoder draws and at least one chunk of pixels.
    static std::optional<PngFile> parse(const QByteArray& bytes);

    QSize size() const { return QSize(int(m_width), int(m_height)); }
    qint64 pixels() const { return m_width * m_height; }
    // What the pixel stream inflates to: its rows with their filter bytes, in each of the seven
    // passes when interlaced. The header gives it exactly; more can never be drawn.
    qint64 rowBytes() const;
    // Inflates the pixel stream no further than one byte past its rows, adding what it inflated
    // to `inflated` where given. False when the stream goes on past its rows or is no zlib
    // stream; one that ends early is the decoder's to judge.
    bool pixelStreamFitsRows(qint64* inflated = nullptr) const;
    // The file cut down to what drawing needs: the header, palette, transparency, colour space,
    // the pixel stream and the end, each chunk as it was read.
    QByteArray drawable() const;

private:
    QByteArray m_bytes;
    qint64 m_width = 0;
    qint64 m_height = 0;
    int m_bitDepth = 0;
    int m_channels = 0;
    bool m_interlaced = false;
    QList<std::pair<qsizetype, qsizetype>> m_kept;      // whole chunks, by offset and size
    QList<std::pair<qsizetype, qsizetype>> m_pixelData; // the pixel chunks' data
};
