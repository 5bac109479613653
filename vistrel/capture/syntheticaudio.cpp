#include "vistrel/capture/syntheticaudio.h"

#include <cmath>
#include <map>

namespace {
// One second of a channel's tone (a whole number of periods: it repeats seamlessly), made once
// per program.
const std::vector<float>& toneOf(int ch)
{
    static std::mutex lock;
    static std::map<int, std::vector<float>> tones;
    std::lock_guard<std::mutex> g(lock);
    std::vector<float>& tone = tones[ch];
    if (tone.empty()) {
        tone.resize(size_t(Audio::SampleRate));
        const double step = 2.0 * M_PI * SyntheticSound::toneHz(ch) / Audio::SampleRate;
        for (int n = 0; n < Audio::SampleRate; ++n)
            tone[size_t(n)] = float(std::sin(step * n));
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
    m_start = Clock::now();
    m_next = 0;
    std::lock_guard<std::mutex> g(m_lock);
    m_interrupted = false;
}

void SyntheticAudioSource::interrupt()
{
    std::lock_guard<std::mutex> g(m_lock);
    m_interrupted = true;
    m_wake.notify_all();
}

bool SyntheticAudioSource::nextBlock(AudioBlock& block, int timeoutMs)
{
    using namespace std::chrono;
    const auto sampleTime = [this](qint64 n) {
        return m_start + duration_cast<Clock::duration>(microseconds(n * 1000000 / Audio::SampleRate));
    };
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
    if (Clock::now() < due)
        return false;
    // A device taken away gives nothing; its samples are lost, as a real one's are.
    if (!m_sound->present(m_channel)) {
        if (!m_gone)
            event(QStringLiteral("sound device gone"));
        m_gone = true;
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
    if (m_gone || !m_sound->present(m_channel))
        return false;
    const qint64 due = qint64(duration_cast<microseconds>(Clock::now() - m_start).count()) * Audio::SampleRate / 1000000;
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
    const std::vector<float>& tone = toneOf(m_channel);
    const auto blockTime = milliseconds(qint64(count) * 1000 / Audio::SampleRate);
    const bool markNear = m_sound->marked(block.start, blockTime) || m_sound->marked(block.start + blockTime);
    for (int i = 0; i < count; ++i) {
        const qint64 n = m_next + i;
        const int amplitude = markNear && m_sound->marked(sampleTime(n)) ? SyntheticSound::MarkAmplitude
                                                                          : SyntheticSound::ToneAmplitude;
        block.samples[size_t(i)] = int16_t(std::lround(amplitude * tone[size_t(n % Audio::SampleRate)]));
    }
    m_next += count;
}

std::unique_ptr<AudioSource> SyntheticAudioBackend::open(int ch, QString*)
{
    return std::make_unique<SyntheticAudioSource>(ch, m_sound);
}
