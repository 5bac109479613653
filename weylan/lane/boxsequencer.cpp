/*
 * Serialises control-box command sequences and other lane work on one queue, driven by LaneClock
 * callbacks rather than blocking. A piece of work runs at once inside pump. A sequence is sent
 * byte by byte through sendByte, then finishStep waits out the pause and either moves to the next
 * step or ends the sequence and pumps again. m_running stays true from the start of an item to its
 * end, pauses included, so anything enqueued meanwhile waits. Work and `done` calls are wrapped by
 * call, so an exception is reported instead of stopping the queue.
 */
#include "weylan/lane/boxsequencer.h"

#include "platform/base/msg.h"
#include "platform/serial/serialchannel.h"
#include "weylan/lane/laneclock.h"

QString BoxSequencer::notSentSuffix()
{
    return QStringLiteral(" （未发送：控制盒端口未打开）");
}

BoxSequencer::BoxSequencer(LaneClock& clock, QObject* parent)
    : QObject(parent)
    , m_clock(clock)
{
}

void BoxSequencer::setPort(LaneSide box, SerialChannel* port)
{
    // QPointer makes port() return nullptr once the channel object is destroyed, so its commands
    // are then refused.
    m_ports[sideIndex(box)] = port;
}

SerialChannel* BoxSequencer::port(LaneSide box) const
{
    return m_ports[sideIndex(box)].data();
}

void BoxSequencer::run(const QList<BoxStep>& steps, std::function<void()> done)
{
    Item item;
    item.steps = steps;
    item.done = std::move(done);
    enqueue(std::move(item));
}

void BoxSequencer::submit(std::function<void()> work)
{
    Item item;
    item.work = std::move(work);
    enqueue(std::move(item));
}

void BoxSequencer::submitOnce(const QString& key, std::function<void()> work)
{
    // Only items still waiting in m_queue are checked; an item already taken out for running does
    // not block a new one with the same key.
    for (const Item& i : m_queue)
        if (i.key == key)
            return;
    Item item;
    item.work = std::move(work);
    item.key = key;
    enqueue(std::move(item));
}

void BoxSequencer::enqueue(Item item)
{
    m_queue.push_back(std::move(item));
    // While something runs, the queued item is picked up by the loop or by the end of the running
    // sequence.
    if (!m_running)
        pump();
}

// Handles queued items until a sequence has to wait on the clock or nothing is left. Work that
// starts a sequence puts it at the front of the queue, so it runs before what came later.
void BoxSequencer::pump()
{
    while (!m_running && !m_queue.empty()) {
        Item item = std::move(m_queue.front());
        m_queue.pop_front();
        if (!item.steps.isEmpty()) {
            startSequence(std::move(item));
            return;
        }
        // Marking the queue as running makes work that enqueues from inside itself only queue, not
        // re-enter pump.
        m_running = true;
        std::deque<Item> later;
        // Example: with [A, B] queued, A runs and queues C, so the order becomes C, then B.
        later.swap(m_queue);  // what the work queues goes before what was waiting
        call(item.work);
        call(item.done);
        for (Item& i : later)
            m_queue.push_back(std::move(i));
        m_running = false;
    }
    // After a sequence starts, m_running is true, so idle is emitted only when the queue has
    // really drained.
    if (!m_running && m_queue.empty())
        emit idle();
}

void BoxSequencer::startSequence(Item item)
{
    m_running = true;
    m_current = std::move(item);
    sendByte(0, 0);
}

void BoxSequencer::sendByte(int step, int byte)
{
    const BoxStep& s = m_current.steps[step];
    if (byte == 0) {
        // The command bytes are reloaded at the first byte of every step, so a shared buffer
        // overwritten between steps is reset.
        QByteArray* buffer = m_buffer ? m_buffer : &m_ownBuffer;
        *buffer = ControlBox::bytesOf(s.command);
    }
    const QByteArray& command = m_buffer ? *m_buffer : m_ownBuffer;
    SerialChannel* p = port(s.box);
    const bool accepted = p && p->isOpen() && byte < command.size() && p->write(command.mid(byte, 1)) == 1;
    // A refused byte skips the remaining bytes and their gaps and goes straight to the step's log
    // line and pause.
    if (!accepted) {
        finishStep(step, false);
        return;
    }
    // Each accepted byte is followed by a 20 ms gap, the last one included: a 4-byte command takes
    // about 80 ms before its pause begins.
    if (byte + 1 < command.size())
        m_clock.after(kByteGapMs, [this, step, byte] { sendByte(step, byte + 1); });
    else
        m_clock.after(kByteGapMs, [this, step] { finishStep(step, true); });
}

void BoxSequencer::finishStep(int step, bool sent)
{
    // Copied out of the step list.
    const BoxStep s = m_current.steps[step];
    if (s.log && m_log) {
        const QString line = ControlBox::logLine(s.command);
        m_log(sent ? line : line + notSentSuffix());
    }
    emit commandSent(s.box, s.command, sent);
    // The pause runs whether or not the bytes went out, so the timing of a sequence does not
    // depend on the port.
    m_clock.after(s.pauseMs, [this, step] {
        if (step + 1 < m_current.steps.size()) {
            sendByte(step + 1, 0);
            return;
        }
        Item finished = std::move(m_current);
        // m_current is reset before sequenceEnded, so sequenceRunning() is already false inside
        // its handlers.
        m_current = Item();
        emit sequenceEnded();
        // `done` runs as the sequence's last act: what it queues goes before what waited.
        std::deque<Item> later;
        later.swap(m_queue);
        call(finished.done);
        for (Item& i : later)
            m_queue.push_back(std::move(i));
        // Cleared only after `done` has run, so anything `done` queues stays queued and is run by
        // the pump below.
        m_running = false;
        pump();
    });
}

// No exception leaves the queue: it would stop every later command of the lane.
void BoxSequencer::call(const std::function<void()>& fn)
{
    if (!fn)
        return;
    QString message;
    try {
        fn();
        return;
    } catch (const std::exception& e) {
        message = Msg::messageOf(e);
    } catch (...) {
        message = QStringLiteral("未知错误");
    }
    // The error goes to the sink when one is set, otherwise to the error box.
    if (m_errorSink)
        m_errorSink(message);
    else
        Msg::showError(message);
}
