/*
 * Counts recorded seconds for each of the four channels with one repeating timer per channel.
 * start() resets a channel's counters and starts its timer. Every timeout raises the channel's
 * tick count, raises its recorded seconds unless the channel is held, and emits ticked().
 */
#include "vistrel/capture/recordclock.h"

RecordClock::RecordClock(QObject* parent)
    : QObject(parent)
{
    for (int c = 0; c < Channels; ++c) {
        m_timers[c].setInterval(1000);
        m_timers[c].setTimerType(Qt::PreciseTimer); // a coarse timer may tick early
        connect(&m_timers[c], &QTimer::timeout, this, [this, c] {
            ++m_ticks[c];
            // Held channels keep counting ticks, so ticks() minus seconds() is the time spent
            // held.
            if (!m_held[c])
                ++m_seconds[c];
            emit ticked(c, m_seconds[c]);
        });
    }
}

QString RecordClock::mediaFileName(const QString& programFolder, int ch, const QDateTime& start)
{
    // The start time is formatted as yyyyMMddHHmmss after the folder and channel number.
    return QStringLiteral("%1/Media/%2_%3.avi").arg(programFolder).arg(ch).arg(start.toString(QStringLiteral("yyyyMMddHHmmss")));
}

void RecordClock::start(int ch)
{
    if (ch < 0 || ch >= Channels)
        return;
    // Counters are reset before the timer starts, so the first ticked() reports 1 second.
    m_seconds[ch] = 0;
    m_ticks[ch] = 0;
    m_held[ch] = false;
    m_timers[ch].start();
}

void RecordClock::stop(int ch)
{
    if (ch >= 0 && ch < Channels)
        m_timers[ch].stop();
}

bool RecordClock::running(int ch) const
{
    return ch >= 0 && ch < Channels && m_timers[ch].isActive();
}

int RecordClock::seconds(int ch) const
{
    return ch >= 0 && ch < Channels ? m_seconds[ch] : 0;
}

int RecordClock::ticks(int ch) const
{
    return ch >= 0 && ch < Channels ? m_ticks[ch] : 0;
}

void RecordClock::setHeld(int ch, bool held)
{
    if (ch >= 0 && ch < Channels)
        m_held[ch] = held;
}

bool RecordClock::held(int ch) const
{
    return ch >= 0 && ch < Channels && m_held[ch];
}
