#pragma once
#include <QString>
#include <QStringList>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// Sound of the capture channels: mono, 16-bit, at the rate the card is set to (32000 a second).
namespace Audio {
constexpr int SampleRate = 32000;
// A block read from a device: 80 ms (two pictures at 25 a second; fewer wake-ups of the sound
// threads, and the station's output holds more than that anyway).
constexpr int BlockSamples = SampleRate * 2 / 25;
}

// A stretch of sound as a source gives it: the samples (mono, Audio::SampleRate a second) and
// when the first one was taken on the capture clock (the clock the pictures are stamped with).
struct AudioBlock {
    std::vector<int16_t> samples;
    std::chrono::steady_clock::time_point start;
};

// What happened to a channel's sound that the trace log hears of: once per event, never per
// block (a device that opens at another rate, an overrun, a device gone or back, no device).
using AudioEventFn = std::function<void(int ch, const QString& text)>;

// Where the sound of one channel comes from: a sound device or the synthetic tone. Used by the
// channel's sound thread only, except interrupt().
class AudioSource {
public:
    using Clock = std::chrono::steady_clock;
    virtual ~AudioSource() = default;
    // Opens the source (a device that cannot be opened is tried again later by nextBlock()).
    virtual void open() {}
    virtual void close() {}
    // Waits up to timeoutMs for the next block. False when none came (device gone, interrupted).
    virtual bool nextBlock(AudioBlock& block, int timeoutMs) = 0;
    // Wakes a waiting nextBlock() at once; any thread.
    virtual void interrupt() = 0;
    // At the stop: the samples taken since the last block, without waiting (false: none).
    virtual bool lastBlock(AudioBlock& block) { (void)block; return false; }
    // What the source is ("plughw:1", "synthetic tone 500 Hz").
    virtual QString describe() const = 0;
    // Where the source reports its events (set before the first nextBlock()).
    void setEvents(AudioEventFn fn, int ch)
    {
        m_events = std::move(fn);
        m_channel = ch;
    }

protected:
    void event(const QString& text) const
    {
        if (m_events)
            m_events(m_channel, text);
    }

private:
    AudioEventFn m_events;
    int m_channel = 0;
};

// The sound hardware behind the card: the source of each channel that has sound.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual QString name() const = 0;
    // The sound source of channel `ch`, or nullptr (with the reason in *why) when the channel
    // has none.
    virtual std::unique_ptr<AudioSource> open(int ch, QString* why) = 0;
};

// The station's sound output, where the channel being listened to plays.
class AudioSink {
public:
    virtual ~AudioSink() = default;
    // Plays a block (called by the listened channel's sound thread); false when the output
    // cannot be used (said once through the events).
    virtual bool play(const int16_t* samples, int count) = 0;
    // Drops what waits to be played (the channel listened to changed).
    virtual void reset() {}
};
