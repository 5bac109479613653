#pragma once
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <array>
#include <functional>
#include <optional>

#include "weylan/weighing/scaleframe.h"

class SerialChannel;
struct TjlNodeStruct;

// Reads one scale's indicator: every chunk of the scale's port goes through receiveData();
// each third chunk completes a window, which is read with the frame settings of the scale's
// port block (ScaleFrames::ReadWindow). What the port still holds then is purged when it is a
// window's worth or more (the program fell behind the line: the next window reads what comes
// now); less is what the line is sending now, and stays: the next window begins with the rest
// of the frame this one ended in, and that frame is read from both (ScaleFrames::ReadAcross),
// so that no frame of a clean line is lost. The reader weighs the frames, not the windows: a
// window that gives nothing contradicts nothing, and one frame of a window that reads another
// weight does not spoil the others.
//
// A weight is shown, counted for stability and handed to the after-window hook (the lamps and
// automatic weighing) once the frames confirm it. While no weight is on display (the first
// reading, or after the load moved): four frames in a row that give it with one field shape
// and one length, no frame read between them giving another weight or differing from the
// lesson, so that a damage lasting up to three frames gives it at most three times in a row,
// even when it comes back after a frame of the right weight. (Frames not read at all, lost in
// a backlog the reader dropped or damaged past reading, do not part a run.) A clean line gives
// it sooner: when the first frames read since the reader began (the port opened, or the
// display emptied because the line failed or the indicator showed an overload) are three
// alike, with no other frame, no stray start byte and no byte lost among them, and their field
// has the shape the indicator's frames taught (while none is known: digits only, a point only
// where the decimals put it); a take waits for a fourth frame that gives it. A damage that
// keeps that shape (two digits swapped, a byte lost or a start byte put in where the field
// stays whole) on exactly those three frames alike is what such a reading cannot tell from the
// indicator's weight: it is shown, not taken. To change the weight on display: seven of the
// last nine frames of one field shape. Then every window whose frames all give it shows it
// again and counts; a window with a frame of another weight neither counts nor empties the
// display.
//
// The frames of the weights shown teach the reader what the settings leave out
// (ScaleFrameState::Layout): the shape of the weight field, the frame length and its last
// byte, each once seven of the last nine frames agree on it. A frame that differs (a byte lost or
// gained, a start byte not the frame's own) gives no weight; when eight frames in a row differ
// alike and agree, the indicator sends another frame: the lesson is learnt anew from them.
//
// A load that moves: when the frames have not given the weight on display for
// kMovingAfterMs and at least three of them since gave other weights (while nothing is shown:
// none of them in half the frames), the display is emptied and moving() says that the load
// moves, until a weight is confirmed again: none of those weights is confirmed, and a damaged
// frame would look like any other. The after-window hook still runs for each window, with no
// reading and a stability count of 0: a moving load never counts as stable and is never taken
// or weighed.
//
// A line pause ends the window begun before it: a chunk that comes more than three idle gaps
// (or three of the line's usual gaps between chunks, when longer) after the one before starts
// a new window, so no window mixes bytes from before and after the pause.
//
// An overload text of the indicator ("OL", "------", "OVER") empties the display at once,
// clears the reading and its count, and problem() says so until a reading is shown again.
//
// A scale that is not read shows no weight: while its port is not open, after the port was
// lost, and when no window held a whole frame for noReadingTimeout() (an indicator sending
// nothing, or nothing that is a number), the display is emptied, the reading and its count are
// cleared and problem() says why.
class ScaleReader : public QObject {
    Q_OBJECT
public:
    // `config` is read at every window (port block `scale`, decimals of block 1).
    ScaleReader(int scale, ScaleFrameState& state, const TjlNodeStruct& config, QObject* parent = nullptr);

    int scale() const { return m_scale; }
    ScaleFrameState& state() { return m_state; }

    // The port whose chunks this reader takes and whose queue it purges (nullptr: none).
    void setPort(SerialChannel* port);
    // Where the reading is shown (the screen hands in its display edit's setter).
    void setDisplay(std::function<void(const QString& reading)> show);
    // Runs after every parsed window, with the scale number.
    void setAfterWindow(std::function<void(int scale)> hook);

    // One receive event of the scale's port. Nothing escapes: an error raised by the display
    // or the hook is shown by the handler guard.
    void receiveData(const QByteArray& chunk);

    // The port was opened: readings are expected from now on (the display keeps what it shows
    // until the first reading or the time-out).
    void portOpened();
    // The port is not read (did not open, was closed or lost): `why` for the operator.
    void notRead(const QString& why);
    // Why the scale has no reading ("" while it is read): names the port.
    QString problem() const { return m_problem; }
    // How long the port may deliver no reading before the display is emptied (default 3 s).
    void setNoReadingTimeout(int ms) { m_watch.setInterval(ms); }
    int noReadingTimeout() const { return m_watch.interval(); }
    // The name of the scale's port as the station record gives it.
    QString portName() const;

    // The weight on display when it is current: confirmed, given by the newest frame read, in
    // the last window or the one before, and no longer ago than two windows take on this line
    // plus the pause limit. Nothing while the display is empty or shows a moving weight, the
    // scale has a problem, the newest frame gave another weight, the indicator has sent nothing
    // readable for two windows (a take must not use an older weight), or the weight rests on
    // the first three frames of a clean line only (until a fourth frame in a row gives it: a
    // damage alike on exactly those three frames would look the same).
    std::optional<QString> freshReading() const;
    // The weight that reading shows, under the same conditions: what a take uses.
    std::optional<double> freshWeight() const;
    // Windows completed since the reader was made (read or not).
    qint64 windowCount() const { return m_windows; }
    // The display shows a load that moves.
    bool moving() const { return m_mode == Mode::Moving; }

    // Frames in a row that give the first reading; the first frames of a clean line that do;
    // frames of the last nine that give a new weight in place of the one shown.
    static constexpr int kFirstReadingFrames = 4;
    static constexpr int kCleanStartFrames = 3;
    static constexpr int kChangeFrames = 7;
    // Frames in a row that differ from the lesson alike before it is learnt anew.
    static constexpr int kRelearnFrames = 8;
    // How long the frames may give other weights before the display shows the load moving.
    static constexpr int kMovingAfterMs = 800;

signals:
    // A window gave a reading (after it was counted and shown, before the hook ran).
    void readingShown(int scale, const QString& reading, int stableCount);

private:
    // The last 16 intervals between two events of the line, in milliseconds.
    struct Intervals {
        std::array<qint64, 16> values{};
        int count = 0;
        int next = 0;
        void add(qint64 ms);
        // The interval three quarters of the recorded ones do not exceed (0 without any).
        qint64 usual() const;
    };

    // What a frame leaves for the agreement and the lesson.
    struct Seen {
        int length = 0;
        int ending = -1;
        QString reading;
    };
    // Frames in a row that give one reading with one field shape (for frames that differ from
    // the lesson: and one length).
    struct Run {
        QString reading;
        FieldShape shape;
        int length = 0;
        double value = 0;
        int frames = 0;
        QList<Seen> seen; // the last nine
        void add(const ScaleFrames::FrameRead& f, bool byLength);
        void clear() { *this = Run(); }
    };
    enum class Mode { None, Weight, Moving };

    void handle(const QByteArray& chunk);
    void clearReading();
    bool isFresh() const;
    // Longer than this between two chunks is a pause of the line.
    qint64 pauseLimit() const;
    // The frames of `run` confirmed its reading: shown, counted, hooked. `newest`: the newest
    // usual frame gave it.
    void confirm(const Run& run, qint64 now, bool newest = true);
    // Shows `reading` (stability count `count`, or counted when negative), then runs the hook.
    void show(const QString& reading, int count);
    // Frame lengths and last bytes of frames that gave the weight on display: the lesson of the
    // layout follows what seven of the last nine agree on (a last byte: when they gave two
    // weights, so that a check byte is never taken for an end byte).
    void note(const Seen& s);
    void relearn(const Run& odd);
    // A reading that at least `need` of the last need + 2 usual frames of one field shape (among
    // the last nine) gave: the frames that gave it. A damage that lasts up to three frames gives
    // one reading at most three times in a row.
    std::optional<Run> agreement(int need) const;
    // The frames since the weight on display was last read show a load that moves.
    bool loadMoves(qint64 now) const;
    // Bytes of the line were lost (a purge of a backlog, a window cut by a pause): no frame is
    // read across the loss, and the line is no clean start any more.
    void lineCut();
    // The first reading starts anew: a clean line may give it with its first frames.
    void startAfresh();
    // A frame was not read, or read otherwise than the indicator sends it: the frames after it
    // are no longer in a row with those before.
    void breakStreak();
    // A usual frame: the run of frames in a row that give one weight.
    void addToStreak(const ScaleFrames::FrameRead& fr);

    int m_scale;
    ScaleFrameState& m_state;
    const TjlNodeStruct& m_config;
    QPointer<SerialChannel> m_port;
    QMetaObject::Connection m_portConnection;
    std::function<void(const QString&)> m_show;
    std::function<void(int)> m_afterWindow;
    QMetaObject::Connection m_lostConnection;
    QTimer m_watch;
    QString m_problem;

    qint64 m_lastChunkAt = -1;    // when the last chunk came (ms)
    qint64 m_lastWindowAt = -1;   // when the last window was complete
    Intervals m_chunkGaps, m_windowGaps;
    qint64 m_windows = 0;         // windows completed by this reader
    // The last usual frames (at most nine): those of the indicator's layout (while it is not
    // known: all frames read). A window that gives nothing adds nothing.
    QList<ScaleFrames::FrameRead> m_usual;
    Run m_odd;                    // frames in a row that differ from it alike
    Run m_streak;                 // usual frames in a row that give one reading with one shape
    bool m_clean = true;          // since the reader began: nothing but frames alike
    QByteArray m_carry;           // the frame the last window ended in, from its start byte
    int m_carryLength = 0;        // the length of the frames before it (0: not known)
    QList<Seen> m_lesson;         // the last frames that gave the weight on display
    QStringList m_recent;         // readings of the last usual frames (at most eight)
    // the display
    Mode m_mode = Mode::None;
    QString m_shown;              // the weight on display ("" none), confirmed or moving
    double m_shownValue = 0;
    qint64 m_shownWindow = -2;    // the window of the newest frame that gave the confirmed weight
    qint64 m_shownAt = 0;         // and when (while nothing is shown: when the display emptied)
    bool m_newestShown = false;   // the newest usual frame gave the confirmed weight
    bool m_provisional = false;   // shown from three frames of a clean line: not taken yet
    int m_othersSince = 0;        // usual frames since that gave another weight
};
