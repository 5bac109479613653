/*
 * Builds libavcodec encoder settings from a capture's parameters and drives one encoder with them.
 * open() creates the codec context, one 4:2:0 frame at the capture size and a packet. encode()
 * scales each picture straight into that frame with libswscale and lets an optional overlay draw
 * into it; send() then hands the frame to the codec, and receive() collects every packet the codec
 * gives out. repeat() sends the frame left by the last encode() again without converting, so that
 * frame buffer is state shared by encode, repeat and send. close() runs first in open() and in the
 * destructor, so an open encoder can be opened again.
 */
#include "vistrel/capture/videoencoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/error.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace {
// Gives the text of a libav error code, which becomes errorString().
QString avError(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return QString::fromLocal8Bit(text);
}

// Even sizes (the codecs' chroma planes are half size), at least one macroblock.
int evenDimension(int v)
{
    // Clears the lowest bit, then clamps. 321 gives 320, 7 gives 16 and 5000 gives 4096. Both
    // bounds are even, so the result is always even.
    return qBound(16, v & ~1, 4096);
}
}

qint64 VideoEncoder::bitsPerSecond(int setting)
{
    // A setting of 0 or less falls back to 256 kbit/s. Below 100000 the setting counts kilobits:
    // 256 gives 256000 and 99999 gives 99999000, while 100000 stays 100000.
    if (setting <= 0)
        return 256000;
    if (setting >= 100000)
        return setting;
    return qint64(setting) * 1000;
}

QString VideoEncoder::sizeNote(QSize asked, QSize used)
{
    // Whole sizes are compared, so a change in either dimension produces the note.
    if (asked == used)
        return {};
    return QStringLiteral("capture size %1 x %2 is recorded as %3 x %4: the encoder takes even sizes from 16 to 4096")
        .arg(asked.width())
        .arg(asked.height())
        .arg(used.width())
        .arg(used.height());
}

VideoEncoder::Settings VideoEncoder::settingsFor(const CaptureParams& p, int sourceFps)
{
    Settings s;
    // Only capture modes 2, 3 and 6 get an encoder. Any other mode leaves AV_CODEC_ID_NONE, for
    // which avcodec_find_encoder finds nothing, so open() fails with "no encoder".
    switch (p.captureMode) {
    case 2: s.codecId = AV_CODEC_ID_MPEG4; break;
    case 3:
        s.codecId = AV_CODEC_ID_MPEG4;
        // Modes 2 and 3 are the same MPEG-4 Part 2 codec; only the container tag built by MKTAG
        // differs.
        s.codecTag = MKTAG('X', 'V', 'I', 'D');
        break;
    case 6: s.codecId = AV_CODEC_ID_WMV2; break;
    default: s.codecId = AV_CODEC_ID_NONE; break;
    }
    s.size = QSize(evenDimension(p.size.width()), evenDimension(p.size.height()));
    // A frame rate of 0 or less takes the source's rate, and the result is clamped to 1..60. A
    // source of 25 gives 25, an asked 90 gives 60, and a source reporting 0 gives 1.
    s.fps = qBound(1, p.frameRate > 0 ? p.frameRate : sourceFps, 60);
    // An interval of 0 or 1 makes every frame a key frame.
    s.keyInterval = qBound(1, p.keyFrameInterval, 10000);
    s.bitRate = bitsPerSecond(p.bitRate);
    // xvidMode 0 means constant bit rate. Any other value means constant quality with the
    // quantiser clamped to 2..31, so the dialog's 0 becomes 2.
    s.constantRate = p.xvidMode == 0;
    s.quantiser = qBound(2, p.xvidQuality, 31);
    return s;
}

VideoEncoder::~VideoEncoder()
{
    close();
}

void VideoEncoder::close()
{
    // The libav free functions take the pointer's address and null it, so close() can run twice,
    // as it does when open() fails. sws_freeContext does not null its pointer, hence the explicit
    // reset. Clearing m_hasPicture makes repeat() fail until the next encode().
    avcodec_free_context(&m_ctx);
    av_frame_free(&m_frame);
    av_packet_free(&m_packet);
    sws_freeContext(m_sws);
    m_sws = nullptr;
    m_forceKey = false;
    m_hasPicture = false;
}

bool VideoEncoder::open(const Settings& s)
{
    close();
    m_settings = s;
    const AVCodec* codec = avcodec_find_encoder(AVCodecID(s.codecId));
    if (!codec) {
        m_error = QStringLiteral("no encoder for codec %1").arg(s.codecId);
        return false;
    }
    m_ctx = avcodec_alloc_context3(codec);
    m_frame = av_frame_alloc();
    m_packet = av_packet_alloc();
    if (!m_ctx || !m_frame || !m_packet) {
        m_error = QStringLiteral("out of memory");
        close();
        return false;
    }
    m_ctx->width = s.size.width();
    m_ctx->height = s.size.height();
    m_ctx->pix_fmt = AV_PIX_FMT_YUV420P;
    m_ctx->time_base = AVRational{1, s.fps};
    m_ctx->framerate = AVRational{s.fps, 1};
    m_ctx->gop_size = s.keyInterval;
    // Without B-frames, packets come out in the order the pictures go in.
    m_ctx->max_b_frames = 0;
    m_ctx->thread_count = 1; // each channel already has its own thread
    m_ctx->codec_tag = s.codecTag;
    m_ctx->bit_rate = s.bitRate;
    // Constant rate pins both the maximum and the minimum rate to the bit rate, with a buffer of
    // one second's bits. The buffer is capped at INT_MAX because rc_buffer_size is an int.
    if (s.constantRate) {
        m_ctx->rc_max_rate = s.bitRate;
        m_ctx->rc_min_rate = s.bitRate;
        m_ctx->rc_buffer_size = int(qMin<qint64>(s.bitRate, INT_MAX));
    } else {
        // Constant quality uses QSCALE with the quantiser in lambda units. send() also copies this
        // value into each frame.
        m_ctx->flags |= AV_CODEC_FLAG_QSCALE;
        m_ctx->global_quality = FF_QP2LAMBDA * s.quantiser;
    }
    // Key frames exactly at the interval: no extra ones at scene changes.
    av_opt_set_int(m_ctx, "sc_threshold", 1000000000, AV_OPT_SEARCH_CHILDREN);
    const int r = avcodec_open2(m_ctx, codec, nullptr);
    if (r < 0) {
        m_error = QStringLiteral("cannot open the %1 encoder: %2").arg(QString::fromLatin1(codec->name), avError(r));
        close();
        return false;
    }
    // The frame buffer is allocated once, with the encoder's size and format, and encode() reuses
    // it for every picture.
    m_frame->format = m_ctx->pix_fmt;
    m_frame->width = m_ctx->width;
    m_frame->height = m_ctx->height;
    if (av_frame_get_buffer(m_frame, 0) < 0) {
        m_error = QStringLiteral("out of memory");
        close();
        return false;
    }
    m_error.clear();
    return true;
}

bool VideoEncoder::encode(const QImage& picture, qint64 pts, std::vector<EncodedFrame>& out)
{
    return encode(VideoFrame(picture), pts, out);
}

bool VideoEncoder::encode(const VideoFrame& picture, qint64 pts, std::vector<EncodedFrame>& out, const OverlayFn& overlay)
{
    // This needs an opened encoder. A null picture fails without changing errorString().
    if (!m_ctx || picture.isNull())
        return false;
    // sws_getCachedContext keeps the existing scaler while the source size and format stay the
    // same and builds a new one when they change. Sources of mixed form are therefore still
    // converted in one step.
    m_sws = sws_getCachedContext(m_sws, picture.size().width(), picture.size().height(), AVPixelFormat(picture.avFormat()),
                                 m_ctx->width, m_ctx->height, AV_PIX_FMT_YUV420P, SWS_FAST_BILINEAR, nullptr, nullptr,
                                 nullptr);
    // av_frame_make_writable gives the frame its own buffer again if the codec still holds a
    // reference to the previous picture, so the new picture cannot overwrite data the codec is
    // still reading.
    if (!m_sws || av_frame_make_writable(m_frame) < 0) {
        m_error = QStringLiteral("cannot convert the picture");
        return false;
    }
    const uint8_t* src[4];
    int srcStride[4];
    picture.planes(src, srcStride);
    sws_scale(m_sws, src, srcStride, 0, picture.size().height(), m_frame->data, m_frame->linesize);
    // The overlay draws after scaling, so it works on the Y, U and V planes at the capture size.
    if (overlay) {
        OsdPainter::YuvPlanes planes;
        for (int i = 0; i < 3; ++i) {
            planes.data[i] = m_frame->data[i];
            planes.linesize[i] = m_frame->linesize[i];
        }
        planes.size = QSize(m_ctx->width, m_ctx->height);
        overlay(planes);
    }
    m_hasPicture = true;
    return send(pts, out);
}

bool VideoEncoder::repeat(qint64 pts, std::vector<EncodedFrame>& out)
{
    if (!m_ctx || !m_hasPicture)
        return false;
    return send(pts, out);
}

bool VideoEncoder::send(qint64 pts, std::vector<EncodedFrame>& out)
{
    m_frame->pts = pts;
    // At a fixed quantiser libavcodec takes each picture's quantiser from the picture, not from
    // the context: without it every picture is compressed at the best quality (2).
    m_frame->quality = m_settings.constantRate ? 0 : m_ctx->global_quality;
    m_frame->pict_type = m_forceKey ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
    m_forceKey = false;
    const int r = avcodec_send_frame(m_ctx, m_frame);
    if (r < 0) {
        m_error = avError(r);
        return false;
    }
    return receive(out);
}

void VideoEncoder::flush(std::vector<EncodedFrame>& out)
{
    if (!m_ctx)
        return;
    // A null frame starts draining, and receive() collects the held packets until AVERROR_EOF.
    // After draining, the context takes no further frames until open() runs again.
    if (avcodec_send_frame(m_ctx, nullptr) >= 0)
        receive(out);
}

bool VideoEncoder::receive(std::vector<EncodedFrame>& out)
{
    for (;;) {
        // EAGAIN (more input needed) and EOF (drained) are both normal ends of the loop. Each
        // packet is copied into a QByteArray and then unreferenced, so m_packet can be reused.
        const int r = avcodec_receive_packet(m_ctx, m_packet);
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF)
            return true;
        if (r < 0) {
            m_error = avError(r);
            return false;
        }
        EncodedFrame f;
        f.data = QByteArray(reinterpret_cast<const char*>(m_packet->data), m_packet->size);
        f.key = (m_packet->flags & AV_PKT_FLAG_KEY) != 0;
        // The time base is 1/fps, so pts is the frame number that was passed to encode() or
        // repeat().
        f.pts = m_packet->pts;
        out.push_back(std::move(f));
        av_packet_unref(m_packet);
    }
}
