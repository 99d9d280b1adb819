#include "environment/PngFile.h"

#include "environment/PngFiles.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <gtest/gtest.h>

namespace {

using namespace pngfiles;

QImage decoded(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "png");
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

// The rows a header declares are exactly what the decoder takes: a stream of that many bytes is
// drawn, one a byte longer is refused after one byte past them, whatever it would go on to.
TEST(PngFile, APixelStreamIsInflatedNoFurtherThanTheRowsItsHeaderDeclares)
{
    const struct {
        const char* what;
        quint32 width, height;
        int bitDepth, colourType, interlace;
        qint64 rows;
    } cases[] = {
        {"grey, 8 bits", 16, 16, 8, 0, 0, 16 * 17},
        {"grey, 1 bit, rows of 3 pixels in a byte", 3, 5, 1, 0, 0, 5 * 2},
        {"RGBA, 16 bits", 3, 5, 16, 6, 0, 5 * 25},
        {"grey and alpha, 8 bits", 7, 2, 8, 4, 0, 2 * 15},
        {"RGB, interlaced", 1, 1, 8, 2, 1, 4},
        {"grey, 8 bits, interlaced", 16, 16, 8, 0, 1, 6 + 6 + 10 + 20 + 36 + 72 + 136},
        {"a palette of 2 bits, interlaced", 3, 2, 2, 3, 1, 2 + 2 + 2 + 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto made = [&c](qint64 rows) {
            QList<QByteArray> chunks = {header(c.width, c.height, c.bitDepth, c.colourType, c.interlace)};
            if (c.colourType == 3)
                chunks << chunk("PLTE", QByteArray(6, '\x7f'));
            return file(chunks << chunk("IDAT", zlibStream(QByteArray(rows, '\0'))));
        };
        const std::optional<PngFile> exact = PngFile::parse(made(c.rows));
        ASSERT_TRUE(exact);
        EXPECT_EQ(exact->size(), QSize(int(c.width), int(c.height)));
        EXPECT_EQ(exact->rowBytes(), c.rows);
        qint64 inflated = 0;
        EXPECT_TRUE(exact->pixelStreamFitsRows(&inflated));
        EXPECT_EQ(inflated, c.rows);
        EXPECT_EQ(decoded(exact->drawable()).size(), QSize(int(c.width), int(c.height)));

        const std::optional<PngFile> longer = PngFile::parse(made(c.rows + 1));
        ASSERT_TRUE(longer);
        inflated = 0;
        EXPECT_FALSE(longer->pixelStreamFitsRows(&inflated));
        EXPECT_EQ(inflated, c.rows + 1);
    }
    // 16 x 16 pixels whose stream goes on to 256 MiB of zeros, split over several chunks.
    const QByteArray stream = zerosStream(256);
    ASSERT_LT(stream.size(), 300 * 1024);
    const qsizetype half = stream.size() / 2;
    const std::optional<PngFile> endless =
        PngFile::parse(file({header(16, 16, 8, 0), chunk("IDAT", stream.left(half)), chunk("IDAT", stream.mid(half))}));
    ASSERT_TRUE(endless);
    qint64 inflated = 0;
    EXPECT_FALSE(endless->pixelStreamFitsRows(&inflated));
    EXPECT_EQ(inflated, 16 * 17 + 1);
}

// Text and other metadata never reach the decoder, however much of it a file holds: a picture of
// 400 compressed texts of 7.9 MB each is read as one without them. What drawing needs stays.
TEST(PngFile, ChunksDrawingDoesNotNeedAreNeverHandedOn)
{
    const QByteArray text = compressedText(7'900'000);
    QList<QByteArray> chunks(400, text);
    chunks << chunk("tEXt", QByteArray("Title\0Black", 11)) << chunk("iTXt", QByteArray("Note\0\1\0\0\0", 9) + zlibStream("Note"))
           << chunk("iCCP", QByteArray("Profile\0\0", 9) + zlibStream(QByteArray(1024 * 1024, 'p')))
           << chunk("eXIf", QByteArray(64, '\0')) << chunk("pHYs", QByteArray(9, '\0'));
    const QByteArray bytes = black16(chunks);
    ASSERT_GT(bytes.size(), 3 * 1000 * 1000);
    const std::optional<PngFile> png = PngFile::parse(bytes);
    ASSERT_TRUE(png);
    qint64 inflated = 0;
    EXPECT_TRUE(png->pixelStreamFitsRows(&inflated));
    EXPECT_EQ(inflated, 16 * 17);
    const QByteArray drawable = png->drawable();
    EXPECT_EQ(drawable, black16());
    const QImage picture = decoded(drawable);
    EXPECT_EQ(picture.size(), QSize(16, 16));
    EXPECT_TRUE(picture.textKeys().isEmpty());

    // A palette with its transparency and the colour space are kept, as read, in their order.
    const QList<QByteArray> drawing = {header(2, 1, 8, 3), chunk("gAMA", bigEndian(45455)),
                                       chunk("PLTE", QByteArray("\xff\0\0\0\0\xff", 6)), chunk("tRNS", QByteArray("\x80", 1)),
                                       chunk("IDAT", zlibStream(QByteArray("\0\0\1", 3)))};
    QList<QByteArray> withText = drawing;
    withText.insert(2, chunk("tEXt", QByteArray("Title\0Red", 9)));
    const std::optional<PngFile> palette = PngFile::parse(file(withText));
    ASSERT_TRUE(palette);
    EXPECT_EQ(palette->drawable(), file(drawing));
    const QImage colours = decoded(palette->drawable());
    EXPECT_EQ(colours.pixel(0, 0), qRgba(255, 0, 0, 128));
    EXPECT_EQ(colours.pixel(1, 0), qRgba(0, 0, 255, 255));
}

// What a decoder would refuse, or read otherwise than the header says, is no PNG here.
TEST(PngFile, WhatIsNoWholePngIsRefused)
{
    const QByteArray pixels = chunk("IDAT", zlibStream(QByteArray(16 * 17, '\0')));
    const QByteArray whole = black16();
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"no signature", whole.mid(1)},
        {"a GIF", QByteArray("GIF89a\x10\0\x10\0\x80\0\0", 13)},
        {"a chunk cut short", whole.left(whole.size() - 20)},
        {"a chunk longer than the file", black16().left(33) + bigEndian(0x7fffffff) + "IDAT" + QByteArray(100, '\0')},
        {"the header not first", file({chunk("gAMA", bigEndian(45455)), header(16, 16, 8, 0), pixels})},
        {"a header of 12 bytes", file({chunk("IHDR", header(16, 16, 8, 0).mid(8, 12)), pixels})},
        {"no pixels", file({header(16, 16, 8, 0)})},
        {"no width", file({header(0, 16, 8, 0), pixels})},
        {"a height past 2^31 - 1", file({header(16, 0x80000000u, 8, 0), pixels})},
        {"RGB of 4 bits", file({header(16, 16, 4, 2), pixels})},
        {"a palette of 16 bits", file({header(16, 16, 16, 3), pixels})},
        {"colour type 5", file({header(16, 16, 8, 5), pixels})},
        {"interlace 2", file({header(16, 16, 8, 0, 2), pixels})},
        {"two runs of pixels", file({header(16, 16, 8, 0), pixels, chunk("tEXt", QByteArray("a\0b", 3)), pixels})},
        {"a critical chunk no decoder knows", file({header(16, 16, 8, 0), chunk("ZZZZ", {}), pixels})},
        {"a chunk type of digits", file({header(16, 16, 8, 0), chunk("1234", {}), pixels})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(PngFile::parse(c.bytes));
    }
    EXPECT_TRUE(PngFile::parse(whole));
    // Without its end chunk, at a chunk's edge, a file is whole enough.
    EXPECT_TRUE(PngFile::parse(whole.left(whole.size() - 12)));
}

} // namespace
