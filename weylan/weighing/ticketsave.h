#pragma once
#include "platform/base/ruleoutcome.h"
#include "weylan/weighing/ticketfields.h"
#include "weylan/weighing/weighingstate.h"

#include <QString>
#include <optional>

class DbConnection;
class Speaker;
class WriteBatch;

// Saves the ticket on the weighing screen: the one entry point of the save button, the print
// command, the automatic weighing and the card readers.
//
// In this order: a ticket with neither plate nor weight is refused; the infrared guard; the
// number checks; the voice prompt (queued, before any
// lock is taken); then in one transaction on the main database the number of a new ticket, the
// insert (first weighing) or the update of the open ticket by its 流水号 (second weighing), the
// date-sequence advance, the ticket cycle, when the ticket is finished by this save its net
// weight added once to the plan of its own 任务号, the announcement to the video companion
// (ticket number + phase) recorded, and the audit row; after the commit the announcement is
// delivered to the hand-off database with any still waiting (AnnouncementOutbox). The new row's
// 流水号 comes back from its insert; the statements are prepared once per connection.
// On PostgreSQL a first weighing numbered by the date rule is one statement on its own (one
// round trip; the sequence row locked from its numbering, by the server's numbering function
// where the database has it, to the statement's end); the counter rule and the rare cases the
// statement declines (a sequence or cycle row holding more than a plain number, no sequence row
// yet) lock the numbering rows first and write in a second statement.
//
// A failure returns saved == false with a message (what failed in words, then the database's
// text): nothing of the ticket is written, no announcement, and the caller keeps every typed
// value. An announcement that cannot be delivered now leaves the save successful: it waits,
// recorded, for the next delivery. Nothing here shows a box or waits on the operator.
class TicketSave {
public:
    struct Request {
        // The ticket's fields as the screen shows them, but for its gross and tare texts: the
        // save writes and speaks the weights below.
        TicketFields ticket;
        // The gross and tare weights (nothing where the ticket has none: counted as 0), rounded
        // to the weight decimals where they are written and spoken.
        std::optional<double> gross, tare;
        WeighPhase phase = WeighPhase::First; // WeighingPhase: a new ticket or the second weighing
        QString openTicketKey;      // Edit41: 流水号 of the open ticket (second weighing)
        ScaleNo scaleNo = ScaleNo::None; // CurrentScaleNo
        bool infraredOn = false;    // the station checks the infrared beams
        bool beamValid1 = true, beamValid2 = true; // what the beams of scale 1 and 2 answered
        QString voicePrompt;        // the prompt text of the phase (VoiceTexts[3] or [4])
        QString operatorName;       // Edit39: written into 司磅员1/司磅员2
        QString operatorNo;         // CurOpNo: the audit row
        QString stationNo;          // ThisSoftNo: the audit row
        int weightDecimals = 2;     // WeightDecimals
        QString weightUnitText;     // WeightUnitText

        // Reads the weights from the texts `grossText` and `tareText` (the screen's 毛重 and 皮重,
        // an empty text is no weight). A text that is no number leaves the request as it was
        // and gives the refusal to show ("毛重“3200O”不是有效的数字，磅单未保存!"); else "".
        [[nodiscard]] QString setWeights(const QString& grossText, const QString& tareText);
    };

    // `ok`: the ticket was saved; else `message` says why not.
    struct [[nodiscard]] Outcome : RuleOutcome {
        QString ticketNo;           // the number written (LastTicketNo)
        qlonglong key = 0;          // 流水号 of the row written
        QString handoffSn;          // the hand-off row written ("" when it waits)
        QString handoffError;       // why the announcement waits (logged)
        int announcementsWaiting = 0; // this station's announcements still waiting (-1 unknown)
        bool planAdvanced = false;  // the net weight was added to a plan
        QString spoken;             // the prompt handed to the speaker
    };

    inline static const QString kTable = QStringLiteral("DICT_CZJL_first");

    // `handoff` and `speaker` may be null (no hand-off database, no speech). The announcements
    // are this program's station's (AnnouncementOutbox::thisStation()) unless `station` is given.
    TicketSave(DbConnection& main, DbConnection* handoff, Speaker* speaker);
    TicketSave(DbConnection& main, DbConnection* handoff, Speaker* speaker, const QString& station);

    [[nodiscard]] Outcome save(const Request& r);

private:
    struct Work; // one save's request, values and what its writes reported

    // The steps of save(), in their order.
    QString problem(const Request& r, Work& k) const;            // refusals before anything is written
    void speak(const Request& r, Outcome& out) const;           // the voice prompt, queued
    void addSideWrites(WriteBatch& b, Work& k, const QString& ticketNo) const; // plan, announcement, audit
    bool insertInOneStatement(Work& k, Outcome& out) const;     // first weighing on a server
    void insertFirstWeighing(Work& k, Outcome& out) const;      // first weighing, numbered
    QString updateSecondWeighing(Work& k, Outcome& out) const;  // second weighing ("" or a refusal)
    void announce(const Work& k, Outcome& out) const;           // hand-off after the commit

    DbConnection& m_main;
    DbConnection* m_handoff;
    Speaker* m_speaker;
    QString m_station;
};
