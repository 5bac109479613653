/*
 * Describes the control-box protocol as a single table of commands. Each entry holds the command's
 * device and character bytes, its captions, and up to two reply codes with their texts. Every
 * lookup walks that table: frames are rebuilt from it, and reply codes are matched against it.
 * ReplyFramer cuts raw receive bytes into ESC…CR replies, replyCode turns a reply into a code, and
 * replyText, commandOfReply and infraredOf interpret that code. The named sequences and indicator
 * colours are fixed mappings used by the lane.
 */
#include "weylan/lane/controlbox.h"

#include <QStringList>

namespace ControlBox {
namespace {

// One row of the command table. The replies[i] and texts[i] arrays are parallel, and a nullptr
// means the command has no such reply.
struct Entry {
    Command command;
    char device;
    char character;
    const char* setupName;  // the command list's caption
    const char* logName;    // "" for the box functions
    const char* replies[2]; // reply codes and their texts below
    const char* texts[2];
};

// The command table of the box, in the order of the port setup's command list.
const Entry kTable[] = {
    {Command::Raise1, '1', '1', "I#l拦道器开", "I#拦道器开", {"3131", nullptr}, {"I#l拦道器开 成功！", nullptr}},
    {Command::Lower1, '1', '0', "I#l拦道器关", "I#拦道器关", {"3130", nullptr}, {"I#l拦道器关 成功！", nullptr}},
    {Command::Red1, '1', '2', "1#红灯亮", "1#红灯亮", {"3132", nullptr}, {"1#红灯亮 成功！", nullptr}},
    {Command::Green1, '1', '3', "1#绿灯亮", "1#绿灯亮", {"3133", nullptr}, {"1#绿灯亮 成功！", nullptr}},
    {Command::Raise2, '2', '1', "2#l拦道器开", "2#拦道器开", {"3231", nullptr}, {"2#l拦道器开 成功！", nullptr}},
    {Command::Lower2, '2', '0', "2#l拦道器关", "2#拦道器关", {"3230", nullptr}, {"2#l拦道器关 成功！", nullptr}},
    {Command::Red2, '2', '2', "2#红灯亮", "2#红灯亮", {"3232", nullptr}, {"2#红灯亮 成功！", nullptr}},
    {Command::Green2, '2', '3', "2#绿灯亮", "2#绿灯亮", {"3233", nullptr}, {"2#绿灯亮 成功！", nullptr}},
    {Command::CameraLightOn, '3', 'N', "摄像灯开", "", {"334E", nullptr}, {"摄像灯开 成功！", nullptr}},
    {Command::CameraLightOff, '3', 'O', "摄像灯关", "", {"334F", nullptr}, {"摄像灯关 成功！", nullptr}},
    {Command::CommTest, '3', 'A', "通讯测试", "", {"1234", nullptr}, {"通讯测试 成功！", nullptr}},
    {Command::OutputTest, '3', 'B', "输出功能测试", "", {nullptr, nullptr}, {nullptr, nullptr}},
    {Command::InputTest, '3', 'C', "输入功能测试", "", {nullptr, nullptr}, {nullptr, nullptr}},
    {Command::QueryConfirm, '3', 'D', "查询确认信号", "", {"3344", "0000"}, {"查询确认信号 有！", "查询确认信号 无！"}},
    {Command::QueryInfrared, '3', 'F', "回送红外信号", "", {"3350", "3357"}, {"回送红外信号 有效！", "回送红外信号 无效！"}},
    {Command::RestartBoard, '3', 'R', "重启板卡", "", {"3352", nullptr}, {"重启板卡 成功！", nullptr}},
};

// Linear search. The fallback to the first entry is reached only for a value missing from the
// table.
const Entry& entryOf(Command c)
{
    for (const Entry& e : kTable)
        if (e.command == c)
            return e;
    return kTable[0];  // every enumerator is in the table
}

}  // namespace

// Built once in table order, so the port setup's list follows kTable.
const QList<Command>& commands()
{
    static const QList<Command> all = [] {
        QList<Command> l;
        for (const Entry& e : kTable)
            l.append(e.command);
        return l;
    }();
    return all;
}

QByteArray bytesOf(Command c)
{
    const Entry& e = entryOf(c);
    // The frame is ESC, device, character, CR. For Raise1 the table gives '1' and '1', so the
    // frame is ESC '1' '1' CR.
    const char frame[4] = {kEsc, e.device, e.character, kCr};
    return QByteArray(frame, 4);
}

QString setupName(Command c)
{
    return QString::fromUtf8(entryOf(c).setupName);
}

QString logName(Command c)
{
    return QString::fromUtf8(entryOf(c).logName);
}

QString logLine(Command c)
{
    const QString name = logName(c);
    // An empty log name gives an empty line, so box-function commands never produce a log line.
    return name.isEmpty() ? QString() : name + QLatin1Char(' ') + hexText(bytesOf(c));
}

std::optional<Command> commandOf(const QByteArray& bytes)
{
    // Each entry's frame is rebuilt and compared whole, so any input that is not exactly 4 bytes
    // matches nothing.
    for (const Entry& e : kTable)
        if (bytesOf(e.command) == bytes)
            return e.command;
    return std::nullopt;
}

QStringList replyCodesOf(Command c)
{
    QStringList codes;
    // Null slots are skipped. OutputTest and InputTest therefore give an empty list, and the table
    // order keeps the success code first.
    for (const char* r : entryOf(c).replies)
        if (r)
            codes << QString::fromLatin1(r);
    return codes;
}

QString hexText(const QByteArray& bytes)
{
    QStringList parts;
    for (char b : bytes)
        parts << QStringLiteral("%1").arg(uint(std::uint8_t(b)), 2, 16, QLatin1Char('0')).toUpper();
    return parts.join(QLatin1Char(' '));
}

QString replyCode(const QByteArray& reply)
{
    if (reply.size() < kShortestReply)
        return {};
    // Bytes 1 and 2 follow the ESC. For example, the reply 1B 33 50 0D gives "3350".
    return QString::fromLatin1(reply.mid(1, 2).toHex().toUpper());
}

QString replyText(const QString& code)
{
    // Both reply slots of every entry are searched, and the first entry with the code gives the
    // text.
    for (const Entry& e : kTable)
        for (int i = 0; i < 2; ++i)
            if (e.replies[i] && code == QLatin1String(e.replies[i]))
                return QString::fromUtf8(e.texts[i]);
    return {};
}

std::optional<Command> commandOfReply(const QString& code)
{
    for (const Entry& e : kTable)
        for (const char* r : e.replies)
            if (r && code == QLatin1String(r))
                return e.command;
    return std::nullopt;
}

InfraredReply infraredOf(const QString& code)
{
    if (code == QLatin1String(kInfraredValid))
        return InfraredReply::Valid;
    if (code == QLatin1String(kInfraredInvalid))
        return InfraredReply::Invalid;
    return InfraredReply::None;
}

// A small state machine: the buffer is empty between replies and holds bytes from an ESC onward
// while a reply is open. It persists across calls, so a reply split over chunks completes on a
// later push.
QList<QByteArray> ReplyFramer::push(const QByteArray& chunk)
{
    QList<QByteArray> out;
    for (char b : chunk) {
        // A second ESC before a CR restarts the buffer, so the earlier unterminated reply is lost.
        if (b == kEsc) {
            m_buffer = QByteArray(1, kEsc);  // a new reply; one without its CR is dropped
            continue;
        }
        if (m_buffer.isEmpty())
            continue;  // noise between replies
        m_buffer.append(b);
        if (b == kCr) {
            // A reply without two code bytes, such as ESC x CR, is dropped.
            if (m_buffer.size() >= kShortestReply)
                out.append(m_buffer);
            m_buffer.clear();
        } else if (m_buffer.size() >= kLongestReply) {
            m_buffer.clear();  // no CR within a reply's length: not a reply
        }
    }
    return out;
}

void ReplyFramer::clear()
{
    m_buffer.clear();
}

// Each list is sent in this order by the lane's sequencer, one pause per command.
QList<Command> commandsOf(Sequence s)
{
    switch (s) {
    case Sequence::RaiseBoth:
        return {Command::Raise1, Command::Green1, Command::Raise2, Command::Green2};
    case Sequence::LowerBoth:
        return {Command::Lower1, Command::Red1, Command::Lower2, Command::Red2};
    case Sequence::CardEntrySide1:
        return {Command::Raise1, Command::Green1, Command::CameraLightOn, Command::Lower2, Command::Red2};
    case Sequence::CardEntrySide2:
        return {Command::Lower1, Command::Red1, Command::CameraLightOn, Command::Raise2, Command::Green2};
    }
    // Reached only for a value outside the enumerators.
    return {};
}

std::uint32_t rgbOf(Colour c)
{
    switch (c) {
    case Colour::White:
        return 0xFFFFFF;
    case Colour::Red:
        return 0xFF0000;
    case Colour::Blue:
        return 0x0000FF;
    }
    // A value outside the enumerators is painted white.
    return 0xFFFFFF;
}

Colour infraredIndicator(bool infraredOn, bool infraredValid)
{
    return infraredOn && infraredValid ? Colour::White : Colour::Red;
}

IndicatorPair cardEntryIndicators(LaneSide side)
{
    // Side Two gives db_by2 red and db_by3 blue. Any other side gives the reverse.
    return side == LaneSide::Two ? IndicatorPair{Colour::Red, Colour::Blue} : IndicatorPair{Colour::Blue, Colour::Red};
}

}  // namespace ControlBox
