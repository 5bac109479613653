#pragma once
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

struct AVCodecContext;
struct AVCodecParameters;
struct AVFrame;
struct AVPacket;

// One piece of a sound track as it goes into a file or a stream: its bytes, its first sample's
// number on the track and how many samples it holds.
struct AudioPacket {
    QByteArray data;
    qint64 pts = 0;
    int samples = 0;
};

// The sound compressor: mono samples in, MPEG-1 audio layer II (MP2) frames of 1152 samples out,
// through libavcodec; or, for the raw form, the samples themselves (16-bit PCM) in blocks.
// Used by one thread at a time.
class AudioEncoder {
public:
    enum Kind { Mp2, Pcm };
    AudioEncoder() = default;
    ~AudioEncoder();
    AudioEncoder(const AudioEncoder&) = delete;
    AudioEncoder& operator=(const AudioEncoder&) = delete;

    bool open(Kind kind, QString* error);
    void close();
    bool isOpen() const { return m_open; }
    Kind kind() const { return m_kind; }
    // The track's form, for a file's stream header (null when not open).
    void fill(AVCodecParameters* parameters) const;
    // Appends samples; the pieces completed come out in `out`. False on an encoder error.
    bool encode(const int16_t* samples, int count, std::vector<AudioPacket>& out);
    // The samples waiting (completed with silence) and what the compressor holds. With
    // `nearest`, a last piece shorter than half a frame is left out instead, so the track ends
    // as near as it can to the samples taken in.
    bool flush(std::vector<AudioPacket>& out, bool nearest = false);
    // How many samples later than taken in the sound comes out of a decoder (MP2's filter bank).
    int delay() const;
    // Samples taken in so far.
    qint64 samplesIn() const { return m_in; }
    // Samples in an MP2 frame.
    static constexpr int Mp2FrameSamples = 1152;
    // One MP2 frame of silence as this encoder makes it, made once: a track's gaps take it as
    // it is instead of compressing silence. Empty when no MP2 encoder is at hand.
    static const QByteArray& silentMp2Frame();
    // The form of an MP2 track, for a file's stream header (false when no MP2 encoder is at
    // hand, with the reason).
    static bool fillMp2(AVCodecParameters* parameters, QString* error);

private:
    bool encodeFrame(const int16_t* samples, std::vector<AudioPacket>& out);
    bool drain(std::vector<AudioPacket>& out);

    Kind m_kind = Mp2;
    bool m_open = false;
    AVCodecContext* m_ctx = nullptr;
    AVFrame* m_frame = nullptr;
    AVPacket* m_packet = nullptr;
    int m_frameSamples = 1152;
    std::vector<int16_t> m_pending;
    qint64 m_in = 0;
    qint64 m_nextPts = 0; // the number of the next frame's first sample
    qint64 m_outPts = 0;  // the same for the next compressed frame out
};
