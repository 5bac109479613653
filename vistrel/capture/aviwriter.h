#pragma once
#include <QString>

struct AVCodecContext;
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
    bool open(const QString& path, const AVCodecContext* encoder);
    // Appends one frame (its pts in the encoder's frame units). False on a write error.
    bool write(const EncodedFrame& frame);
    // Writes the trailer and closes the file. False (with the reason) when that failed.
    bool close();
    bool isOpen() const { return m_ctx != nullptr; }
    QString path() const { return m_path; }
    qint64 framesWritten() const { return m_frames; }
    QString errorString() const { return m_error; }

private:
    void discard();
    bool fail(const QString& what, int code);

    AVFormatContext* m_ctx = nullptr;
    AVStream* m_stream = nullptr;
    AVPacket* m_packet = nullptr;
    int m_timeBaseDen = 1;
    qint64 m_lastPts = -1;
    qint64 m_frames = 0;
    QString m_path;
    QString m_error;
};
