// Windows of indicator frames parsed per second on one core, as a multiple of the frames a
// 9600-baud line (8N1, 10 bits a character) can carry per second.
#include "tests/testkit/indicatorconfig.h"
#include "tools/indicator-sim/indicatorframe.h"
#include "weylan/core/dmpas.h"
#include "weylan/weighing/scaleframe.h"
#include "weylan/weighing/scalereader.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <vector>

namespace {
// One row of the printed table: the label shown in the first column and the indicator format its
// frames are built from.
struct Case {
    const char* name;
    IndicatorFormat format;
};

// Gives one 24-byte window for each start offset from 0 to frame.size()-1, so the frame's start
// lands at every position in a window. Eight repeats always leave enough bytes: an 8-byte frame
// gives a 64-byte stream, and its last window starts at 7 and ends at 31.
std::vector<QByteArray> windowsOf(const QByteArray& frame)
{
    const QByteArray stream = frame.repeated(8);
    std::vector<QByteArray> w;
    for (int offset = 0; offset < frame.size(); ++offset)
        w.push_back(stream.mid(offset, 24));
    return w;
}

}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    IndicatorFormat ascii10;
    ascii10.frameLength = 10;
    IndicatorFormat ascii18;
    ascii18.frameLength = 18;
    ascii18.serial = false;
    IndicatorFormat bcd8;
    bcd8.storeFormat = 1;
    bcd8.startTag = 0xFF;
    bcd8.spaceNumber = 0;
    bcd8.validNumber = 3;
    bcd8.frameLength = 8;
    const Case cases[] = {{"ASCII 10 bytes", ascii10}, {"ASCII 18 bytes reversed", ascii18}, {"BCD 8 bytes", bcd8}};

    std::printf("%-26s %8s %14s %14s %10s %10s\n", "frame", "line f/s", "parse win/s", "reader win/s",
                "parse x", "reader x");
    for (const Case& c : cases) {
        const QByteArray frame = IndicatorFrames::frame(c.format, 12.34);
        const std::vector<QByteArray> windows = windowsOf(frame);
        // 8N1 costs 10 bits per byte, so the line carries 9600 / (10 · bytes) frames a second: 96
        // for a 10-byte frame, 120 for an 8-byte one.
        const double lineFrames = 9600.0 / (10.0 * double(frame.size()));
        const TjlNodeStruct config = IndicatorConfig(c.format);
        const FrameFormat f = FrameFormat::of(config.Ports[1], config.Ports[1].Decimal);

        // Each 24-byte window is cut into three 8-byte receive chunks and stored in order, so
        // chunks k, k+1 and k+2 (k a multiple of 3) rebuild one window.
        std::vector<QByteArray> chunks;
        for (const QByteArray& w : windows)
            for (int k = 0; k < 3; ++k)
                chunks.push_back(w.mid(8 * k, 8));

        // the rules alone: assembly, parse, stability count
        ScaleFrameState s;
        long long n = 0, readings = 0;
        QElapsedTimer t;
        t.start();
        // The time is checked only between whole passes over the windows, so a run can go past 1
        // s; the rate below divides by nsecsElapsed, not by 1000 ms.
        while (t.elapsed() < 1000) {
            for (size_t k = 0; k < chunks.size(); k += 3) {
                ScaleFrames::AssembleChunk(s, chunks[k]);
                ScaleFrames::AssembleChunk(s, chunks[k + 1]);
                ScaleFrames::AssembleChunk(s, chunks[k + 2]);
                // Parses whatever assembly left in the window after the three chunks; only windows
                // that give a reading update the stability count and readings.
                if (const auto r = ScaleFrames::ParseWindow(s.FrameWindow, f)) {
                    ScaleFrames::CountStability(s, *r);
                    ++readings;
                }
                ++n;
            }
        }
        // Windows per second, counting every window, whether or not it parsed.
        const double parsePerSec = double(n) * 1e9 / double(t.nsecsElapsed());

        // the whole receive path of the screen: three receive events, display, hook
        ScaleFrameState rs;
        // Uses a fresh state, so nothing the parse-only loop left in s affects the reader's
        // figures.
        ScaleReader reader(1, rs, config);
        QString shown;
        reader.setDisplay([&](const QString& r) { shown = r; });
        // An empty after-window hook, so the hook call is part of the timed path but adds no work.
        reader.setAfterWindow([](int) {});
        long long m = 0;
        t.restart();
        while (t.elapsed() < 1000) {
            for (const QByteArray& ch : chunks)
                reader.receiveData(ch);
            // m counts windows, not chunks: each window was fed as three receiveData calls.
            m += static_cast<long long>(windows.size());
        }
        const double readerPerSec = double(m) * 1e9 / double(t.nsecsElapsed());
        std::printf("%-26s %8.1f %14.0f %14.0f %10.0f %10.0f\n", c.name, lineFrames, parsePerSec, readerPerSec,
                    parsePerSec / lineFrames, readerPerSec / lineFrames);
        // Every frame was built for 12.34, so a working path ends with "12.340" on display; a
        // mismatch is only printed, and main still returns 0.
        if (readings == 0 || shown != QLatin1String("12.340"))
            std::printf("  (unexpected: %lld readings, last shown \"%s\")\n", readings, qPrintable(shown));
    }
    std::printf("x = windows parsed per second / frames a 9600-baud line carries per second\n");
    return 0;
}
