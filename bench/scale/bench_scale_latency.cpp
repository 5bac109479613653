// Delay from the last byte written on a pseudo-terminal to the reading shown (the weight on
// display, read again), against the configured idle gap (read-interval time-out). A burst that
// ends short of a whole window waits for the idle gap; a burst of exactly three chunks does not.
#include "platform/serial/serialport.h"
#include "tests/testkit/indicatorconfig.h"
#include "tools/indicator-sim/indicatorframe.h"
#include "weylan/core/dmpas.h"
#include "weylan/weighing/scalereader.h"
#include "tests/testkit/ptypair.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
double median(std::vector<double> v)
{
    if (v.empty())
        return -1;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    SerialPort::setLogHook([](const QString&, const QString&) {});
    PtyPair pty;
    if (!pty.ok()) {
        std::fprintf(stderr, "no pseudo-terminal pair: %s\n", qPrintable(pty.error()));
        return 1;
    }
    IndicatorFormat f;
    f.frameLength = 10;
    const QByteArray frame = IndicatorFrames::frame(f, 12.34);

    TjlNodeStruct config = IndicatorConfig(f);

    const int rounds = 15;
    std::printf("%8s %22s %12s %22s %12s\n", "gap ms", "burst 20 B: delay ms", "x gap", "burst 24 B: delay ms", "x gap");
    for (int gap : {20, 50, 100, 200}) {
        SerialPort port;
        SerialSettings s;
        s.name = pty.pathB();
        s.baud = 9600;
        s.readIntervalMs = gap;
        if (!port.open(s)) {
            std::fprintf(stderr, "%s\n", qPrintable(port.errorText()));
            return 1;
        }
        ScaleFrameState state;
        ScaleReader reader(1, state, config);
        reader.setPort(&port);
        reader.setNoReadingTimeout(600000);
        QElapsedTimer clock;
        qint64 shownAt = -1;
        QEventLoop loop;
        QObject::connect(&reader, &ScaleReader::readingShown, &loop, [&] {
            shownAt = clock.nsecsElapsed();
            loop.quit();
        });
        auto measure = [&](const QByteArray& burst) {
            std::vector<double> delays;
            for (int k = 0; k < rounds; ++k) {
                ScaleFrames::ClearReceiveState(state);
                shownAt = -1;
                clock.start();
                pty.writeA(burst);
                const qint64 written = clock.nsecsElapsed();
                QTimer::singleShot(gap * 10 + 1000, &loop, &QEventLoop::quit);
                if (shownAt < 0)
                    loop.exec();
                if (shownAt >= 0)
                    delays.push_back(double(shownAt - written) / 1e6);
                // let the line go quiet before the next burst
                QEventLoop pause;
                QTimer::singleShot(gap * 2, &pause, &QEventLoop::quit);
                pause.exec();
            }
            return median(delays);
        };
        // the reader learns the indicator's field and shows its first reading (three windows);
        // from then on each window that gives the reading on display shows it at once
        for (int k = 0; k < 3; ++k) {
            pty.writeA((frame + frame + frame).left(24));
            QEventLoop warm;
            QTimer::singleShot(gap * 2, &warm, &QEventLoop::quit);
            warm.exec();
        }
        const double shortBurst = measure(frame + frame);              // chunks 8, 8 and 4 after the gap
        const double wholeWindow = measure((frame + frame + frame).left(24)); // chunks 8, 8, 8
        const int effective = SerialPort::idleGapFor(s);
        std::printf("%8d %22.2f %12.2f %22.3f %12.3f\n", effective, shortBurst, shortBurst / effective, wholeWindow,
                    wholeWindow / effective);
        port.close();
    }
    std::printf("x gap = median delay from the last byte written to the reading shown / idle gap\n");
    return 0;
}
