#pragma once
#include <QObject>
#include <QPointer>
#include <functional>

#include "weylan/weighing/scaleframe.h"

class SerialChannel;
struct TjlNodeStruct;

// Reads one scale's indicator: every chunk of the scale's port goes through receiveData();
// each third chunk completes a window, which purges the port, is parsed with the frame
// settings of the scale's port block, counted for stability, shown, and handed to the
// after-window hook (the lamps and automatic weighing).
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

signals:
    // A window gave a reading (after it was counted and shown, before the hook ran).
    void readingShown(int scale, const QString& reading, int stableCount);

private:
    void handle(const QByteArray& chunk);

    int m_scale;
    ScaleFrameState& m_state;
    const TjlNodeStruct& m_config;
    QPointer<SerialChannel> m_port;
    QMetaObject::Connection m_portConnection;
    std::function<void(const QString&)> m_show;
    std::function<void(int)> m_afterWindow;
};
