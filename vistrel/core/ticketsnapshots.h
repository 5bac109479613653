#pragma once
#include <QDateTime>
#include <QHash>
#include <QMap>
#include <QStringList>
#include <climits>
#include <functional>

#include "vistrel/core/handofftable.h"
#include "vistrel/core/snapshotrecord.h"

class DbConnection;

// The photographs of the weighings the weighing program announces in the hand-off table.
// A poll takes the first row after the table's first one that has not been photographed yet and
// marks a pass as due; the pass saves one picture per selected working channel under
// Photo/<SN>_<yyyyMMddHHmmss>_<channel>.jpg and deletes that row (by its id, never the table's
// first row), but only once every picture of it was written.
// A weighing is photographed once: its SN goes into the station's record of photographed
// weighings (SnapshotRecord) before its row is deleted, and a row of an SN in the record (the
// weighing announced again) is deleted without new pictures, also after a restart; a channel
// that wrote its picture for an SN is not asked again for that SN, also when the picture was
// written before a restart (a row found in the table at start whose weighing has pictures in
// the photo folder gets only the channels it lacks; a picture is never taken twice). Such rows are found by the
// poll among the first LookAheadRows rows and never hold up a weighing behind them. Rows without
// an SN are not recorded. Further:
//  - no selected channel working (no signal, start-up stopped early), or a picture that cannot
//    be written: the row waits and the problem is shown once. A waiting row never holds up the
//    rows behind it: a poll takes a row that is not waiting first and retries the waiting one
//    (the one tried longest ago) only when no other row is due; the retry writes the missing
//    channels only. A row still waiting RetryLimitSeconds after its first failure is given up:
//    traced and deleted with the pictures it has (a picture taken later would show the scale
//    long after the weighing);
//  - a picture refused by its disk (full, over quota) or its folder (not writable, read-only,
//    gone) is the station's problem, not the weighing's: its row waits without a limit and gets
//    its pictures once the disk has room again (late pictures beat none). Such rows are listed
//    by waitingForStorage() for the operator's screen; the notice is shown once until no row
//    waits for the disk any more; after such a failure they are retried at most every
//    StorageRetrySeconds. A row of such a weighing that then fails otherwise is bound by
//    RetryLimitSeconds from that failure on;
//  - a row that cannot be deleted is remembered as photographed: it is never photographed
//    again, later rows are still photographed, and the deletes are retried at each pass;
//  - an SN that cannot name a file (path separator, "..", control character, a name longer
//    than the photo folder takes) is traced and its row deleted without a picture.
// Problems are shown through the notice function, which must not wait for anyone: the passes go
// on while a notice is open. Each kind of problem is shown once; until the failing step succeeds
// again, repeats only go to the trace log.
class TicketSnapshots {
public:
    static constexpr int Channels = 4;
    // Saves the current picture of a channel as a JPEG file; false with a reason when it could
    // not, and the system's error number when the file could not be written (else 0).
    using SaveFn = std::function<bool(int ch, const QString& path, QString* error, int* errnum)>;
    // Shows a problem to the operator and returns at once (a notice that stays open by itself).
    using NoticeFn = std::function<void(const QString& text)>;
    // Whether a channel can take a picture now (open and with signal).
    using WorkingFn = std::function<bool(int ch)>;

    // How long a row whose pictures could not all be written is retried.
    static constexpr int RetryLimitSeconds = 60;
    // How many rows beyond the sentinel, the finished and the waiting ones a poll reads.
    static constexpr int LookAheadRows = 64;
    // How long after a picture refused by its disk or folder the rows waiting for it are tried again.
    static constexpr int StorageRetrySeconds = 5;

    // Why a picture could not be written.
    enum class Cause {
        Other,       // the channel, the picture, the name: bound by RetryLimitSeconds
        DiskFull,    // no space left on the disk, or the quota is used up
        NotWritable, // the folder cannot be written (permissions, read-only, gone)
    };
    static Cause causeOf(int errnum);
    // "磁盘已满（<folder>）" and the like; empty for Cause::Other.
    static QString storageReason(Cause cause, const QString& folder);
    // A weighing whose pictures wait for its disk or folder.
    struct StorageWait {
        QString sn;
        Cause cause = Cause::Other;
        QString folder;
    };

    // Without `working`, every channel counts as working.
    TicketSnapshots(DbConnection* handoff, SaveFn save, NoticeFn notice, WorkingFn working = {});

    static QString snapshotPath(const QString& sn, const QDateTime& time, int ch);
    // Why `sn` cannot name a picture file (in the photo folder as it is now); empty when it can.
    static QString unsafeSnReason(const QString& sn);
    static QString noChannelMessage(const QString& sn);
    // A picture is written under a hidden temporary name beside its final one,
    // "Photo/.<name>.jpg.part", and renamed into place when complete (JpegCodec::
    // writeFileAtomically); a run that ended mid-write leaves that file behind. Removes them
    // (only the program that holds the station's lock may: another one could be writing) and
    // returns the names removed.
    static QStringList removeStrayTemporaries();

    // Told the channels (bit ch for channel ch) whose pictures are saved next, right before
    // (the saver may make them all at once).
    void setPrepare(std::function<void(int channels)> prepare) { m_prepare = std::move(prepare); }
    void setSelected(int ch, bool on);
    bool selected(int ch) const;
    QString currentSn() const { return m_current.sn; }
    bool pending() const { return m_pending; }
    // The files saved by the last pass or manual snapshot.
    QStringList lastPictures() const { return m_lastPictures; }
    // The rows waiting for their disk or folder, in the table's order.
    QList<StorageWait> waitingForStorage() const;
    // The same for the operator's screen, one line: "2 次称重等待拍照，磁盘已满（/st/Photo）：B、C";
    // empty when no row waits for its disk.
    QString waitingText() const;

    // Every 1000 ms while automatic snapshots are on.
    void poll();
    // Every 900 ms while automatic snapshots are on; photographs only when a pass is due.
    void pass();
    // When automatic snapshots are switched on: a table of exactly one row makes that row's SN
    // the current one (no pass becomes due). Its errors count as automatic ones.
    void takeSingleRowSn();
    // The operator has already been told that the database cannot be reached (at the program's
    // start): automatic errors go to the trace log until a poll succeeds.
    void databaseErrorShown() { m_shown |= bit(Database); }
    // The manual snapshot: pictures of every selected working channel named with the current SN
    // (the single row's SN when the table holds one row); nothing is deleted. No picture when the
    // table is empty.
    void manual();

private:
    enum Problem { Database, Delete, NoChannel, Write, Record, Storage };
    static int bit(Problem p) { return 1 << int(p); }
    // Pictures of the current row's selected working channels not yet in `written` (a mask of
    // channels, updated); false when no channel works or a picture failed. `storage` tells when a
    // picture was refused by its disk or folder (the last such refusal).
    bool takePictures(int& written, bool automatic, StorageWait* storage = nullptr);
    // The current row's pictures are not all written: it waits, or is given up once it has
    // waited long enough (never while its disk or folder refuses the pictures).
    void wait(const StorageWait& storage);
    // Once no row waits for its disk or folder, that problem is solved.
    void storageSolvedWhenNoneWaits();
    // The rows waiting for their disk are not tried yet (StorageRetrySeconds after a refusal).
    bool storageRetryLater() const;
    void giveUp(const HandoffRow& row, const QString& why);
    // The row's weighing, when any of its pictures was written, goes into the record (before the
    // row is deleted); the channels written for it are forgotten.
    void record(const HandoffRow& row);
    // The row's weighing is in the record: the row is finished without pictures.
    bool photographedBefore(const HandoffRow& row);
    void deletePhotographed();
    // The channels (a mask) whose pictures of `sn` are in the photo folder.
    static int picturesOnDisk(const QString& sn);
    void report(Problem p, const QString& text, bool automatic = true);
    void solved(Problem p) { m_shown &= ~bit(p); }

    // A row finished with: photographed, or given up; deleted at the next pass that can.
    struct Done {
        HandoffRow row;
        bool photographed = true;
    };
    // A row whose pictures are not all written yet.
    struct Waiting {
        QString sn;
        QDateTime since;   // its first failure since it last waited for its disk (invalid meanwhile)
        QDateTime lastTry;
        Cause cause = Cause::Other; // of its last try
        QString folder;             // refusing its pictures (when cause is not Other)
    };

    HandoffTable m_table;
    SaveFn m_save;
    NoticeFn m_notice;
    WorkingFn m_working;
    std::function<void(int channels)> m_prepare;
    HandoffRow m_current;
    bool m_pending = false;
    bool m_selected[Channels] = {true, true, true, true};
    int m_shown = 0;                         // problems shown and not solved since
    SnapshotRecord m_record;
    QHash<QString, int> m_written;           // channels written for a weighing not finished, by SN
    QHash<qlonglong, Waiting> m_waiting;     // by row id
    QMap<qlonglong, Done> m_done;            // not deleted yet, by row id
    QStringList m_lastPictures;
    QDateTime m_storageRetryAt; // rows waiting for their disk are not tried before
    // Rows up to this id may be an earlier run's, whose pictures may be partly taken: their
    // photo folder is looked at before their first pass. Known once a poll read the whole table.
    qlonglong m_earlierRunUpTo = LLONG_MAX;
    bool m_earlierRunKnown = false;
};
