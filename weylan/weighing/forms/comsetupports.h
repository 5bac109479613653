#pragma once
#include <QObject>
#include <QTimer>
#include <array>
#include <functional>

#include "weylan/lane/controlbox.h"
#include "weylan/weighing/scaleframe.h"

class ScaleReader;
class SerialChannel;
struct TjlNodeStruct;

// The detailed port setup's six test ports (Comm1 to Comm6), each on its own port block: the
// two scale tests read their indicator as the weighing screen does, each with a state of its
// own (two indicators never share one window); the card tests take the card number of each
// chunk; the control-box tests send the box's commands and read its replies. Every chunk is
// also shown as hexadecimal monitor lines. Nothing here throws.
class ComSetupPorts : public QObject {
    Q_OBJECT
public:
    using PortFactory = std::function<SerialChannel*(int port, QObject* parent)>;

    // The station record, with the channels of `factory` (empty: real serial ports).
    explicit ComSetupPorts(TjlNodeStruct& config, const PortFactory& factory = {}, QObject* parent = nullptr);
    ~ComSetupPorts() override;
    // Tests of the screen: the channels ports made from now on use (empty: real serial ports).
    static void setDefaultFactory(PortFactory factory);

    SerialChannel* Comm(int port) const;
    ScaleReader* reader(int scale) const;

    // Opens the test port of tab n from its block (the control boxes take block 1's time-out as
    // their read interval). False when it stays closed: the message was shown ("Please, enter a
    // valid port name.", "Please, enter a valid baud rate.", or why the port did not open).
    bool open(int port);
    void stop(int port);
    void stopAll();
    bool isOpen(int port) const;

    // Sends a control-box command, named as in the command list, to box port 5 or 6: one byte
    // at a time with 20 ms pauses on the event loop (a refused byte ends the send). The bytes as
    // text ("1B 31 31 0D"), or nothing for a name the command table does not have.
    QString sendCommand(int port, const QString& name);
    // A send still under way on that port.
    bool sending(int port) const;

signals:
    // Monitor lines of port n: each as a blank and two upper-case hexadecimal digits a byte; on
    // a scale's port an empty line follows the bytes that gave a reading.
    void monitor(int port, const QStringList& lines);
    // A scale test's reading.
    void reading(int port, const QString& reading);
    // A card test's card number.
    void card(int port, const QString& number);
    // A control box's reply: its first four bytes as hexadecimal text, and the reply's text
    // ("" for a code the table does not know).
    void reply(int port, const QString& bytes, const QString& text);

private:
    struct Send {
        QByteArray bytes;
        int next = 0;
    };
    void cardChunk(int port, const QByteArray& chunk);
    void boxChunk(int port, const QByteArray& chunk);
    void sendNext(int port);

    TjlNodeStruct& m_config;
    std::array<SerialChannel*, 7> m_comm{};
    std::array<ScaleFrameState, 3> m_states{};
    std::array<ScaleReader*, 3> m_readers{};
    std::array<ControlBox::ReplyFramer, 7> m_framers{};
    std::array<Send, 7> m_sends{};
    std::array<QTimer*, 7> m_sendTimers{};
    std::array<QByteArray, 3> m_pending{}; // scale tests: bytes not yet a whole monitor line
    std::array<bool, 3> m_readingShown{};  // scale tests: the last chunk gave a reading
};

// The hexadecimal monitor lines of `bytes`: `perLine` bytes a line, each as a blank and two
// upper-case digits.
QStringList HexLines(const QByteArray& bytes, int perLine = 7);
