#include "weylan/core/dmpas.h"
#include "weylan/weighing/scaleframe.h"
#include "weylan/weighing/scalereader.h"
#include "tests/testkit/boxes.h"
#include "tests/testkit/fakeserial.h"

#include <QtTest>

namespace {
// A window as the line filled it: `received` at positions 1..n (at most 24), zero bytes after.
std::array<std::uint8_t, 50> windowOf(const QByteArray& received)
{
    std::array<std::uint8_t, 50> w{};
    for (qsizetype i = 0; i < received.size() && i < 50; ++i)
        w[size_t(i)] = std::uint8_t(received[i]);
    return w;
}

QByteArray at(int position, const QByteArray& bytes, char fill = 'x')
{
    return QByteArray(position - 1, fill) + bytes;
}

FrameFormat fmt(int startTag, int space, int valid, int store = 0, bool serial = true, int decimal = 3, int receive = 8)
{
    FrameFormat f;
    f.ReceiveNumber = receive;
    f.StartTag = startTag;
    f.SpaceNumber = space;
    f.ValidNumber = valid;
    f.StoreFormat = store;
    f.Serial = serial;
    f.Decimal = decimal;
    return f;
}

const QString kNone = QStringLiteral("<none>");
}

Q_DECLARE_METATYPE(FrameFormat)

class TstScaleFrame : public QObject {
    Q_OBJECT
private slots:
    void parseWindow_data();
    void parseWindow();
    void chunksFillTheWindowInThirds();
    void shortAndLongChunks();
    void bytesOfAnEarlierWindowAreNotRead();
    void stabilityCount();
    void readerPurgesShowsCountsAndHooks();
    void readerKeepsReadingAcrossScreens();
    void hookErrorIsShownAfterTheReading();
};

void TstScaleFrame::parseWindow_data()
{
    QTest::addColumn<QByteArray>("received");
    QTest::addColumn<FrameFormat>("format");
    QTest::addColumn<QString>("reading");

    const QByteArray example("\x02+012340\r", 9);
    QTest::newRow("worked example") << example << fmt(2, 1, 6) << "12.340";
    QTest::newRow("worked example reversed") << QByteArray("\x02+043210\r", 9) << fmt(2, 1, 6, 0, false) << "12.340";
    QTest::newRow("mid-stream, second frame") << QByteArray("340\r\x02+012340\r\x02+0123", 21) << fmt(2, 1, 6) << "12.340";
    QTest::newRow("no start byte") << QByteArray("+012340\r+012340\r+0123400") << fmt(2, 1, 6) << kNone;
    QTest::newRow("ReceiveNumber 50 parses") << example << fmt(2, 1, 6, 0, true, 3, 50) << "12.340";
    QTest::newRow("ReceiveNumber 51 never parses") << example << fmt(2, 1, 6, 0, true, 3, 51) << kNone;
    QTest::newRow("no room after the start byte") << at(10, "\x02") << fmt(2, 30, 12) << kNone;
    // The weight would reach positions 25-27, which the line never filled: not read (it would
    // show 1.234 for a scale carrying 12.340, and re-arm the automatic weighing).
    QTest::newRow("weight past the received bytes") << at(20, "\x02" "1234") << fmt(2, 0, 7) << kNone;
    QTest::newRow("weight ends on byte 24") << at(17, "\x02" "0012340") << fmt(2, 0, 7) << "12.340";
    QTest::newRow("start byte 0 found only past the received bytes") << QByteArray(24, '5') << fmt(0, 0, 7) << kNone;
    // line noise: a start byte whose weight is no number, or inside which a frame begins, is
    // passed over for the next one
    QTest::newRow("start byte in noise passed over") << QByteArray("\x02" "AB\x02+012340", 11) << fmt(2, 1, 6) << "12.340";
    QTest::newRow("start byte right before a frame") << QByteArray("\x02\x02+012340\r", 10) << fmt(2, 1, 6) << "12.340";
    QTest::newRow("noise, start byte, frame") << QByteArray("Z\x02\x02-012340\r", 11) << fmt(2, 1, 6) << "12.340";
    QTest::newRow("frame begins inside the weight") << QByteArray("\x02+01\x02+012340\r", 13) << fmt(2, 1, 6) << "12.340";
    QTest::newRow("only noise") << QByteArray("\x02" "Ab\x7f" "c9\x02" "x-.." "\x02\x02\x02", 15) << fmt(2, 1, 6) << kNone;
    QTest::newRow("BCD start byte inside BCD weight is read") << QByteArray("\x02\x00\x01\x02", 4) << fmt(2, 0, 3, 1, true, 0) << "102";
    QTest::newRow("blank inside") << QByteArray("\x02" "12 34\r", 7) << fmt(2, 0, 5) << "1.234";
    QTest::newRow("NUL inside") << QByteArray("\x02" "12\0" "34\r", 7) << fmt(2, 0, 5) << "1.234";
    QTest::newRow("trailing NULs trimmed") << QByteArray("\x02" "1234\0\0", 7) << fmt(2, 0, 6) << "1.234";
    QTest::newRow("leading blanks trimmed") << QByteArray("\x02  1234", 7) << fmt(2, 0, 6) << "1.234";
    QTest::newRow("decimal point: no division") << QByteArray("\x02" "12.5\r", 6) << fmt(2, 0, 4, 0, true, 2) << "12.50";
    QTest::newRow("decimals 0") << example << fmt(2, 1, 6, 0, true, 0) << "12340";
    QTest::newRow("decimals 5") << example << fmt(2, 1, 6, 0, true, 5) << "0.12340";
    QTest::newRow("decimals 6: the text itself") << example << fmt(2, 1, 6, 0, true, 6) << "012340";
    QTest::newRow("negative") << QByteArray("\x02-01234", 7) << fmt(2, 0, 6) << "-1.234";
    // a weight text that is no number gives no reading (never a 0 the scale did not show)
    QTest::newRow("no number: nothing") << QByteArray("\x02" "ABCDEF", 7) << fmt(2, 0, 6, 0, true, 2) << kNone;
    QTest::newRow("two points: nothing") << QByteArray("\x02" "1.2.34", 7) << fmt(2, 0, 6, 0, true, 2) << kNone;
    QTest::newRow("sign inside: nothing") << QByteArray("\x02" "12-345", 7) << fmt(2, 0, 6, 0, true, 2) << kNone;
    QTest::newRow("blanks only: nothing") << QByteArray("\x02      ", 7) << fmt(2, 0, 6, 0, true, 2) << kNone;
    QTest::newRow("no number, decimals 6: nothing") << QByteArray("\x02" "AB12CD", 7) << fmt(2, 0, 6, 0, true, 6) << kNone;
    QTest::newRow("BCD nibble above 9: nothing") << QByteArray("\xff\x00\x1A\x34", 4) << fmt(255, 0, 3, 1, true, 3) << kNone;
    QTest::newRow("unknown store format: nothing") << example << fmt(2, 1, 6, 2) << kNone;
    QTest::newRow("BCD text") << QByteArray("\xff\x00\x12\x34", 4) << fmt(255, 0, 3, 1, true, 6) << "001234";
    QTest::newRow("BCD") << QByteArray("\xff\x00\x12\x34", 4) << fmt(255, 0, 3, 1, true, 3) << "1.234";
    QTest::newRow("BCD reversed") << QByteArray("\xff\x43\x21\x00", 4) << fmt(255, 0, 3, 1, false, 3) << "1.234";
    QTest::newRow("BCD with XON and XOFF bytes") << QByteArray("\xff\x00\x11\x13", 4) << fmt(255, 0, 3, 1, true, 0) << "1113";
    QTest::newRow("float limit: 2^24 exact") << QByteArray("\x02" "16777216", 9) << fmt(2, 0, 8, 0, true, 0) << "16777216";
    QTest::newRow("float limit: 2^24 + 1") << QByteArray("\x02" "16777217", 9) << fmt(2, 0, 8, 0, true, 0) << "16777216";
    QTest::newRow("float limit: nine digits") << QByteArray("\x02" "123456789", 10) << fmt(2, 0, 9, 0, true, 0) << "123456792";
    QTest::newRow("rounding tie away from zero") << QByteArray("\x02" "1.005", 6) << fmt(2, 0, 5, 0, true, 2) << "1.01";
    QTest::newRow("negative tie") << QByteArray("\x02-0.125", 7) << fmt(2, 0, 6, 0, true, 2) << "-0.13";
}

void TstScaleFrame::parseWindow()
{
    QFETCH(QByteArray, received);
    QFETCH(FrameFormat, format);
    QFETCH(QString, reading);
    QVERIFY(received.size() <= ScaleFrames::kReceivedBytes);
    const std::optional<QString> got = ScaleFrames::ParseWindow(windowOf(received), format);
    QCOMPARE(got.value_or(kNone), reading);
}

void TstScaleFrame::chunksFillTheWindowInThirds()
{
    ScaleFrameState s;
    QVERIFY(!ScaleFrames::AssembleChunk(s, "ABCDEFGH"));
    QCOMPARE(s.ChunkCount, 1);
    QVERIFY(!ScaleFrames::AssembleChunk(s, "IJKLMNOP"));
    QVERIFY(ScaleFrames::AssembleChunk(s, "QRSTUVWX"));
    QCOMPARE(s.ChunkCount, 0);
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(s.FrameWindow.data()), 24), QByteArray("ABCDEFGHIJKLMNOPQRSTUVWX"));
    QVERIFY(std::all_of(s.FrameWindow.begin() + 24, s.FrameWindow.end(), [](std::uint8_t b) { return b == 0; }));
    // the next cycle overwrites the window from position 1
    QVERIFY(!ScaleFrames::AssembleChunk(s, "abcdefgh"));
    QCOMPARE(char(s.FrameWindow[0]), 'a');
    QCOMPARE(char(s.FrameWindow[8]), 'I');
    // a new screen starts a new cycle
    ScaleFrames::ClearReceiveState(s);
    QCOMPARE(s.ChunkCount, 0);
}

void TstScaleFrame::shortAndLongChunks()
{
    ScaleFrameState s;
    ScaleFrames::AssembleChunk(s, "ABCDEFGH");
    ScaleFrames::AssembleChunk(s, "IJKLMNOP");
    ScaleFrames::AssembleChunk(s, "QRSTUVWX");
    ScaleFrames::AssembleChunk(s, "abcdefgh");
    // a short chunk fills only its own bytes: nothing of the window before stays in its 8 places
    ScaleFrames::AssembleChunk(s, "12");
    // only the first 8 bytes of a long chunk enter the window
    QVERIFY(ScaleFrames::AssembleChunk(s, QByteArray(60, 'z')));
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(s.FrameWindow.data()), 25),
             QByteArray("abcdefgh12\0\0\0\0\0\0zzzzzzzz\0", 25));
    for (int i = 0; i < 24; ++i)
        QVERIFY2(s.FrameFilled[size_t(i)] == !(i >= 10 && i < 16), qPrintable(QString::number(i)));
}

void TstScaleFrame::bytesOfAnEarlierWindowAreNotRead()
{
    FrameFormat f = fmt(2, 1, 6);
    ScaleFrameState s;
    ScaleFrames::AssembleChunk(s, QByteArray("\x02+087654", 8));
    ScaleFrames::AssembleChunk(s, QByteArray("0\r\x02+0876", 8));
    QVERIFY(ScaleFrames::AssembleChunk(s, QByteArray("540\r\x02+08", 8)));
    QCOMPARE(ScaleFrames::ParseWindow(s.FrameWindow, s.FrameFilled, f).value_or(kNone), QStringLiteral("87.654"));
    // next window: a short chunk "\x02+01" then idle; the rest of the frame comes later
    ScaleFrames::AssembleChunk(s, QByteArray("\x02+01", 4));
    ScaleFrames::AssembleChunk(s, QByteArray("2340\r\x02+0", 8));
    QVERIFY(ScaleFrames::AssembleChunk(s, QByteArray("12340\r", 6)));
    // the first frame is cut by the gap: with the earlier window's "7654" in its places it would
    // read 17.654; it is passed over and the next whole frame read
    QCOMPARE(ScaleFrames::ParseWindow(s.FrameWindow, s.FrameFilled, f).value_or(kNone), QStringLiteral("12.340"));
    // a window with nothing whole in it gives nothing
    ScaleFrames::AssembleChunk(s, QByteArray("\x02+01", 4));
    ScaleFrames::AssembleChunk(s, QByteArray("23", 2));
    QVERIFY(ScaleFrames::AssembleChunk(s, QByteArray("40\r", 3)));
    QCOMPARE(ScaleFrames::ParseWindow(s.FrameWindow, s.FrameFilled, f).value_or(kNone), kNone);
}

void TstScaleFrame::stabilityCount()
{
    ScaleFrameState s;
    QCOMPARE(ScaleFrames::CountStability(s, "12.340"), 1);
    QCOMPARE(ScaleFrames::CountStability(s, "12.340"), 2);
    QCOMPARE(ScaleFrames::CountStability(s, "12.340"), 3);
    QCOMPARE(ScaleFrames::CountStability(s, "12.360"), 1);
    QCOMPARE(s.Reading, QStringLiteral("12.360"));
    // exact text: the same weight with other decimals is another reading
    QCOMPARE(ScaleFrames::CountStability(s, "12.36"), 1);
}

namespace {
struct ReaderFixture {
    TjlNodeStruct config;
    ScaleFrameState state;
    FakeSerialChannel port;
    ScaleReader reader{1, state, config};
    QStringList shown;
    QList<int> hooked;
    ReaderFixture()
    {
        TjlPortStruct& b = config.Ports[1];
        b.ReceiveNumber = 8;
        b.StartTag = 2;
        b.SpaceNumber = 1;
        b.ValidNumber = 6;
        b.StoreFormat = 0;
        b.Serial = true;
        b.Decimal = 3;
        reader.setPort(&port);
        reader.setDisplay([this](const QString& r) { shown << r; });
        reader.setAfterWindow([this](int scale) { hooked << state.StableCount * 10 + scale; });
        port.open(SerialSettings{});
    }
};

QByteArray stream(const QByteArray& frame, int bytes)
{
    QByteArray s;
    while (s.size() < bytes)
        s += frame;
    return s.left(bytes);
}
}

void TstScaleFrame::readerPurgesShowsCountsAndHooks()
{
    ReaderFixture f;
    const QByteArray frame("\x02+012340\r\n", 10);
    f.port.deliverStream(stream(frame, 40));
    QCOMPARE(f.port.purges(), 1);
    QCOMPARE(f.shown, QStringList{"12.340"});
    QCOMPARE(f.state.StableCount, 1);
    QCOMPARE(f.hooked, QList<int>{11});
    // the next window starts mid-frame and still reads
    f.port.deliverStream(stream(frame, 40).mid(3));
    QCOMPARE(f.shown, (QStringList{"12.340", "12.340"}));
    QCOMPARE(f.hooked, (QList<int>{11, 21}));
    // a window without a start byte changes nothing and runs no hook
    f.port.deliverStream(QByteArray(24, '0'));
    QCOMPARE(f.port.purges(), 3);
    QCOMPARE(f.shown.size(), 2);
    QCOMPARE(f.hooked.size(), 2);
    QCOMPARE(f.state.StableCount, 2);
    // scale 2 takes its own block, decimals from block 1
    ScaleFrameState s2;
    f.config.Ports[2] = f.config.Ports[1];
    f.config.Ports[2].Decimal = 0;
    f.config.Ports[1].Decimal = 2;
    ScaleReader r2(2, s2, f.config);
    QString shown2;
    r2.setDisplay([&](const QString& r) { shown2 = r; });
    for (int k = 0; k < 3; ++k)
        r2.receiveData(stream(frame, 24).mid(8 * k, 8));
    QCOMPARE(shown2, QStringLiteral("123.40"));
}

void TstScaleFrame::readerKeepsReadingAcrossScreens()
{
    // the reading and the count belong to the run, not to one opening of the screen
    ScaleFrame1 = ScaleFrameState();
    TjlNodeStruct config;
    config.Ports[1].StartTag = 2;
    config.Ports[1].SpaceNumber = 1;
    config.Ports[1].ValidNumber = 6;
    config.Ports[1].Serial = true;
    config.Ports[1].Decimal = 3;
    const QByteArray window("\x02+012340\r\n\x02+012340\r\n\x02+01", 24);
    {
        ScaleReader first(1, ScaleFrameOf(1), config);
        for (int k = 0; k < 3; ++k)
            first.receiveData(window.mid(8 * k, 8));
    }
    ScaleReader second(1, ScaleFrameOf(1), config);
    ScaleFrames::ClearReceiveState(ScaleFrameOf(1));
    for (int k = 0; k < 3; ++k)
        second.receiveData(window.mid(8 * k, 8));
    QCOMPARE(ScaleFrame1.StableCount, 2);
    QCOMPARE(ScaleFrame1.Reading, QStringLiteral("12.340"));
}

void TstScaleFrame::hookErrorIsShownAfterTheReading()
{
    ReaderFixture f;
    ScriptedBoxes boxes;
    boxes.expect(QStringLiteral("'' is not a valid floating point value"));
    f.reader.setAfterWindow([](int) { throw std::runtime_error("'' is not a valid floating point value"); });
    f.port.deliverStream(QByteArray("\x02+012340\r\n\x02+012340\r\n\x02+01", 24));
    QCOMPARE(f.shown, QStringList{"12.340"});
    VERIFY_BOXES(boxes);
}

QTEST_MAIN(TstScaleFrame)
#include "tst_scaleframe.moc"
