#pragma once
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>

#include "weylan/weighing/scaleframe.h"

class SerialChannel;
struct TjlNodeStruct;

// Reads one scale's indicator: every chunk of the scale's port goes through receiveData();
// each third chunk completes a window, which purges the port, is parsed with the frame
// settings of the scale's port block, counted for stability, shown, and handed to the
// after-window hook (the lamps and automatic weighing).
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

signals:
    // A window gave a reading (after it was counted and shown, before the hook ran).
    void readingShown(int scale, const QString& reading, int stableCount);

private:
    void handle(const QByteArray& chunk);
    void clearReading();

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
};
