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

LaneSwitches LaneSwitches::current()
{
    const QString on = QStringLiteral("1");
    return {ControlBox1On == on, ControlBox2On == on, InfraredOn == on};
}

void InfraredPolls::polled()
{
    last[0] = last[1];
    last[1] = Answer::None;
    ++polls;
}

void InfraredPolls::answered(Answer a)
{
    last[1] = a;
}

bool InfraredPolls::valid() const
{
    const Answer newest = last[1] != Answer::None ? last[1] : last[0];
    return newest == Answer::Valid;
}

bool InfraredPolls::silent() const
{
    return polls >= 2 && last[0] == Answer::None && last[1] == Answer::None;
}

namespace {
BarrierState& barrierOf(WeighingState& s, int side)
{
    return side == 2 ? s.BarrierState2 : s.BarrierState1;
}
}

Lane::Lane(WeighingState& screen, LaneClock& clock, QObject* parent)
    : QObject(parent)
    , m_screen(screen)
    , m_seq(clock, this)
    , m_clock(clock)
{
    m_seq.setCommandBuffer(&m_state.BoxCommand);
}

void Lane::setLog(std::function<void(const QString&)> log)
{
    m_log = log;
    m_seq.setLog(std::move(log));
}

void Lane::setBoxPort(int box, SerialChannel* port)
{
    if (box != 1 && box != 2)
        return;
    if (m_boxConnections[box - 1])
        disconnect(m_boxConnections[box - 1]);
    if (m_boxLostConnections[box - 1])
        disconnect(m_boxLostConnections[box - 1]);
    m_seq.setPort(box, port);
    m_framers[box - 1].clear();
    if (port) {
        m_boxConnections[box - 1] =
            connect(port, &SerialChannel::received, this, [this, box](const QByteArray& c) { boxReceived(box, c); });
        // a reply cut off by the loss is no part of the first reply after the return
        m_boxLostConnections[box - 1] = connect(port, &SerialChannel::lost, this, [this, box] { m_framers[box - 1].clear(); });
    }
}

void Lane::setCardPort(int reader, SerialChannel* port)
{
    if (reader != 1 && reader != 2)
        return;
    CardReaderPort*& p = m_cardPorts[reader - 1];
    if (!p) {
        p = new CardReaderPort(reader, m_clock, this);
        connect(p, &CardReaderPort::cardRead, this, &Lane::cardRead);
    }
    p->setPort(port);
}

CardReaderPort* Lane::cardPort(int reader) const
{
    return reader == 1 || reader == 2 ? m_cardPorts[reader - 1] : nullptr;
}

void Lane::cardRead(int reader, const QByteArray& read)
{
    if (reader != 1 && reader != 2)
        return;
    m_seq.submit([this, reader, read] {
        using CardReading::CardNumber;
        const TjlPortStruct block = m_cards.block ? m_cards.block(reader) : StationConfig.Ports[reader + 2];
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
            log(CardReading::shortReadLine(reader, int(qMin(read.size(), qsizetype(CardReading::kReadBuffer))), block.ValidNumber));
            return;
        }
        const AutoFlagState flag = m_cards.scale1AutoFlag ? m_cards.scale1AutoFlag() : ScaleFrame1.AutoFlag;
        if (CardReading::vehicleStillOnScale1(m_view ? m_view(1).display : QString(), flag))
            return;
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
        try {
            plate = m_cards.db ? CardReading::planPlateOf(*m_cards.db, n.number) : std::nullopt;
        } catch (const DbError& e) {
            // nobody need close a box for it: the lane goes on with the next card
            log(QStringLiteral("%1号读卡器：未能查询计划：%2").arg(reader).arg(e.userMessage().simplified()));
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
        cardEntry(reader, [this, reader] {
            if (m_cards.fill)
                m_cards.fill(reader);
        });
    });
}

void Lane::screenShown()
{
    m_screen.BarrierState1 = m_screen.BarrierState2 = BarrierState::Unmoved;
    m_screen.CurrentScaleNo = ScaleNo::None;
    m_state.Infrared = {};
    for (auto& f : m_framers)
        f.clear();
    m_screen.InfraredState1 = m_screen.InfraredState2 = InfraredState::Valid;
    applyInfrared(1);
    applyInfrared(2);
}

QList<BoxStep> Lane::steps(int box, Sequence s, const QList<int>& pauses, bool log) const
{
    QList<BoxStep> out;
    const QList<Command> commands = ControlBox::commandsOf(s);
    for (int i = 0; i < commands.size(); ++i)
        out.append(BoxStep{box, commands[i], pauses.value(i, pauses.isEmpty() ? 0 : pauses.last()), log});
    return out;
}

void Lane::raiseBarrier(int side)
{
    m_seq.submit([this, side] {
        if (side == 1 && m_switches.controlBox1) {
            m_screen.CurrentScaleNo = ScaleNo::One;
            m_screen.BarrierState1 = BarrierState::Raised;
            m_seq.run(steps(1, Sequence::RaiseBoth, {4000, 4000, 4000, 6000}, true));
        } else if (side == 2 && m_switches.controlBox2) {
            m_screen.CurrentScaleNo = ScaleNo::Two;
            m_screen.BarrierState2 = BarrierState::Raised;
            m_seq.run(steps(2, Sequence::RaiseBoth, {kBarrierPauseMs}, true));
        }
    });
}

void Lane::lowerBarrier(int side)
{
    if (side != 1 && side != 2)
        return;
    m_seq.submit([this, side] {
        m_screen.CurrentScaleNo = side == 1 ? ScaleNo::One : ScaleNo::Two;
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
            m_seq.run(steps(1, Sequence::RaiseBoth, {200, 4000, 4000, 4000}, true));
        else if (m_screen.CurrentScaleNo == ScaleNo::Two && m_switches.controlBox2)
            m_seq.run(steps(2, Sequence::RaiseBoth, {kBarrierPauseMs}, true));
    });
}

bool Lane::autoCloseDue(int side) const
{
    if (barrierOf(const_cast<WeighingState&>(m_screen), side) != BarrierState::Raised || !m_view)
        return false;
    const ScaleView v = m_view(side);
    const std::optional<double> reading = AutoWeighing::readingValue(v.display);
    if (!reading)
        return false;  // an empty or damaged display is no reading
    if (*reading <= 0)
        return true;
    return v.stableCount > kAutoCloseStableCount && m_startWeight && *reading >= *m_startWeight;
}

void Lane::timerTick()
{
    m_seq.submitOnce(QStringLiteral("Timer4"), [this] {
        if (m_switches.infrared) {
            QList<BoxStep> poll;
            for (int box = 1; box <= 2; ++box)
                poll.append(BoxStep{box, Command::QueryInfrared, kPollPauseMs, false});
            for (int box = 1; box <= 2; ++box) {
                const bool on = box == 1 ? m_switches.controlBox1 : m_switches.controlBox2;
                if (on)
                    m_state.Infrared[box - 1].polled();
            }
            applyInfrared(1);
            applyInfrared(2);
            m_seq.run(poll);
        }
        m_seq.submit([this] {
            for (int side = 1; side <= 2; ++side) {
                if (!autoCloseDue(side))
                    continue;
                barrierOf(m_screen, side) = BarrierState::Lowered;
                m_seq.run(steps(side, Sequence::LowerBoth, {kBarrierPauseMs}, true));
            }
        });
    });
}

void Lane::startTimer4()
{
    m_timer4Running = true;
    scheduleTimer4(++m_timer4Generation);
}

void Lane::stopTimer4()
{
    m_timer4Running = false;
    ++m_timer4Generation;
}

void Lane::scheduleTimer4(quint64 generation)
{
    QPointer<Lane> self(this);
    m_clock.after(kPollIntervalMs, [self, generation] {
        if (!self || !self->m_timer4Running || self->m_timer4Generation != generation)
            return;
        self->timerTick();
        self->scheduleTimer4(generation);
    });
}

void Lane::boxReceived(int box, const QByteArray& chunk)
{
    if (box != 1 && box != 2)
        return;
    // Framed at once (the order of the bytes is the line's), handled in turn.
    const QList<QByteArray> replies = m_framers[box - 1].push(chunk);
    for (const QByteArray& reply : replies) {
        m_seq.submit([this, box, reply] {
            const bool on = box == 1 ? m_switches.controlBox1 : m_switches.controlBox2;
            if (!on)
                return;
            switch (ControlBox::infraredOf(ControlBox::replyCode(reply))) {
            case ControlBox::InfraredReply::Valid:
                m_state.Infrared[box - 1].answered(InfraredPolls::Answer::Valid);
                break;
            case ControlBox::InfraredReply::Invalid:
                m_state.Infrared[box - 1].answered(InfraredPolls::Answer::Invalid);
                break;
            case ControlBox::InfraredReply::None:
                break;
            }
            applyInfrared(box);
        });
    }
}

// InfraredStateN from the poll answers; the indicator follows after every reply and poll.
void Lane::applyInfrared(int box)
{
    const bool on = box == 1 ? m_switches.controlBox1 : m_switches.controlBox2;
    InfraredState& flag = box == 1 ? m_screen.InfraredState1 : m_screen.InfraredState2;
    if (on && m_switches.infrared)
        flag = m_state.Infrared[box - 1].valid() ? InfraredState::Valid : InfraredState::Invalid;
    else if (on) {
        const auto a = m_state.Infrared[box - 1].last[1];
        if (a != InfraredPolls::Answer::None)
            flag = a == InfraredPolls::Answer::Valid ? InfraredState::Valid : InfraredState::Invalid;
    }
    if (on)
        paintInfrared(box);
}

void Lane::paintInfrared(int box)
{
    if (m_paint)
        m_paint(box, ControlBox::infraredIndicator(m_switches.infrared, infraredValid(box)));
}

bool Lane::infraredValid(int box) const
{
    return (box == 2 ? m_screen.InfraredState2 : m_screen.InfraredState1) == InfraredState::Valid;
}

QString Lane::infraredRefusal(ScaleNo scale) const
{
    if (!m_switches.infrared || scale == ScaleNo::None)
        return {};
    const int box = scale == ScaleNo::Two ? 2 : 1;
    if (infraredValid(box))
        return {};
    const bool on = box == 1 ? m_switches.controlBox1 : m_switches.controlBox2;
    const InfraredPolls& p = m_state.Infrared[box - 1];
    if (on && (p.last[0] == InfraredPolls::Answer::None && p.last[1] == InfraredPolls::Answer::None))
        return QStringLiteral("%1号控制盒没有应答，红外信号无效，请检查控制盒后重新称重!").arg(box);
    return QStringLiteral("%1号秤回送红外信号无效,请重新称重!").arg(box);
}

void Lane::cardEntry(int side, std::function<void()> then)
{
    m_seq.submit([this, side, then = std::move(then)] {
        if (!m_switches.controlBox1) {
            if (then)
                then();
            return;
        }
        m_screen.CurrentScaleNo = side == 2 ? ScaleNo::Two : ScaleNo::One;
        const Sequence s = side == 2 ? Sequence::CardEntrySide2 : Sequence::CardEntrySide1;
        m_seq.run(steps(1, s, {kCardPauseMs}, false), [this, side, then] {
            const ControlBox::IndicatorPair c = ControlBox::cardEntryIndicators(side);
            if (m_paint) {
                m_paint(1, c.by2);
                m_paint(2, c.by3);
            }
            if (then)
                then();
        });
    });
}
