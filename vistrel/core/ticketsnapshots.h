#pragma once
#include <QDateTime>
#include <QStringList>
#include <functional>

#include "vistrel/core/handofftable.h"

class DbConnection;

// The photographs of the weighings the weighing program announces in the hand-off table.
// A poll takes the table's second row as the current weighing and marks a pass as due; the pass
// saves one picture per selected channel under Photo/<SN>_<yyyyMMddHHmmss>_<channel>.jpg and
// deletes that row (by its id, never the table's first row). The first row of the table is
// never photographed by the automatic snapshots.
//
// Database errors of polls and passes are shown one box at a time: while a box is open, and
// after it until a poll succeeds again, further errors only go to the trace log.
class TicketSnapshots {
public:
    static constexpr int Channels = 4;
    // Saves the current picture of a channel as a JPEG file; false with a reason when it could not.
    using SaveFn = std::function<bool(int ch, const QString& path, QString* error)>;
    // Shows a message box and returns when it is closed.
    using BoxFn = std::function<void(const QString& text)>;

    TicketSnapshots(DbConnection* handoff, SaveFn save, BoxFn box);

    static QString snapshotPath(const QString& sn, const QDateTime& time, int ch);
    // A picture is written under a hidden temporary name beside its final one,
    // "Photo/.<name>.jpg.part", and renamed into place when complete (JpegCodec::
    // writeFileAtomically); a run that ended mid-write leaves that file behind. Removes them
    // (only the program that holds the station's lock may: another one could be writing) and
    // returns the names removed.
    static QStringList removeStrayTemporaries();

    void setSelected(int ch, bool on);
    bool selected(int ch) const;
    QString currentSn() const { return m_current.sn; }
    bool pending() const { return m_pending; }
    // The files saved by the last pass or manual snapshot.
    QStringList lastPictures() const { return m_lastPictures; }

    // Every 1000 ms while automatic snapshots are on.
    void poll();
    // Every 900 ms while automatic snapshots are on; does nothing unless a pass is due.
    void pass();
    // When automatic snapshots are switched on: a table of exactly one row makes that row's SN
    // the current one (no pass becomes due). Its errors count as automatic ones.
    void takeSingleRowSn();
    // The operator has already been told that the database cannot be reached (at the program's
    // start): automatic errors go to the trace log until a poll succeeds.
    void databaseErrorShown() { m_quiet = true; }
    // The manual snapshot: pictures of every selected channel named with the current SN (the
    // single row's SN when the table holds one row); nothing is deleted. No picture when the
    // table is empty.
    void manual();

private:
    void takePictures();
    // automatic: an error of a poll or a pass (subject to the one-box rule).
    void reportError(const QString& text, bool automatic);

    HandoffTable m_table;
    SaveFn m_save;
    BoxFn m_box;
    HandoffRow m_current;
    bool m_pending = false;
    bool m_selected[Channels] = {true, true, true, true};
    bool m_boxOpen = false;
    bool m_quiet = false; // an automatic error was shown; repeats go to the trace log
    QStringList m_lastPictures;
};
