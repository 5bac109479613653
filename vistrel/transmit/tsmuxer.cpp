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
constexpr int kIoBuffer = 188 * 64;
}

TsMuxer::~TsMuxer()
{
    close();
}

void TsMuxer::close()
{
    if (m_ctx) {
        if (m_ctx->pb) {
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
    st->codecpar->codec_id = AVCodecID(codecId);
    st->codecpar->width = width;
    st->codecpar->height = height;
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
    if (frame.audio && (m_audioStream < 0 || m_firstTicks < 0))
        return {};
    if (m_firstTicks < 0)
        m_firstTicks = frame.ticks90k;
    qint64 pts = frame.ticks90k - m_firstTicks;
    if (frame.audio) {
        // Sound from before the first picture, or sent twice, is left out.
        if (pts < 0 || pts <= m_lastAudioPts)
            return {};
        m_lastAudioPts = pts;
    } else {
        if (pts <= m_lastPts)
            pts = m_lastPts + 1;
        m_lastPts = pts;
    }
    av_packet_unref(m_packet);
    if (av_new_packet(m_packet, int(frame.data.size())) < 0)
        return {};
    memcpy(m_packet->data, frame.data.constData(), size_t(frame.data.size()));
    const int stream = frame.audio ? m_audioStream : 0;
    m_packet->stream_index = stream;
    m_packet->pts = m_packet->dts = av_rescale_q(pts, AVRational{1, 90000}, m_ctx->streams[stream]->time_base);
    if (frame.key || frame.audio)
        m_packet->flags |= AV_PKT_FLAG_KEY;
    if (av_write_frame(m_ctx, m_packet) < 0)
        return {};
    avio_flush(m_ctx->pb);
    QByteArray out;
    out.swap(m_out);
    return out;
}
