#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>
#include <optional>

#include "weylan/weighing/weighingstate.h"

// The control-box protocol: the lane's serial control box drives two barriers ("1#" and "2#"),
// a red/green light with each barrier and a camera light, and reports an infrared position
// check. This header is the one description of its bytes; the weighing screen, the port setup's
// test commands and the box simulator all use it.
//
// Command frame, 4 bytes: 1Bh (ESC), the device ('1' set 1#, '2' set 2#, '3' box functions),
// the command character, 0Dh (CR).
//
// Reply frame: 1Bh, two code bytes, possibly more bytes, 0Dh. The reply code is the two code
// bytes as four upper-case hexadecimal digits ("3350").
//
// Stable API (names and meanings do not change; new commands or codes may be added):
//   commands()          every command in the order of the port setup's command list
//   bytesOf(c)          the 4 bytes sent
//   setupName(c)        the command list's caption ("I#l拦道器开")
//   logLine(c)          the device-log line of a barrier or light command ("I#拦道器开 1B 31 31 0D")
//   commandOf(bytes)    the command a 4-byte frame is
//   replyCode(reply)    a framed reply's code
//   replyText(code)     what the port setup shows for a reply code ("I#l拦道器开 成功！")
//   infraredOf(code)    what a reply says about the infrared check
//   ReplyFramer         cuts a box's receive chunks into whole replies
//   commandsOf(seq)     the commands of a named sequence
//   infraredIndicator() / cardEntryIndicators()   the lane indicators' colours
namespace ControlBox {

constexpr char kEsc = 0x1B;
constexpr char kCr = 0x0D;

enum class Command {
    Raise1,          // 1B 31 31 0D
    Lower1,          // 1B 31 30 0D
    Red1,            // 1B 31 32 0D
    Green1,          // 1B 31 33 0D
    Raise2,          // 1B 32 31 0D
    Lower2,          // 1B 32 30 0D
    Red2,            // 1B 32 32 0D
    Green2,          // 1B 32 33 0D
    CameraLightOn,   // 1B 33 4E 0D
    CameraLightOff,  // 1B 33 4F 0D
    CommTest,        // 1B 33 41 0D, reply "1234"
    OutputTest,      // 1B 33 42 0D, no reply
    InputTest,       // 1B 33 43 0D, no reply
    QueryConfirm,    // 1B 33 44 0D, reply "3344" (signal) or "0000" (none)
    QueryInfrared,   // 1B 33 46 0D, reply "3350" (valid) or "3357" (invalid)
    RestartBoard,    // 1B 33 52 0D, reply "3352"
};

// Every command, in the order of the port setup's command list.
const QList<Command>& commands();
QByteArray bytesOf(Command c);
// The command list's caption of the command.
QString setupName(Command c);
// The device-log name of a barrier or light command ("I#拦道器开"); "" for the box functions,
// which the weighing screen does not log.
QString logName(Command c);
// "<log name> <bytes>" for a barrier or light command; "" for the others.
QString logLine(Command c);
// The command whose frame `bytes` is (exactly 4 bytes); nothing for any other bytes.
std::optional<Command> commandOf(const QByteArray& bytes);
// The reply codes the box answers a command with (empty: no reply). The first is the success
// or "有"/"有效" answer.
QStringList replyCodesOf(Command c);

// Bytes as upper-case hexadecimal pairs separated by blanks ("1B 31 31 0D").
QString hexText(const QByteArray& bytes);

// ---- replies

// Known reply codes.
inline constexpr const char* kInfraredValid = "3350";
inline constexpr const char* kInfraredInvalid = "3357";

// The shortest whole reply: ESC, two code bytes, CR.
constexpr int kShortestReply = 4;
// The longest reply kept: a box's reply buffer holds 50 bytes.
constexpr int kLongestReply = 50;

// The code of a framed reply (ESC ... CR): its bytes 2 and 3 as four upper-case hexadecimal
// digits. "" when the reply is shorter than kShortestReply (it has no code).
QString replyCode(const QByteArray& reply);
// The port setup's text for a reply code ("3131" → "I#l拦道器开 成功！", "3357" → "回送红外信号
// 无效！"); "" for a code the table does not know.
QString replyText(const QString& code);
// The command a reply code answers (nothing for an unknown code).
std::optional<Command> commandOfReply(const QString& code);

enum class InfraredReply { None, Valid, Invalid };
// "3350" valid, "3357" invalid, any other code says nothing about the infrared check.
InfraredReply infraredOf(const QString& code);

// Cuts the receive chunks of one box's port into whole replies. A reply starts at ESC and ends
// at the next CR: bytes before an ESC are line noise and dropped; two replies in one chunk come
// out as two; a reply split over chunks comes out once it is whole. An ESC before the CR starts
// the reply again (the one before lost its end); a reply that grows past kLongestReply without
// a CR is dropped. Replies without a code (shorter than kShortestReply) are not returned.
class ReplyFramer {
public:
    // The whole replies this chunk completes, in order (each from ESC to CR inclusive).
    QList<QByteArray> push(const QByteArray& chunk);
    // Drops a reply begun and not finished (the port was closed or purged).
    void clear();
    int pending() const { return int(m_buffer.size()); }

private:
    QByteArray m_buffer;  // from an ESC on; empty while no reply has begun
};

// ---- named sequences

enum class Sequence {
    RaiseBoth,       // raise 1#, green 1#, raise 2#, green 2#
    LowerBoth,       // lower 1#, red 1#, lower 2#, red 2#
    CardEntrySide1,  // raise 1#, green 1#, camera light on, lower 2#, red 2#
    CardEntrySide2,  // lower 1#, red 1#, camera light on, raise 2#, green 2#
};
QList<Command> commandsOf(Sequence s);

// ---- lane indicators (the background of the ticket edits db_by2 for side 1 / box 1 and
// db_by3 for side 2 / box 2)

enum class Colour { White, Red, Blue };
// The colour as 0xRRGGBB.
std::uint32_t rgbOf(Colour c);

// After every reply of a box: white when the infrared check is switched on (`infraredOn`) and
// the box's infrared state is valid; red otherwise.
Colour infraredIndicator(bool infraredOn, bool infraredValid);

// After a card-entry sequence at `side`: the entry side blue, the other red.
struct IndicatorPair {
    Colour by2, by3;
};
IndicatorPair cardEntryIndicators(LaneSide side);

}  // namespace ControlBox
