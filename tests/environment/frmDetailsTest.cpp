#include "environment/frmDetails.h"

#include "environment/PngFiles.h"
#include "fakes/ScriptedPrompts.h"
#include "fixtures/ProcessMemory.h"
#include "widgets/Twips.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QScrollBar>
#include <QSet>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTextDocument>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void writeFile(const QString& path, const QByteArray& contents)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(contents);
}

// The text over and over, cut to the size.
QByteArray repeated(const QByteArray& text, qsizetype size)
{
    return text.repeated(size / text.size() + 1).left(size);
}

QByteArray nestedTables(int levels)
{
    return "<html><body>" + QByteArray("<table border=1><tr><td>").repeated(levels) + "inside"
           + QByteArray("</td></tr></table>").repeated(levels) + "</body></html>";
}

QImage plain(int side)
{
    QImage picture(side, side, QImage::Format_Mono);
    picture.fill(0);
    return picture;
}

QImage noisy(int side)
{
    QImage picture(side, side, QImage::Format_RGB32);
    quint32 seed = 1;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            picture.setPixel(x, y, seed = seed * 1664525u + 1013904223u);
    return picture;
}

QByteArray png(const QImage& picture)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return bytes;
}

// A GIF whose header gives a screen of 16 x 16 and whose one frame is 65,535 x 65,535: its data
// ends after one pixel, a real one would make the decoder walk the whole frame.
QByteArray lyingGif()
{
    return QByteArray("GIF89a\x10\0\x10\0\x80\0\0" // the screen, with a table of two colours
                      "\0\0\0\xff\xff\xff"
                      ",\0\0\0\0\xff\xff\xff\xff\0" // the frame
                      "\x02\x02\x44\x01\0;",        // clear, one pixel, end
                      35);
}

// What the page shows under each name once laid out whole: a picture, shared by every name that
// shows it, or the mark of one left out, the one a missing file shows.
struct ShownPictures {
    QSet<qint64> pictures;
    qint64 decodedBytes = 0;
    QStringList leftOut;
};

ShownPictures shownPictures(QTextDocument* page, const QStringList& names)
{
    page->size();
    const auto shown = [page](const QString& name) {
        return page->resource(QTextDocument::ImageResource, QUrl(name)).value<QImage>();
    };
    const qint64 leftOutMark = shown("missing.png").cacheKey();
    ShownPictures result;
    for (const QString& name : names) {
        const QImage picture = shown(name);
        if (picture.cacheKey() == leftOutMark)
            result.leftOut << name;
        else if (!result.pictures.contains(picture.cacheKey())) {
            result.pictures.insert(picture.cacheKey());
            result.decodedBytes += picture.sizeInBytes();
        }
    }
    return result;
}

QByteArray pageNaming(const QStringList& pictures)
{
    QByteArray html = "<html><body>";
    for (const QString& name : pictures)
        html += "<img src=\"" + name.toUtf8() + "\">";
    return html + "</body></html>";
}

const QString kOneMiBTooLarge = "The file holds 1,048,576 bytes, more than the 32,768 a help page may have.";

struct HelpWindow {
    HelpWindow()
        : window(ProgramFolder(dir.path()), prompts)
    {
        // As the program does at start-up.
        frmDetails::limitPictureDecoding();
    }
    void writePage(const QByteArray& html) const
    {
        QFile page(dir.filePath("Treewright.htm"));
        ASSERT_TRUE(page.open(QIODevice::WriteOnly));
        page.write(html);
    }
    QTextBrowser* browser() const { return window.findChild<QTextBrowser*>("browserHelp"); }

    QTemporaryDir dir;
    ScriptedPrompts prompts;
    frmDetails window;
};

TEST(frmDetails, ShowsTheHelpPageBesideTheProgram)
{
    HelpWindow help;
    help.writePage("<html><head><title>Treewright Help</title></head><body><h1>Using the tree</h1></body></html>");
    help.window.Form_Load();
    EXPECT_EQ(help.window.windowTitle(), "Treewright Help");
    EXPECT_EQ(help.browser()->documentTitle(), "Treewright Help");
    EXPECT_TRUE(help.browser()->toPlainText().contains("Using the tree"));
    EXPECT_TRUE(help.prompts.messages.isEmpty());
}

// A page it cannot show (a pipe would even hold the window in the open, a huge one in the layout):
// the window says where it looked and why, and opens and closes as ever.
TEST(frmDetails, WithoutAPageItCanShowTheWindowSaysWhereItLookedAndWhy)
{
    const struct {
        const char* what;
        std::function<void(const QString&)> make;
        QString reason;
    } cases[] = {
        {"no file", [](const QString&) {}, "There is no file of that name."},
        {"a folder", [](const QString& page) { QDir().mkdir(page); }, "That name is not a file."},
        {"a pipe", [](const QString& page) { ::mkfifo(QFile::encodeName(page).constData(), 0600); }, "That name is not a file."},
        {"50 MB",
         [](const QString& page) {
             QFile file(page);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             file.write("<html><body>");
             ASSERT_TRUE(file.resize(50 * 1024 * 1024));
         },
         "The file holds 52,428,800 bytes, more than the 32,768 a help page may have."},
        {"one byte too many", [](const QString& page) { writeFile(page, QByteArray(32 * 1024 + 1, ' ')); },
         "The file holds 32,769 bytes, more than the 32,768 a help page may have."},
        // Each of these would hold the window for minutes while it was laid out.
        {"1 MiB of one word", [](const QString& page) { writeFile(page, QByteArray(1024 * 1024, 'x')); }, kOneMiBTooLarge},
        {"1 MiB of NULs", [](const QString& page) { writeFile(page, QByteArray(1024 * 1024, '\0')); }, kOneMiBTooLarge},
        {"1 MiB of words", [](const QString& page) { writeFile(page, repeated("lorem ipsum dolor ", 1024 * 1024)); },
         kOneMiBTooLarge},
        {"tables 5 deep", [](const QString& page) { writeFile(page, nestedTables(5)); },
         "The page has tables within tables more than 4 deep, which the window cannot lay out quickly."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HelpWindow help;
        const QString page = help.dir.filePath("Treewright.htm");
        c.make(page);
        const QFileInfo before(page);
        help.window.Form_Load();
        EXPECT_EQ(help.browser()->toPlainText(), QStringLiteral("The help page is missing\n"
                                                                "Treewright looks for its help page in the file\n"
                                                                "%1\n%2\n"
                                                                "The file is placed there when the program is built or "
                                                                "installed. Build or install the program again to restore it.")
                                                     .arg(page, c.reason));
        help.window.show();
        help.window.close();
        EXPECT_FALSE(help.window.isVisible());
        EXPECT_TRUE(help.prompts.messages.isEmpty());
        const QFileInfo after(page);
        EXPECT_EQ(after.exists(), before.exists());
        EXPECT_EQ(after.size(), before.size());
        EXPECT_EQ(QDir(help.dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).size(),
                  before.exists() ? 1 : 0);
    }
}

// Pages as costly to lay out as a page within the bound can be: each is shown, laid out whole.
TEST(frmDetails, APageWithinTheBoundIsShownHoweverItIsMadeUp)
{
    const struct {
        const char* what;
        QByteArray html;
        QString shows;
    } cases[] = {
        {"one word", QByteArray(32 * 1024, 'x'), QString(32 * 1024, 'x')},
        {"NULs", QByteArray(32 * 1024, '\0'), QString()},
        {"words", repeated("lorem ipsum dolor ", 32 * 1024), "lorem ipsum dolor"},
        {"a word in a table cell", "<table><tr><td>" + QByteArray(32 * 1024 - 15, 'x'), QString(32 * 1024 - 15, 'x')},
        {"tables 4 deep", nestedTables(4), "inside"},
        {"many tables 4 deep", repeated(nestedTables(4), 32 * 1024), "inside"},
        {"a large table", "<table>" + repeated("<tr><td>cell<td>cell</tr>", 32 * 1024 - 7), "cell"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HelpWindow help;
        ASSERT_LE(c.html.size(), 32 * 1024);
        help.writePage(c.html);
        help.window.Form_Load();
        help.window.show();
        EXPECT_GT(help.browser()->document()->size().height(), 0);
        const QString text = help.browser()->toPlainText();
        EXPECT_FALSE(text.startsWith("The help page is missing"));
        EXPECT_TRUE(text.contains(c.shows));
        help.window.close();
        EXPECT_TRUE(help.prompts.messages.isEmpty());
    }
}

// What the page names is read like the page, a regular file within the bound, and its links lead
// within the page only: no picture, style sheet or link can hold the window on a pipe.
TEST(frmDetails, NothingThePageNamesIsReadWholeOrWaitedOn)
{
    HelpWindow help;
    const QString pipe = help.dir.filePath("pipe");
    ASSERT_EQ(mkfifo(pipe.toLocal8Bit().constData(), 0600), 0);
    writeFile(help.dir.filePath("large.png"), QByteArray(4 * 1024 * 1024, 'x'));
    help.writePage("<html><head><link rel=stylesheet href=pipe></head><body><img src=pipe><img src=large.png>"
                   "<p><a href=pipe>elsewhere</a></p>"
                   + QByteArray("<p>line</p>").repeated(300) + "<a name=end>end</a></body></html>");
    help.window.Form_Load();
    help.window.show();
    QApplication::processEvents();
    const QString text = help.browser()->toPlainText();
    EXPECT_TRUE(text.contains("elsewhere"));
    emit help.browser()->anchorClicked(QUrl::fromLocalFile(pipe));
    EXPECT_EQ(help.browser()->toPlainText(), text);
    EXPECT_EQ(help.browser()->verticalScrollBar()->value(), 0);
    emit help.browser()->anchorClicked(QUrl("#end"));
    EXPECT_GT(help.browser()->verticalScrollBar()->value(), 0);
    EXPECT_TRUE(help.prompts.messages.isEmpty());
}

// A picture is decoded only when what it decodes to is known beforehand and within the bound,
// whatever its bytes: a small file may stand for a huge picture, and a picture of a fair size may be
// a larger file than a page. A drawing (SVG) costs its drawing, whatever its size, and a GIF's frame
// may be larger than the screen its header gives: only a PNG, known by its content, is decoded, and
// only the rows its header declares: one whose pixels go on past them is left out, one with text
// chunks is shown without them. One left out is left out however often and by whatever name the
// page names it, also by a full path, by which the text layout would otherwise read the file itself.
TEST(frmDetails, APictureIsShownOnlyWhenWhatItDecodesToIsKnownAndWithinTheBound)
{
    HelpWindow help;
    writeFile(help.dir.filePath("endless.png"), pngfiles::black16({}, pngfiles::zerosStream(64)));
    writeFile(help.dir.filePath("texts.png"), pngfiles::black16(QList<QByteArray>(4, pngfiles::compressedText(7'900'000))));
    ASSERT_TRUE(plain(3000).save(help.dir.filePath("huge.png")));
    const QImage fair = noisy(160);
    ASSERT_TRUE(fair.save(help.dir.filePath("noisy.png")));
    ASSERT_LT(QFileInfo(help.dir.filePath("huge.png")).size(), 32 * 1024);
    ASSERT_GT(QFileInfo(help.dir.filePath("noisy.png")).size(), 43 * 1000);
    writeFile(help.dir.filePath("drawing.svg"), "<svg xmlns='http://www.w3.org/2000/svg' width='64' height='64'>"
                                                "<path d='M0 0L64 0L0 64Z'/></svg>");
    writeFile(help.dir.filePath("lying.gif"), lyingGif());
    writeFile(help.dir.filePath("png.gif"), png(fair));
    QStringList names = {"huge.png", help.dir.filePath("huge.png")};
    for (int i = 0; i < 50; ++i)
        names << "huge.png";
    names << "noisy.png"
          << "drawing.svg"
          << "lying.gif"
          << "png.gif"
          << "endless.png"
          << "texts.png";
    help.writePage(pageNaming(names));
    help.window.Form_Load();
    help.window.show();
    QApplication::processEvents();

    QTextDocument* page = help.browser()->document();
    const ShownPictures shown = shownPictures(page, {"huge.png", help.dir.filePath("huge.png"), "noisy.png", "drawing.svg",
                                                     "lying.gif", "png.gif", "endless.png", "texts.png"});
    EXPECT_EQ(shown.leftOut, QStringList({"huge.png", help.dir.filePath("huge.png"), "drawing.svg", "lying.gif", "endless.png"}));
    EXPECT_LT(page->size().height(), 3000);
    EXPECT_EQ(page->resource(QTextDocument::ImageResource, QUrl("noisy.png")).value<QImage>(), fair);
    EXPECT_EQ(page->resource(QTextDocument::ImageResource, QUrl("png.gif")).value<QImage>(), fair);
    const QImage texts = page->resource(QTextDocument::ImageResource, QUrl("texts.png")).value<QImage>();
    EXPECT_EQ(texts.size(), QSize(16, 16));
    EXPECT_EQ(texts.pixel(15, 15), qRgb(0, 0, 0));
    EXPECT_TRUE(texts.textKeys().isEmpty());
    EXPECT_TRUE(help.prompts.messages.isEmpty());
}

// However the page names a picture (a query, a fragment, a link to the file, its full path), the
// file is read and decoded once: a page naming it 1,300 times takes what the picture takes once.
TEST(frmDetails, APictureIsReadAndDecodedOnceHoweverThePageNamesIt)
{
    HelpWindow help;
    ASSERT_TRUE(plain(256).save(help.dir.filePath("pic.png")));
    ASSERT_TRUE(QFile::link(help.dir.filePath("pic.png"), help.dir.filePath("link.png")));
    ASSERT_EQ(::link(QFile::encodeName(help.dir.filePath("pic.png")).constData(),
                     QFile::encodeName(help.dir.filePath("hard.png")).constData()),
              0);
    QStringList names = {"pic.png", "pic.png#top", "link.png", "hard.png", help.dir.filePath("pic.png") + "?full"};
    for (int i = 1; names.size() < 1300; ++i)
        names << QStringLiteral("pic.png?%1").arg(i);
    const QByteArray html = pageNaming(names);
    ASSERT_LE(html.size(), 32 * 1024);
    help.writePage(html);
    help.window.Form_Load();
    help.window.show();

    const ShownPictures shown = shownPictures(help.browser()->document(), names);
    EXPECT_TRUE(shown.leftOut.isEmpty()) << shown.leftOut.size();
    EXPECT_EQ(shown.pictures.size(), 1);
    EXPECT_EQ(shown.decodedBytes, 256 * 256 * 4);
}

// A page's pictures share one budget of 64 MiB decoded, however many files it names: once it is
// spent, the pictures after are left out as one over the bound is.
TEST(frmDetails, APagesPicturesTogetherStayWithinOneBudget)
{
    HelpWindow help;
    const QByteArray picture = png(plain(1024)); // 4 MiB decoded
    QStringList names;
    for (int i = 0; i < 50; ++i) {
        names << QStringLiteral("p%1.png").arg(i);
        writeFile(help.dir.filePath(names.last()), picture);
    }
    help.writePage(pageNaming(names));
    help.window.Form_Load();
    help.window.show();

    const ShownPictures shown = shownPictures(help.browser()->document(), names);
    EXPECT_EQ(shown.pictures.size(), 16);
    EXPECT_EQ(shown.decodedBytes, 64 * 1024 * 1024);
    EXPECT_EQ(shown.leftOut, names.mid(16));
}

// What reading a picture takes is bounded by its header, not by what its chunks inflate to: a page
// of pictures of 16 x 16 pixels, each with compressed texts of 126 MB in all, takes no memory worth
// the name, and one whose pixels go on for gigabytes is left out after its rows.
TEST(frmDetails, APicturesTextsAndExcessPixelsAreNeverInflated)
{
    HelpWindow help;
    const QByteArray texts = pngfiles::black16(QList<QByteArray>(16, pngfiles::compressedText(7'900'000)));
    const QByteArray endless = pngfiles::black16({}, pngfiles::zerosStream(1024));
    ASSERT_LT(texts.size() + endless.size(), 4 * 1024 * 1024);
    QStringList names;
    for (int i = 0; i < 3; ++i) {
        names << QStringLiteral("texts%1.png").arg(i) << QStringLiteral("endless%1.png").arg(i);
        writeFile(help.dir.filePath(names[names.size() - 2]), texts);
        writeFile(help.dir.filePath(names.last()), endless);
    }
    help.writePage(pageNaming(names));
    // The peak from here on, measured from what is resident now.
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    ASSERT_TRUE(clear.open(QIODevice::WriteOnly));
    clear.write("5");
    clear.close();
    const qint64 resident = memoryKiB("VmRSS");
    help.window.Form_Load();
    help.window.show();
    const ShownPictures shown = shownPictures(help.browser()->document(), names);
    EXPECT_LT(memoryKiB("VmHWM") - resident, 32 * 1024);
    EXPECT_EQ(shown.pictures.size(), 3);
    EXPECT_EQ(shown.leftOut, QStringList({"endless0.png", "endless1.png", "endless2.png"}));
}

TEST(frmDetails, TheWindowKeepsItsSmallestSizeAndTheBrowserFillsItLessTheMargins)
{
    HelpWindow help;
    help.window.show();
    for (const QSize size : {QSize(20, 20), QSize(900, 700)}) {
        help.window.resize(size);
        QApplication::processEvents();
        const double width = help.window.outerWidthTwips();
        const double height = help.window.outerHeightTwips();
        EXPECT_GE(width, 2500 - 15);
        EXPECT_GE(height, 2400 - 15);
        const QRect placed = Twips::toPixels(100, 1, width - 200, height - 400, &help.window);
        EXPECT_EQ(help.browser()->geometry(), placed) << size.width();
    }
}

TEST(frmDetails, TheProgramsOwnHelpPageReads)
{
    HelpWindow help;
    QFile page(TW_HELP_PAGE);
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    help.writePage(page.readAll());
    help.window.Form_Load();
    EXPECT_EQ(help.browser()->documentTitle(), "Treewright Help");
    const QString text = help.browser()->toPlainText();
    for (const char* heading : {"The tree", "The property pane", "Changing where a link leads", "The change log"})
        EXPECT_TRUE(text.contains(heading)) << heading;
    // Its table of contents leads within the page.
    help.window.show();
    help.browser()->setSource(QUrl("#changelog"));
    EXPECT_GT(help.browser()->verticalScrollBar()->value(), 0);
    EXPECT_EQ(help.browser()->toPlainText(), text);
}

} // namespace
