#pragma once
#include <QImage>
#include <QSize>
#include <QString>
#include <vector>

#include "vistrel/capture/capturetypes.h"
#include "vistrel/capture/osdpainter.h"
#include "vistrel/capture/videoframe.h"

#include <functional>

struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;

// One compressed picture as the encoder gives it out: its bytes, whether it is a key frame and
// its position on the capture's time line (in frames).
struct EncodedFrame {
    QByteArray data;
    bool key = false;
    qint64 pts = 0;
    qint64 ticks90k = 0; // the frame slot's start on the capture clock (90 kHz)
};

// The video compressor of one capture: pictures in, compressed frames out, through libavcodec.
//   capture mode 2 (MPEG4) and 3 (XVID): MPEG-4 Part 2 (the XVID stream carries the XVID tag);
//   capture mode 6 (WMV9): libavcodec has no WMV9 encoder, so the closest one it offers, WMV8
//   ("wmv2"), is used.
// Picture size, frame rate, bit rate, key-frame interval and quality mode come from the
// capture's settings (see settingsFor()); a size the codecs cannot take (odd, under 16 or over
// 4096) is rounded to the nearest they can, and sizeNote() says so. Stream headers travel inside every key frame, so a
// viewer can start at any key frame. Used by one thread at a time.
class VideoEncoder {
public:
    struct Settings {
        int codecId = 0;       // AVCodecID
        unsigned codecTag = 0; // container tag, 0 for the container's own
        QSize size;
        int fps = 15;
        int keyInterval = 250;
        qint64 bitRate = 256000; // bits per second
        bool constantRate = false;
        int quantiser = 7;       // constant-quality mode: 2 (best) .. 31
    };

    // The encoder settings of a capture: `sourceFps` stands for a frame rate of 0 (the
    // source's own rate). Capture modes without a compressed stream give codecId 0.
    static Settings settingsFor(const CaptureParams& p, int sourceFps);
    // The bit rate setting as bits per second: small values are kilobits per second (the
    // channel default 256 is 256 kbit/s); values of 100000 and above are bits per second.
    static qint64 bitsPerSecond(int setting);
    // Empty when a capture size is compressed as asked; else what the encoder makes of it
    // ("capture size 321 x 241 is recorded as 320 x 240: ..."). `used` from settingsFor().
    static QString sizeNote(QSize asked, QSize used);

    VideoEncoder() = default;
    ~VideoEncoder();
    VideoEncoder(const VideoEncoder&) = delete;
    VideoEncoder& operator=(const VideoEncoder&) = delete;

    // False with the reason in errorString() when the encoder cannot be opened.
    bool open(const Settings& s);
    void close();
    bool isOpen() const { return m_ctx != nullptr; }
    const Settings& settings() const { return m_settings; }
    QString errorString() const { return m_error; }
    // The opened encoder (for a file writer to take its stream parameters from).
    const AVCodecContext* context() const { return m_ctx; }

    // Draws into the picture to compress, once it has the capture size (the overlays).
    using OverlayFn = std::function<void(const OsdPainter::YuvPlanes&)>;
    // Compresses `picture` (any size and form; converted once, straight to the capture size in
    // the encoder's 4:2:0) as frame number `pts`; appends what the encoder gives out to `out`.
    // False on an encoder error.
    bool encode(const VideoFrame& picture, qint64 pts, std::vector<EncodedFrame>& out, const OverlayFn& overlay = {});
    bool encode(const QImage& picture, qint64 pts, std::vector<EncodedFrame>& out);
    // The last picture compressed once more, as frame number `pts` (no new conversion).
    bool repeat(qint64 pts, std::vector<EncodedFrame>& out);
    bool hasPicture() const { return m_hasPicture; }
    // The next picture encoded becomes a key frame (a viewer is waiting to start).
    void forceKeyFrame() { m_forceKey = true; }
    // Drains the frames the encoder still holds.
    void flush(std::vector<EncodedFrame>& out);

private:
    bool receive(std::vector<EncodedFrame>& out);
    bool send(qint64 pts, std::vector<EncodedFrame>& out);

    Settings m_settings;
    AVCodecContext* m_ctx = nullptr;
    AVFrame* m_frame = nullptr;
    AVPacket* m_packet = nullptr;
    SwsContext* m_sws = nullptr;
    bool m_forceKey = false;
    bool m_hasPicture = false;
    QString m_error;
};
