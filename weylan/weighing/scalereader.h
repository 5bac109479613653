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
// each third chunk completes a window, which purges the port and is read with the frame
// settings of the scale's port block (ScaleFrames::ReadWindow). A reading is shown, counted for
// stability and handed to the after-window hook (the lamps and automatic weighing) only when
// two windows in a row gave it, or when it is the reading already shown: one damaged frame
// never reaches the display. A field shape the indicator has not sent before, or a window
// whose every frame has a start byte inside that begins another frame, takes three windows in
// a row; while the shape of the indicator's weight field is not known yet, three of
// the last four windows that gave a reading must give it; the shape is learnt from them
// (ScaleFrameState::Shape).
//
// A line pause ends the window begun before it: a chunk that comes more than three idle gaps
// (or three of the line's usual gaps between chunks, when longer) after the one before starts
// a new window, so no window mixes bytes from before and after the pause.
//
// An overload text of the indicator ("OL", "------", "OVER") empties the display at once,
// clears the reading and its count, and problem() says so until a reading is shown again.
//
// A scale that is not read shows no weight: while its port is not open, after the port was
// lost, and when no window gave a reading for noReadingTimeout() (an indicator sending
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

    // The reading on display when it is current: given by the last window or the one before,
    // and no longer ago than two windows take on this line plus the pause limit. Nothing while
    // the display is empty, the scale has a problem, or the indicator has sent nothing readable
    // for two windows (a take must not use an older weight).
    std::optional<QString> freshReading() const;
    // The weight that reading shows, under the same conditions: what a take uses.
    std::optional<double> freshWeight() const;
    // Windows completed since the reader was made (read or not).
    qint64 windowCount() const { return m_windows; }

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

    void handle(const QByteArray& chunk);
    void clearReading();
    bool isFresh() const;
    // Longer than this between two chunks is a pause of the line.
    qint64 pauseLimit() const;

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
    // the reading the windows in a row up to the last one gave (m_run windows), and its shape
    QString m_runReading;
    FieldShape m_runShape;
    int m_run = 0;
    // while the field is not known: the last windows that gave a reading
    QList<QPair<QString, FieldShape>> m_learning;
    // the reading on display ("" none), the window that last gave it and when
    QString m_shown;
    double m_shownValue = 0;
    qint64 m_shownWindow = -2;
    qint64 m_shownAt = 0;
};
