/*
 * Builds the sound track of one recording file on the capture clock, with m_written (samples
 * written so far) as the track's position. Until the file's first picture gives an anchor, PCM
 * blocks and MP2 frames wait in two queues, each limited to about two seconds. Once an anchor is
 * passed in, placeWaiting writes what waited before any new sound. place and placeFrame turn a
 * capture-clock time into a sample position from the anchor, moved back by the picture lead, then
 * fill a gap with silence or leave out sound that overlaps. PCM goes through m_encoder, while MP2
 * frames are written as they come and MP2 silence repeats one prepared frame.
 */
#include "vistrel/capture/audiotrack.h"

#include "vistrel/capture/aviwriter.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <cmath>

namespace {
// Queue limits of two seconds' worth, counted in whole blocks or whole frames (integer division
// rounds down).
constexpr size_t MaxWaitingBlocks = 2 * Audio::SampleRate / Audio::BlockSamples;
constexpr qint64 FrameSamples = AudioEncoder::Mp2FrameSamples;
constexpr size_t MaxWaitingFrames = 2 * Audio::SampleRate / FrameSamples;

qint64 samplesBetween(AudioTrack::Clock::time_point from, AudioTrack::Clock::time_point to)
{
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(to - from).count();
    // Negative when `to` is before `from`; llround takes the nearest whole sample, with halves
    // away from zero.
    return qint64(std::llround(double(us) * Audio::SampleRate / 1e6));
}

// Whole MP2 frames in `samples` (rounded down, also below 0).
qint64 wholeFrames(qint64 samples)
{
    // Plain division would round toward zero. Here, with F = FrameSamples, -1 gives -1, -F gives
    // -1 and -(F+1) gives -2.
    return samples >= 0 ? samples / FrameSamples : -((-samples + FrameSamples - 1) / FrameSamples);
}
}

AudioTrack::AudioTrack() = default;

AudioTrack::~AudioTrack()
{
    close();
}

bool AudioTrack::open(AudioEncoder::Kind kind, QString* error)
{
    // Opening an open track drops it first, so the position and both queues start from zero.
    close();
    m_kind = kind;
    m_parameters = avcodec_parameters_alloc();
    if (!m_parameters) {
        *error = QStringLiteral("out of memory");
        return false;
    }
    if (kind == AudioEncoder::Mp2) {
        // An MP2 track never uses m_encoder, but silence() needs the prepared silent frame, so a
        // track without one is refused.
        if (!AudioEncoder::fillMp2(m_parameters, error) || AudioEncoder::silentMp2Frame().isEmpty()) {
            // fillMp2 may fail without a reason, or the silent frame may be missing while the call
            // succeeded, so a generic reason is put in.
            if (error->isEmpty())
                *error = QStringLiteral("no MP2 sound encoder");
            avcodec_parameters_free(&m_parameters);
            return false;
        }
    } else {
        if (!m_encoder.open(kind, error)) {
            avcodec_parameters_free(&m_parameters);
            return false;
        }
        m_encoder.fill(m_parameters);
    }
    m_open = true;
    return true;
}

void AudioTrack::close()
{
    m_encoder.close();
    avcodec_parameters_free(&m_parameters);
    m_waiting.clear();
    m_waitingFrames.clear();
    m_written = 0;
    m_leadUs = 0;
    m_open = false;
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
    // The position moves by the samples handed in, not by what the encoder gave out so far.
    m_written += count;
    return write(packets, file) && encoded;
}

bool AudioTrack::silence(qint64 count, AviWriter& file)
{
    bool ok = true;
    if (m_kind == AudioEncoder::Mp2) {
        const QByteArray& frame = AudioEncoder::silentMp2Frame();
        // Writes whole frames until `count` is covered, so it can run up to FrameSamples - 1 past
        // it. A count of 0 or less writes nothing. It stops at the first failed write, after that
        // frame was counted.
        for (qint64 n = 0; n < count && ok; n += FrameSamples) {
            ok = file.writeAudio(AudioPacket{frame, m_written, int(FrameSamples)});
            m_written += FrameSamples;
        }
        return ok;
    }
    // One second of zeros, made once and fed to the encoder in pieces of at most that size.
    static const std::vector<int16_t> zeros(size_t(Audio::SampleRate), 0);
    while (count > 0 && ok) {
        const qint64 n = qMin<qint64>(count, qint64(zeros.size()));
        ok = append(zeros.data(), n, file);
        count -= n;
    }
    return ok;
}

bool AudioTrack::place(const AudioBlock& block, Clock::time_point anchor, AviWriter& file)
{
    // The lead is multiplied before it is divided, so that a lead below one second keeps its
    // samples.
    const qint64 at = samplesBetween(anchor, block.start) - m_leadUs * Audio::SampleRate / 1000000;
    const int16_t* samples = block.samples.data();
    qint64 count = qint64(block.samples.size());
    const qint64 gap = at - m_written;
    // The first block is placed exactly; later ones keep going unless they are off by more
    // than the tolerance.
    const int tolerance = m_written == 0 ? 0 : Tolerance;
    // A positive gap is filled with silence before the block. A negative gap cuts that many
    // samples off the block's start, and a block that lies wholly behind the position writes
    // nothing (count reaches 0). On the first block, with the tolerance at 0, a block starting
    // before the first picture (negative `at`) loses exactly the samples before it.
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

bool AudioTrack::placeFrame(const TimedFrame& f, Clock::time_point anchor, AviWriter& file)
{
    // The whole frame of the track nearest to where the frame's sound belongs.
    const qint64 at = samplesBetween(anchor, f.at) - m_leadUs * Audio::SampleRate / 1000000;
    // Adding half a frame and rounding down picks the nearest slot. With F = FrameSamples, at =
    // F/2 - 1 gives slot 0 and at = F/2 gives slot 1.
    const qint64 slot = wholeFrames(at + FrameSamples / 2);
    if (slot * FrameSamples < m_written)
        return true; // before the first picture, or where the track already has sound
    // m_written only ever grows in whole frames on an MP2 track, so this difference is a whole
    // number of frames and silence() writes exactly that many. The frame is written even when the
    // silence failed.
    bool ok = silence(slot * FrameSamples - m_written, file);
    AudioPacket p = f.frame;
    // The packet's own pts (the sound thread's count) is replaced by its place in the track.
    p.pts = m_written;
    p.samples = int(FrameSamples);
    m_written += FrameSamples;
    return file.writeAudio(p) && ok;
}

bool AudioTrack::placeWaiting(Clock::time_point anchor, AviWriter& file)
{
    bool ok = true;
    // Only one of the two queues fills on any track, because offer() and offerFrames() each accept
    // just one kind.
    while (!m_waiting.empty()) {
        ok = place(m_waiting.front(), anchor, file) && ok;
        m_waiting.pop_front();
    }
    while (!m_waitingFrames.empty()) {
        ok = placeFrame(m_waitingFrames.front(), anchor, file) && ok;
        m_waitingFrames.pop_front();
    }
    return ok;
}

bool AudioTrack::offer(const AudioBlock& block, const Clock::time_point* anchor, AviWriter& file)
{
    // A closed track, or one of the other kind, takes nothing and reports no error.
    if (!isOpen() || m_kind != AudioEncoder::Pcm)
        return true;
    if (!anchor) {
        m_waiting.push_back(block);
        // When the queue is over its limit, the oldest block goes, so the newest sound waits.
        if (m_waiting.size() > MaxWaitingBlocks)
            m_waiting.pop_front();
        return true;
    }
    const bool ok = placeWaiting(*anchor, file);
    return place(block, *anchor, file) && ok;
}

bool AudioTrack::offerFrames(const std::vector<AudioPacket>& frames, Clock::time_point zero,
                             const Clock::time_point* anchor, AviWriter& file)
{
    if (!isOpen() || m_kind != AudioEncoder::Mp2)
        return true;
    const auto timed = [zero](const AudioPacket& p) {
        // The pts in samples becomes microseconds after `zero`, truncated by the integer division.
        return TimedFrame{p, zero + std::chrono::microseconds(p.pts * 1000000 / Audio::SampleRate)};
    };
    if (!anchor) {
        for (const AudioPacket& p : frames)
            m_waitingFrames.push_back(timed(p));
        // A loop, because one call can add many frames.
        while (m_waitingFrames.size() > MaxWaitingFrames)
            m_waitingFrames.pop_front();
        return true;
    }
    bool ok = placeWaiting(*anchor, file);
    for (const AudioPacket& p : frames)
        ok = placeFrame(timed(p), *anchor, file) && ok;
    return ok;
}

bool AudioTrack::keepUp(const Clock::time_point* anchor, Clock::time_point pictures, AviWriter& file)
{
    // Nothing is added while no anchor exists or sound still waits: that sound has to be placed
    // first.
    if (!isOpen() || !anchor || !m_waiting.empty() || !m_waitingFrames.empty())
        return true;
    const qint64 due = samplesBetween(*anchor, pictures - KeepUp);
    // For MP2, `due` is rounded down to whole frames, so silence() (which rounds up to frames)
    // does not pass it.
    const qint64 behind = (m_kind == AudioEncoder::Mp2 ? wholeFrames(due) * FrameSamples : due) - m_written;
    return behind <= 0 || silence(behind, file);
}

bool AudioTrack::finish(const Clock::time_point* anchor, Clock::time_point stop, AviWriter& file)
{
    if (!isOpen())
        return true;
    bool ok = true;
    // Without an anchor, nothing is written, and close() below drops whatever waited.
    if (anchor) {
        ok = placeWaiting(*anchor, file);
        const qint64 end = samplesBetween(*anchor, stop);
        if (m_kind == AudioEncoder::Mp2) {
            // the whole frame nearest to the stop
            const qint64 last = wholeFrames(end + FrameSamples / 2) * FrameSamples;
            if (last > m_written)
                ok = silence(last - m_written, file) && ok;
        } else {
            if (end > m_written)
                ok = silence(end - m_written, file) && ok;
            std::vector<AudioPacket> packets;
            // Writes out what the encoder still holds, so the samples counted in append() reach
            // the file.
            ok = m_encoder.flush(packets, true) && ok;
            ok = write(packets, file) && ok;
        }
    }
    // The track is closed whether or not the writes succeeded.
    close();
    return ok;
}
