/*
 * Turns one viewer's frames into MPEG transport stream bytes through libavformat, with a write
 * callback that gathers the output in m_out. open sets up the picture stream (index 0), optionally
 * an MP2 stream, and writes the header. write stamps each picture relative to the first picture,
 * and each sound hand-over relative to that same picture. It returns only the bytes produced for
 * that frame.
 */
#include "vistrel/transmit/tsmuxer.h"

#include "vistrel/transmit/framequeue.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/mem.h>
#include <libavutil/opt.h>
}

namespace {
// Sixty-four transport packets of 188 bytes.
constexpr int kIoBuffer = 188 * 64;
// 1152 samples at 32000 a second are 3240 ticks of the 90 kHz clock.
constexpr qint64 kMp2FrameTicks = 1152LL * 90000 / 32000; // one MP2 frame at 32000 a second

// The length of the MPEG audio layer II frame starting at `p` (0 when it is none).
int mp2FrameLength(const unsigned char* p, qsizetype size)
{
    // The 11-bit sync, and the layer bits 2 that mark Layer II.
    if (size < 4 || p[0] != 0xFF || (p[1] & 0xE0) != 0xE0 || ((p[1] >> 1) & 3) != 2)
        return 0;
    static const int mpeg1[16] = {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0};
    static const int mpeg2[16] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0};
    static const int rates[3] = {44100, 48000, 32000};
    const int version = (p[1] >> 3) & 3; // 3 MPEG-1, 2 MPEG-2, 0 MPEG-2.5
    const int rateIndex = (p[2] >> 2) & 3;
    const int kbps = (version == 3 ? mpeg1 : mpeg2)[p[2] >> 4];
    // Version 1, sample-rate index 3 and the bitrate indexes 0 and 15 are refused.
    if (version == 1 || rateIndex == 3 || kbps == 0)
        return 0;
    const int rate = rates[rateIndex] >> (version == 3 ? 0 : version == 2 ? 1 : 2);
    // Example: MPEG-1 at 64 kbps and 32000 a second gives 144 * 64000 / 32000 = 288 bytes, plus
    // one when the padding bit is set.
    return 144 * kbps * 1000 / rate + ((p[2] >> 1) & 1);
}
}

TsMuxer::~TsMuxer()
{
    close();
}

void TsMuxer::close()
{
    if (m_ctx) {
        if (m_ctx->pb) {
            // Freed through pb, which holds the buffer the I/O context uses, then the context
            // itself; every pointer is nulled, so close can run again.
            av_freep(&m_ctx->pb->buffer);
            avio_context_free(&m_ctx->pb);
        }
        avformat_free_context(m_ctx);
        m_ctx = nullptr;
    }
    av_packet_free(&m_packet);
}

int TsMuxer::collect(void* opaque, uint8_t* buf, int size)
{
    static_cast<TsMuxer*>(opaque)->m_out.append(reinterpret_cast<const char*>(buf), size);
    // Takes every byte and returns size, so libavformat sees the write as complete.
    return size;
}

bool TsMuxer::open(int width, int height, int codecId, QString* error, bool withAudio)
{
    close();
    if (avformat_alloc_output_context2(&m_ctx, nullptr, "mpegts", nullptr) < 0 || !m_ctx) {
        *error = QStringLiteral("no MPEG transport stream writer");
        return false;
    }
    AVStream* st = avformat_new_stream(m_ctx, nullptr);
    auto* buffer = static_cast<unsigned char*>(av_malloc(kIoBuffer));
    m_packet = av_packet_alloc();
    if (!st || !buffer || !m_packet) {
        // Not yet owned by an I/O context, so freed here; close frees the rest.
        av_free(buffer);
        close();
        *error = QStringLiteral("out of memory");
        return false;
    }
    m_ctx->pb = avio_alloc_context(buffer, kIoBuffer, 1, this, nullptr, &TsMuxer::collect, nullptr);
    if (!m_ctx->pb) {
        av_free(buffer);
        close();
        *error = QStringLiteral("out of memory");
        return false;
    }
    st->codecpar->codec_type = AVMEDIA_TYPE_VIDEO;
    // The first stream, index 0, is the picture stream that write() sends to.
    st->codecpar->codec_id = AVCodecID(codecId);
    st->codecpar->width = width;
    st->codecpar->height = height;
    // Asked for, but avformat_write_header may set another time base, so writePacket rescales to
    // the stream's own.
    st->time_base = AVRational{1, 90000};
    m_audioStream = -1;
    if (withAudio) {
        AVStream* a = avformat_new_stream(m_ctx, nullptr);
        if (!a) {
            close();
            *error = QStringLiteral("out of memory");
            return false;
        }
        a->codecpar->codec_type = AVMEDIA_TYPE_AUDIO;
        a->codecpar->codec_id = AV_CODEC_ID_MP2;
        a->codecpar->sample_rate = 32000;
        a->codecpar->frame_size = 1152;
        a->codecpar->bit_rate = 64000;
        av_channel_layout_default(&a->codecpar->ch_layout, 1);
        a->time_base = AVRational{1, 90000};
        // Index 1, behind the picture stream.
        m_audioStream = a->index;
        // Each sound frame goes out at once, not gathered into bigger packets behind the pictures.
        av_opt_set_int(m_ctx->priv_data, "pes_payload_size", 0, 0);
    }
    if (avformat_write_header(m_ctx, nullptr) < 0) {
        close();
        *error = QStringLiteral("cannot start the transport stream");
        return false;
    }
    return true;
}

QByteArray TsMuxer::write(const ForwardFrame& frame)
{
    if (!m_ctx)
        return {};
    if (frame.audio)
        return writeAudio(frame);
    // The first picture sets the zero of the clock for pictures and sound.
    if (m_firstTicks < 0)
        m_firstTicks = frame.ticks90k;
    qint64 pts = frame.ticks90k - m_firstTicks;
    // Time stamps keep strictly rising: ticks 1000, 4600, 4600 give pts 0, 3600, 3601.
    if (pts <= m_lastPts)
        pts = m_lastPts + 1;
    m_lastPts = pts;
    return writePacket(0, frame.data.constData(), frame.data.size(), pts, frame.key);
}

QByteArray TsMuxer::writePacket(int stream, const char* data, qsizetype size, qint64 pts90k, bool key)
{
    // The one packet is reused; unref drops the previous frame's data first.
    av_packet_unref(m_packet);
    if (av_new_packet(m_packet, int(size)) < 0)
        return {};
    memcpy(m_packet->data, data, size_t(size));
    m_packet->stream_index = stream;
    // dts is set equal to pts, both rescaled from 90 kHz to the stream's time base.
    m_packet->pts = m_packet->dts = av_rescale_q(pts90k, AVRational{1, 90000}, m_ctx->streams[stream]->time_base);
    if (key)
        m_packet->flags |= AV_PKT_FLAG_KEY;
    if (av_write_frame(m_ctx, m_packet) < 0)
        return {};
    // The flush pushes the buffered bytes through collect, so m_out holds this frame's bytes; the
    // swap hands them out and leaves m_out empty for the next frame.
    avio_flush(m_ctx->pb);
    QByteArray out;
    out.swap(m_out);
    return out;
}

QByteArray TsMuxer::writeAudio(const ForwardFrame& frame)
{
    // No sound without a sound stream, or before the first picture.
    if (m_audioStream < 0 || m_firstTicks < 0)
        return {};
    // The MP2 frames of a hand-over go out as one packet, stamped with the first one's time;
    // frames from before the first picture, or sent twice, are left out (one frame time each).
    // A frame that starts less than half a frame before the first picture starts with it.
    const auto* data = reinterpret_cast<const unsigned char*>(frame.data.constData());
    const qsizetype size = frame.data.size();
    qint64 pts = frame.ticks90k - m_firstTicks;
    qsizetype at = 0;
    if (m_lastAudioPts < 0 && pts < 0 && pts >= -kMp2FrameTicks / 2)
        pts = 0;
    // Example: first picture at ticks 10000, three 288-byte frames at 7000. pts -3000 skips one
    // frame and becomes 240 at byte 288, so frames two and three go out stamped 240.
    while (at < size && (pts < 0 || pts <= m_lastAudioPts)) {
        const int length = mp2FrameLength(data + at, size - at);
        if (length <= 0 || length > size - at)
            return {}; // not a frame boundary: nothing of it can be placed
        at += length;
        pts += kMp2FrameTicks;
    }
    // Every frame was skipped, so nothing goes out.
    if (at >= size)
        return {};
    // Frames of a later hand-over stamped at or before this value are skipped.
    m_lastAudioPts = pts;
    return writePacket(m_audioStream, frame.data.constData() + at, size - at, pts, true);
}
