#include "vistrel/capture/audiotrack.h"

#include "vistrel/capture/aviwriter.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <cmath>

namespace {
constexpr size_t MaxWaitingBlocks = 2 * Audio::SampleRate / Audio::BlockSamples;

qint64 samplesBetween(AudioTrack::Clock::time_point from, AudioTrack::Clock::time_point to)
{
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(to - from).count();
    return qint64(std::llround(double(us) * Audio::SampleRate / 1e6));
}
}

AudioTrack::AudioTrack() = default;

AudioTrack::~AudioTrack()
{
    close();
}

bool AudioTrack::open(AudioEncoder::Kind kind, QString* error)
{
    close();
    if (!m_encoder.open(kind, error))
        return false;
    m_parameters = avcodec_parameters_alloc();
    if (!m_parameters) {
        *error = QStringLiteral("out of memory");
        m_encoder.close();
        return false;
    }
    m_encoder.fill(m_parameters);
    return true;
}

void AudioTrack::close()
{
    m_encoder.close();
    avcodec_parameters_free(&m_parameters);
    m_waiting.clear();
    m_written = 0;
    m_leadUs = 0;
}

bool AudioTrack::write(std::vector<AudioPacket>& packets, AviWriter& file)
{
    bool ok = true;
    for (const AudioPacket& p : packets)
        ok = file.writeAudio(p) && ok;
    packets.clear();
    return ok;
}

bool AudioTrack::append(const int16_t* samples, qint64 count, AviWriter& file)
{
    std::vector<AudioPacket> packets;
    const bool encoded = m_encoder.encode(samples, int(count), packets);
    m_written += count;
    return write(packets, file) && encoded;
}

bool AudioTrack::silence(qint64 count, AviWriter& file)
{
    static const std::vector<int16_t> zeros(size_t(Audio::SampleRate), 0);
    bool ok = true;
    while (count > 0 && ok) {
        const qint64 n = qMin<qint64>(count, qint64(zeros.size()));
        ok = append(zeros.data(), n, file);
        count -= n;
    }
    return ok;
}

bool AudioTrack::place(const AudioBlock& block, Clock::time_point anchor, AviWriter& file)
{
    // A decoder gives the sound `delay` samples late: it goes in that much earlier.
    const qint64 at = samplesBetween(anchor, block.start) - m_leadUs * Audio::SampleRate / 1000000 - m_encoder.delay();
    const int16_t* samples = block.samples.data();
    qint64 count = qint64(block.samples.size());
    const qint64 gap = at - m_written;
    // The first block is placed exactly; later ones keep going unless they are off by more
    // than the tolerance.
    const int tolerance = m_written == 0 ? 0 : Tolerance;
    if (gap > tolerance) {
        if (!silence(gap, file))
            return false;
    } else if (gap < -tolerance) {
        const qint64 drop = qMin(count, -gap);
        samples += drop;
        count -= drop;
    }
    return count <= 0 || append(samples, count, file);
}

bool AudioTrack::offer(const AudioBlock& block, const Clock::time_point* anchor, AviWriter& file)
{
    if (!isOpen())
        return true;
    if (!anchor) {
        m_waiting.push_back(block);
        if (m_waiting.size() > MaxWaitingBlocks)
            m_waiting.pop_front();
        return true;
    }
    bool ok = true;
    while (!m_waiting.empty()) {
        ok = place(m_waiting.front(), *anchor, file) && ok;
        m_waiting.pop_front();
    }
    return place(block, *anchor, file) && ok;
}

bool AudioTrack::keepUp(const Clock::time_point* anchor, Clock::time_point pictures, AviWriter& file)
{
    if (!isOpen() || !anchor || !m_waiting.empty())
        return true;
    const qint64 behind = samplesBetween(*anchor, pictures - KeepUp) - m_encoder.delay() - m_written;
    return behind <= 0 || silence(behind, file);
}

bool AudioTrack::finish(const Clock::time_point* anchor, Clock::time_point stop, AviWriter& file)
{
    if (!isOpen())
        return true;
    bool ok = true;
    if (anchor) {
        while (!m_waiting.empty()) {
            ok = place(m_waiting.front(), *anchor, file) && ok;
            m_waiting.pop_front();
        }
        const qint64 end = samplesBetween(*anchor, stop) - m_encoder.delay();
        if (end > m_written)
            ok = silence(end - m_written, file) && ok;
        std::vector<AudioPacket> packets;
        ok = m_encoder.flush(packets, true) && ok;
        ok = write(packets, file) && ok;
    }
    close();
    return ok;
}
