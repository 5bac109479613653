// Card readers: assembling a read from the serial layer's chunks, the card number of a read,
// and the card flow of a lane over a database (plan look-up, prompts, box sequence, fill).
#include "platform/db/dbconnection.h"
#include "tests/testkit/fakeserial.h"
#include "tests/testkit/station.h"
#include "tests/testkit/testdb.h"
#include "weylan/core/dmpas.h"
#include "weylan/lane/cardreader.h"
#include "weylan/lane/lane.h"
#include "weylan/lane/laneclock.h"

#include <QtTest>

using CardReading::CardNumber;
// Registers Kind so the card number rows can carry it as a data column and QTEST can compare it.
Q_DECLARE_METATYPE(CardReading::CardNumber::Kind)

namespace {
// Builds a reader block that sets only the two counts the card tests vary; the uint8_t casts keep
// every value the rows use, which run from 0 to 60.
TjlPortStruct block(int receive, int valid)
{
    TjlPortStruct b;
    b.ReceiveNumber = std::uint8_t(receive);
    b.ValidNumber = std::uint8_t(valid);
    return b;
}

// A lane with control box 1 and a card reader on fake ports, recording what it logs and what its
// card hooks are given.
struct CardLane {
    // A manual clock, so idle waits and queued commands run only when a test advances it or calls
    // runAll.
    ManualClock clock;
    WeighingState screen;
    // Built from screen and clock, which are declared above it and so already exist when the lane
    // is constructed.
    Lane lane{screen, clock};
    // box1 is the port of control box 1; cardPort feeds whichever reader the constructor is given.
    FakeSerialChannel box1, cardPort;
    // Every log line and hook call in arrival order, each prefixed with its kind, so a whole card
    // flow compares as one "|"-joined string.
    QStringList seen;
    // reader is 1 or 2 and is cast to LaneSide; box1On sets the first of the three switches and
    // the other two stay off.
    CardLane(int reader, bool box1On)
    {
        box1.open(SerialSettings());
        cardPort.open(SerialSettings());
        lane.setBoxPort(LaneSide::One, &box1);
        lane.setCardPort(LaneSide(reader), &cardPort);
        lane.setSwitches({box1On, false, false});
        lane.setLog([this](const QString& l) { seen << "log " + l; });
    }
    // Fills in the hooks that only record; block and scale1AutoFlag change from row to row, so
    // each test sets them itself.
    CardHooks hooks(DbConnection* db)
    {
        CardHooks h;
        h.db = db;
        h.showCard = [this](const QString& c) { seen << "card " + c; };
        h.showPlate = [this](const QString& p) { seen << "plate " + p; };
        h.speak = [this](int p) { seen << QStringLiteral("prompt %1").arg(p); };
        // Records the reader side as its number, so "fill 2" means the lane filled for reader 2.
        h.fill = [this](LaneSide r) { seen << QStringLiteral("fill %1").arg(int(r)); };
        return h;
    }
};
}

class TstCardReader : public QObject {
    Q_OBJECT
private slots:
    void framing_data();
    void framing();
    void readOfWholeChunksEndsWhenIdle();
    void cardNumber_data();
    void cardNumber();
    void cardBytesAsText_data();
    void cardBytesAsText();
    void cardEncodingSetting_data();
    void cardEncodingSetting();
    void vehicleStillOn_data();
    void vehicleStillOn();
    void init();
    void cleanup();
    void cardFlow_data();
    void cardFlow();
    void cardNumbersAreBound();
    void cardFlowWaitsForARunningSequence();
    void failedLookupHoldsNothing_data();
    void failedLookupHoldsNothing();

private:
    // A fresh database and a connection named "cards" on it, made in init and deleted in cleanup
    // for each run of a test function.
    TestDatabase* m_db = nullptr;
    DbConnection* m_conn = nullptr;
};

// Chunks as the serial layer delivers them ("|" separates chunks); reads that complete.
void TstCardReader::framing_data()
{
    QTest::addColumn<QString>("chunks");
    QTest::addColumn<QStringList>("reads");
    // A chunk of a full 8 bytes keeps the read open and a shorter one closes it, so "12345" closes
    // at once.
    QTest::newRow("short card in one chunk") << "12345" << QStringList{"12345"};
    // 8 + 8 + 4 bytes: two full chunks and a short one give one 20-byte read.
    QTest::newRow("card longer than 8 bytes is never split") << "12345678|90ABCDEF|0123" << QStringList{"1234567890ABCDEF0123"};
    // The 7-byte chunk closes the first card; the second read is 8 + 2 bytes.
    QTest::newRow("two cards, each ended by the idle line") << "1234567|ABCDEFGH|IJ" << QStringList{"1234567", "ABCDEFGHIJ"};
    // Seven full chunks and one byte make 57 bytes; the read keeps 50: the 48 bytes of A to F plus
    // "GG", dropping the rest of G and the H.
    QTest::newRow("a burst past 50 bytes is cut to 50")
        << "AAAAAAAA|BBBBBBBB|CCCCCCCC|DDDDDDDD|EEEEEEEE|FFFFFFFF|GGGGGGGG|H"
        << QStringList{"AAAAAAAABBBBBBBBCCCCCCCCDDDDDDDDEEEEEEEEFFFFFFFFGG"};
}

void TstCardReader::framing()
{
    QFETCH(QString, chunks);
    QFETCH(QStringList, reads);
    CardReading::Framer f;
    QStringList got;
    // push returns a read only on the chunk that completes one.
    for (const QString& c : chunks.split('|'))
        if (const auto r = f.push(c.toLatin1()))
            got << QString::fromLatin1(*r);
    QCOMPARE(got, reads);
    // After the final short chunk nothing is left half-assembled, even in the burst row where
    // bytes past 50 were dropped.
    QVERIFY(!f.pending());
}

void TstCardReader::readOfWholeChunksEndsWhenIdle()
{
    ManualClock clock;
    FakeSerialChannel port;
    port.open(SerialSettings());
    CardReaderPort reader(LaneSide::Two, clock);
    reader.setPort(&port);
    // An idle wait of 60 on the manual clock; only advance and runAll move it.
    reader.setIdleWait(60);
    QList<QPair<int, QByteArray>> reads;
    connect(&reader, &CardReaderPort::cardRead, [&](LaneSide r, const QByteArray& b) { reads.append({int(r), b}); });
    port.deliver("12345678");
    // At 59, one short of the wait for the first chunk.
    clock.advance(59);
    port.deliver("ABCDEFGH");  // more of the same card before the line went idle
    // At 118 still nothing, although the first chunk's wait would have run out at 60: the second
    // chunk restarted the wait.
    clock.advance(59);
    QVERIFY(reads.isEmpty());
    // At 119, 60 after the second chunk, the wait runs out and both chunks arrive as one read from
    // side 2.
    clock.advance(1);
    QCOMPARE(reads, (QList<QPair<int, QByteArray>>{{2, "12345678ABCDEFGH"}}));
    // A 3-byte chunk is shorter than a full one, so it completes a read at once without any wait.
    port.deliver("XYZ");
    QCOMPARE(reads.size(), 2);
    QCOMPARE(reads[1].second, QByteArray("XYZ"));
    clock.runAll();
    QCOMPARE(reads.size(), 2);  // the pending idle wait of the first card delivers nothing more
}

void TstCardReader::cardNumber_data()
{
    QTest::addColumn<QByteArray>("read");
    QTest::addColumn<int>("receive");
    QTest::addColumn<int>("valid");
    QTest::addColumn<CardNumber::Kind>("kind");
    QTest::addColumn<QString>("number");
    using K = CardNumber::Kind;
    // Columns: the bytes read, ReceiveNumber, ValidNumber, then the expected kind and number; the
    // number is made from the first ValidNumber bytes.
    QTest::newRow("exact") << QByteArray("00123456") << 8 << 8 << K::Card << "00123456";
    // Twelve bytes with ValidNumber 8: the two extra digits and the CR LF fall outside and are
    // dropped.
    QTest::newRow("longer is cut") << QByteArray("0012345699\r\n") << 12 << 8 << K::Card << "00123456";
    // Five bytes where ValidNumber asks for 8 is TooShort, never a shorter card.
    QTest::newRow("shorter is refused") << QByteArray("00123") << 8 << 8 << K::TooShort << "";
    QTest::newRow("card of 20 bytes") << QByteArray("ABCDEFGHIJKLMNOPQRST") << 20 << 20 << K::Card << "ABCDEFGHIJKLMNOPQRST";
    QTest::newRow("blanks around are trimmed") << QByteArray(" 1234 ") << 6 << 6 << K::Card << "1234";
    // Trimming comes before the empty check, so six blanks give Empty rather than a blank card.
    QTest::newRow("only blanks is empty") << QByteArray("      ") << 6 << 6 << K::Empty << "";
    // ValidNumber 0 is Empty even though bytes were read.
    QTest::newRow("ValidNumber 0 is empty") << QByteArray("123") << 8 << 0 << K::Empty << "";
    // The ReceiveNumber limit is 50 inclusive: 51 is Empty, while 50 in the next row still yields
    // the card.
    QTest::newRow("ReceiveNumber above 50 is empty") << QByteArray("00123456") << 51 << 8 << K::Empty << "";
    QTest::newRow("ReceiveNumber 50") << QByteArray("00123456") << 50 << 8 << K::Card << "00123456";
    // Sixty bytes were read, but ValidNumber 55 asks for more than the 50 the buffer holds, so the
    // result is TooShort.
    QTest::newRow("ValidNumber above the 50-byte buffer") << QByteArray(60, '7') << 50 << 55 << K::TooShort << "";
    // A quote stays in the number unchanged; the look-up has to cope with it, as
    // cardNumbersAreBound checks.
    QTest::newRow("quote is data") << QByteArray("12'4") << 4 << 4 << K::Card << "12'4";
    QTest::newRow("GBK plate") << QByteArray::fromHex("bea94131323334") << 7 << 7 << K::Card << "京A1234";
    // ValidNumber 9 includes the CR LF, which is trimmed like blanks after decoding.
    QTest::newRow("GBK plate, CR LF behind") << QByteArray::fromHex("bea941313233340d0a") << 9 << 9 << K::Card << "京A1234";
    // ValidNumber 3 keeps only the first byte of a two-byte character, so the bytes no longer
    // decode and the result is NotText.
    QTest::newRow("ValidNumber cuts a character in two") << QByteArray::fromHex("4131bea9") << 4 << 3 << K::NotText << "";
    QTest::newRow("bytes that are no text") << QByteArray::fromHex("3132ff80") << 4 << 4 << K::NotText << "";
    // The explicit length 5 keeps the NUL and the two digits after it in the array.
    QTest::newRow("NUL inside") << QByteArray("12\0" "45", 5) << 5 << 5 << K::NotText << "";
}

void TstCardReader::cardNumber()
{
    QFETCH(QByteArray, read);
    QFETCH(int, receive);
    QFETCH(int, valid);
    // No encoding is passed here; the GBK rows show these bytes decode as GB18030.
    const CardNumber n = CardReading::cardNumberOf(read, block(receive, valid));
    QTEST(n.kind, "kind");
    QTEST(n.number, "number");
}

// A card's bytes as the text of the station's card encoding, or refused as no plain text.
void TstCardReader::cardBytesAsText_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QString>("text"); // "-": refused
    // The two encodings a station's card setting can name.
    const QString gb = QStringLiteral("GB18030"), utf8 = QStringLiteral("UTF-8");
    QTest::newRow("plain ASCII") << QByteArray("00123456") << gb << "00123456";
    QTest::newRow("GBK plate") << QByteArray::fromHex("bea94131323334") << gb << "京A1234";
    // C2 B3 is also valid UTF-8 ("³"): the station's encoding decides, not a guess
    QTest::newRow("GBK plate whose bytes are also UTF-8") << QByteArray::fromHex("c2b34131323334") << gb << "鲁A1234";
    // A four-byte GB18030 sequence decodes to one character outside the BMP, followed by "01".
    QTest::newRow("GB18030 four-byte character") << QByteArray::fromHex("9537dc373031") << gb << QStringLiteral("\U00021C21" "01");
    QTest::newRow("UTF-8 plate at a UTF-8 station") << QByteArray::fromHex("e4baac4131323334") << utf8 << "京A1234";
    QTest::newRow("four-byte UTF-8 at a UTF-8 station") << QByteArray::fromHex("f0a1b0a1") << utf8 << QStringLiteral("\U00021C21");
    // GBK bytes at a UTF-8 station are refused, not decoded in some other encoding.
    QTest::newRow("GBK bytes at a UTF-8 station") << QByteArray::fromHex("bea94131323334") << utf8 << "-";
    // A lead byte with nothing after it refuses the whole number rather than being dropped.
    QTest::newRow("GB18030 character cut off") << QByteArray::fromHex("4131bea9be") << gb << "-";
    QTest::newRow("GB18030 four-byte character cut off") << QByteArray::fromHex("419537dc") << gb << "-";
    QTest::newRow("UTF-8 character cut off") << QByteArray::fromHex("41e4ba") << utf8 << "-";
    QTest::newRow("bytes of no encoding") << QByteArray::fromHex("31ff32") << gb << "-";
    QTest::newRow("a lone 0x80") << QByteArray::fromHex("318032") << gb << "-";
    // The overlong two-byte form is refused, not read as the character it spells.
    QTest::newRow("overlong UTF-8") << QByteArray::fromHex("c0b1") << utf8 << "-";
    QTest::newRow("NUL inside") << QByteArray("12\0" "34", 5) << gb << "-";
    // Even a trailing NUL refuses the text; trimming does not remove it.
    QTest::newRow("NUL behind") << QByteArray("1234\0", 5) << utf8 << "-";
    QTest::newRow("escape inside") << QByteArray("12\x1b" "34") << gb << "-";
    // The zero-width space decodes but is still refused as not plain text.
    QTest::newRow("zero-width space") << QByteArray::fromHex("31e2808b32") << utf8 << "-";
    QTest::newRow("user-defined GB18030 area") << QByteArray::fromHex("aaa1") << gb << "-";
    QTest::newRow("blanks, tab and line end around") << QByteArray(" \t1234\r\n") << gb << "1234";
    // Ideographic blanks are trimmed like ASCII ones, leaving "12".
    QTest::newRow("ideographic blanks around") << QByteArray::fromHex("a1a13132a1a1") << gb << "12";
    // All blanks give an empty text, which is distinct from a refusal ("-").
    QTest::newRow("only blanks") << QByteArray("    ") << gb << "";
}

void TstCardReader::cardBytesAsText()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, encoding);
    QFETCH(QString, text);
    // cardText returns no value when it refuses the bytes; the row's "-" stands for that.
    const std::optional<QString> got = CardReading::cardText(bytes, *TextCodec::encodingNamed(encoding));
    QCOMPARE(got.value_or(QStringLiteral("-")), text);
}

// LocPara.ini [DB] CardEncoding: UTF-8 when it says so, GB18030 otherwise.
void TstCardReader::cardEncodingSetting_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QString>("encoding");
    QTest::newRow("no file") << QByteArray() << "GB18030";
    QTest::newRow("no key") << QByteArray("[DB]\nkh=1\n") << "GB18030";
    QTest::newRow("UTF-8") << QByteArray("[DB]\nCardEncoding=UTF-8\n") << "UTF-8";
    // Section and key match in any case, the value is trimmed, and "utf8" without the dash is
    // accepted.
    QTest::newRow("utf8, any case") << QByteArray("[db]\ncardencoding= utf8 \n") << "UTF-8";
    // GBK maps to GB18030, the same as the fallback.
    QTest::newRow("GBK") << QByteArray("[DB]\nCardEncoding=GBK\n") << "GB18030";
    // A name the reader of the setting does not know falls back to GB18030 without an error.
    QTest::newRow("a name it does not know") << QByteArray("[DB]\nCardEncoding=BIG5\n") << "GB18030";
}

void TstCardReader::cardEncodingSetting()
{
    QFETCH(QByteArray, ini);
    QFETCH(QString, encoding);
    TestStation station;
    // The "no file" row writes nothing, so cardEncoding is given a path with no file behind it.
    if (!ini.isEmpty())
        station.writeFile(QStringLiteral("LocPara.ini"), ini);
    QCOMPARE(TextCodec::nameOf(CardReading::cardEncoding(station.path(QStringLiteral("LocPara.ini")))), encoding);
}

void TstCardReader::vehicleStillOn_data()
{
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("flag");
    QTest::addColumn<bool>("ignored");
    // Only flag "2" together with a non-zero display counts as a vehicle still on scale 1; the
    // card read is then ignored.
    QTest::newRow("weighed vehicle on the scale") << "25.40" << "2" << true;
    QTest::newRow("weighed vehicle has left") << "0" << "2" << false;
    // A blank display counts as 0, so the vehicle counts as gone.
    QTest::newRow("empty display counts 0") << "  " << "2" << false;
    QTest::newRow("armed") << "25.40" << "0" << false;
    // A display that is no clean number still counts as a vehicle present when the flag is "2".
    QTest::newRow("damaged display, weighed vehicle") << "2x.4" << "2" << true;
}

void TstCardReader::vehicleStillOn()
{
    QFETCH(QString, display);
    QFETCH(QString, flag);
    QTEST(CardReading::vehicleStillOnScale1(display, AutoFlagState(flag.toInt())), "ignored");
}

void TstCardReader::init()
{
    m_db = new TestDatabase;
    // Stops this test function at once if the database could not be made.
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    m_conn = new DbConnection(QStringLiteral("cards"));
    m_conn->setConnectionString(m_db->connectionString());
    m_conn->open();
    // Three plans that the card flow rows rely on: card 00123456, a plan whose card number is
    // empty, and one whose card number is the plate.
    QVERIFY(m_db->exec(QStringLiteral("insert into dict_jhgl(卡号, 车号, 驾驶员) values('00123456', '京A12345', '王')")));
    // a plan without a card: an empty card number must never find it
    QVERIFY(m_db->exec(QStringLiteral("insert into dict_jhgl(卡号, 车号) values('', '京B00000')")));
    // a card whose number is the plate, as a GBK reader sends it
    QVERIFY(m_db->exec(QStringLiteral("insert into dict_jhgl(卡号, 车号) values('京A12345', '京A12345')")));
}

void TstCardReader::cleanup()
{
    // The connection goes before the database it was opened on.
    delete m_conn;
    m_conn = nullptr;
    delete m_db;
    m_db = nullptr;
}

void TstCardReader::cardFlow_data()
{
    QTest::addColumn<int>("reader");
    QTest::addColumn<QByteArray>("read");
    QTest::addColumn<int>("receive");
    QTest::addColumn<bool>("box1On");
    QTest::addColumn<QString>("autoFlag");
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("expect");  // what the hooks saw, in order
    // Hexadecimal of everything written to box 1.
    QTest::addColumn<QString>("box1Bytes");
    // A plan at side 1: card, plate, prompt 1, side 1 blue and side 2 red, then fill; box 1
    // receives the five CardEntrySide1 commands.
    QTest::newRow("plan at side 1")
        << 1 << QByteArray("00123456") << 8 << true << "0" << "0"
        << "card 00123456|plate 京A12345|prompt 1|paint 1 blue|paint 2 red|fill 1" << "1B31310D1B31330D1B334E0D1B32300D1B32320D";
    // ReceiveNumber 10 covers the CR LF, but the reader's block gives ValidNumber 8, so the CR LF
    // is cut; the colours and the sequence are those of side 2, still sent to box 1.
    QTest::newRow("plan at side 2")
        << 2 << QByteArray("00123456\r\n") << 10 << true << "0" << "0"
        << "card 00123456|plate 京A12345|prompt 1|paint 1 red|paint 2 blue|fill 2" << "1B31300D1B31320D1B334E0D1B32310D1B32330D";
    // With box 1 off there is no painting and no bytes, yet the prompt and fill still happen and
    // the current scale stays None.
    QTest::newRow("plan, box 1 off") << 1 << QByteArray("00123456") << 8 << false << "0" << "0"
                                     << "card 00123456|plate 京A12345|prompt 1|fill 1" << "";
    // No plan: logged, prompt 5, no plate, no fill.
    QTest::newRow("no plan") << 1 << QByteArray("99999999") << 8 << true << "0" << "0"
                             << "card 99999999|log 1号读卡器：卡号“99999999”没有计划|prompt 5" << "";
    // Eight blanks trim to an empty number, which is never looked up, so the plan with an empty
    // card number in init is not matched.
    QTest::newRow("empty card never looked up") << 1 << QByteArray("        ") << 8 << true << "0" << "0"
                                                << "card |log 1号读卡器：卡号为空，未查询计划|prompt 5" << "";
    // ReceiveNumber 60 is above 50, so the number is empty even though the bytes are a known card.
    QTest::newRow("ReceiveNumber above 50: empty") << 2 << QByteArray("00123456") << 60 << true << "0" << "0"
                                                   << "card |log 2号读卡器：卡号为空，未查询计划|prompt 5" << "";
    // Eight GBK bytes decode to the plate text and match the plan whose card number is that plate.
    QTest::newRow("GBK card with a plan") << 1 << QByteArray::fromHex("bea9413132333435") << 8 << false << "0" << "0"
                                          << "card 京A12345|plate 京A12345|prompt 1|fill 1" << "";
    // The NUL and the last byte make the number no text; the log shows all eight bytes in
    // hexadecimal.
    QTest::newRow("card that is no text: never looked up")
        << 2 << QByteArray("1\0" "23456\xff", 8) << 8 << true << "0" << "0"
        << "card |log 2号读卡器：卡号不是GB18030文字（31 00 32 33 34 35 36 FF），未查询计划|prompt 5" << "";
    // A short read is only logged: no card is shown and there is no prompt.
    QTest::newRow("short read refused") << 1 << QByteArray("0012") << 8 << true << "0" << "0"
                                        << "log 1号读卡器：读到4字节，卡号应有8字节，已忽略" << "";
    // Flag "2" with 31.20 on scale 1 makes the lane ignore a card even from reader 2: no hook, log
    // or byte at all.
    QTest::newRow("weighed vehicle still on scale 1") << 2 << QByteArray("00123456") << 8 << true << "2" << "31.20" << "" << "";
    // A display of 0.00 counts as the vehicle having left, so the card is handled normally.
    QTest::newRow("weighed vehicle has left") << 1 << QByteArray("00123456") << 8 << false << "2" << "0.00"
                                              << "card 00123456|plate 京A12345|prompt 1|fill 1" << "";
}

void TstCardReader::cardFlow()
{
    QFETCH(int, reader);
    QFETCH(QByteArray, read);
    QFETCH(int, receive);
    QFETCH(bool, box1On);
    QFETCH(QString, autoFlag);
    QFETCH(QString, display);
    QFETCH(QString, expect);
    QFETCH(QString, box1Bytes);
    CardLane rig(reader, box1On);
    Lane& lane = rig.lane;
    WeighingState& screen = rig.screen;
    FakeSerialChannel& box1 = rig.box1;
    QStringList& seen = rig.seen;
    // Every scale shows the row's display.
    lane.setScaleView([&](ScaleNo) { return ScaleView{display, 0}; });
    // Paints go into the same list as the hooks, so their order relative to the prompt and fill is
    // checked too.
    lane.setIndicator([&](LaneSide side, ControlBox::Colour c) {
        seen << QStringLiteral("paint %1 %2").arg(int(side)).arg(c == ControlBox::Colour::Blue ? "blue" : c == ControlBox::Colour::Red ? "red" : "white");
    });
    lane.screenShown();
    // Cleared after screenShown, so the comparison starts with the card.
    seen.clear();
    CardHooks h = rig.hooks(m_conn);
    // Only the reader under test reports ValidNumber 8; the other side reports 0, which makes its
    // number empty.
    h.block = [&](LaneSide r) { return block(receive, int(r) == reader ? 8 : 0); };
    h.scale1AutoFlag = [&] { return AutoFlagState(autoFlag.toInt()); };
    lane.setCardHooks(h);

    rig.cardPort.deliverStream(read);
    // Runs the reader's idle wait and every queued command to the end.
    rig.clock.runAll();
    QCOMPARE(seen.join('|'), expect);
    QCOMPARE(box1.written().toHex().toUpper(), box1Bytes.toLatin1());
    // A plan was found exactly when a plate line is expected.
    const bool plan = expect.contains("plate");
    QCOMPARE(lane.state().CardPlate, plan ? QStringLiteral("京A12345") : QString());
    // The current scale follows the reader only when box 1 is on and a plan was found.
    if (box1On && plan)
        QCOMPARE(screen.CurrentScaleNo, reader == 1 ? ScaleNo::One : ScaleNo::Two);
    else
        QCOMPARE(screen.CurrentScaleNo, ScaleNo::None);
}

void TstCardReader::cardNumbersAreBound()
{
    // The doubled quote stores the card number A'B.
    QVERIFY(m_db->exec(QStringLiteral("insert into dict_jhgl(卡号, 车号) values('A''B', '京C11111')")));
    QCOMPARE(CardReading::planPlateOf(*m_conn, QStringLiteral("A'B")), std::optional<QString>(QStringLiteral("京C11111")));
    // The text is compared as a card number and is not run as SQL, so it matches no row.
    QCOMPARE(CardReading::planPlateOf(*m_conn, QStringLiteral("' or '1'='1")), std::nullopt);
    // 卡号 holds the 50 bytes a reader can send
    const QString longCard(50, QLatin1Char('9'));
    QString error;
    // The insert has to succeed for the look-up below to mean anything; the database's error is
    // shown if it does not.
    QVERIFY2(m_db->exec(QStringLiteral("insert into dict_jhgl(卡号, 车号) values('%1', '京D22222')").arg(longCard), &error),
             qPrintable(error));
    QCOMPARE(CardReading::planPlateOf(*m_conn, longCard), std::optional<QString>(QStringLiteral("京D22222")));
}

void TstCardReader::cardFlowWaitsForARunningSequence()
{
    ManualClock clock;
    WeighingState screen;
    Lane lane(screen, clock);
    FakeSerialChannel box1;
    box1.open(SerialSettings());
    lane.setBoxPort(LaneSide::One, &box1);
    lane.setSwitches({true, false, false});
    lane.screenShown();
    QStringList seen;
    CardHooks h;
    h.db = m_conn;
    h.block = [](LaneSide) { return block(8, 8); };
    h.scale1AutoFlag = [] { return AutoFlagState::Armed; };
    h.speak = [&](int p) { seen << QStringLiteral("prompt %1").arg(p); };
    h.fill = [&](LaneSide) { seen << "fill"; };
    lane.setCardHooks(h);
    // Starts a lowering on box 1 before the card arrives.
    lane.lowerBarrier(LaneSide::One);
    lane.cardRead(LaneSide::One, "00123456");
    // 16000 into the manual clock the card flow has still neither spoken nor filled, because it
    // waits behind the running lowering.
    clock.advance(16000);
    QVERIFY(seen.isEmpty());
    // Once the lowering runs out, the card flow prompts and fills, and scale 1 becomes current.
    clock.runAll();
    QCOMPARE(seen, (QStringList{"prompt 1", "fill"}));
    QCOMPARE(screen.CurrentScaleNo, ScaleNo::One);
}

// A card whose number the database cannot look up, or a plan table that cannot be read: the lane
// says so in its log, raises nothing for a box to show, and goes on with what comes next.
void TstCardReader::failedLookupHoldsNothing_data()
{
    QTest::addColumn<QByteArray>("read");
    QTest::addColumn<bool>("plansUnreadable");
    QTest::addColumn<QString>("expect"); // what the hooks saw, up to the look-up's log line
    // a NUL is no text of a card: refused before any look-up, as an unknown card
    QTest::newRow("card holding a NUL")
        << QByteArray("0012\0" "345", 8) << false
        << QStringLiteral("card |log 1号读卡器：卡号不是GB18030文字（30 30 31 32 00 33 34 35），未查询计划|prompt 5");
    // Dropping the plan table makes the look-up itself fail; the log carries the database's
    // message.
    QTest::newRow("plans unreadable") << QByteArray("00123456") << true
                                      << QStringLiteral("card 00123456|log 1号读卡器：未能查询计划：读取数据失败。");
}

void TstCardReader::failedLookupHoldsNothing()
{
    QFETCH(QByteArray, read);
    QFETCH(bool, plansUnreadable);
    QFETCH(QString, expect);
    // The table is dropped before the lane exists, so the lane is never handed a working plan
    // table.
    if (plansUnreadable)
        QVERIFY(m_db->exec(QStringLiteral("drop table dict_jhgl")));
    CardLane rig(1, true);
    rig.lane.screenShown();
    // what escapes a queued command would be shown in a box the operator must close
    rig.lane.sequencer().setErrorSink([&](const QString& m) { rig.seen << "escaped " + m; });
    CardHooks h = rig.hooks(m_conn);
    h.block = [](LaneSide) { return block(8, 8); };
    h.scale1AutoFlag = [] { return AutoFlagState::Armed; };
    rig.lane.setCardHooks(h);
    rig.cardPort.deliverStream(read);
    rig.clock.runAll();
    // Any NUL in the recorded text or in the expectation becomes the same marker on both sides, so
    // the prefix check and its message stay readable.
    const QString all = rig.seen.join('|').replace(QChar(0), QStringLiteral("<NUL>"));
    // Only the start is fixed; lines after the look-up's log line may vary.
    QVERIFY2(all.startsWith(expect.replace(QChar(0), QStringLiteral("<NUL>"))), qPrintable(all));
    QVERIFY2(!all.contains("escaped") && !all.contains("fill"), qPrintable(all));
    // the queue goes on: the next command runs
    rig.lane.lowerBarrier(LaneSide::One);
    rig.clock.runAll();
    // Bytes reach box 1 after the failure, so nothing stayed stuck in the queue.
    QVERIFY(!rig.box1.written().isEmpty());
}

QTEST_GUILESS_MAIN(TstCardReader)
#include "tst_cardreader.moc"
