#pragma once
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "vistrel/capture/audiosource.h"

// What the synthetic channels share, so that a test (or a demo) can find a given instant in
// both the pictures and the sound: from a marked instant on, for MarkLength, the pictures are
// white and the tone is four times as loud. A channel's sound can be taken away and given
// back, as a USB grabber pulled out and put back.
class SyntheticSound {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds MarkLength{200};

    // The tone of channel c: 300 Hz for channel 0, 200 Hz more for each further channel.
    static int toneHz(int ch) { return 300 + 200 * ch; }
    static constexpr int ToneAmplitude = 6000;
    static constexpr int MarkAmplitude = 24000;

    void mark(Clock::time_point at) { m_markNs = at.time_since_epoch().count(); }
    // Whether the instant t lies within the mark (starting `early` before it).
    bool marked(Clock::time_point t, Clock::duration early = {}) const
    {
        const auto at = m_markNs.load();
        if (at == 0)
            return false;
        const auto ns = t.time_since_epoch().count();
        return ns >= at - early.count() && ns < at + Clock::duration(MarkLength).count();
    }
    void setPresent(int ch, bool present) { m_gone[size_t(ch & 15)] = !present; }
    bool present(int ch) const { return !m_gone[size_t(ch & 15)]; }

private:
    std::atomic<Clock::duration::rep> m_markNs{0};
    std::array<std::atomic<bool>, 16> m_gone{};
};

// A channel's tone (SyntheticSound::toneHz), in real time: each block is given out once its
// last sample is due.
class SyntheticAudioSource : public AudioSource {
public:
    SyntheticAudioSource(int ch, std::shared_ptr<SyntheticSound> sound);
    void open() override;
    bool nextBlock(AudioBlock& block, int timeoutMs) override;
    void interrupt() override;
    bool lastBlock(AudioBlock& block) override;
    QString describe() const override;

private:
    // The block of `count` samples from sample m_next on.
    void make(AudioBlock& block, int count);

    const int m_channel;
    std::shared_ptr<SyntheticSound> m_sound;
    Clock::time_point m_start;
    qint64 m_next = 0; // the next sample's number from m_start
    bool m_gone = false;
    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_interrupted = false;
};

// Every channel has its synthetic tone.
class SyntheticAudioBackend : public AudioBackend {
public:
    explicit SyntheticAudioBackend(std::shared_ptr<SyntheticSound> sound = std::make_shared<SyntheticSound>())
        : m_sound(std::move(sound))
    {
    }
    QString name() const override { return QStringLiteral("synthetic"); }
    std::unique_ptr<AudioSource> open(int ch, QString* why) override;
    std::shared_ptr<SyntheticSound> sound() const { return m_sound; }

private:
    std::shared_ptr<SyntheticSound> m_sound;
};
