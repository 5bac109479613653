// weylan-lane-fuzz: feeds random byte streams, cut into random chunks, to the control-box reply
// framer and parsers, the simulated box, the card-read framer and the card-number rule, and to
// a whole lane (replies and card reads on a clock moved by hand). It checks what each promises
// of its output on every input and stops at the first broken promise.
#include "tools/controlbox-sim/boxsim.h"
#include "weylan/core/dmpas.h"
#include "weylan/lane/cardreader.h"
#include "weylan/lane/controlbox.h"
#include "weylan/lane/lane.h"
#include "weylan/lane/laneclock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <random>

namespace {
// Seeded in main from --seed, so the same seed and count replay the same inputs. broken() prints
// the stream that failed.
std::mt19937_64 rng;

// Returns 0 to n−1 by modulo. n must be at least 1.
int below(int n)
{
    return int(rng() % std::uint64_t(n));
}

// Bytes that matter to the parsers come often; any byte can come.
QByteArray randomBytes(int maxLen)
{
    // Each byte has a one-in-three chance of being any byte; otherwise it is taken from this
    // table. ESC and CR appear twice in the table, so they are drawn twice as often as the table's
    // other entries.
    static const char interesting[] = {0x1B, 0x0D, 0x1B, 0x0D, '3', '1', '2', 'P', 'W', 'F', 0x12, 0x34, 0x00, ' ', '\n'};
    QByteArray b;
    // The length runs from 0 to maxLen inclusive, so empty streams are tried too.
    const int n = below(maxLen + 1);
    b.reserve(n);
    for (int i = 0; i < n; ++i)
        b.append(below(3) == 0 ? char(rng() & 0xFF) : interesting[below(int(sizeof interesting))]);
    return b;
}

// A stream cut as the serial layer cuts it: chunks of 1 to 8 bytes.
QList<QByteArray> chunks(const QByteArray& stream)
{
    QList<QByteArray> out;
    for (int at = 0; at < stream.size();) {
        // Chunks are 1 to 8 bytes. mid clips the last chunk to what is left of the stream.
        const int n = 1 + below(8);
        out << stream.mid(at, n);
        at += n;
    }
    return out;
}

// Prints the whole stream in hex and exits with status 1. Feeding those bytes again reproduces the
// case.
[[noreturn]] void broken(const char* what, const QByteArray& input)
{
    std::fprintf(stderr, "weylan-lane-fuzz: %s\ninput: %s\n", what, input.toHex(' ').constData());
    std::exit(1);
}

// The framer is fresh for each stream. Every reply it gives must lie within the size bounds, hold
// exactly one ESC at the front and one CR at the end, and yield a four-character code. The text,
// infrared and command lookups are run only to exercise them on any code. After each chunk the
// bytes held back must stay below one longest reply.
void fuzzReplies(const QByteArray& stream)
{
    ControlBox::ReplyFramer f;
    for (const QByteArray& c : chunks(stream)) {
        for (const QByteArray& r : f.push(c)) {
            if (r.size() < ControlBox::kShortestReply || r.size() > ControlBox::kLongestReply)
                broken("reply of a size the framer must not give", stream);
            if (r.front() != ControlBox::kEsc || r.back() != ControlBox::kCr || r.count(ControlBox::kCr) != 1
                || r.count(ControlBox::kEsc) != 1)
                broken("reply not framed from ESC to CR", stream);
            const QString code = ControlBox::replyCode(r);
            if (code.size() != 4)
                broken("reply code not four digits", stream);
            ControlBox::replyText(code);
            ControlBox::infraredOf(code);
            ControlBox::commandOfReply(code);
        }
        if (f.pending() >= ControlBox::kLongestReply)
            broken("framer keeps more than a reply", stream);
    }
    ControlBox::commandOf(stream.left(4));
}

// One simulator is kept across streams, so its state carries from one input to the next. Every
// answer must be a whole number of 4-byte replies.
void fuzzBox(BoxSimulator& box, const QByteArray& stream)
{
    for (const QByteArray& c : chunks(stream)) {
        const QByteArray out = box.receive(c);
        if (out.size() % 4 != 0)
            broken("simulated box answered a partial reply", stream);
    }
}

// Each stream gets random ReceiveNumber and ValidNumber values from 0 to 59 and a random encoding.
// flush hands back a read still held at the end of the stream, so it is checked too.
void fuzzCards(const QByteArray& stream)
{
    CardReading::Framer f;
    TjlPortStruct block;
    block.ReceiveNumber = std::uint8_t(below(60));
    block.ValidNumber = std::uint8_t(below(60));
    const TextCodec::Encoding encoding = below(2) != 0 ? TextCodec::Encoding::Utf8 : TextCodec::Encoding::Gb18030;
    auto check = [&](const QByteArray& read) {
        if (read.size() > CardReading::kReadBuffer)
            broken("card read longer than the reader's buffer", stream);
        const CardReading::CardNumber n = CardReading::cardNumberOf(read, block, encoding);
        // the number is the text of its bytes: written back in the encoding, they are found there
        const QByteArray back = encoding == TextCodec::Encoding::Utf8 ? n.number.toUtf8() : TextCodec::toGb18030(n.number);
        if (!n.bytes.contains(back))
            broken("card number that is not the text of its bytes", stream);
        for (const QChar c : n.number)
            if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
                broken("card number holding a control character", stream);
        if (n.number.size() > block.ValidNumber)
            broken("card number longer than ValidNumber", stream);
        // A read counts as a card exactly when its number is non-empty.
        if ((n.kind == CardReading::CardNumber::Kind::Card) == n.number.isEmpty())
            broken("card without a number, or a number that is no card", stream);
        if (n.number != n.number.trimmed())
            broken("card number not trimmed", stream);
    };
    for (const QByteArray& c : chunks(stream))
        if (const auto r = f.push(c))
            check(*r);
    if (const auto r = f.flush())
        check(*r);
}

LaneSide anySide()
{
    return below(2) == 0 ? LaneSide::One : LaneSide::Two;
}

// A whole lane: replies of both boxes and card reads arrive between sequences.
void fuzzLane(Lane& lane, ManualClock& clock, const QByteArray& stream)
{
    // Before the box bytes arrive, the lane gets a tick, a barrier raise or a card read of up to
    // 59 bytes from the stream, each with a one-in-six chance. Otherwise nothing is done first.
    switch (below(6)) {
    case 0:
        lane.timerTick();
        break;
    case 1:
        lane.raiseBarrier(anySide());
        break;
    case 2:
        lane.cardRead(anySide(), stream.left(below(60)));
        break;
    default:
        break;
    }
    for (const QByteArray& c : chunks(stream))
        lane.boxReceived(anySide(), c);
    // Moves the hand-driven clock by 0 to 19999 of its units, so timed work in the lane comes due
    // between inputs.
    clock.advance(below(20000));
    const InfraredState s1 = lane.screen().InfraredState1;
    if (s1 != InfraredState::Invalid && s1 != InfraredState::Valid)
        broken("infrared state neither valid nor invalid", stream);
}
}

// Arguments are only --count and --seed; anything else prints usage and exits 2. A count that does
// not parse becomes 0, and then no input is tried.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    long long count = 10'000'000;
    unsigned long long seed = 1;
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        if (a == QLatin1String("--count") && i + 1 < argc)
            count = QString::fromLocal8Bit(argv[++i]).toLongLong();
        else if (a == QLatin1String("--seed") && i + 1 < argc)
            seed = QString::fromLocal8Bit(argv[++i]).toULongLong();
        else {
            std::fprintf(stderr,
                         "usage: weylan-lane-fuzz [--count N] [--seed S]\n"
                         "Random inputs (default 10000000) into the control-box and card-reader parsers.\n");
            return 2;
        }
    }
    rng.seed(seed);
    BoxSimulator box;
    ManualClock clock;
    WeighingState screen;
    Lane lane(screen, clock);
    // One lane is set up once and kept for the whole run. It only sees every 64th stream, and the
    // box every 8th.
    lane.setSwitches({true, true, true});
    lane.setScaleView([](ScaleNo) { return ScaleView{QStringLiteral("0"), 0}; });
    lane.setCardHooks(CardHooks{});  // no database: every card is one without a plan
    lane.screenShown();
    QElapsedTimer t;
    t.start();
    for (long long i = 0; i < count; ++i) {
        // One stream in eight may run to 200 bytes; the others to 24.
        const QByteArray stream = randomBytes(below(8) == 0 ? 200 : 24);
        fuzzReplies(stream);
        fuzzCards(stream);
        if (i % 8 == 0)
            fuzzBox(box, stream);
        if (i % 64 == 0)
            fuzzLane(lane, clock, stream);
    }
    // Runs what is left on the clock before the summary. The summary always reports 0 crashes,
    // because any broken promise has already exited.
    clock.runAll();
    std::printf("weylan-lane-fuzz: %lld inputs, seed %llu, 0 crashes, %.1f s\n", count, seed, t.elapsed() / 1000.0);
    return 0;
}
