/*
 * Drives one weighing lane: two control boxes, two card readers, and the barrier and infrared
 * state the weighing screen shares through m_screen. Every action is queued on m_seq as a task and
 * runs in turn, so card reads, barrier commands, poll ticks and box replies never interleave. Box
 * bytes are framed as they arrive and handled later, while the Timer4 chain polls infrared and
 * lowers barriers once they are due. The expected order is setLog and the port setters, then
 * screenShown, then startTimer4.
 */
#include "weylan/lane/lane.h"

#include "platform/base/numtext.h"
#include "platform/db/dberror.h"
#include "platform/serial/serialchannel.h"
#include "weylan/core/dmpas.h"
#include "weylan/core/mdpublic.h"
#include "weylan/lane/autoweigh.h"
#include "weylan/lane/cardreader.h"
#include "weylan/weighing/scaleframe.h"
#include "weylan/lane/laneclock.h"

#include <QPointer>

using ControlBox::Command;
using ControlBox::Sequence;

// Each switch is on only when its global holds exactly "1". Any other value, blank included, means
// off.
LaneSwitches LaneSwitches::current()
{
    const QString on = QStringLiteral("1");
    return {ControlBox1On == on, ControlBox2On == on, InfraredOn == on};
}

// Two-slot answer history per box: last[1] belongs to the current poll, and last[0] to the poll
// before it. A new poll shifts the current answer back and opens an empty slot.
void InfraredPolls::polled()
{
    last[0] = last[1];
    last[1] = Answer::None;
    ++polls;
}

// A later answer to the same poll overwrites the earlier one.
void InfraredPolls::answered(Answer a)
{
    last[1] = a;
}

bool InfraredPolls::valid() const
{
    // An empty current slot falls back to the previous poll, so a reply still in transit does not
    // flip the state. For example, {Valid, None} is valid, while {Valid, Invalid} is not.
    const Answer newest = last[1] != Answer::None ? last[1] : last[0];
    return newest == Answer::Valid;
}

bool InfraredPolls::silent() const
{
    // At least two polls are needed, so a freshly reset history is not reported silent.
    return polls >= 2 && last[0] == Answer::None && last[1] == Answer::None;
}

namespace {
// Every value other than Two maps to side 1.
BarrierState& barrierOf(WeighingState& s, LaneSide side)
{
    return side == LaneSide::Two ? s.BarrierState2 : s.BarrierState1;
}

InfraredState& infraredOf(WeighingState& s, LaneSide box)
{
    return box == LaneSide::Two ? s.InfraredState2 : s.InfraredState1;
}
}

Lane::Lane(WeighingState& screen, LaneClock& clock, QObject* parent)
    : QObject(parent)
    , m_screen(screen)
    , m_seq(clock, this)
    , m_clock(clock)
{
    // The sequencer writes into m_state.BoxCommand, which must live as long as this Lane.
    m_seq.setCommandBuffer(&m_state.BoxCommand);
}

void Lane::setLog(std::function<void(const QString&)> log)
{
    // Copied first and then moved, so both this Lane and the sequencer keep the log.
    m_log = log;
    m_seq.setLog(std::move(log));
}

bool Lane::boxOn(LaneSide box) const
{
    return box == LaneSide::One ? m_switches.controlBox1 : m_switches.controlBox2;
}

void Lane::setBoxPort(LaneSide box, SerialChannel* port)
{
    const std::size_t i = sideIndex(box);
    // Both old connections are removed so that a replaced port's bytes and loss signal no longer
    // reach this box.
    if (m_boxConnections[i])
        disconnect(m_boxConnections[i]);
    if (m_boxLostConnections[i])
        disconnect(m_boxLostConnections[i]);
    m_seq.setPort(box, port);
    // Clears bytes left from the previous port so they are not joined to the new port's first
    // reply.
    m_framers[i].clear();
    if (port) {
        m_boxConnections[i] =
            connect(port, &SerialChannel::received, this, [this, box](const QByteArray& c) { boxReceived(box, c); });
        // a reply cut off by the loss is no part of the first reply after the return
        m_boxLostConnections[i] = connect(port, &SerialChannel::lost, this, [this, i] { m_framers[i].clear(); });
    }
}

void Lane::setCardPort(LaneSide reader, SerialChannel* port)
{
    CardReaderPort*& p = m_cardPorts[sideIndex(reader)];
    // The reader port is created once per side and owned by this Lane. Later calls only swap the
    // serial channel.
    if (!p) {
        p = new CardReaderPort(reader, m_clock, this);
        connect(p, &CardReaderPort::cardRead, this, &Lane::cardRead);
    }
    p->setPort(port);
}

CardReaderPort* Lane::cardPort(LaneSide reader) const
{
    return m_cardPorts[sideIndex(reader)];
}

void Lane::cardRead(LaneSide reader, const QByteArray& read)
{
    // The whole read is handled as one sequencer task, so it never runs during a barrier or poll
    // sequence.
    m_seq.submit([this, reader, read] {
        using CardReading::CardNumber;
        // Without a block callback, the station's port block at index reader + 2 is used.
        const TjlPortStruct block = m_cards.block ? m_cards.block(reader) : StationConfig.Ports[int(reader) + 2];
        const CardNumber n = CardReading::cardNumberOf(read, block, m_cardEncoding);
        auto log = [this](const QString& line) {
            if (m_log)
                m_log(line);
        };
        auto speak = [this](int prompt) {
            if (m_cards.speak)
                m_cards.speak(prompt);
        };
        if (n.kind == CardNumber::Kind::TooShort) {
            // The length logged is capped at 50, the same bytes cardNumberOf looked at. A short
            // read is refused before the scale check and leaves the shown card untouched.
            log(CardReading::shortReadLine(reader, int(qMin(read.size(), qsizetype(CardReading::kReadBuffer))), block.ValidNumber));
            return;
        }
        const AutoFlagState flag = m_cards.scale1AutoFlag ? m_cards.scale1AutoFlag() : ScaleFrame1.AutoFlag;
        // A read that arrives while a weighed vehicle is still on scale 1 is dropped silently,
        // before the current card changes.
        if (CardReading::vehicleStillOnScale1(m_view ? m_view(ScaleNo::One).display : QString(), flag))
            return;
        // The current card is replaced even for an empty or non-text read, whose number is "".
        m_state.CurrentCardNo = n.number;
        if (m_cards.showCard)
            m_cards.showCard(n.number);
        if (n.kind == CardNumber::Kind::Empty) {
            log(CardReading::emptyCardLine(reader));
            speak(5);
            return;
        }
        if (n.kind == CardNumber::Kind::NotText) {
            // no number to look up: the prompt of a card without a plan
            log(CardReading::notTextLine(reader, n.bytes, m_cardEncoding));
            speak(5);
            return;
        }
        std::optional<QString> plate;
        // Without a database the card is treated as having no plan.
        try {
            plate = m_cards.db ? CardReading::planPlateOf(*m_cards.db, n.number) : std::nullopt;
        } catch (const DbError& e) {
            // nobody need close a box for it: the lane goes on with the next card
            log(QStringLiteral("%1号读卡器：未能查询计划：%2").arg(int(reader)).arg(e.userMessage().simplified()));
            // Only a DatasetError gets the unknown-card prompt. Any other DbError is logged and
            // the read ends without a prompt.
            if (dynamic_cast<const DatasetError*>(&e))
                speak(5); // the number itself cannot be looked up: as an unknown card
            return;
        }
        if (!plate) {
            log(CardReading::noPlanLine(reader, n.number));
            speak(5);
            return;
        }
        m_state.CardPlate = *plate;
        if (m_cards.showPlate)
            m_cards.showPlate(*plate);
        speak(1);
        // The ticket fill runs after the card-entry sequence completes, or at once when box 1 is
        // off.
        cardEntry(reader, [this, reader] {
            if (m_cards.fill)
                m_cards.fill(reader);
        });
    });
}

// Resets the screen's barrier and scale state, the poll history, and any half-framed replies.
void Lane::screenShown()
{
    m_screen.BarrierState1 = m_screen.BarrierState2 = BarrierState::Unmoved;
    m_screen.CurrentScaleNo = ScaleNo::None;
    m_state.Infrared = {};
    for (auto& f : m_framers)
        f.clear();
    // Set to valid first. applyInfrared leaves the flag alone for a box that is off, and for an
    // unanswered box when the infrared switch is off, so those stay valid.
    m_screen.InfraredState1 = m_screen.InfraredState2 = InfraredState::Valid;
    for (LaneSide box : kLaneSides)
        applyInfrared(box);
}

QList<BoxStep> Lane::steps(LaneSide box, Sequence s, const QList<int>& pauses, bool log) const
{
    QList<BoxStep> out;
    const QList<Command> commands = ControlBox::commandsOf(s);
    // Pause i goes with command i, and commands beyond the list reuse the last pause. For
    // RaiseBoth, {kBarrierPauseMs} gives four equal pauses, and an empty list gives 0.
    for (int i = 0; i < commands.size(); ++i)
        out.append(BoxStep{box, commands[i], pauses.value(i, pauses.isEmpty() ? 0 : pauses.last()), log});
    return out;
}

void Lane::raiseBarrier(LaneSide side)
{
    m_seq.submit([this, side] {
        // With the box off, nothing is sent and the screen state stays unchanged.
        if (!boxOn(side))
            return;
        m_screen.CurrentScaleNo = scaleOf(side);
        barrierOf(m_screen, side) = BarrierState::Raised;
        // Side 1 waits 4, 4, 4 and 6 seconds between its four commands. Side 2 waits
        // kBarrierPauseMs after each command.
        const QList<int> pauses = side == LaneSide::One ? QList<int>{4000, 4000, 4000, 6000} : QList<int>{kBarrierPauseMs};
        m_seq.run(steps(side, Sequence::RaiseBoth, pauses, true));
    });
}

// Unlike raising, this sets the screen state and queues the sequence without checking boxOn.
void Lane::lowerBarrier(LaneSide side)
{
    m_seq.submit([this, side] {
        m_screen.CurrentScaleNo = scaleOf(side);
        barrierOf(m_screen, side) = BarrierState::Lowered;
        m_seq.run(steps(side, Sequence::LowerBoth, {kBarrierPauseMs}, true));
    });
}

void Lane::ReopenBarriers()
{
    m_seq.submit([this] {
        // a box that is switched off takes nothing: its 12 to 16 seconds of pauses would only
        // hold back the operator's next commands
        if (m_screen.CurrentScaleNo == ScaleNo::One && m_switches.controlBox1)
            m_seq.run(steps(LaneSide::One, Sequence::RaiseBoth, {200, 4000, 4000, 4000}, true));
        else if (m_screen.CurrentScaleNo == ScaleNo::Two && m_switches.controlBox2)
            m_seq.run(steps(LaneSide::Two, Sequence::RaiseBoth, {kBarrierPauseMs}, true));
    });
}

bool Lane::autoCloseDue(LaneSide side) const
{
    // Only a raised barrier on a lane with a scale view can be due.
    if (barrierOf(const_cast<WeighingState&>(m_screen), side) != BarrierState::Raised || !m_view)
        return false;
    const ScaleView v = m_view(scaleOf(side));
    const std::optional<double> reading = AutoWeighing::readingValue(v.display);
    if (!reading)
        return false;  // an empty or damaged display is no reading
    // A reading at or below 0 means the scale is empty, so the barrier closes.
    if (*reading <= 0)
        return true;
    // Otherwise the barrier closes once the display has been stable longer than
    // kAutoCloseStableCount and has reached the start weight. For example, start 1000 with a
    // stable reading of 1200 is due.
    return v.stableCount > kAutoCloseStableCount && m_startWeight && *reading >= *m_startWeight;
}

void Lane::timerTick()
{
    // Queued under the key Timer4 with submitOnce.
    m_seq.submitOnce(QStringLiteral("Timer4"), [this] {
        if (m_switches.infrared) {
            QList<BoxStep> poll;
            // The query goes to both boxes, but only boxes that are on open a new slot in the
            // answer history.
            for (LaneSide box : kLaneSides)
                poll.append(BoxStep{box, Command::QueryInfrared, kPollPauseMs, false});
            for (LaneSide box : kLaneSides)
                if (boxOn(box))
                    m_state.Infrared[sideIndex(box)].polled();
            // Applied before the poll is sent, so a box whose previous poll went unanswered
            // already shows the result.
            for (LaneSide box : kLaneSides)
                applyInfrared(box);
            m_seq.run(poll);
        }
        // Auto-close is its own task and runs on every tick, whether or not the infrared switch is
        // on.
        m_seq.submit([this] {
            for (LaneSide side : kLaneSides) {
                if (!autoCloseDue(side))
                    continue;
                barrierOf(m_screen, side) = BarrierState::Lowered;
                m_seq.run(steps(side, Sequence::LowerBoth, {kBarrierPauseMs}, true));
            }
        });
    });
}

// A new generation makes any chain left from an earlier start end at its next firing.
void Lane::startTimer4()
{
    m_timer4Running = true;
    scheduleTimer4(++m_timer4Generation);
}

void Lane::stopTimer4()
{
    m_timer4Running = false;
    // The scheduled timer is not cancelled. Its callback sees the flag and generation and returns.
    ++m_timer4Generation;
}

void Lane::scheduleTimer4(quint64 generation)
{
    QPointer<Lane> self(this);
    // Each tick schedules the next with the same generation. The chain ends on stop, on restart,
    // or when the Lane is destroyed.
    m_clock.after(kPollIntervalMs, [self, generation] {
        if (!self || !self->m_timer4Running || self->m_timer4Generation != generation)
            return;
        self->timerTick();
        self->scheduleTimer4(generation);
    });
}

void Lane::boxReceived(LaneSide box, const QByteArray& chunk)
{
    // Framed at once (the order of the bytes is the line's), handled in turn.
    const QList<QByteArray> replies = m_framers[sideIndex(box)].push(chunk);
    for (const QByteArray& reply : replies) {
        m_seq.submit([this, box, reply] {
            // The box switch is checked when the task runs, so replies from a box switched off
            // while they waited in the queue are ignored.
            if (!boxOn(box))
                return;
            switch (ControlBox::infraredOf(ControlBox::replyCode(reply))) {
            case ControlBox::InfraredReply::Valid:
                m_state.Infrared[sideIndex(box)].answered(InfraredPolls::Answer::Valid);
                break;
            case ControlBox::InfraredReply::Invalid:
                m_state.Infrared[sideIndex(box)].answered(InfraredPolls::Answer::Invalid);
                break;
            case ControlBox::InfraredReply::None:
                break;
            }
            // Every reply, infrared or not, repaints the indicator.
            applyInfrared(box);
        });
    }
}

// InfraredStateN from the poll answers; the indicator follows after every reply and poll.
void Lane::applyInfrared(LaneSide box)
{
    const bool on = boxOn(box);
    InfraredState& flag = infraredOf(m_screen, box);
    // With the infrared switch on, the flag follows the poll history and its one-poll fallback.
    // With the switch off, a box that is on takes only a newest answer, and keeps its flag when
    // there is none.
    if (on && m_switches.infrared)
        flag = m_state.Infrared[sideIndex(box)].valid() ? InfraredState::Valid : InfraredState::Invalid;
    else if (on) {
        const auto a = m_state.Infrared[sideIndex(box)].last[1];
        if (a != InfraredPolls::Answer::None)
            flag = a == InfraredPolls::Answer::Valid ? InfraredState::Valid : InfraredState::Invalid;
    }
    // A box that is off is neither updated nor painted.
    if (on)
        paintInfrared(box);
}

void Lane::paintInfrared(LaneSide box)
{
    if (m_paint)
        m_paint(box, ControlBox::infraredIndicator(m_switches.infrared, infraredValid(box)));
}

bool Lane::infraredValid(LaneSide box) const
{
    return infraredOf(const_cast<WeighingState&>(m_screen), box) == InfraredState::Valid;
}

// Returns "" when weighing may go on: infrared is off, no scale is selected, or the scale's box
// reports valid.
QString Lane::infraredRefusal(ScaleNo scale) const
{
    if (!m_switches.infrared || scale == ScaleNo::None)
        return {};
    const LaneSide box = sideOf(scale);
    if (infraredValid(box))
        return {};
    const InfraredPolls& p = m_state.Infrared[sideIndex(box)];
    // The no-answer message requires both poll slots to be empty on a box that is on. Any answer,
    // or a box that is off, gives the invalid-signal message.
    if (boxOn(box) && (p.last[0] == InfraredPolls::Answer::None && p.last[1] == InfraredPolls::Answer::None))
        return QStringLiteral("%1号控制盒没有应答，红外信号无效，请检查控制盒后重新称重!").arg(int(box));
    return QStringLiteral("%1号秤回送红外信号无效,请重新称重!").arg(int(box));
}

void Lane::cardEntry(LaneSide side, std::function<void()> then)
{
    m_seq.submit([this, side, then = std::move(then)] {
        // Only box 1 is checked, because box 1 runs the entry at both sides. When it is off,
        // `then` runs at once without any sequence.
        if (!m_switches.controlBox1) {
            if (then)
                then();
            return;
        }
        m_screen.CurrentScaleNo = scaleOf(side);
        const Sequence s = side == LaneSide::Two ? Sequence::CardEntrySide2 : Sequence::CardEntrySide1;
        // box 1 lets a vehicle in at either side
        m_seq.run(steps(LaneSide::One, s, {kCardPauseMs}, false), [this, side, then] {
            // Painted only after the whole sequence completes. For side Two, db_by2 is red and
            // db_by3 is blue, and then `then` runs.
            const ControlBox::IndicatorPair c = ControlBox::cardEntryIndicators(side);
            if (m_paint) {
                m_paint(LaneSide::One, c.by2);
                m_paint(LaneSide::Two, c.by3);
            }
            if (then)
                then();
        });
    });
}
