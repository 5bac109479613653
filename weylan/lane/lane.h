#pragma once
#include <QByteArray>
#include <QObject>
#include <QString>
#include <array>
#include <functional>
#include <optional>

#include "platform/base/textcodec.h"
#include "weylan/lane/boxsequencer.h"
#include "weylan/lane/controlbox.h"
#include "weylan/weighing/scaleframe.h"
#include "weylan/weighing/weighingstate.h"

class CardReaderPort;
class DbConnection;
class LaneClock;
class SerialChannel;
struct TjlPortStruct;

// Which lane devices the station has switched on (LocPara.ini [DB] kzx1, kzx2, hw), as the
// weighing screen reads them when it is shown.
struct LaneSwitches {
    bool controlBox1 = false;  // ControlBox1On "1"
    bool controlBox2 = false;  // ControlBox2On "1"
    bool infrared = false;     // InfraredOn "1"
    // The switches as the program's shared values hold them now.
    static LaneSwitches current();
};

// What a lane reads of a scale: its display text and its stability count.
struct ScaleView {
    QString display;   // the weight display (Edit14 / Edit17) as shown
    int stableCount = 0;
};

// The answers of one box to its last two infrared polls.
struct InfraredPolls {
    enum class Answer { None, Valid, Invalid };
    std::array<Answer, 2> last{Answer::None, Answer::None};  // [1] the newest poll
    int polls = 0;                                           // polls sent since the screen was shown
    // A poll goes out: the oldest answer drops out.
    void polled();
    // The box answered (to the newest poll).
    void answered(Answer a);
    // Valid when the newest answered poll of the last two answered "3350".
    bool valid() const;
    // No answer to either of the last two polls (and two polls have gone out).
    bool silent() const;
};

// The lane's own state, beside the weighing screen's (WeighingState holds CurrentScaleNo,
// InfraredState1/2 and BarrierState1/2, which the ticket save reads too).
struct LaneState {
    QByteArray BoxCommand;          // the 4 bytes last sent to a box; one buffer for both boxes
    QString CurrentCardNo;          // the last card number read
    QString CardPlate;              // the plate of that card's plan
    std::array<InfraredPolls, 2> Infrared;  // box 1, box 2 (sideIndex)
};

// What the card flow needs of the weighing screen.
struct CardHooks {
    DbConnection* db = nullptr;                               // the main database
    std::function<TjlPortStruct(LaneSide reader)> block;       // default: StationConfig port 3 or 4
    std::function<AutoFlagState()> scale1AutoFlag;  // default: ScaleFrame1.AutoFlag
    std::function<void(const QString& card)> showCard;        // db_by9
    std::function<void(const QString& plate)> showPlate;      // db_biahao
    std::function<void(int prompt)> speak;                    // voice prompt 1 or 5, spoken without waiting
    std::function<void(LaneSide reader)> fill;                // FillTicketFromCard on the screen
};

// The control boxes of a lane: barriers, lights and the infrared check, driven by the weighing
// screen. Every entry point is handled in turn with the box sequences (see BoxSequencer): a
// button pressed while a sequence runs is handled after it.
//
// Infrared, failing closed: while the infrared check is on, a switched-on box's state is valid
// only when the newest of its answers to its last two polls was "3350"; a box that answers
// neither poll, whose port is not open, or that answers "3357" is invalid (InfraredStateN Invalid,
// its indicator red), and the save and the automatic weighing refuse the scale. A box that is
// switched off keeps the state it had when the screen was shown.
class Lane : public QObject {
    Q_OBJECT
public:
    // Pauses after each command of the sequences (milliseconds).
    static constexpr int kPollPauseMs = 200;
    static constexpr int kCardPauseMs = 200;
    static constexpr int kBarrierPauseMs = 4000;
    static constexpr int kPollIntervalMs = 3000;  // Timer4
    static constexpr int kAutoCloseStableCount = 8;

    Lane(WeighingState& screen, LaneClock& clock, QObject* parent = nullptr);

    WeighingState& screen() { return m_screen; }
    LaneState& state() { return m_state; }
    BoxSequencer& sequencer() { return m_seq; }

    void setSwitches(const LaneSwitches& s) { m_switches = s; }
    const LaneSwitches& switches() const { return m_switches; }
    // The scale displays and stability counts the auto-close reads.
    void setScaleView(std::function<ScaleView(ScaleNo scale)> view) { m_view = std::move(view); }
    // The start weight (option 5101); nothing when it is missing or no number: the auto-close
    // then closes only behind an empty scale.
    void setStartWeight(std::optional<double> w) { m_startWeight = w; }
    // The lane indicators: side 1 is db_by2, side 2 db_by3.
    void setIndicator(std::function<void(LaneSide side, ControlBox::Colour colour)> paint) { m_paint = std::move(paint); }
    // The device log me_mx.
    void setLog(std::function<void(const QString& line)> log);

    // The screen is shown: barriers unmoved, no current scale, infrared valid and the poll answers
    // forgotten (a switched-on box is then invalid until it answers a poll).
    void screenShown();

    // The manual buttons "抬1#杆", "抬2#杆", "落1#杆", "落2#杆".
    void raiseBarrier(LaneSide side);
    void lowerBarrier(LaneSide side);
    // After a save: raise both barriers of the box of CurrentScaleNo when that box is switched
    // on. The screen calls it only after the ticket was written.
    void ReopenBarriers();
    // Timer4, every kPollIntervalMs: infrared poll, then the auto-close of each lane.
    void timerTick();
    // Timer4 on the lane's clock: startTimer4() when the screen is shown (ticks every
    // kPollIntervalMs until stopTimer4(), when the screen closes).
    void startTimer4();
    void stopTimer4();
    bool timer4Running() const { return m_timer4Running; }
    // A receive chunk of box 1 (port 5) or box 2 (port 6).
    void boxReceived(LaneSide box, const QByteArray& chunk);
    // A card with a plan at `side`: when box 1 is on, CurrentScaleNo := side, the card-entry
    // sequence on box 1, the indicators (entry side blue, other red); then `then` (the ticket
    // fill). With box 1 off only `then`.
    void cardEntry(LaneSide side, std::function<void()> then);

    // The ports of the lane's devices: box 1 or 2 (replies go to boxReceived, commands out),
    // card reader 1 or 2 (whole reads go to cardRead). nullptr: none.
    void setBoxPort(LaneSide box, SerialChannel* port);
    void setCardPort(LaneSide reader, SerialChannel* port);
    CardReaderPort* cardPort(LaneSide reader) const;
    void setCardHooks(CardHooks hooks) { m_cards = std::move(hooks); }
    // The encoding the card readers send their numbers in (CardReading::cardEncoding).
    void setCardEncoding(TextCodec::Encoding e) { m_cardEncoding = e; }
    // A whole read of card reader 1 (port 3, side 1) or 2 (port 4, side 2): the card number,
    // the plan look-up (bound), the plate, prompt 1 or 5, the card-entry sequence on box 1 and
    // the fill. A read shorter than ValidNumber is refused; an empty card number and one that is
    // not plain text in the card encoding are never looked up (prompt 5, the number field
    // emptied), each with a device-log line; a card while an automatically weighed vehicle is
    // still on scale 1 is ignored.
    void cardRead(LaneSide reader, const QByteArray& read);

    // The infrared state of box 1 or 2 for the save and the automatic weighing.
    bool infraredValid(LaneSide box) const;
    // Why a weighing of `scale` is refused by the infrared check ("" when it is not): the box
    // does not answer, or it reports the infrared check invalid.
    QString infraredRefusal(ScaleNo scale) const;
    // Whether the auto-close of `side` closes now (BarrierStateN Raised and the scale empty, or
    // standing still above the start weight for more than 8 windows).
    bool autoCloseDue(LaneSide side) const;

private:
    QList<BoxStep> steps(LaneSide box, ControlBox::Sequence s, const QList<int>& pauses, bool log) const;
    void applyInfrared(LaneSide box);
    void paintInfrared(LaneSide box);
    bool boxOn(LaneSide box) const;

    WeighingState& m_screen;
    LaneState m_state;
    BoxSequencer m_seq;
    LaneSwitches m_switches;
    std::function<ScaleView(ScaleNo)> m_view;
    std::optional<double> m_startWeight;
    std::function<void(LaneSide, ControlBox::Colour)> m_paint;
    std::array<ControlBox::ReplyFramer, 2> m_framers;
    std::array<QMetaObject::Connection, 2> m_boxConnections;
    std::array<QMetaObject::Connection, 2> m_boxLostConnections;
    std::array<CardReaderPort*, 2> m_cardPorts{};
    CardHooks m_cards;
    TextCodec::Encoding m_cardEncoding = TextCodec::Encoding::Gb18030;
    LaneClock& m_clock;
    std::function<void(const QString&)> m_log;
    bool m_timer4Running = false;
    quint64 m_timer4Generation = 0;
    void scheduleTimer4(quint64 generation);
};
