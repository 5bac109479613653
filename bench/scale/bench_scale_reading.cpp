// What the weighing screen shows and would take from indicators on a noisy line: indicator
// formats at 10 frames a second (each frame a burst of its own, cut into receive chunks as the
// serial driver delivers them), a share of the frames damaged, each damage lasting one to three
// frames, or two or three and coming back alike after one clean frame ("x2"). Per format and
// damage: the windows read, the windows after which the display showed a weight the indicator
// never sent, those after which a take would have got one, and the share of windows with the
// indicator's weight on display. Then loads that move (a truck driving off, a step) and the
// first reading of a clean line.
#include "tests/testkit/boxes.h"
#include "tests/testkit/fakeserial.h"
#include "tests/testkit/indicatorconfig.h"
#include "tools/indicator-sim/indicatorframe.h"
#include "tools/indicator-sim/linedamage.h"
#include "tools/indicator-sim/weightprofile.h"
#include "weylan/core/dmpas.h"
#include "weylan/weighing/scalereader.h"

#include <QCoreApplication>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {
struct Format {
    const char* name;
    IndicatorFormat f;
    double weight;
};

IndicatorFormat ascii(int start, int space, int valid, int length, int end, bool serial = true, int decimals = 0)
{
    IndicatorFormat f;
    f.startTag = std::uint8_t(start);
    f.spaceNumber = space;
    f.validNumber = valid;
    f.frameLength = length;
    f.endByte = end;
    f.serial = serial;
    f.decimals = decimals;
    return f;
}

IndicatorFormat bcd(int start, int space, int valid, int length, int end)
{
    IndicatorFormat f = ascii(start, space, valid, length, end);
    f.storeFormat = 1;
    return f;
}

const std::vector<Format>& formats()
{
    static const std::vector<Format> list = {
        {"ASCII 8 B '=' reversed", ascii('=', 0, 7, 0, -1, false), 32500},
        {"ASCII 9 B CR", ascii(2, 1, 6, 0, 0x0D, true, 3), 12.34},
        {"ASCII 12 B ETX", ascii(2, 1, 6, 12, 0x03), 32500},
        {"ASCII 13 B CR", ascii(2, 1, 7, 13, 0x0D), 32500},
        {"ASCII 18 B status, tare", ascii(2, 3, 6, 18, 0x0D), 32500},
        {"BCD 5 B FFh", bcd(0xFF, 1, 3, 0, -1), 32500},
        {"BCD 8 B 02h", bcd(2, 0, 3, 8, 0x0D), 32500},
        {"BCD 18 B 02h", bcd(2, 2, 4, 18, 0x0D), 32500},
    };
    return list;
}

QString readingOf(const IndicatorFormat& f, double weight)
{
    return ScaleFrames::ReadingOf(IndicatorFrames::weightText(f, weight), true, f.decimals).value_or(QString());
}

struct Tally {
    long long windows = 0, wrongShown = 0, wrongTaken = 0, right = 0;
    long long staleShown = 0, staleTaken = 0, movingTaken = 0;
    double worstAge = 0;
    std::vector<int> firstFrames;
    std::vector<double> firstMs; // after the first frame was whole: 9600 baud, read interval 50 ms
    void add(const Tally& t)
    {
        windows += t.windows;
        wrongShown += t.wrongShown;
        wrongTaken += t.wrongTaken;
        right += t.right;
        staleShown += t.staleShown;
        staleTaken += t.staleTaken;
        movingTaken += t.movingTaken;
        worstAge = std::max(worstAge, t.worstAge);
        firstFrames.insert(firstFrames.end(), t.firstFrames.begin(), t.firstFrames.end());
        firstMs.insert(firstMs.end(), t.firstMs.begin(), t.firstMs.end());
    }
};

// One run: `frames` frames of `profile` at 10 a second through a damaging line into a reader.
// A weight on display is wrong when the indicator never sent it; it is stale when it sent it
// last more than a second before.
Tally run(const Format& fmt, const WeightProfile& profile, const QList<LineDamage>& kinds, double rate, int repeat,
          int frames, unsigned seed, bool twice = false)
{
    const QDateTime t0(QDate(2024, 3, 15), QTime(9, 0));
    PinnedClock clock(t0);
    TjlNodeStruct config = IndicatorConfig(fmt.f);
    ScaleFrameState state;
    FakeSerialChannel port;
    SerialSettings line;
    line.readIntervalMs = 50;
    port.open(line);
    ScaleReader reader(1, state, config);
    reader.setPort(&port);
    // where in its frame the chunk being read is: a short last chunk comes after the read
    // interval
    int frameBytes = 0, taken = 0, k = 0;
    QObject counter;
    QObject::connect(&port, &SerialChannel::received, &counter, [&](const QByteArray& c) { taken += int(c.size()); });
    const auto delay = [&] {
        const int upTo = std::min(taken + 8, frameBytes);
        return upTo * 10000.0 / 9600 + (upTo == frameBytes && frameBytes % 8 ? line.readIntervalMs : 0);
    };
    QString shown;
    double firstMs = -1;
    reader.setDisplay([&](const QString& r) {
        if (firstMs < 0 && !r.isEmpty())
            firstMs = 100.0 * k + delay() - frameBytes * 10000.0 / 9600;
        shown = r;
    });
    DamagingLine noisy(kinds, rate, repeat, seed);
    if (twice)
        noisy.setRecurring(1);
    std::mt19937 random(seed);
    QHash<QString, int> lastSent; // reading -> the last frame that sent it
    QString lastRead;             // the newest weight a window read of the ones sent
    const FrameFormat format = FrameFormat::of(config.Ports[1], config.Ports[1].Decimal);
    Tally t;
    qint64 windows = 0;
    bool first = false;
    for (k = 0; k < frames; ++k) {
        const double w = profile.at(k / 10.0, random);
        const QString truth = readingOf(fmt.f, w);
        lastSent[truth] = k;
        clock.set(t0.addMSecs(100LL * k));
        const QByteArray sent = noisy.pass(fmt.f, IndicatorFrames::frame(fmt.f, w));
        frameBytes = int(sent.size());
        taken = 0;
        port.deliverStream(sent);
        if (reader.windowCount() == windows)
            continue;
        windows = reader.windowCount();
        ++t.windows;
        for (const ScaleFrames::FrameRead& fr : ScaleFrames::ReadWindow(state.FrameWindow, state.FrameFilled, format, state.Layout).frames)
            if (lastSent.contains(fr.reading))
                lastRead = fr.reading;
        if (!first && shown == truth) {
            first = true;
            t.firstFrames.push_back(k + 1);
            t.firstMs.push_back(firstMs);
        }
        if (shown == truth)
            ++t.right;
        const std::optional<double> take = reader.freshWeight();
        if (!shown.isEmpty()) {
            const auto it = lastSent.constFind(shown);
            if (it == lastSent.constEnd()) {
                ++t.wrongShown;
            } else {
                const double age = (k - it.value()) / 10.0;
                t.worstAge = std::max(t.worstAge, age);
                if (age > 1.0)
                    ++t.staleShown;
            }
        }
        if (take) {
            const QString taken = QString::fromLatin1(QByteArray::number(*take, 'f', fmt.f.decimals));
            const auto it = lastSent.constFind(taken);
            if (it == lastSent.constEnd())
                ++t.wrongTaken;
            else if (taken != lastRead && lastSent.value(lastRead) > it.value())
                ++t.staleTaken;
            // while the load moves: a weight the indicator sent before the last two frames
            if (profile.kind == WeightProfile::Kind::Ramp && k / 10.0 < profile.rampStart + profile.rampSeconds
                && it != lastSent.constEnd() && it.value() < k - 1)
                ++t.movingTaken;
        }
    }
    return t;
}

QList<LineDamage> allKinds(const IndicatorFormat& f)
{
    QList<LineDamage> kinds{LineDamage::DropByte, LineDamage::StartInGap, LineDamage::StartBefore, LineDamage::StartInside,
                            LineDamage::SwapDigits};
    if (f.storeFormat == 0)
        kinds << LineDamage::DigitBlank << LineDamage::DigitNul << LineDamage::DigitPoint << LineDamage::Letters;
    return kinds;
}
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int frames = 3000;
    const unsigned seeds = 4;

    std::printf("Constant weight, all damage kinds, %d frames x %u runs per row, 10 frames/s\n", frames, seeds);
    std::printf("%-26s %5s %6s %9s %9s %9s %9s\n", "format", "rate", "repeat", "windows", "wrong", "wrong", "right");
    std::printf("%-26s %5s %6s %9s %9s %9s %9s\n", "", "", "", "", "shown", "taken", "shown %");
    Tally total[2];
    for (const Format& fmt : formats()) {
        WeightProfile constant;
        constant.weight = fmt.weight;
        for (int r = 0; r < 2; ++r) {
            const double rate = r == 0 ? 0.1 : 0.3;
            // 1 to 3 frames alike; then 2 and 3 twice (back after one clean frame)
            for (int variant = 1; variant <= 5; ++variant) {
                const int repeat = variant <= 3 ? variant : variant - 2;
                const bool twice = variant > 3;
                Tally row;
                for (unsigned s = 1; s <= seeds; ++s)
                    row.add(run(fmt, constant, allKinds(fmt.f), rate, repeat, frames, s * 7919 + unsigned(variant), twice));
                total[r].add(row);
                std::printf("%-26s %5.2f %4d%-2s %9lld %9lld %9lld %8.1f%%\n", fmt.name, rate, repeat, twice ? "x2" : "", row.windows,
                            row.wrongShown, row.wrongTaken, 100.0 * double(row.right) / double(std::max(row.windows, 1LL)));
            }
        }
    }
    for (int r = 0; r < 2; ++r)
        std::printf("all formats at %.0f %%: %lld windows, %lld wrong shown, %lld wrong taken, %.2f %% right on display\n",
                    r == 0 ? 10.0 : 30.0, total[r].windows, total[r].wrongShown, total[r].wrongTaken,
                    100.0 * double(total[r].right) / double(std::max(total[r].windows, 1LL)));

    std::printf("\nA truck standing 3 s, then driving off (35730 to 0 in 6 s), then 0, 10 frames/s\n");
    std::printf("%-26s %5s %9s %9s %9s %9s %9s\n", "format", "rate", "windows", "wrong", "older 1s", "worst age", "taken");
    std::printf("%-26s %5s %9s %9s %9s %9s %9s\n", "", "", "", "shown", "shown", "s", "older (2)");
    for (const Format& fmt : formats()) {
        WeightProfile ramp;
        ramp.kind = WeightProfile::Kind::Ramp;
        ramp.weight = fmt.f.decimals ? 35.73 : 35730;
        ramp.to = 0;
        ramp.rampSeconds = 6;
        ramp.rampStart = 3;
        for (double rate : {0.0, 0.3}) {
            Tally row;
            for (unsigned s = 1; s <= seeds; ++s)
                row.add(run(fmt, ramp, allKinds(fmt.f), rate, 2, 130, s));
            std::printf("%-26s %5.2f %9lld %9lld %9lld %9.1f %9lld\n", fmt.name, rate, row.windows, row.wrongShown, row.staleShown,
                        row.worstAge, row.movingTaken);
        }
    }

    std::printf("(2) takes while the load moves of a weight sent before the last two frames\n");
    std::printf("\nSteps (0, then the weight, then half of it, 3 s each), 10 frames/s, 30 %% damaged, repeat 2\n");
    std::printf("%-26s %9s %9s %9s %9s\n", "format", "windows", "wrong", "stale", "stale");
    std::printf("%-26s %9s %9s %9s %9s\n", "", "", "shown", "shown", "taken (1)");
    for (const Format& fmt : formats()) {
        WeightProfile steps;
        steps.kind = WeightProfile::Kind::Steps;
        steps.steps = {0, fmt.weight, fmt.weight / 2};
        steps.holdSeconds = 3;
        Tally row;
        for (unsigned s = 1; s <= seeds; ++s)
            row.add(run(fmt, steps, allKinds(fmt.f), 0.3, 2, 90, s));
        std::printf("%-26s %9lld %9lld %9lld %9lld\n", fmt.name, row.windows, row.wrongShown, row.staleShown, row.staleTaken);
    }

    std::printf("(1) a take that gives an older weight than the newest one a window read\n");
    std::printf("\nFirst reading of a clean line: frames sent until the weight is on display (10 frames/s, 9600 baud, read interval 50 ms)\n");
    for (const Format& fmt : formats()) {
        WeightProfile constant;
        constant.weight = fmt.weight;
        const Tally t = run(fmt, constant, {}, 0, 1, 60, 1);
        std::printf("%-26s %s\n", fmt.name,
                    t.firstFrames.empty() ? "never" : qPrintable(QStringLiteral("frame %1 (%2 ms after the first frame was whole)")
                                                                     .arg(t.firstFrames.front())
                                                                     .arg(t.firstMs.front(), 0, 'f', 0)));
    }

    // What a clean line's quick first reading costs on a damaged one: a damage alike on exactly
    // the first three frames the reader sees is read as the indicator's weight.
    const int openings = 1000;
    std::printf("\nOpenings of a line 30 %% damaged, each damage on three frames alike (all kinds): openings whose first\n"
                "reading was a weight the indicator never sent (shown; taken), of %d per format\n", openings);
    for (const Format& fmt : formats()) {
        WeightProfile constant;
        constant.weight = fmt.weight;
        int shown = 0, taken = 0;
        for (int s = 1; s <= openings; ++s) {
            const Tally t = run(fmt, constant, allKinds(fmt.f), 0.3, 3, 20, unsigned(s) * 104729u);
            shown += t.wrongShown > 0;
            taken += t.wrongTaken > 0;
        }
        std::printf("%-26s %4d %4d\n", fmt.name, shown, taken);
    }
    return 0;
}
