#pragma once
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>
#include <array>

// The record clocks of the four channels: while a channel records, its recorded seconds go up
// by one every second (a 1000 ms timer per channel). A channel held (it waits for room on the
// disk) goes on ticking, but its recorded seconds stand still. Lives on the user-interface thread.
class RecordClock : public QObject {
    Q_OBJECT
public:
    static constexpr int Channels = 4;

    explicit RecordClock(QObject* parent = nullptr);

    // The recording file of channel `ch` started at `start`:
    // "<program folder>/Media/<ch>_<yyyyMMddHHmmss>.avi" (local time).
    static QString mediaFileName(const QString& programFolder, int ch, const QDateTime& start);

    // Recorded seconds back to 0, the clock runs (not held).
    void start(int ch);
    void stop(int ch);
    bool running(int ch) const;
    // The seconds recorded since the start (held seconds left out).
    int seconds(int ch) const;
    // The seconds since the start, held or not.
    int ticks(int ch) const;
    void setHeld(int ch, bool held);
    bool held(int ch) const;

signals:
    // A second passed on a running clock; `seconds` the recorded seconds.
    void ticked(int ch, int seconds);

private:
    std::array<QTimer, Channels> m_timers;
    std::array<int, Channels> m_seconds{};
    std::array<int, Channels> m_ticks{};
    std::array<bool, Channels> m_held{};
};
