/*
 * Implements the capture backend and frame source over a ScriptedCard that a test drives. Each
 * source holds a shared pointer to the card and a pointer to one Channel. Every read or write of
 * that channel's state happens under the channel's own mutex. A free-running channel waits on its
 * wake condition for the frame interval. A pinned channel waits until step() queues pictures,
 * moves its own clock forward one interval per picture handed out, and signals idle when it comes
 * back with nothing queued, which is what step() waits for.
 */
#include "vistrel/capture/scriptedsource.h"

#include <QColor>
#include <chrono>

namespace {
class ScriptedSource : public FrameSource {
public:
    ScriptedSource(std::shared_ptr<ScriptedCard> card, int ch)
        : m_card(std::move(card)), m_ch(&m_card->channel(ch)) {}

    bool nextFrame(QImage& frame, int timeoutMs) override
    {
        std::unique_lock<std::mutex> g(m_ch->lock);
        if (m_ch->pinned)
            return nextPinned(g, frame, timeoutMs);
        // With no signal the wait lasts the whole timeout and then returns no picture.
        const int wait = m_ch->signal ? qMin(m_ch->intervalMs, timeoutMs) : timeoutMs;
        // The wait returns early only on interrupt(); otherwise it always lasts the full interval.
        m_ch->wake.wait_for(g, std::chrono::milliseconds(wait), [this] { return m_ch->interrupted; });
        if (m_ch->interrupted) {
            // The flag is cleared, so one interrupt() cancels exactly one wait.
            m_ch->interrupted = false;
            return false;
        }
        // An interval longer than the caller's timeout never yields a picture.
        if (!m_ch->signal || m_ch->intervalMs > timeoutMs)
            return false;
        frame = m_ch->picture;
        ++m_ch->frames;
        return true;
    }
    Clock::time_point now() const override
    {
        std::lock_guard<std::mutex> g(m_ch->lock);
        if (!m_ch->pinned)
            return Clock::now();
        // Pinned time counts from the clock's epoch by clockUs, so the first picture reads as
        // epoch plus 0.
        return Clock::time_point(std::chrono::microseconds(m_ch->clockUs));
    }
    void interrupt() override
    {
        std::lock_guard<std::mutex> g(m_ch->lock);
        m_ch->interrupted = true;
        m_ch->wake.notify_all();
    }
    void setStandard(int standard) override
    {
        std::lock_guard<std::mutex> g(m_ch->lock);
        m_ch->standard = standard;
    }
    void setColor(int kind, int value) override
    {
        std::lock_guard<std::mutex> g(m_ch->lock);
        m_ch->colors[kind] = value;
    }
    QSize standardSize() const override
    {
        std::lock_guard<std::mutex> g(m_ch->lock);
        // Standard 1 gives 480 lines; every other value, including the initial -1, gives 576.
        return m_ch->standard == 1 ? QSize(704, 480) : QSize(704, 576);
    }
    int frameRate() const override
    {
        std::lock_guard<std::mutex> g(m_ch->lock);
        // A 5 ms interval gives 200; intervals above 1000 ms still report 1.
        return qMax(1, 1000 / qMax(1, m_ch->intervalMs));
    }
    int alarmInput() override
    {
        std::lock_guard<std::mutex> g(m_ch->lock);
        return m_ch->alarmInput;
    }
    void setAlarmOutput(int level) override
    {
        std::lock_guard<std::mutex> g(m_ch->lock);
        m_ch->alarmOutput = level;
    }

private:
    // The clock stands at the picture's time until the next picture is asked for.
    bool nextPinned(std::unique_lock<std::mutex>& g, QImage& frame, int timeoutMs)
    {
        // The clock moves only when the next picture is asked for, so the time read while handling
        // a picture is that picture's: 0, then intervalMs, then 2 * intervalMs.
        if (m_handedOut) {
            m_ch->clockUs += qint64(m_ch->intervalMs) * 1000;
            m_handedOut = false;
        }
        // waiting and the idle signal let step() see the capture come back with nothing left
        // queued.
        m_ch->waiting = m_ch->queued == 0;
        m_ch->idle.notify_all();
        m_ch->wake.wait_for(g, std::chrono::milliseconds(timeoutMs),
                            [this] { return m_ch->interrupted || m_ch->queued > 0; });
        m_ch->waiting = false;
        if (m_ch->interrupted) {
            m_ch->interrupted = false;
            return false;
        }
        // With the signal off, queued pictures stay queued and nothing is handed out.
        if (m_ch->queued == 0 || !m_ch->signal)
            return false;
        --m_ch->queued;
        m_handedOut = true;
        frame = m_ch->picture;
        ++m_ch->frames;
        return true;
    }

    std::shared_ptr<ScriptedCard> m_card;
    ScriptedCard::Channel* m_ch;
    bool m_handedOut = false;
};

class ScriptedBackend : public CaptureBackend {
public:
    explicit ScriptedBackend(std::shared_ptr<ScriptedCard> card) : m_card(std::move(card)) {}
    QString name() const override { return QStringLiteral("scripted"); }
    bool initialise() override { return m_card->initialiseOk; }
    int deviceCount() override { return m_card->devices; }
    std::unique_ptr<FrameSource> open(int ch) override
    {
        // Channels listed in refuseOpen open as null, and their opened count is not raised.
        if (m_card->refuseOpen.contains(ch))
            return nullptr;
        ++m_card->channel(ch).opened;
        return std::make_unique<ScriptedSource>(m_card, ch);
    }

private:
    std::shared_ptr<ScriptedCard> m_card;
};
}

std::shared_ptr<ScriptedCard> ScriptedCard::create(int devices)
{
    std::shared_ptr<ScriptedCard> card(new ScriptedCard());
    // The weak self-pointer lets backend() hand out shared ownership without keeping the card
    // alive on its own.
    card->m_self = card;
    card->devices = devices;
    // Each channel starts with a plain picture of its own grey.
    for (int c = 0; c < 16; ++c) {
        QImage img(704, 576, QImage::Format_RGB32);
        img.fill(QColor(40 + 40 * (c % 4), 40 + 40 * (c % 4), 40 + 40 * (c % 4)));
        card->channel(c).picture = img;
    }
    return card;
}

ScriptedCard::Channel& ScriptedCard::channel(int ch)
{
    std::lock_guard<std::mutex> g(m_lock);
    // Out-of-range channels are clamped to 0 or 15; a Channel is created on first use under the
    // card lock and never replaced, so returned references stay valid.
    auto& slot = m_channels[qBound(0, ch, 15)];
    if (!slot)
        slot = std::make_unique<Channel>();
    return *slot;
}

void ScriptedCard::setPicture(int ch, const QImage& picture)
{
    Channel& c = channel(ch);
    std::lock_guard<std::mutex> g(c.lock);
    c.picture = picture;
}

void ScriptedCard::setSignal(int ch, bool on)
{
    Channel& c = channel(ch);
    std::lock_guard<std::mutex> g(c.lock);
    c.signal = on;
}

void ScriptedCard::setAlarmInput(int ch, int level)
{
    Channel& c = channel(ch);
    std::lock_guard<std::mutex> g(c.lock);
    c.alarmInput = level;
}

int ScriptedCard::color(int ch, int kind) const
{
    Channel& c = const_cast<ScriptedCard*>(this)->channel(ch);
    std::lock_guard<std::mutex> g(c.lock);
    return c.colors[kind];
}

int ScriptedCard::standard(int ch) const
{
    Channel& c = const_cast<ScriptedCard*>(this)->channel(ch);
    std::lock_guard<std::mutex> g(c.lock);
    return c.standard;
}

int ScriptedCard::alarmOutput(int ch) const
{
    Channel& c = const_cast<ScriptedCard*>(this)->channel(ch);
    std::lock_guard<std::mutex> g(c.lock);
    return c.alarmOutput;
}

int ScriptedCard::framesDelivered(int ch) const
{
    return const_cast<ScriptedCard*>(this)->channel(ch).frames;
}

void ScriptedCard::pin(int ch)
{
    Channel& c = channel(ch);
    std::lock_guard<std::mutex> g(c.lock);
    c.pinned = true;
    c.clockUs = 0;
}

bool ScriptedCard::step(int ch, int pictures, int timeoutMs)
{
    Channel& c = channel(ch);
    std::unique_lock<std::mutex> g(c.lock);
    c.queued += pictures;
    // Clearing waiting makes the wait below hold until the capture has taken the new pictures and
    // returns for another.
    c.waiting = false;
    c.wake.notify_all();
    // True once the capture waits again with the queue empty; false when the timeout runs out
    // first.
    return c.idle.wait_for(g, std::chrono::milliseconds(timeoutMs), [&c] { return c.waiting && c.queued == 0; });
}

qint64 ScriptedCard::clockUs(int ch) const
{
    Channel& c = const_cast<ScriptedCard*>(this)->channel(ch);
    std::lock_guard<std::mutex> g(c.lock);
    return c.clockUs;
}

std::unique_ptr<CaptureBackend> ScriptedCard::backend()
{
    return std::make_unique<ScriptedBackend>(m_self.lock());
}
