#pragma once
#include <QImage>
#include <QString>
#include <atomic>
#include <chrono>
#include <mutex>

#include "vistrel/capture/audiotrack.h"
#include "vistrel/capture/aviwriter.h"
#include "vistrel/capture/capturetypes.h"
#include "vistrel/capture/videoencoder.h"

// The compressed side of one channel's capture: it paces the pictures to the capture's frame
// rate, compresses them, writes them to the recording file (MPEG modes 0 and 2) and hands them
// to the channel's function (MPEG modes 1 and 2).
//
// Pacing: the capture's time line is cut into frame slots from its first picture on. Each slot
// gets one frame: a source faster than the rate has pictures left out, a slower one has its
// picture repeated into the slots it missed (up to one second's worth; a longer gap, or slots
// held back by the allow question, stay empty in the file); at the stop the newest picture
// fills the slots up to the stop. So the file's frame count follows the time recorded.
//
// start() and stop() run on the user-interface thread, offer() on the channel's worker; one
// lock keeps them apart, so stop() returns only when the file is complete.
class CompressedCapture {
public:
    using Clock = std::chrono::steady_clock;

    // "NULL.avi" (in any case, with or without a folder) is the name of no file.
    static bool isNoFile(const QString& path);

    // Starts a capture with `p` (`sourceFps` stands for a frame rate of 0). False, with the
    // reason in errorString(), when the encoder or the file cannot be opened; then nothing runs.
    bool start(const CaptureParams& p, int sourceFps);
    // Ends the capture at `now` (the capture clock), finishing its file. False (with the reason)
    // when the file could not be finished properly.
    bool stop(Clock::time_point now);
    bool running() const;
    // The sound track the file being recorded takes now: 0 none (or no file), 1 PCM, 2 MP2.
    int audioTrack() const;
    // A block of the channel's sound for the recording file's PCM track (nothing when the
    // file has none).
    void offerAudio(const AudioBlock& block);
    // MP2 frames of the channel's sound for the file's MP2 track (AudioTrack::offerFrames).
    void offerAudioFrames(const std::vector<AudioPacket>& frames, Clock::time_point zero);
    QString errorString() const;
    RecordingStatus status() const;
    // How far ahead of when they were taken the capture's pictures are stamped, on average
    // (microseconds): sound stamped by when it was taken goes that much earlier to match.
    qint64 pictureLeadUs() const;

    // A picture of the source came at `now` (the capture clock). When a frame is due, `demand`
    // is asked whether the callback wants frames (a StreamDemandFn answer; asked only in MPEG
    // modes 1 and 2 when `toCallback` is true), then `allow` before any compressed work is
    // done; `picture` gives the picture to compress (a VideoFrame), `overlay` draws into it
    // once converted, and `deliver` gets each compressed frame
    // the callback wants (all of them while recording to a file). Without a file and without
    // demand nothing is compressed: the slots pass, and the next frame made is a key frame.
    template <typename Demand, typename Allow, typename Picture, typename Deliver>
    void offer(Clock::time_point now, bool toCallback, Demand&& demand, Allow&& allow, Picture&& picture,
               const VideoEncoder::OverlayFn& overlay, Deliver&& deliver);

    // How many frame slots are due for a picture at `now` (0: none; more than 1: the slots
    // missed before are filled with this picture). Needs the lock.
    int slotsDue(Clock::time_point now, qint64* firstSlot);

private:
    // Opens the sound track the parameters ask for (with the lock held).
    bool openAudioTrack(const CaptureParams& p);
    // Silence for a sound track that fell behind the pictures at `now` (with the lock held).
    void keepAudioUp(Clock::time_point now);
    // Fills the sound track up to `now` and writes its end (with the lock held).
    void finishAudioTrack(Clock::time_point now);
    // When frame slot `slot` starts on the capture clock, in 90 kHz ticks.
    qint64 slotTicks90k(qint64 slot) const;
    // `count` frames from slot `first` on: the picture (converted once) then repeats of it; all
    // repeats of the last picture when `picture` is null.
    bool encodeInto(const VideoFrame* picture, const VideoEncoder::OverlayFn& overlay, qint64 count, qint64 first,
                    std::vector<EncodedFrame>& out);

    mutable std::mutex m_lock;
    bool m_running = false;
    bool m_toFile = false;
    bool m_toCallback = false;
    CaptureParams m_params;
    VideoEncoder m_encoder;
    AviWriter m_file;
    AudioTrack m_track;
    std::atomic<int> m_audioTrack{0}; // audioTrack(), asked by the sound thread without the lock
    qint64 m_leadSumUs = 0; // how far ahead of their capture the pictures are shown, summed
    qint64 m_leadCount = 0;
    Clock::time_point m_start{};
    bool m_started = false;
    qint64 m_nextSlot = 0;
    qint64 m_encoded = 0;
    bool m_resumeWithKey = false; // slots passed without compressing: the next frame is a key frame
    QSize m_size;         // the size compressed at (invalid when nothing is compressed)
    QString m_note;
    QString m_error;
};

template <typename Demand, typename Allow, typename Picture, typename Deliver>
void CompressedCapture::offer(Clock::time_point now, bool toCallback, Demand&& demand, Allow&& allow,
                              Picture&& picture, const VideoEncoder::OverlayFn& overlay, Deliver&& deliver)
{
    std::vector<EncodedFrame> frames;
    {
        std::lock_guard<std::mutex> g(m_lock);
        const bool callbackMode = m_toCallback && toCallback;
        if (!m_running || !m_encoder.isOpen() || (!m_toFile && !callbackMode))
            return;
        qint64 first = 0;
        const int due = slotsDue(now, &first);
        if (due == 0)
            return;
        const int wanted = callbackMode ? demand() : 0;
        // A recording's frames are made anyway: the callback gets them all.
        const bool callback = callbackMode && (wanted > 0 || m_toFile);
        if (!m_toFile && !callback) {
            m_resumeWithKey = true;
            return;
        }
        if (!allow())
            return;
        if (wanted >= 2 || m_resumeWithKey)
            m_encoder.forceKeyFrame();
        m_resumeWithKey = false;
        const VideoFrame frame = picture();
        if (!encodeInto(&frame, overlay, due, first, frames))
            return;
        if (m_toFile) {
            for (const EncodedFrame& f : frames)
                if (!m_file.write(f) && m_error.isEmpty())
                    m_error = m_file.errorString();
            keepAudioUp(now);
        }
        if (!callback)
            return;
    }
    for (const EncodedFrame& f : frames)
        deliver(f);
}
