/*
 * Produces a channel's sine tone in real time as blocks of 16-bit samples numbered from the
 * instant open() was called, so open() must come before the block calls. nextBlock() waits until
 * the last sample of the next block is due, or the timeout passes, or interrupt() wakes it. make()
 * then copies the samples out of a one-second table per channel and swaps in the loud table for
 * the samples the shared SyntheticSound reports as marked. While that sound says the channel is
 * absent, no blocks come and the sample count jumps to the present, so those samples are lost.
 * lastBlock() gives what is due but not yet given, at most one block.
 */
#include "vistrel/capture/syntheticaudio.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>

namespace {
// One second of a channel's tone (a whole number of periods: it repeats seamlessly) at the
// tone's and at the mark's loudness, made once per program: a block is copied out of it.
struct Tone {
    std::vector<int16_t> quiet, loud;
};

// The tables are built on first request under one mutex shared by all channels. The returned
// reference stays valid while other channels are added, because std::map does not move its
// elements on insert.
const Tone& toneOf(int ch)
{
    static std::mutex lock;
    static std::map<int, Tone> tones;
    std::lock_guard<std::mutex> g(lock);
    Tone& tone = tones[ch];
    if (tone.quiet.empty()) {
        tone.quiet.resize(size_t(Audio::SampleRate));
        tone.loud.resize(size_t(Audio::SampleRate));
        // One period is worked out, the rest of the second repeats it.
        const int hz = SyntheticSound::toneHz(ch);
        // The tone repeats exactly every `period` samples. At a rate of 48000, for example, 300 Hz
        // has gcd 300, which gives 160 samples, so the second holds exactly 300 periods.
        const int period = Audio::SampleRate / std::gcd(hz, Audio::SampleRate);
        for (int n = 0; n < Audio::SampleRate; ++n) {
            // Copying the first period, rather than computing sin again, keeps every period
            // identical, so the end of the table joins its start seamlessly.
            if (n >= period) {
                tone.quiet[size_t(n)] = tone.quiet[size_t(n - period)];
                tone.loud[size_t(n)] = tone.loud[size_t(n - period)];
                continue;
            }
            const float v = float(std::sin(2.0 * M_PI * hz * n / Audio::SampleRate));
            // Both amplitudes lie well inside the int16_t range, so rounding cannot overflow.
            tone.quiet[size_t(n)] = int16_t(std::lround(SyntheticSound::ToneAmplitude * v));
            tone.loud[size_t(n)] = int16_t(std::lround(SyntheticSound::MarkAmplitude * v));
        }
    }
    return tone;
}
}

SyntheticAudioSource::SyntheticAudioSource(int ch, std::shared_ptr<SyntheticSound> sound)
    : m_channel(ch)
    , m_sound(std::move(sound))
{
}

QString SyntheticAudioSource::describe() const
{
    return QStringLiteral("synthetic tone %1 Hz").arg(SyntheticSound::toneHz(m_channel));
}

void SyntheticAudioSource::open()
{
    // The start instant and the counter are reset without the lock; only the interrupt flag is
    // shared with interrupt().
    m_start = Clock::now();
    m_next = 0;
    std::lock_guard<std::mutex> g(m_lock);
    m_interrupted = false;
}

void SyntheticAudioSource::interrupt()
{
    // The flag stays set until a waiting or later nextBlock() consumes it, so an interrupt that
    // comes before the wait still ends the next call at once.
    std::lock_guard<std::mutex> g(m_lock);
    m_interrupted = true;
    m_wake.notify_all();
}

bool SyntheticAudioSource::nextBlock(AudioBlock& block, int timeoutMs)
{
    using namespace std::chrono;
    const auto sampleTime = [this](qint64 n) {
        // Sample n falls n / SampleRate seconds after m_start, truncated to whole microseconds.
        return m_start + duration_cast<Clock::duration>(microseconds(n * 1000000 / Audio::SampleRate));
    };
    // `due` is the time of the first sample after the block, so the block goes out only once its
    // last sample has been reached.
    const auto due = sampleTime(m_next + Audio::BlockSamples);
    const auto until = qMin(due, Clock::now() + milliseconds(timeoutMs));
    {
        std::unique_lock<std::mutex> g(m_lock);
        m_wake.wait_until(g, until, [this] { return m_interrupted; });
        if (m_interrupted) {
            m_interrupted = false;
            return false;
        }
    }
    // The wait ended at the timeout before the block was due: m_next is unchanged and the next
    // call waits for the same block.
    if (Clock::now() < due)
        return false;
    // A device taken away gives nothing; its samples are lost, as a real one's are.
    if (!m_sound->present(m_channel)) {
        // "gone" is reported once per absence; m_gone turns it into one "back" report when the
        // channel returns.
        if (!m_gone)
            event(QStringLiteral("sound device gone"));
        m_gone = true;
        // The count jumps to the sample due now, so the first block after the return starts at the
        // present. For example, 2.5 s after open() the count becomes 2.5 x SampleRate.
        m_next = qint64(duration_cast<microseconds>(Clock::now() - m_start).count()) * Audio::SampleRate / 1000000;
        return false;
    }
    if (m_gone)
        event(QStringLiteral("sound device back"));
    m_gone = false;
    make(block, Audio::BlockSamples);
    return true;
}

bool SyntheticAudioSource::lastBlock(AudioBlock& block)
{
    using namespace std::chrono;
    // Nothing is flushed while the channel is absent, since m_next was not kept up with the clock.
    if (m_gone || !m_sound->present(m_channel))
        return false;
    const qint64 due = qint64(duration_cast<microseconds>(Clock::now() - m_start).count()) * Audio::SampleRate / 1000000;
    // This takes only the samples already due beyond m_next, capped at one block. If 300 samples
    // are due, count is 300, unless BlockSamples is smaller.
    const qint64 count = qMin<qint64>(due - m_next, Audio::BlockSamples);
    if (count <= 0)
        return false;
    make(block, int(count));
    return true;
}

void SyntheticAudioSource::make(AudioBlock& block, int count)
{
    using namespace std::chrono;
    const auto sampleTime = [this](qint64 n) {
        return m_start + duration_cast<Clock::duration>(microseconds(n * 1000000 / Audio::SampleRate));
    };
    block.samples.resize(size_t(count));
    block.start = sampleTime(m_next);
    const Tone& tone = toneOf(m_channel);
    for (int i = 0; i < count;) {
        // `at` is the place in the one-second table; `run` stops at the table's end so the copy
        // wraps to its start. With at = SampleRate - 100 and count 400, the first run is 100
        // samples, the second 300 from index 0.
        const int at = int((m_next + i) % Audio::SampleRate);
        const int run = qMin(count - i, Audio::SampleRate - at);
        std::copy_n(tone.quiet.begin() + at, run, block.samples.begin() + i);
        i += run;
    }
    const auto blockTime = milliseconds(qint64(count) * 1000 / Audio::SampleRate);
    // These two checks cover blocks that overlap the mark; any other block is sent quiet without
    // testing each sample.
    if (m_sound->marked(block.start, blockTime) || m_sound->marked(block.start + blockTime)) {
        for (int i = 0; i < count; ++i) {
            const qint64 n = m_next + i;
            // Each sample is tested on its own, so the loud part starts and ends on the exact
            // sample of the mark.
            if (m_sound->marked(sampleTime(n)))
                block.samples[size_t(i)] = tone.loud[size_t(n % Audio::SampleRate)];
        }
    }
    // The count moves on only here, so each sample number is given out once.
    m_next += count;
}

std::unique_ptr<AudioSource> SyntheticAudioBackend::open(int ch, QString*)
{
    // Opening cannot fail here, so `why` is never written.
    return std::make_unique<SyntheticAudioSource>(ch, m_sound);
}
