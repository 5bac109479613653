#pragma once
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <deque>
#include <functional>

#include "weylan/lane/controlbox.h"
#include "weylan/weighing/weighingstate.h"

class LaneClock;
class SerialChannel;

// One command of a sequence: the box it goes to (the box of a lane side), the command, the pause after it, and
// whether the device log gets its line.
struct BoxStep {
    LaneSide box = LaneSide::One;
    ControlBox::Command command = ControlBox::Command::CommTest;
    int pauseMs = 0;
    bool log = false;
};

// Sends the control boxes' command sequences without blocking the event loop, and holds back
// the lane's other work while one runs.
//
// Sending one command: the 4 bytes are handed to the box's port one at a time with 20 ms
// after each accepted byte; the first byte the port refuses (no port, port not open) ends the
// command. Then the command's pause. A logged command writes its line ("I#拦道器开 1B 31 31 0D")
// once its bytes are out; when the port refused a byte the line ends with kNotSent, and the
// pause is kept all the same.
//
// Order: run() and submit() while a sequence runs are queued and handled after it, in the order
// they came; a queued sequence runs after the queued work before it. submitOnce() keeps at most
// one pending call of a kind (timer ticks that pile up while a long sequence runs make one).
class BoxSequencer : public QObject {
    Q_OBJECT
public:
    static constexpr int kByteGapMs = 20;
    // Added to the log line of a command the port did not take.
    static QString notSentSuffix();  // " （未发送：控制盒端口未打开）"

    explicit BoxSequencer(LaneClock& clock, QObject* parent = nullptr);

    // The port of a side's box (nullptr: the box takes nothing).
    void setPort(LaneSide box, SerialChannel* port);
    SerialChannel* port(LaneSide box) const;
    // The device log (me_mx): one call per line.
    void setLog(std::function<void(const QString& line)> log) { m_log = std::move(log); }
    // Where an error that escapes queued work or a `done` call goes (the rest of that call is
    // skipped, the queue goes on). Default: the handler guard's error box. An unattended lane
    // hands in its status line and device log instead.
    void setErrorSink(std::function<void(const QString& message)> sink) { m_errorSink = std::move(sink); }
    // The shared command buffer (BoxCommand): set completely before every send.
    void setCommandBuffer(QByteArray* buffer) { m_buffer = buffer; }

    // Runs `steps` now when nothing runs, else after what is queued; `done` runs after the last
    // pause (before anything queued behind the sequence).
    void run(const QList<BoxStep>& steps, std::function<void()> done = {});
    // Runs `work` now when no sequence runs and nothing is queued, else in its turn.
    void submit(std::function<void()> work);
    // As submit(), but a call of kind `key` that is still queued is not queued again.
    void submitOnce(const QString& key, std::function<void()> work);

    bool busy() const { return m_running; }
    // A box sequence is being sent or is in one of its pauses.
    bool sequenceRunning() const { return m_running && !m_current.steps.isEmpty(); }
    int queued() const { return int(m_queue.size()); }

signals:
    // A sequence's last pause is over (before its `done` and what waited behind it).
    void sequenceEnded();
    // A command's bytes went out (sent true) or a byte was refused (false).
    void commandSent(LaneSide box, ControlBox::Command command, bool sent);
    // Every sequence and every queued piece of work is done.
    void idle();

private:
    struct Item {
        QList<BoxStep> steps;                // empty: a piece of work
        std::function<void()> work;
        std::function<void()> done;
        QString key;
    };
    void enqueue(Item item);
    void pump();
    void startSequence(Item item);
    void sendByte(int step, int byte);
    void finishStep(int step, bool sent);
    void call(const std::function<void()>& fn);

    LaneClock& m_clock;
    QPointer<SerialChannel> m_ports[2];
    std::function<void(const QString&)> m_log;
    std::function<void(const QString&)> m_errorSink;
    QByteArray* m_buffer = nullptr;
    QByteArray m_ownBuffer;
    std::deque<Item> m_queue;
    bool m_running = false;   // a sequence or a piece of work is being handled
    Item m_current;
};
