// Times the opening of the help window (read, parse, show, laid out whole) on pages that are hard
// to lay out or name pictures that are costly to decode, against the opening on the program's own
// help page in the same run, with the window thread's CPU time and how far the process's peak
// memory grew while it opened (the largest of the runs). Each should open in well under a second,
// shown or refused with its reason, and no page's pictures should take more memory than the
// window's budget for a page's pictures.
//   help_page_bench [RUNS] [WORDS]   (each page is opened RUNS times, 3 by default, the median is
//                                     printed; with WORDS, only the pages whose description holds them)
#include "Median.h"
#include "environment/PngFiles.h"
#include "environment/frmDetails.h"
#include "fixtures/ProcessMemory.h"
#include "widgets/QtUserPrompts.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTextDocument>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <malloc.h>
#include <utility>
#include <vector>

namespace {

constexpr qsizetype kMiB = 1024 * 1024;
constexpr qsizetype kBound = 32 * 1024;

QByteArray repeated(const QByteArray& text, qsizetype size)
{
    return text.repeated(size / text.size() + 1).left(size);
}

// The same opening tag over and over, to the size.
QByteArray nested(const QByteArray& tag, qsizetype size)
{
    return tag.repeated(size / tag.size());
}

QByteArray nestedTables(int levels)
{
    return QByteArray("<table border=1><tr><td>").repeated(levels) + "x" + QByteArray("</td></tr></table>").repeated(levels);
}

double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

QByteArray png(const QImage& picture)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return bytes;
}

QByteArray noise(int width, int height)
{
    QImage picture(width, height, QImage::Format_RGB32);
    quint32 seed = 1;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, seed = seed * 1664525u + 1013904223u);
    return png(picture);
}

QByteArray plain(int width, int height)
{
    QImage picture(width, height, QImage::Format_Mono);
    picture.fill(0);
    return png(picture);
}

// Opaque but for its last pixel, which only a look at every pixel finds.
QByteArray almostOpaque(int side)
{
    QImage picture(side, side, QImage::Format_ARGB32);
    picture.fill(Qt::white);
    picture.setPixel(side - 1, side - 1, 0);
    return png(picture);
}

// `count` names of one picture, each with a query of its own.
QByteArray namedWithQueries(const QByteArray& picture, int count)
{
    QByteArray html;
    for (int i = 1; i <= count; ++i)
        html += "<img src=" + picture + "?" + QByteArray::number(i) + ">";
    return html;
}

// Half-transparent triangles of up to 512 pixels a side in many colours on a drawing of 2048 x 2048.
QByteArray heavySvg(int paths)
{
    QByteArray svg = "<svg xmlns='http://www.w3.org/2000/svg' width='2048' height='2048'>\n";
    quint32 seed = 1;
    const auto next = [&seed](int range) { return int((seed = seed * 1664525u + 1013904223u) >> 8) % range; };
    for (int i = 0; i < paths; ++i) {
        const int x = next(1536);
        const int y = next(1536);
        svg += QStringLiteral("<path d='M%1 %2L%3 %4L%5 %6Z' fill='#%7' fill-opacity='0.5'/>\n")
                   .arg(x)
                   .arg(y)
                   .arg(x + next(512))
                   .arg(y + next(512))
                   .arg(x + next(512))
                   .arg(y + next(512))
                   .arg(next(1 << 24), 6, 16, QLatin1Char('0'))
                   .toLatin1();
    }
    return svg + "</svg>\n";
}

// A GIF whose header gives a screen of 16 x 16 and whose one frame is 65,535 x 65,535 pixels of
// one colour, coded in full: a decoder that keeps to the frame walks four billion pixels.
QByteArray lyingGif()
{
    constexpr int kSide = 65535;
    QByteArray gif = "GIF89a";
    const auto word = [&gif](int value) { gif.append(char(value & 0xff)).append(char(value >> 8)); };
    word(16);
    word(16);
    gif.append("\x80\0\0\0\0\0\xff\xff\xff", 9); // a table of two colours
    gif.append(',');
    word(0);
    word(0);
    word(kSide);
    word(kSide);
    gif.append('\0');
    gif.append('\x02'); // codes of 3 bits to begin with: 4 clears the table, 5 ends, new codes from 6
    QByteArray codes;
    quint32 pending = 0;
    int pendingBits = 0;
    const auto put = [&](int code, int bits) {
        pending |= quint32(code) << pendingBits;
        for (pendingBits += bits; pendingBits >= 8; pendingBits -= 8, pending >>= 8)
            codes.append(char(pending & 0xff));
    };
    int width = 3;
    put(4, width);
    put(0, width);
    // Each code after the first is a run one pixel longer than the last, until the table is full.
    qint64 left = qint64(kSide) * kSide - 1;
    for (int nextCode = 6; left > 0;) {
        int code = std::min(nextCode, 4095);
        qint64 run = code - 4;
        if (run > left) {
            run = left;
            code = run == 1 ? 0 : int(run) + 4;
        }
        put(code, width);
        left -= run;
        if (nextCode < 4096 && ++nextCode == 1 << width && width < 12)
            ++width;
    }
    put(5, width);
    if (pendingBits > 0)
        codes.append(char(pending & 0xff));
    for (qsizetype at = 0; at < codes.size(); at += 255) {
        const QByteArray block = codes.mid(at, 255);
        gif.append(char(block.size())).append(block);
    }
    return gif + QByteArray("\0;", 2);
}

// From here on the peak is measured from the memory resident now, the memory freed before handed
// back, so that an opening that reuses what the last one freed still counts what it takes.
void resetPeakMemory()
{
    malloc_trim(0);
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// One opening as the Help menu makes it, laid out whole as scrolling to the end would; in ms,
// the window thread's CPU time in `cpuMs` and how far the peak memory grew in `growthMiB`.
double openingMs(const QString& folder, bool* shown, double* cpuMs, double* growthMiB)
{
    QtUserPrompts prompts;
    resetPeakMemory();
    const qint64 residentKiB = memoryKiB("VmRSS");
    QElapsedTimer timer;
    const double cpuStart = threadCpuMs();
    timer.start();
    frmDetails help{ProgramFolder(folder), prompts};
    help.Form_Load();
    help.show();
    auto* browser = help.findChild<QTextBrowser*>(QStringLiteral("browserHelp"));
    browser->document()->size();
    QApplication::processEvents();
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    *cpuMs = threadCpuMs() - cpuStart;
    *growthMiB = double(memoryKiB("VmHWM") - residentKiB) / 1024;
    *shown = !browser->toPlainText().startsWith(QStringLiteral("The help page is missing"));
    help.close();
    return ms;
}

struct Page {
    const char* what;
    QByteArray html;
    QList<std::pair<QString, QByteArray>> files = {}; // written beside the page
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    frmDetails::limitPictureDecoding(); // as the program does at start-up
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const QByteArray only = argc > 2 ? QByteArray(argv[2]) : QByteArray();

    QFile own(ProgramFolder::fromEnvironment().file(frmDetails::helpPageName()));
    if (!own.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "the program's own help page is not beside the program: %s\n", qPrintable(own.fileName()));
        return 1;
    }
    const QByteArray wide = plain(2048, 2048);
    Page fifty{"fifty files of 2048 x 2048 pictures", {}};
    for (int i = 0; i < 50; ++i) {
        fifty.html += "<img src=p" + QByteArray::number(i) + ".png>";
        fifty.files.append({QStringLiteral("p%1.png").arg(i), wide});
    }
    // 16 x 16 pixels whose one pixel chunk inflates to gigabytes of zeros, as much as a file within
    // the bound of 4 MiB holds; and 400 compressed texts of 7.9 MB each.
    const QByteArray endless = pngfiles::black16({}, pngfiles::zerosStream(4040));
    const QByteArray texts = pngfiles::black16(QList<QByteArray>(400, pngfiles::compressedText(7'900'000)));
    Page sixteen{"sixteen files of that picture", {}};
    for (int i = 0; i < 16; ++i) {
        sixteen.html += "<img src=e" + QByteArray::number(i) + ".png>";
        sixteen.files.append({QStringLiteral("e%1.png").arg(i), endless});
    }
    const Page pages[] = {
        {"the program's own page (reference)", own.readAll()},
        {"1 MiB of one word", QByteArray(kMiB, 'x')},
        {"1 MiB of NULs", QByteArray(kMiB, '\0')},
        {"1 MiB of words", repeated("lorem ipsum dolor sit amet ", kMiB)},
        {"32 KiB of one word", QByteArray(kBound, 'x')},
        {"32 KiB of NULs", QByteArray(kBound, '\0')},
        {"32 KiB of words", repeated("lorem ipsum dolor sit amet ", kBound)},
        {"32 KiB: a word in a table cell", "<table><tr><td>" + QByteArray(kBound - 15, 'x')},
        {"32 KiB: <b> in <b>", nested("<b>", kBound)},
        {"32 KiB: <ul><li> in <ul><li>", nested("<ul><li>", kBound)},
        {"32 KiB: <div> in <div>", nested("<div>", kBound)},
        {"32 KiB: tables 4 deep, over and over", repeated(nestedTables(4), kBound)},
        {"32 KiB: tables 5 deep, over and over", repeated(nestedTables(5), kBound)},
        {"32 KiB: tables in tables", nested("<table><tr><td>", kBound)},
        {"32 KiB: a table of 2 columns", "<table>" + repeated("<tr><td>cell<td>cell</tr>", kBound - 7)},
        {"32 KiB: a table of 1 row", "<table><tr>" + repeated("<td>a", kBound - 11)},
        {"a 3000 x 3000 picture (26 KB) named 50 times",
         QByteArray("<img src=p.png>").repeated(50),
         {{"p.png", plain(3000, 3000)}}},
        {"a 2048 x 2048 picture named 50 times", QByteArray("<img src=p.png>").repeated(50), {{"p.png", wide}}},
        {"a 200 x 200 picture (160 KB) named 50 times", QByteArray("<img src=p.png>").repeated(50), {{"p.png", noise(200, 200)}}},
        {"a 2048 x 2048 picture named 1,300 times by query", namedWithQueries("p.png", 1300), {{"p.png", wide}}},
        {"the same, opaque but for its last pixel", namedWithQueries("p.png", 1300), {{"p.png", almostOpaque(2048)}}},
        fifty,
        {"an SVG of 40,000 paths", "<img src=p.svg>", {{"p.svg", heavySvg(40000)}}},
        {"a GIF of 16 x 16 with a frame of 65,535 x 65,535", "<img src=p.gif>", {{"p.gif", lyingGif()}}},
        {"a 16 x 16 PNG whose pixels inflate to 4.2 GB", "<img src=p.png>", {{"p.png", endless}}},
        sixteen,
        {"a 16 x 16 PNG with 400 texts of 7.9 MB", "<img src=p.png>", {{"p.png", texts}}},
    };
    std::printf("opening the help window, median of %d (the reference's ratio is 1), and the largest growth of\n"
                "the peak memory, against the %lld MiB a page's pictures may take\n",
                runs, frmDetails::pagePictureBudget() / kMiB);
    double reference = 0;
    for (const Page& page : pages) {
        if (reference != 0 && !QByteArray(page.what).contains(only))
            continue;
        QTemporaryDir folder;
        auto files = page.files;
        files.append({frmDetails::helpPageName(), page.html});
        for (const auto& [name, bytes] : files) {
            QFile file(folder.filePath(name));
            if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
                return 1;
            }
        }
        std::vector<double> times;
        std::vector<double> cpuTimes;
        double growthMiB = 0;
        bool shown = false;
        for (int r = 0; r < runs; ++r) {
            double cpuMs = 0;
            double growth = 0;
            times.push_back(openingMs(folder.path(), &shown, &cpuMs, &growth));
            cpuTimes.push_back(cpuMs);
            growthMiB = std::max(growthMiB, growth);
        }
        const double ms = bench::median(times);
        if (reference == 0)
            reference = ms;
        std::printf("%-50s %9.1f ms %8.1fx %9.1f ms CPU %7.1f MiB  %s\n", page.what, ms, ms / reference, bench::median(cpuTimes),
                    growthMiB, shown ? "shown" : "refused");
    }
    return 0;
}
