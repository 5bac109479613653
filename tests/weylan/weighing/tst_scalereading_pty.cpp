// End to end: the indicator simulator writes frames on one side of a pseudo-terminal pair; the
// weighing screen's port object reads the other side into the scale display.
#include "platform/serial/serialport.h"
#include "weylan/core/dmpas.h"
#include "weylan/weighing/scalereader.h"
#include "weylan/weighing/weighingports.h"
#include "tests/testkit/boxes.h"
#include "tests/testkit/ptypair.h"
#include "tests/testkit/station.h"
#include "tools/indicator-sim/indicatorframe.h"
#include "tools/indicator-sim/linedamage.h"

#include <QProcess>
#include <QtTest>
#include <memory>
#include <random>

namespace {
struct Frame {
    QStringList simArgs;
    int startTag, space, valid, store;
    bool serial;
};

class Simulator {
public:
    Simulator(const QString& device, const QStringList& args)
    {
        m_p.setProgram(QStringLiteral(INDICATOR_SIM));
        m_p.setArguments(QStringList{device} + args);
        m_p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_p.start();
    }
    ~Simulator()
    {
        if (m_p.state() != QProcess::NotRunning) {
            m_p.kill();
            m_p.waitForFinished(3000);
        }
    }
    bool started() { return m_p.waitForStarted(5000); }
    bool finished(int ms) { return m_p.waitForFinished(ms) && m_p.exitCode() == 0; }

private:
    QProcess m_p;
};
}

Q_DECLARE_METATYPE(Frame)
Q_DECLARE_METATYPE(IndicatorFormat)

class TstScaleReadingPty : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void readsTheIndicator_data();
    void readsTheIndicator();
    void stepsResetTheCount();
    void shortBurstIsReadAfterTheIdleGap();
    void lineNoiseNeverShowsAWrongWeight();
    void damagedFramesNeverShowAWrongWeight_data();
    void damagedFramesNeverShowAWrongWeight();
    void repeatedDamageNeverShowsAWrongWeight_data();
    void repeatedDamageNeverShowsAWrongWeight();
    void firstReadingOfACleanLine_data();
    void firstReadingOfACleanLine();
    void movingLoadIsNeverShownOld_data();
    void movingLoadIsNeverShownOld();
    void noNumberEndsWithAnEmptyDisplay();
    void deadPortEmptiesTheDisplay();
    void portThatDoesNotOpenShowsNoWeight();

private:
    WeighingPorts* portsFor(const Frame& f, int timeOutMs);
    PtyPair* m_pty = nullptr;
    TestStation* m_station = nullptr;
    TjlNodeStruct m_config;
};

void TstScaleReadingPty::init()
{
    if (!PtyPair::socatAvailable())
        QSKIP("socat is not installed: no pseudo-terminal pair");
    m_station = new TestStation;
    m_pty = new PtyPair;
    QVERIFY2(m_pty->ok(), qPrintable(m_pty->error()));
    ScaleFrame1 = ScaleFrameState();
}

void TstScaleReadingPty::cleanup()
{
    delete m_pty;
    m_pty = nullptr;
    delete m_station;
    m_station = nullptr;
}

WeighingPorts* TstScaleReadingPty::portsFor(const Frame& f, int timeOutMs)
{
    m_config = TjlNodeStruct();
    TjlPortStruct& b = m_config.Ports[1];
    b.Port = m_pty->pathB();
    b.Protocl = QStringLiteral("9600,None,8,1");
    b.TimeOut = QString::number(timeOutMs);
    b.ReceiveNumber = 8;
    b.StartTag = std::uint8_t(f.startTag);
    b.SpaceNumber = std::uint8_t(f.space);
    b.ValidNumber = std::uint8_t(f.valid);
    b.StoreFormat = std::uint8_t(f.store);
    b.Serial = f.serial;
    b.Decimal = 3;
    return new WeighingPorts(m_config, [](int, QObject* parent) -> SerialChannel* { return new SerialPort(parent); }, this);
}

void TstScaleReadingPty::readsTheIndicator_data()
{
    QTest::addColumn<Frame>("frame");
    QTest::addColumn<QString>("reading");
    QTest::newRow("ASCII, 10 bytes") << Frame{{"--weight", "12.34", "--frame-length", "10"}, 2, 1, 6, 0, true} << "12.340";
    QTest::newRow("ASCII reversed, 18 bytes")
        << Frame{{"--weight", "25.18", "--frame-length", "18", "--reversed"}, 2, 1, 6, 0, false} << "25.180";
    QTest::newRow("ASCII with its point, 7E1")
        << Frame{{"--weight", "3.5", "--point", "--valid", "7", "--protocl", "4800,Even,7,1"}, 2, 1, 7, 0, true} << "3.500";
    QTest::newRow("BCD reversed, start FFh")
        << Frame{{"--format", "bcd", "--start-tag", "255", "--space", "0", "--valid", "3", "--reversed",
                  "--frame-length", "8", "--weight", "1.234"},
                 255, 0, 3, 1, false}
        << "1.234";
    QTest::newRow("BCD with 11h and 13h digits")
        << Frame{{"--format", "bcd", "--start-tag", "255", "--space", "1", "--valid", "3", "--weight", "111.3"}, 255, 1, 3, 1, true}
        << "111.300"; // bytes 11h 13h 00h
}

void TstScaleReadingPty::readsTheIndicator()
{
    QFETCH(Frame, frame);
    QFETCH(QString, reading);
    ScriptedBoxes boxes;
    WeighingPorts* ports = portsFor(frame, 50);
    QString edit14 = QStringLiteral("0");
    ports->setDisplay(1, [&](const QString& r) { edit14 = r; });
    QVERIFY(ports->OpenScalePort(1));
    Simulator sim(m_pty->pathA(), frame.simArgs);
    QVERIFY(sim.started());
    QTRY_VERIFY_WITH_TIMEOUT(ScaleFrame1.StableCount >= 5, 20000);
    QCOMPARE(edit14, reading);
    QCOMPARE(ScaleFrame1.Reading, reading);
    VERIFY_BOXES(boxes);
    delete ports;
}

void TstScaleReadingPty::stepsResetTheCount()
{
    WeighingPorts* ports = portsFor(Frame{{}, 2, 1, 6, 0, true}, 50);
    QList<QPair<QString, int>> seen;
    connect(ports->reader(1), &ScaleReader::readingShown, this,
            [&](int, const QString& r, int count) { seen.append({r, count}); });
    QVERIFY(ports->OpenScalePort(1));
    Simulator sim(m_pty->pathA(), {"--profile", "steps", "--steps", "1,2", "--hold", "0.6"});
    QVERIFY(sim.started());
    QTRY_VERIFY_WITH_TIMEOUT(ScaleFrame1.Reading == QLatin1String("2.000") && ScaleFrame1.StableCount >= 3, 20000);
    // every reading is one of the two weights; the count climbs on one and restarts on a change
    QVERIFY(!seen.isEmpty());
    QString previous;
    int previousCount = 0;
    for (const auto& [r, count] : seen) {
        QVERIFY2(r == QLatin1String("1.000") || r == QLatin1String("2.000"), qPrintable(r));
        QCOMPARE(count, r == previous ? previousCount + 1 : 1);
        previous = r;
        previousCount = count;
    }
    delete ports;
}

void TstScaleReadingPty::shortBurstIsReadAfterTheIdleGap()
{
    // bursts of two 10-byte frames, then silence: chunks 8, 8 and, once the line is idle, 4;
    // the first reading of a clean line takes its first three frames: the second burst
    WeighingPorts* ports = portsFor(Frame{{}, 2, 1, 6, 0, true}, 80);
    QString edit14 = QStringLiteral("0");
    ports->setDisplay(1, [&](const QString& r) { edit14 = r; });
    QVERIFY(ports->OpenScalePort(1));
    for (int burst = 1; burst <= 3; ++burst) {
        Simulator sim(m_pty->pathA(), {"--count", "2", "--weight", "7.5", "--frame-length", "10"});
        QVERIFY(sim.finished(10000));
        QTRY_COMPARE_WITH_TIMEOUT(ports->reader(1)->windowCount(), qint64(burst), 10000);
        QCOMPARE(edit14, burst == 1 ? QStringLiteral("0") : QStringLiteral("7.500"));
        QCOMPARE(ScaleFrame1.StableCount, burst - 1);
    }
    delete ports;
}

namespace {
const QByteArray kFrame("\x02+012340\r", 9);      // 12.340 with StartTag 2, SpaceNumber 1, ValidNumber 6
const QByteArray kNoNumber("\x02+0A1.C.\r", 9);   // an indicator's fault: the weight is no number

// Random bytes between frames, with the start byte among them often.
QByteArray noise(std::mt19937& random)
{
    std::uniform_int_distribution<int> length(0, 14), byte(0, 255), coin(0, 3);
    QByteArray b;
    for (int n = length(random); n > 0; --n)
        b += char(coin(random) == 0 ? 0x02 : byte(random));
    return b;
}

// Writes `bytes` on side A in pieces of random size with short pauses, as a line carries a
// stream: the reader purges after each window, so bytes written all at once would be dropped.
bool writeInPieces(PtyPair& pty, const QByteArray& bytes, std::mt19937& random)
{
    std::uniform_int_distribution<int> piece(1, 24);
    for (qsizetype at = 0; at < bytes.size();) {
        const qsizetype n = std::min<qsizetype>(piece(random), bytes.size() - at);
        if (!pty.writeA(bytes.mid(at, n)))
            return false;
        at += n;
        QTest::qWait(3);
    }
    return true;
}
}

void TstScaleReadingPty::lineNoiseNeverShowsAWrongWeight()
{
    ScriptedBoxes boxes;
    WeighingPorts* ports = portsFor(Frame{{}, 2, 1, 6, 0, true}, 20);
    QStringList shown;
    QList<int> counts;
    ports->setDisplay(1, [&](const QString& r) { shown << r; });
    connect(ports->reader(1), &ScaleReader::readingShown, this, [&](int, const QString&, int count) { counts << count; });
    ports->reader(1)->setNoReadingTimeout(60000);
    QVERIFY(ports->OpenScalePort(1));
    std::mt19937 random(20240315);
    std::uniform_int_distribution<int> faulty(0, 4);
    QByteArray stream;
    for (int i = 0; i < 300; ++i) {
        stream += noise(random);
        stream += faulty(random) == 0 ? kNoNumber : kFrame;
    }
    QVERIFY(writeInPieces(*m_pty, stream, random));
    QTest::qWait(100);
    QVERIFY2(counts.size() >= 10, qPrintable(QStringLiteral("%1 readings").arg(counts.size())));
    // every reading shown is the truck's weight: no 0, no shifted digits, no flicker to empty
    for (const QString& r : shown)
        QCOMPARE(r, QStringLiteral("12.340"));
    // the count climbs by one per real reading; a window of noise neither bumps nor resets it
    for (int k = 0; k < counts.size(); ++k)
        QCOMPARE(counts[k], k + 1);
    QCOMPARE(ScaleFrame1.StableCount, int(counts.size()));
    VERIFY_BOXES(boxes);
    delete ports;
}

namespace {
// A line's frames, each with the reading the indicator shows while sending it ("" for an
// overload text).
struct Line {
    QByteArray bytes;
    QList<QPair<qsizetype, QString>> truths; // from this byte on, the frames show this
    int damaged = 0;

    void add(const QByteArray& frame, const QString& truth)
    {
        if (truths.isEmpty() || truths.constLast().second != truth)
            truths.append({bytes.size(), truth});
        bytes += frame;
    }
    // What the frames of bytes [from, to) show.
    QSet<QString> truthsOf(qsizetype from, qsizetype to) const
    {
        QSet<QString> t;
        for (qsizetype k = 0; k < truths.size(); ++k) {
            const qsizetype begin = truths[k].first;
            const qsizetype end = k + 1 < truths.size() ? truths[k + 1].first : bytes.size();
            if (begin < to && end > from)
                t.insert(truths[k].second);
        }
        return t;
    }
};

// Runs the event loop until `done` holds (at most 20 s): wakes on every event, not in steps.
bool waitUntil(const std::function<bool()>& done)
{
    QTimer wake;
    wake.start(20);
    QDeadlineTimer deadline(20000);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// `count` frames of `weight`, each damaged with the chance `rate` by `damage` (none: "").
void addFrames(Line& line, const IndicatorFormat& f, double weight, const QString& reading, int count, const QString& damage,
               std::mt19937& random)
{
    LineDamage kind = LineDamage::DropByte;
    const bool damaging = LineDamages::kindOf(damage, &kind);
    std::bernoulli_distribution hit(0.3);
    for (int i = 0; i < count; ++i) {
        QByteArray frame = IndicatorFrames::frame(f, weight);
        if (damaging && hit(random)) {
            frame = LineDamages::damaged(f, frame, kind, random);
            ++line.damaged;
        }
        line.add(frame, reading);
    }
}
}

void TstScaleReadingPty::damagedFramesNeverShowAWrongWeight_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<bool>("bcd");
    for (const char* d : {"drop", "start-gap", "start-before", "start-inside", "blank", "nul", "point", "letters", "pause", "overload"})
        QTest::newRow(d) << QString::fromLatin1(d) << false;
    // BCD with the start byte 02h, a value its weight bytes may hold too
    for (const char* d : {"drop", "start-gap", "start-before", "start-inside"})
        QTest::newRow(qPrintable(QStringLiteral("BCD ") + QLatin1String(d))) << QString::fromLatin1(d) << true;
}

void TstScaleReadingPty::damagedFramesNeverShowAWrongWeight()
{
    // The test writes the line a window at a time and waits until the reader has read it, on a
    // pinned clock: what is read depends only on the bytes, however loaded the machine is. The
    // idle gap is long enough that no chunk is ever cut short by a slow write.
    QFETCH(QString, damage);
    QFETCH(bool, bcd);
    ScriptedBoxes boxes;
    PinnedClock clock(QDateTime(QDate(2024, 3, 15), QTime(9, 0)));
    IndicatorFormat f;
    double weight = 12.34;
    QString reading = QStringLiteral("12.340");
    if (bcd) {
        f.storeFormat = 1;
        f.startTag = 2;
        f.spaceNumber = 0;
        f.validNumber = 3;
        f.frameLength = 8; // start, three weight bytes, status and filler, end byte
        f.decimals = 0;
        weight = 1234;
        reading = QStringLiteral("1234");
    }
    WeighingPorts* ports = portsFor(Frame{{}, f.startTag, f.spaceNumber, f.validNumber, f.storeFormat, true}, 5000);
    m_config.Ports[1].Decimal = std::uint8_t(f.decimals);
    ScaleReader* reader = ports->reader(1);
    reader->setNoReadingTimeout(600000);
    QSet<QString> truth; // what the frames of the window being read show
    int wrong = 0;
    QStringList wrongShown;
    ports->setDisplay(1, [&](const QString& r) {
        if (!r.isEmpty() && !truth.contains(r)) {
            ++wrong;
            wrongShown << r;
        }
    });
    QVERIFY(ports->OpenScalePort(1));

    unsigned seed = bcd ? 1 : 0;
    for (char c : damage.toLatin1())
        seed = seed * 31 + unsigned(c);
    std::mt19937 random(seed);
    Line line;
    Line afterPause;
    if (damage == QLatin1String("pause")) {
        addFrames(line, f, weight, reading, 180, QString(), random);
        addFrames(afterPause, f, 5.2, QStringLiteral("5.200"), 180, QString(), random);
        afterPause.bytes.remove(0, 7); // the line comes back near the end of a frame
    } else if (damage == QLatin1String("overload")) {
        addFrames(line, f, weight, reading, 120, QString(), random);
        for (int i = 0; i < 120; ++i)
            line.add(LineDamages::textFrame(f, i < 40 ? QStringLiteral("OL") : i < 80 ? QStringLiteral("------") : QStringLiteral("OVER")), QString());
        addFrames(line, f, weight, reading, 120, QString(), random);
    } else {
        // about 150 windows, 30 % of the frames damaged
        const int frames = 3600 / IndicatorFrames::frameLength(f);
        addFrames(line, f, weight, reading, frames, damage, random);
        QVERIFY(line.damaged > frames / 5);
    }

    int windows = 0, right = 0;
    // Writes the line's whole windows and checks the display after each.
    auto writeWindows = [&](const Line& l) {
        for (qsizetype at = 0; at + 24 <= l.bytes.size(); at += 24) {
            truth = l.truthsOf(at, at + 24);
            const qint64 before = reader->windowCount();
            QVERIFY(m_pty->writeA(l.bytes.mid(at, 24)));
            QVERIFY(waitUntil([&] { return reader->windowCount() == before + 1; }));
            ++windows;
            const QString shown = ScaleFrame1.Reading;
            if (truth.contains(shown) && (!shown.isEmpty() || truth.size() == 1))
                ++right;
        }
    };
    writeWindows(line);
    if (!afterPause.bytes.isEmpty()) {
        // two chunks of the next window (a whole frame of the old weight, the start of another),
        // then the line pauses and the weight changes
        const QByteArray frame = IndicatorFrames::frame(f, weight);
        QVERIFY(m_pty->writeA(frame.mid(6) + frame + frame.left(4)));
        QVERIFY(waitUntil([] { return ScaleFrame1.ChunkCount == 2; }));
        clock.set(QDateTime(QDate(2024, 3, 15), QTime(9, 1)));
        QVERIFY(!reader->freshReading());
        writeWindows(afterPause);
        QCOMPARE(ScaleFrame1.Reading, QStringLiteral("5.200"));
    }
    QVERIFY2(wrong == 0, qPrintable(QStringLiteral("%1 wrong readings shown: %2").arg(wrong).arg(wrongShown.join(QLatin1String(", ")))));
    QVERIFY2(right * 100 >= windows * 95,
             qPrintable(QStringLiteral("the right weight on display after %1 of %2 windows").arg(right).arg(windows)));
    qInfo("%s: %d of %d windows with the right weight on display, %d frames damaged", qPrintable(damage), right, windows,
          line.damaged);
    VERIFY_BOXES(boxes);
    delete ports;
}

namespace {
// Indicators sending 10 frames a second, each frame a burst of its own, whose frames fill a
// 24-byte window one, two or three at a time: 18-byte frames (chunks 8, 8, 2), 12-byte frames
// (a whole one and the beginning of the next), 8-byte frames (one chunk each); and 13-byte
// frames (`kThirteen`) whose weight ends past their first 8 bytes: a window holds one whole and
// the beginning of the next, whose rest the next window begins with. ASCII frames carry status
// bytes, a tare and an end byte; BCD frames start with 02h.
constexpr int kThirteen = 0;
IndicatorFormat tenPerSecond(int framesPerWindow, bool bcd)
{
    IndicatorFormat f;
    f.startTag = 2;
    f.decimals = 0;
    f.storeFormat = bcd ? 1 : 0;
    switch (framesPerWindow) {
    case kThirteen:
        f.spaceNumber = bcd ? 4 : 1;
        f.validNumber = bcd ? 4 : 7;
        f.frameLength = 13;
        f.endByte = 0x0D;
        break;
    case 1:
        f.spaceNumber = bcd ? 2 : 3;
        f.validNumber = bcd ? 4 : 6;
        f.frameLength = 18;
        f.endByte = 0x0D;
        break;
    case 2:
        f.spaceNumber = 1;
        f.validNumber = bcd ? 4 : 6;
        f.frameLength = 12;
        f.endByte = bcd ? 0x0D : 0x03;
        break;
    default:
        f.spaceNumber = bcd ? 0 : 1;
        f.validNumber = bcd ? 3 : 6;
        f.frameLength = bcd ? 8 : 0;
        f.endByte = bcd ? 0x0D : -1;
        break;
    }
    return f;
}

// The test's side of the line for such an indicator: each frame is written 100 ms after the one
// before on the pinned clock, and send() waits until the reader has taken it in: every chunk of
// it delivered (a short last one after the idle gap; the reader purges none of a frame that
// arrives as it reads). What a window reads depends only on the bytes.
class TenPerSecond {
public:
    TenPerSecond(PtyPair& pty, SerialChannel& port, PinnedClock& clock, const QDateTime& t0)
        : m_pty(pty), m_clock(clock), m_t(t0)
    {
        QObject::connect(&port, &SerialChannel::received, &m_counter, [this](const QByteArray& chunk) {
            ++m_chunks;
            m_taken += chunk.size();
        });
    }
    bool send(const QByteArray& frame)
    {
        m_t = m_t.addMSecs(100);
        m_clock.set(m_t);
        m_frame = frame.size();
        m_takenBefore = m_taken;
        const qint64 chunks = m_chunks + (frame.size() + 7) / 8;
        return m_pty.writeA(frame) && waitUntil([&] { return m_chunks == chunks; });
    }
    // While the reader handles a chunk of the frame being sent (its receive handler runs before
    // this counter's): how long after the frame's first byte that chunk comes, in milliseconds,
    // at `baud` with `readInterval` (a short last chunk comes after it).
    double chunkDelay(int baud, int readInterval) const
    {
        const qint64 upTo = std::min<qint64>(m_taken - m_takenBefore + 8, m_frame);
        const bool shortLast = upTo == m_frame && m_frame % 8 != 0;
        return double(upTo) * 10000.0 / baud + (shortLast ? readInterval : 0);
    }
    int frameBytes() const { return m_frame; }

private:
    PtyPair& m_pty;
    PinnedClock& m_clock;
    QDateTime m_t;
    QObject m_counter;
    qint64 m_chunks = 0;
    qint64 m_taken = 0;
    qint64 m_takenBefore = 0;
    int m_frame = 0;
};

// The formats of the table: one, two and three frames a window, and 13-byte frames.
QList<int> windowKinds()
{
    return {1, 2, 3, kThirteen};
}

QString kindName(int framesPerWindow)
{
    return framesPerWindow == kThirteen ? QStringLiteral("13-byte frames") : QStringLiteral("%1 a window").arg(framesPerWindow);
}

QString readingOf(const IndicatorFormat& f, double weight)
{
    return ScaleFrames::ReadingOf(IndicatorFrames::weightText(f, weight), true, f.decimals).value_or(QString());
}

QList<LineDamage> damagesOf(bool bcd)
{
    QList<LineDamage> kinds{LineDamage::DropByte, LineDamage::SwapDigits, LineDamage::StartInside, LineDamage::StartBefore,
                            LineDamage::StartInGap};
    if (!bcd)
        kinds << LineDamage::DigitBlank << LineDamage::DigitNul << LineDamage::DigitPoint << LineDamage::Letters;
    return kinds;
}
}

void TstScaleReadingPty::repeatedDamageNeverShowsAWrongWeight_data()
{
    QTest::addColumn<IndicatorFormat>("format");
    QTest::addColumn<QString>("damage");
    QTest::addColumn<int>("repeat");
    QTest::addColumn<bool>("twice"); // the damage comes back alike after one clean frame
    for (bool bcd : {false, true}) {
        for (int perWindow : windowKinds()) {
            if (bcd && perWindow == kThirteen)
                continue; // (read in the first-reading and moving-load tables)
            for (const char* d : {"drop", "swap", "start-inside", "start-before", "start-gap", "blank", "nul", "point", "letters"}) {
                LineDamage kind;
                QVERIFY(LineDamages::kindOf(QString::fromLatin1(d), &kind));
                if (!damagesOf(bcd).contains(kind))
                    continue;
                for (int repeat = 2; repeat <= 3; ++repeat) {
                    QTest::addRow("%s, %s, %s on %d frames in a row", bcd ? "BCD" : "ASCII", qPrintable(kindName(perWindow)), d, repeat)
                        << tenPerSecond(perWindow, bcd) << QString::fromLatin1(d) << repeat << false;
                    QTest::addRow("%s, %s, %s on %d frames in a row, twice", bcd ? "BCD" : "ASCII", qPrintable(kindName(perWindow)), d,
                                  repeat)
                        << tenPerSecond(perWindow, bcd) << QString::fromLatin1(d) << repeat << true;
                }
            }
        }
    }
}

void TstScaleReadingPty::repeatedDamageNeverShowsAWrongWeight()
{
    // 30 % of the frames damaged, each damage repeated alike on the frames after it: no weight
    // the indicator did not send is ever shown or given to a take, and the indicator's weight is
    // on display in at least 95 % of the windows from its first reading on
    QFETCH(IndicatorFormat, format);
    QFETCH(QString, damage);
    QFETCH(int, repeat);
    QFETCH(bool, twice);
    ScriptedBoxes boxes;
    const QDateTime t0(QDate(2024, 3, 15), QTime(9, 0));
    PinnedClock clock(t0);
    std::unique_ptr<WeighingPorts> ports(portsFor(Frame{{}, format.startTag, format.spaceNumber, format.validNumber, format.storeFormat, true}, 20));
    m_config.Ports[1].Decimal = 0;
    ScaleReader* reader = ports->reader(1);
    reader->setNoReadingTimeout(600000);
    QString shown;
    ports->setDisplay(1, [&](const QString& r) { shown = r; });
    QVERIFY(ports->OpenScalePort(1));

    LineDamage kind;
    QVERIFY(LineDamages::kindOf(damage, &kind));
    unsigned seed = unsigned(repeat) * 1000 + unsigned(format.frameLength) * 10 + unsigned(format.storeFormat);
    for (char c : damage.toLatin1())
        seed = seed * 31 + unsigned(c);
    DamagingLine line({kind}, 0.3, repeat, seed + (twice ? 1 : 0));
    if (twice)
        line.setRecurring(1);
    TenPerSecond indicator(*m_pty, *ports->Comm(1), clock, t0);
    const double weight = 32500;
    const QString truth = readingOf(format, weight);
    const int frames = 90;
    int damaged = 0, windows = 0, since = 0, right = 0;
    QStringList wrong;
    for (int k = 0; k < frames; ++k) {
        bool hit = false;
        const qint64 before = reader->windowCount();
        // The first three frames pass whole: three frames alike are all a clean line gives
        // before its first reading, and a damage alike on exactly those (two digits swapped, a
        // byte lost or a start byte put in where the field stays whole) is what no reading that
        // quick can tell from the indicator's weight.
        const QByteArray whole = IndicatorFrames::frame(format, weight);
        const QByteArray passed = line.pass(format, whole, &hit);
        hit = hit && k >= ScaleReader::kCleanStartFrames;
        QVERIFY(indicator.send(hit ? passed : whole));
        damaged += hit;
        if (reader->windowCount() == before)
            continue;
        ++windows;
        if (!shown.isEmpty() && shown != truth)
            wrong << QStringLiteral("shown %1 after frame %2").arg(shown).arg(k);
        if (const std::optional<double> taken = reader->freshWeight(); taken && *taken != weight)
            wrong << QStringLiteral("taken %1 after frame %2").arg(*taken).arg(k);
        if (since > 0 || shown == truth) {
            ++since;
            right += shown == truth;
        }
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1String(", "))));
    // (a damage that comes back alike: at least once)
    QVERIFY2(damaged >= (twice ? 2 * repeat : (frames - ScaleReader::kCleanStartFrames) / 6), qPrintable(QStringLiteral("%1 frames damaged").arg(damaged)));
    QVERIFY2(since > 0 && right * 100 >= since * 95,
             qPrintable(QStringLiteral("the weight on display in %1 of the %2 windows from its first reading on").arg(right).arg(since)));
    qInfo("%d frames damaged, first reading after window %d of %d: the weight on display in %d of the %d windows from then on", damaged,
          windows - since + 1, windows, right, since);
    VERIFY_BOXES(boxes);
}

// Every format at 10 frames a second: one-, two- and three-frame windows, ASCII and BCD.
static void tenPerSecondRows()
{
    QTest::addColumn<IndicatorFormat>("format");
    for (bool bcd : {false, true})
        for (int perWindow : windowKinds())
            QTest::addRow("%s, %s", bcd ? "BCD" : "ASCII", qPrintable(kindName(perWindow))) << tenPerSecond(perWindow, bcd);
}

void TstScaleReadingPty::firstReadingOfACleanLine_data()
{
    tenPerSecondRows();
}

void TstScaleReadingPty::firstReadingOfACleanLine()
{
    // The weight of a clean line is on display with its third frame, whatever the frame: no
    // frame is lost to a purge, and a frame the first window ends in is read with the rest the
    // next one begins with. How long after the first frame that is at 10 frames a second and
    // 9600 baud is worked out from the frame and chunk the reading came with, and printed.
    QFETCH(IndicatorFormat, format);
    const QDateTime t0(QDate(2024, 3, 15), QTime(9, 0));
    PinnedClock clock(t0);
    // the read-interval time-out the indicator presets give
    const int readInterval = 50;
    std::unique_ptr<WeighingPorts> ports(
        portsFor(Frame{{}, format.startTag, format.spaceNumber, format.validNumber, format.storeFormat, true}, readInterval));
    m_config.Ports[1].Decimal = 0;
    TenPerSecond indicator(*m_pty, *ports->Comm(1), clock, t0);
    QString shown;
    double after = -1; // ms after the first frame was whole
    int sent = 0;
    ports->setDisplay(1, [&](const QString& r) {
        if (shown.isEmpty() && !r.isEmpty())
            after = 100.0 * (sent - 1) + indicator.chunkDelay(9600, readInterval) - indicator.frameBytes() * 10000.0 / 9600;
        shown = r;
    });
    QVERIFY(ports->OpenScalePort(1));
    while (shown.isEmpty() && sent < 20) {
        ++sent;
        QVERIFY(indicator.send(IndicatorFrames::frame(format, 32500)));
    }
    QCOMPARE(shown, readingOf(format, 32500));
    QVERIFY2(sent <= ScaleReader::kCleanStartFrames, qPrintable(QStringLiteral("first reading with frame %1").arg(sent)));
    qInfo("%d-byte frames: the first reading with frame %d, %.0f ms after the first frame was whole", indicator.frameBytes(), sent,
          after);
}

void TstScaleReadingPty::movingLoadIsNeverShownOld_data()
{
    tenPerSecondRows();
}

void TstScaleReadingPty::movingLoadIsNeverShownOld()
{
    // A truck standing at 35730, then driving off in 4 s, then the empty scale; 30 % of the
    // frames damaged, each damage on two frames in a row. The display never shows a weight the
    // indicator last sent more than a second ago; a moving load shows no weight, counts 0 and is
    // not taken; no take gives a weight older than the newest one a window read; the empty
    // scale is shown at the end.
    QFETCH(IndicatorFormat, format);
    ScriptedBoxes boxes;
    const QDateTime t0(QDate(2024, 3, 15), QTime(9, 0));
    PinnedClock clock(t0);
    std::unique_ptr<WeighingPorts> ports(portsFor(Frame{{}, format.startTag, format.spaceNumber, format.validNumber, format.storeFormat, true}, 20));
    m_config.Ports[1].Decimal = 0;
    ScaleReader* reader = ports->reader(1);
    reader->setNoReadingTimeout(600000);
    QString shown;
    ports->setDisplay(1, [&](const QString& r) { shown = r; });
    QList<int> countsWhileMoving;
    connect(reader, &ScaleReader::readingShown, this, [&](int, const QString&, int count) {
        if (reader->moving())
            countsWhileMoving << count;
    });
    QVERIFY(ports->OpenScalePort(1));
    DamagingLine line(damagesOf(format.storeFormat == 1), 0.3, 2, 20240315);
    TenPerSecond indicator(*m_pty, *ports->Comm(1), clock, t0);
    const FrameFormat read = FrameFormat::of(m_config.Ports[1], 0);
    QList<QString> sent;            // the reading of each frame sent
    QString newestRead;             // the newest weight a window read
    QStringList faults;
    bool movingSeen = false;
    for (int k = 0; k < 90; ++k) {
        const double weight = k < 25 ? 35730 : k < 65 ? std::round(35730.0 * (65 - k) / 40) : 0;
        sent << readingOf(format, weight);
        const qint64 before = reader->windowCount();
        QVERIFY(indicator.send(line.pass(format, IndicatorFrames::frame(format, weight))));
        if (reader->windowCount() == before)
            continue;
        for (const ScaleFrames::FrameRead& f : ScaleFrames::ReadWindow(ScaleFrame1.FrameWindow, ScaleFrame1.FrameFilled, read).frames)
            if (sent.contains(f.reading))
                newestRead = f.reading;
        // a weight on display was sent in the last second (the last ten frames)
        if (!shown.isEmpty() && !sent.mid(std::max(0, k - 9)).contains(shown))
            faults << QStringLiteral("%1 on display after frame %2").arg(shown, QString::number(k));
        if (reader->moving()) {
            movingSeen = true;
            if (!shown.isEmpty() || ScaleFrame1.StableCount != 0 || reader->freshWeight())
                faults << QStringLiteral("moving after frame %1: \"%2\", count %3").arg(k).arg(shown).arg(ScaleFrame1.StableCount);
        }
        if (const std::optional<QString> taken = reader->freshReading();
            taken && *taken != newestRead && sent.lastIndexOf(*taken) < sent.lastIndexOf(newestRead))
            faults << QStringLiteral("take of %1 after a window read %2 (frame %3)").arg(*taken, newestRead).arg(k);
        if (!reader->problem().isEmpty())
            faults << reader->problem();
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1String("; "))));
    QVERIFY(movingSeen);
    QCOMPARE(countsWhileMoving, QList<int>(countsWhileMoving.size(), 0));
    QCOMPARE(shown, readingOf(format, 0));
    QCOMPARE(reader->freshWeight().value_or(-1), 0.0);
    VERIFY_BOXES(boxes);
}

void TstScaleReadingPty::noNumberEndsWithAnEmptyDisplay()
{
    ScriptedBoxes boxes;
    WeighingPorts* ports = portsFor(Frame{{}, 2, 1, 6, 0, true}, 20);
    QStringList shown;
    ports->setDisplay(1, [&](const QString& r) { shown << r; });
    ports->reader(1)->setNoReadingTimeout(500);
    QVERIFY(ports->OpenScalePort(1));
    std::mt19937 random(7);
    QByteArray good;
    for (int i = 0; i < 30; ++i)
        good += kFrame;
    QVERIFY(writeInPieces(*m_pty, good, random));
    QTRY_VERIFY_WITH_TIMEOUT(!shown.isEmpty(), 10000);
    QCOMPARE(shown.constLast(), QStringLiteral("12.340"));
    // from now on the indicator sends frames whose weight is no number
    QTimer sender;
    connect(&sender, &QTimer::timeout, this, [&] { m_pty->writeA(kNoNumber + kNoNumber); });
    sender.start(10);
    QTRY_VERIFY_WITH_TIMEOUT(shown.constLast().isEmpty(), 15000);
    sender.stop();
    for (const QString& r : shown)
        QVERIFY2(r == QLatin1String("12.340") || r.isEmpty(), qPrintable(r));
    QCOMPARE(ScaleFrame1.Reading, QString());
    QCOMPARE(ScaleFrame1.StableCount, 0);
    QVERIFY2(ports->reader(1)->problem().contains(m_pty->pathB()), qPrintable(ports->reader(1)->problem()));
    VERIFY_BOXES(boxes);
    delete ports;
}

void TstScaleReadingPty::deadPortEmptiesTheDisplay()
{
    ScriptedBoxes boxes;
    WeighingPorts* ports = portsFor(Frame{{}, 2, 1, 6, 0, true}, 20);
    QString edit14;
    ports->setDisplay(1, [&](const QString& r) { edit14 = r; });
    ports->reader(1)->setNoReadingTimeout(60000);
    QVERIFY(ports->OpenScalePort(1));
    std::mt19937 random(11);
    QByteArray good;
    for (int i = 0; i < 30; ++i)
        good += kFrame;
    QVERIFY(writeInPieces(*m_pty, good, random));
    QTRY_COMPARE_WITH_TIMEOUT(edit14, QStringLiteral("12.340"), 10000);
    QVERIFY(ports->reader(1)->problem().isEmpty());
    // the indicator's line goes away
    m_pty->stop();
    QTRY_COMPARE_WITH_TIMEOUT(edit14, QString(), 10000);
    QVERIFY(ScaleFrame1.Reading.isEmpty());
    QVERIFY2(ports->reader(1)->problem().contains(m_pty->pathB()), qPrintable(ports->reader(1)->problem()));
    VERIFY_BOXES(boxes);
    delete ports;
}

void TstScaleReadingPty::portThatDoesNotOpenShowsNoWeight()
{
    ScriptedBoxes boxes;
    boxes.expectPrefix(QStringLiteral("打开串口出错"));
    ScaleFrame1.Reading = QStringLiteral("32.040"); // left from an earlier opening of the screen
    WeighingPorts* ports = portsFor(Frame{{}, 2, 1, 6, 0, true}, 20);
    m_config.Ports[1].Port = m_station->path(QStringLiteral("no-such-port"));
    QString edit14 = QStringLiteral("32.040");
    ports->setDisplay(1, [&](const QString& r) { edit14 = r; });
    QVERIFY(!ports->OpenScalePort(1));
    QCOMPARE(edit14, QString());
    QVERIFY(ScaleFrame1.Reading.isEmpty());
    QCOMPARE(ports->reader(1)->problem(), QStringLiteral("串口") + m_config.Ports[1].Port + QStringLiteral("没有打开"));
    VERIFY_BOXES(boxes);
    delete ports;
}

QTEST_MAIN(TstScaleReadingPty)
#include "tst_scalereading_pty.moc"
