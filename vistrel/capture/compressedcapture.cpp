/*
 * Runs one channel's compressed capture under a single lock. start() resets the pacing state, then
 * opens the encoder, the sound track and the recording file in that order, closing what it opened
 * when a later step fails. For each picture, slotsDue() maps its time to frame slots counted from
 * the first picture. encodeInto() then compresses the picture once, repeats it into the remaining
 * slots and stamps each frame with its slot's 90 kHz time. stop() fills the slots up to the stop,
 * flushes the encoder into the file, pads the sound to the end of the last slot and closes the
 * file.
 */
#include "vistrel/capture/compressedcapture.h"

#include <QFileInfo>

bool CompressedCapture::isNoFile(const QString& path)
{
    // Both tests use the trimmed path, so a path of only spaces counts as no file, and so does
    // "/rec/null.AVI".
    return path.trimmed().isEmpty() || QFileInfo(path.trimmed()).fileName().compare(QLatin1String("NULL.avi"), Qt::CaseInsensitive) == 0;
}

bool CompressedCapture::start(const CaptureParams& p, int sourceFps)
{
    // Called before taking the lock: stop() takes the same non-recursive mutex itself.
    stop(Clock::now());
    std::lock_guard<std::mutex> g(m_lock);
    m_error.clear();
    m_params = p;
    m_toCallback = p.mpegMode == 1 || p.mpegMode == 2;
    m_toFile = (p.mpegMode == 0 || p.mpegMode == 2) && !isNoFile(p.path);
    m_started = false;
    m_nextSlot = 0;
    m_encoded = 0;
    m_resumeWithKey = false;
    m_leadSumUs = 0;
    m_leadCount = 0;
    const VideoEncoder::Settings s = VideoEncoder::settingsFor(p, sourceFps);
    m_size = s.codecId != 0 ? s.size : QSize();
    m_note = s.codecId != 0 ? VideoEncoder::sizeNote(p.size, s.size) : QString();
    // With codec 0 or no destination, the capture counts as running with no encoder open, so
    // offer() returns at once.
    if (s.codecId == 0 || (!m_toFile && !m_toCallback)) {
        m_running = true; // nothing compressed in this mode
        return true;
    }
    if (!m_encoder.open(s)) {
        m_error = m_encoder.errorString();
        return false;
    }
    // The track opens before the file because the file takes the track's parameters; on failure
    // openAudioTrack() has already set m_error.
    if (m_toFile && !openAudioTrack(p)) {
        m_encoder.close();
        return false;
    }
    if (m_toFile && !m_file.open(p.path, m_encoder.context(), m_track.isOpen() ? m_track.parameters() : nullptr)) {
        m_error = m_file.errorString();
        m_track.close();
        m_encoder.close();
        return false;
    }
    m_running = true;
    // Set only once the file is open, because the sound thread reads it without the lock.
    if (m_toFile && m_track.isOpen())
        m_audioTrack = m_track.kind() == AudioEncoder::Mp2 ? 2 : 1;
    return true;
}

bool CompressedCapture::stop(Clock::time_point now)
{
    std::lock_guard<std::mutex> g(m_lock);
    if (!m_running)
        return true;
    m_running = false;
    m_audioTrack = 0;
    bool ok = true;
    if (m_file.isOpen()) {
        std::vector<EncodedFrame> rest;
        // The slots since the last picture, up to the stop, show that picture: the file lasts
        // as long as the capture did.
        qint64 first = 0;
        // At 15 fps, a stop 1.0 s after the first picture with next slot 10 gives slots 10 to 15,
        // filled with repeats of the last picture.
        const int due = m_started && m_encoder.hasPicture() ? slotsDue(now, &first) : 0;
        if (due > 0)
            encodeInto(nullptr, {}, due, first, rest);
        m_encoder.flush(rest);
        for (const EncodedFrame& f : rest)
            m_file.write(f);
        // The sound lasts as long as the pictures: up to the end of the last frame slot.
        finishAudioTrack(m_started ? m_start + std::chrono::microseconds(m_nextSlot * 1000000 / qMax(1, m_encoder.settings().fps)) : now);
        ok = m_file.close();
        if (!ok && m_error.isEmpty())
            m_error = m_file.errorString();
    }
    m_encoder.close();
    return ok;
}

qint64 CompressedCapture::pictureLeadUs() const
{
    std::lock_guard<std::mutex> g(m_lock);
    return m_leadCount > 0 ? m_leadSumUs / m_leadCount : 0;
}

bool CompressedCapture::running() const
{
    std::lock_guard<std::mutex> g(m_lock);
    return m_running;
}

QString CompressedCapture::errorString() const
{
    std::lock_guard<std::mutex> g(m_lock);
    return m_error;
}

RecordingStatus CompressedCapture::status() const
{
    std::lock_guard<std::mutex> g(m_lock);
    RecordingStatus s;
    s.running = m_running;
    s.path = m_toFile ? m_params.path : QString();
    s.fps = m_encoder.settings().fps;
    s.size = m_size;
    s.note = m_note;
    s.framesEncoded = m_encoded;
    s.framesWritten = m_toFile ? m_file.framesWritten() : 0;
    s.error = m_error;
    return s;
}

int CompressedCapture::slotsDue(Clock::time_point now, qint64* firstSlot)
{
    const int fps = m_encoder.settings().fps;
    if (!m_started) {
        m_started = true;
        m_start = now;
        m_nextSlot = 0;
    }
    // Whole microseconds, so a slot boundary is exact (0.2 s at 15 fps starts slot 3, not 2).
    const qint64 elapsedUs = std::chrono::duration_cast<std::chrono::microseconds>(now - m_start).count();
    // A time before the start gives slot -1, which is below any next slot, so nothing is due.
    const qint64 slot = elapsedUs < 0 ? -1 : elapsedUs * fps / 1000000;
    if (slot < m_nextSlot)
        return 0;
    // How far the pictures are shown ahead of when they were taken (a picture goes to the slot
    // its time falls in, so it is shown from the slot's start): the sound follows the same way.
    m_leadSumUs += elapsedUs - slot * 1000000 / fps;
    ++m_leadCount;
    m_track.setLeadUs(m_leadSumUs / m_leadCount);
    // At most one second of missed slots is filled. At 15 fps, next slot 10 and a picture in slot
    // 40 give first 25 and 16 frames, and slots 10 to 24 stay empty.
    const qint64 fill = qMin<qint64>(slot - m_nextSlot, fps);
    *firstSlot = slot - fill;
    m_nextSlot = slot + 1;
    return int(fill + 1);
}

qint64 CompressedCapture::slotTicks90k(qint64 slot) const
{
    const qint64 startUs = std::chrono::duration_cast<std::chrono::microseconds>(m_start.time_since_epoch()).count();
    // Microseconds times 9/100 give 90 kHz ticks; slot 3 at 15 fps adds 18000 ticks.
    return startUs * 9 / 100 + slot * 90000 / qMax(1, m_encoder.settings().fps);
}

bool CompressedCapture::encodeInto(const VideoFrame* picture, const VideoEncoder::OverlayFn& overlay, qint64 count,
                                   qint64 first, std::vector<EncodedFrame>& out)
{
    for (qint64 i = 0; i < count; ++i) {
        const size_t before = out.size();
        // Only the first frame encodes the new picture; the others repeat it at their own slots.
        const bool ok = i == 0 && picture ? m_encoder.encode(*picture, first, out, overlay) : m_encoder.repeat(first + i, out);
        if (!ok) {
            if (m_error.isEmpty())
                m_error = m_encoder.errorString();
            return false;
        }
        for (size_t k = before; k < out.size(); ++k)
            out[k].ticks90k = slotTicks90k(out[k].pts);
        m_encoded += qint64(out.size() - before);
    }
    return true;
}

bool CompressedCapture::openAudioTrack(const CaptureParams& p)
{
    m_track.close();
    // A kind other than 1 or 2 means no track, which is not an error.
    if (p.audioTrack != 1 && p.audioTrack != 2)
        return true;
    QString error;
    if (!m_track.open(p.audioTrack == 1 ? AudioEncoder::Pcm : AudioEncoder::Mp2, &error)) {
        m_error = error;
        return false;
    }
    return true;
}

void CompressedCapture::finishAudioTrack(Clock::time_point now)
{
    if (!m_track.isOpen())
        return;
    if (!m_track.finish(m_started ? &m_start : nullptr, now, m_file) && m_error.isEmpty())
        m_error = m_file.errorString();
}

void CompressedCapture::keepAudioUp(Clock::time_point now)
{
    if (m_track.isOpen() && m_started && !m_track.keepUp(&m_start, now, m_file) && m_error.isEmpty())
        m_error = m_file.errorString();
}

int CompressedCapture::audioTrack() const
{
    return m_audioTrack.load(std::memory_order_relaxed);
}

void CompressedCapture::offerAudioFrames(const std::vector<AudioPacket>& frames, Clock::time_point zero)
{
    std::lock_guard<std::mutex> g(m_lock);
    // Sound is dropped unless a file with an open track is being recorded; the lock keeps this
    // from overlapping a stop that is closing the file.
    if (!m_running || !m_toFile || !m_track.isOpen() || !m_file.isOpen())
        return;
    if (!m_track.offerFrames(frames, zero, m_started ? &m_start : nullptr, m_file) && m_error.isEmpty())
        m_error = m_file.errorString();
}

void CompressedCapture::offerAudio(const AudioBlock& block)
{
    std::lock_guard<std::mutex> g(m_lock);
    if (!m_running || !m_toFile || !m_track.isOpen() || !m_file.isOpen())
        return;
    if (!m_track.offer(block, m_started ? &m_start : nullptr, m_file) && m_error.isEmpty())
        m_error = m_file.errorString();
}
