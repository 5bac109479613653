#pragma once
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <optional>

class DbConnection;
class WriteBatch;

// Weighings waiting to be announced to the video companion.
//
// The hand-off table lives in another database than the ticket, so no transaction spans both.
// The save records the announcement (SN = ticket number + weighing number) in the main database
// inside the ticket's own transaction; a delivery then writes the hand-off row. Whatever stops a
// delivery (a crash, a locked or missing hand-off file) leaves the announcement recorded, and the
// next delivery (after the next save, at start-up, on the weighing screen's timer) writes it.
//
// A recorded announcement is removed only once its hand-off row is on the disk: the hand-off
// file is written without waiting for the disk (a power cut may take back its last writes), so
// what this program delivered is remembered here as "delivered" and becomes "settled" when the
// hand-off file's log has been copied into the file proper (a checkpoint, which waits for the
// disk once for many rows; a hand-off file written with synchronous FULL settles at once). After
// a save that check runs on a thread of its own, on its own connection to the same file, so the
// save never waits for the disk; it settles the rows only when the file it checked is still the
// one they went into. Settled announcements are removed by the next save inside its own
// transaction, or by the next full pass. A delivered announcement is not written again while this program runs; a new start
// knows nothing delivered and writes again whatever is still recorded. A crash or power cut
// therefore announces a weighing twice at worst (a second photo set), never not at all.
// A hand-off file deleted or replaced while open is left as soon as a file stands at its path
// again: the next pass writes to that one, and, like a new start, writes again whatever is still
// recorded. The hand-off connection of the station waits only briefly for a file another program
// holds (HandoffConnectionString), so neither a save nor the timer waits on it.
class AnnouncementOutbox {
public:
    inline static const QString kTable = QStringLiteral("announce_outbox");

    // This program's station: the host and the station folder (stations sharing one server
    // database each deliver only their own announcements).
    static QString thisStation();

    // The station's recorded announcements (id, SN), oldest first.
    using Recorded = QList<QPair<qlonglong, QString>>;

    // Adds to `b` (the writes of the caller's transaction on the main database `main`) the
    // announcement's record, made at `createTime` ("yyyy-MM-dd HH:mm:ss"); returns the index of that
    // write in `b`, which gives the new id.
    static int record(WriteBatch& b, const QString& station, const QString& sn, const QString& createTime);
    // The station's recorded announcements as this program knows them without reading them:
    // as the last delivery found them, while nothing at all has been committed to the main
    // database since (an embedded file only; else nothing). Call inside the transaction that
    // records the next announcement, before its writes; after its commit, that transaction's
    // record added and its removals taken away, they are what a delivery would read.
    static std::optional<Recorded> known(DbConnection& main, const QString& station);
    // Adds to `b` the removal of the station's settled announcements (at most kRemoveAtOnce);
    // returns their ids, to be passed to removed() once the transaction has committed (a
    // transaction rolled back leaves them for the next removal).
    static QList<qlonglong> removeSettled(WriteBatch& b, const DbConnection& main, const QString& station);
    static void removed(DbConnection& main, const QString& station, const QList<qlonglong>& ids);
    // The station's settled announcements removeSettled() would remove, for a caller that
    // writes their removal itself (then removed() after the commit, as above).
    static QList<qlonglong> settled(const DbConnection& main, const QString& station);
    // What a new start of the program knows: nothing delivered (tests stand for a restart).
    static void forgetDeliveries();
    // Returns once no check started after a save is still waiting or running (a full pass
    // waits so itself).
    static void waitForSettling();

    struct Delivery {
        int delivered = 0;  // hand-off rows written by this pass
        int waiting = 0;    // announcements of the station not yet delivered; -1: unknown (the
                            // main database could not be read)
        QString problem;    // why the pass stopped ("" when everything was delivered)
    };

    // Full: start-up, the weighing screen's timer, the program's end: delivers, settles what was
    // delivered and removes the settled announcements. AfterSave: right after a save: delivers;
    // once enough deliveries or time have gathered, starts their check on the settling thread
    // and returns without waiting for it; removes nothing (the next save does, in its own
    // transaction).
    enum class Pass { Full, AfterSave };
    // Settling is due after this many unsettled deliveries or once the oldest is this old.
    static constexpr int kSettleAfterRows = 64;
    static constexpr int kSettleAfterMs = 10000;
    static constexpr int kRemoveAtOnce = 200;

    // `handoff` may be null (no hand-off database: everything waits).
    AnnouncementOutbox(DbConnection& main, DbConnection* handoff, const QString& station = thisStation());

    // Delivers the station's waiting announcements, oldest first; stops at the first failure (the
    // rest waits for the next pass). Never raises; a problem is written to the error log once
    // until it changes or a delivery succeeds.
    Delivery deliver(Pass pass = Pass::Full);
    // The station's recorded announcements as the caller knows them right now (read in the same
    // statement as its own writes, or known() with its own transaction's changes), so that the
    // delivery need not read them again.
    Delivery deliver(Pass pass, const Recorded& recorded);

private:
    // Hands the check of the deliveries `checked` (id -> which delivery) of the ledger `key` to
    // the settling thread; nothing when the hand-off file open now no longer stands at its path.
    void settleLater(const QString& key, const QMap<qlonglong, quint64>& checked) const;

    DbConnection& m_main;
    DbConnection* m_handoff;
    QString m_station;
};

// The program's delivery: the data module's main and hand-off connections, this station, a full
// pass. Run at start-up, by the weighing screen's timer and at the program's end. Nothing when
// there is no data module.
AnnouncementOutbox::Delivery DeliverStationAnnouncements();
