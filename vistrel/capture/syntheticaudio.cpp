#include "vistrel/capture/syntheticaudio.h"

#include <cmath>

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
    block.samples.resize(Audio::BlockSamples);
    block.start = sampleTime(m_next);
    const double step = 2.0 * M_PI * SyntheticSound::toneHz(m_channel) / Audio::SampleRate;
    for (int i = 0; i < Audio::BlockSamples; ++i) {
        const qint64 n = m_next + i;
        const int amplitude = m_sound->marked(sampleTime(n)) ? SyntheticSound::MarkAmplitude : SyntheticSound::ToneAmplitude;
        block.samples[size_t(i)] = int16_t(std::lround(amplitude * std::sin(step * double(n % Audio::SampleRate))));
    }
    m_next += Audio::BlockSamples;
    return true;
}

std::unique_ptr<AudioSource> SyntheticAudioBackend::open(int ch, QString*)
{
    return std::make_unique<SyntheticAudioSource>(ch, m_sound);
}
