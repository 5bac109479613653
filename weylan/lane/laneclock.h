#pragma once
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <map>

// The time the lane's sequences wait on. The screen uses the event loop's timers (LaneTimers);
// tests use a ManualClock and move it by hand, so an 18-second sequence runs in no time and
// nothing depends on how loaded the machine is.
class LaneClock {
public:
    virtual ~LaneClock() = default;
    // Milliseconds since some fixed start.
    virtual qint64 now() const = 0;
    // Runs `fn` once, `ms` from now (0: as soon as the event loop, or the clock, moves on).
    virtual void after(int ms, std::function<void()> fn) = 0;
};

// Real time: single-shot timers of the event loop. Calls pending when the clock is destroyed
// are dropped.
class LaneTimers : public QObject, public LaneClock {
public:
    explicit LaneTimers(QObject* parent = nullptr)
        : QObject(parent)
    {
        m_started.start();
    }
    qint64 now() const override { return m_started.elapsed(); }
    void after(int ms, std::function<void()> fn) override
    {
        QTimer::singleShot(ms < 0 ? 0 : ms, Qt::PreciseTimer, this, std::move(fn));
    }

private:
    QElapsedTimer m_started;
};

// A clock moved by hand: advance() runs the calls that fall due, in the order of their times
// (calls due at the same time in the order they were made), with now() at each call's time.
class ManualClock : public LaneClock {
public:
    qint64 now() const override { return m_now; }
    void after(int ms, std::function<void()> fn) override
    {
        m_due.emplace(std::make_pair(m_now + (ms < 0 ? 0 : ms), m_seq++), std::move(fn));
    }
    // Moves the clock `ms` on, running every call that falls due on the way.
    void advance(qint64 ms)
    {
        const qint64 until = m_now + ms;
        while (!m_due.empty() && m_due.begin()->first.first <= until) {
            auto it = m_due.begin();
            m_now = it->first.first;
            auto fn = std::move(it->second);
            m_due.erase(it);
            fn();
        }
        m_now = until;
    }
    // Runs everything due until nothing is left (at most `limitMs` on).
    void runAll(qint64 limitMs = 3600 * 1000)
    {
        const qint64 until = m_now + limitMs;
        while (!m_due.empty() && m_due.begin()->first.first <= until)
            advance(m_due.begin()->first.first - m_now);
    }
    bool idle() const { return m_due.empty(); }

private:
    qint64 m_now = 0;
    qint64 m_seq = 0;
    std::map<std::pair<qint64, qint64>, std::function<void()>> m_due;
};
