#pragma once
#include <QString>

struct AVCodecContext;
struct AVCodecParameters;
struct AudioPacket;
struct AVFormatContext;
struct AVPacket;
struct AVStream;
struct EncodedFrame;

// A recording file: the compressed frames of one capture in an AVI file, written through
// libavformat. close() writes the index (the trailer); a file that was never closed is not
// playable, so every capture stop closes its file.
class AviWriter {
public:
    AviWriter() = default;
    ~AviWriter();
    AviWriter(const AviWriter&) = delete;
    AviWriter& operator=(const AviWriter&) = delete;

    // Creates `path` (and its missing folders) for the stream of `encoder`. False, with the
    // reason naming the file in errorString(), when it cannot be created.
    // `audio`: the form of the file's sound track (null: the file has none).
    bool open(const QString& path, const AVCodecContext* encoder, const AVCodecParameters* audio = nullptr);
    // Appends one frame (its pts in the encoder's frame units). False on a write error.
    bool write(const EncodedFrame& frame);
    // Writes the trailer and closes the file. False (with the reason) when that failed.
    bool close();
    // Appends a piece of the sound track (its pts and length in samples). False on a write error.
    bool writeAudio(const AudioPacket& packet);
    bool hasAudio() const { return m_audio != nullptr; }
    bool isOpen() const { return m_ctx != nullptr; }
    QString path() const { return m_path; }
    qint64 framesWritten() const { return m_frames; }
    QString errorString() const { return m_error; }

private:
    void discard();
    bool fail(const QString& what, int code);
    // Adds the sound track's stream (before the header is written).
    bool addAudioStream(const AVCodecParameters* audio);

    AVFormatContext* m_ctx = nullptr;
    AVStream* m_stream = nullptr;
    AVStream* m_audio = nullptr;
    qint64 m_lastAudioPts = -1;
    AVPacket* m_packet = nullptr;
    int m_timeBaseDen = 1;
    qint64 m_lastPts = -1;
    qint64 m_frames = 0;
    QString m_path;
    QString m_error;
};
