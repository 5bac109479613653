#pragma once
#include <QByteArray>
#include <QString>

struct AVFormatContext;
struct AVIOContext;
struct AVPacket;
struct ForwardFrame;

// The MPEG transport stream of one viewer, made by libavformat from the compressed frames of a
// channel, with its sound track (MP2, 32000 a second, mono) when it has one. The stream starts
// at the viewer's first frame (a key frame): its time stamps count from there; sound from before
// it is left out.
class TsMuxer {
public:
    TsMuxer() = default;
    ~TsMuxer();
    TsMuxer(const TsMuxer&) = delete;
    TsMuxer& operator=(const TsMuxer&) = delete;

    // `codecId`: an AVCodecID the transport stream can carry (MPEG-4 Part 2 here).
    bool open(int width, int height, int codecId, QString* error, bool withAudio = false);
    // The transport-stream bytes of one more frame (the tables come before the first one);
    // empty on a muxing error.
    QByteArray write(const ForwardFrame& frame);

private:
    QByteArray writeAudio(const ForwardFrame& frame);
    // One packet of `stream` stamped `pts90k` (90 kHz, from the first picture); the bytes made.
    QByteArray writePacket(int stream, const char* data, qsizetype size, qint64 pts90k, bool key);
    static int collect(void* opaque, uint8_t* buf, int size);
    void close();

    AVFormatContext* m_ctx = nullptr;
    AVPacket* m_packet = nullptr;
    QByteArray m_out;
    qint64 m_firstTicks = -1;
    qint64 m_lastPts = -1;
    int m_audioStream = -1;
    qint64 m_lastAudioPts = -1;
};
