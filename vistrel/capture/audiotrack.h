#pragma once
#include <QString>
#include <chrono>
#include <deque>
#include <vector>

#include "vistrel/capture/audioencoder.h"
#include "vistrel/capture/audiosource.h"

class AviWriter;
struct AVCodecParameters;

// The sound track of a recording file, kept in step with its pictures: the track's first sample
// is taken at the instant of the first picture (the file's time 0), and the sound goes where
// its time stamp on the capture clock says. A gap (a device gone, an overrun) is filled with
// silence, sound from before the first picture or that overlaps is left out, and at the end
// silence fills the track up to the stop, so the track lasts as long as the pictures do.
//
// A PCM track takes the blocks as they were taken and places them to the sample. An MP2 track
// takes the frames the channel's sound thread compressed (for the network too): each goes to
// the whole frame of the track nearest to its time (so within half a frame, 18 ms, of where
// its sound belongs), and silence is one frame made once, written as often as needed.
class AudioTrack {
public:
    using Clock = std::chrono::steady_clock;
    // A block starting within this many samples of where the track is goes on without a gap.
    static constexpr int Tolerance = Audio::SampleRate / 100;

    AudioTrack();
    ~AudioTrack();
    AudioTrack(const AudioTrack&) = delete;
    AudioTrack& operator=(const AudioTrack&) = delete;

    bool open(AudioEncoder::Kind kind, QString* error);
    // How far ahead of when they were taken the file shows its pictures: the sound goes the
    // same way, so what was heard and seen at one instant play together.
    void setLeadUs(qint64 us) { m_leadUs = us; }
    void close();
    bool isOpen() const { return m_open; }
    AudioEncoder::Kind kind() const { return m_kind; }
    // The track's form for the file's header.
    const AVCodecParameters* parameters() const { return m_parameters; }
    // A block of the channel's sound (PCM tracks). `anchor`: the time of the file's first
    // picture, null while no picture came (the block then waits, up to two seconds of them).
    // False on a write error.
    bool offer(const AudioBlock& block, const Clock::time_point* anchor, AviWriter& file);
    // MP2 frames of the channel's sound (MP2 tracks): the decoded sound of a frame whose pts is
    // p starts at `zero` + p samples on the capture clock. `anchor` as for offer().
    bool offerFrames(const std::vector<AudioPacket>& frames, Clock::time_point zero, const Clock::time_point* anchor,
                     AviWriter& file);
    // While no sound comes (a device gone), silence keeps the track within KeepUp of the
    // pictures, so the file stays interleaved and its sound complete up to there.
    static constexpr std::chrono::milliseconds KeepUp{500};
    bool keepUp(const Clock::time_point* anchor, Clock::time_point pictures, AviWriter& file);
    // Fills the track up to `stop` (the end of the last picture) and writes what is left (MP2
    // ends on a whole frame: within half a frame of `stop`).
    bool finish(const Clock::time_point* anchor, Clock::time_point stop, AviWriter& file);
    qint64 samplesWritten() const { return m_written; }

private:
    struct TimedFrame {
        AudioPacket frame;
        Clock::time_point at; // when its decoded sound starts, on the capture clock
    };
    // What waited for the first picture goes in.
    bool placeWaiting(Clock::time_point anchor, AviWriter& file);
    bool place(const AudioBlock& block, Clock::time_point anchor, AviWriter& file);
    bool placeFrame(const TimedFrame& f, Clock::time_point anchor, AviWriter& file);
    bool append(const int16_t* samples, qint64 count, AviWriter& file);
    // `count` samples of silence (an MP2 track: up to the whole frame at or after them).
    bool silence(qint64 count, AviWriter& file);
    bool write(std::vector<AudioPacket>& packets, AviWriter& file);

    bool m_open = false;
    AudioEncoder::Kind m_kind = AudioEncoder::Pcm;
    AudioEncoder m_encoder; // PCM tracks
    AVCodecParameters* m_parameters = nullptr;
    std::deque<AudioBlock> m_waiting;
    std::deque<TimedFrame> m_waitingFrames;
    qint64 m_written = 0;
    qint64 m_leadUs = 0;
};
