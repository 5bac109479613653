/*
 * Wraps libavcodec's MP2 encoder, or passes 16-bit mono PCM through, so callers can hand in
 * samples in any amount and get whole pieces out. encode() gathers samples in m_pending and passes
 * each full frame to encodeFrame(). For MP2, that sends the frame to the codec, and drain()
 * collects every packet that is ready, numbering them from m_outPts instead of the codec's own
 * stamps. open() must come before encode() and flush(). flush() ends the track; after it, the
 * encoder takes no more sound until it is opened again.
 */
#include "vistrel/capture/audioencoder.h"

#include "vistrel/capture/audiosource.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
}

#include <cstring>

namespace {
constexpr int Mp2BitRate = 64000;
// 32000 / 25 = 1280 samples per PCM piece.
constexpr int PcmBlock = Audio::SampleRate / 25; // 40 ms pieces
}

const QByteArray& AudioEncoder::silentMp2Frame()
{
    // A function-local static, so it is built once even with several threads calling. A failed
    // build stays empty for the life of the process.
    static const QByteArray frame = [] {
        // The third frame of silence: the first ones still carry the encoder's start.
        AudioEncoder e;
        QString error;
        std::vector<AudioPacket> out;
        const std::vector<int16_t> zeros(size_t(Mp2FrameSamples) * 4, 0);
        // Four frames of zeros (4608 samples) give at least three packets when the codec works.
        if (!e.open(Mp2, &error) || !e.encode(zeros.data(), int(zeros.size()), out) || out.size() < 3)
            return QByteArray();
        return out[2].data;
    }();
    return frame;
}

bool AudioEncoder::fillMp2(AVCodecParameters* parameters, QString* error)
{
    // Opened only so fill() can copy an opened context's settings; the destructor closes it on
    // return.
    AudioEncoder e;
    if (!e.open(Mp2, error))
        return false;
    e.fill(parameters);
    return true;
}

AudioEncoder::~AudioEncoder()
{
    close();
}

void AudioEncoder::close()
{
    // These take a pointer to a null pointer and set the fields to null, so close() may run on an
    // encoder that is already closed. open() relies on that by calling it first.
    avcodec_free_context(&m_ctx);
    av_frame_free(&m_frame);
    av_packet_free(&m_packet);
    m_pending.clear();
    m_in = 0;
    m_nextPts = 0;
    m_outPts = 0;
    m_open = false;
}

bool AudioEncoder::open(Kind kind, QString* error)
{
    close();
    m_kind = kind;
    if (kind == Pcm) {
        m_frameSamples = PcmBlock;
        m_open = true;
        return true;
    }
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MP2);
    m_ctx = codec ? avcodec_alloc_context3(codec) : nullptr;
    m_frame = av_frame_alloc();
    m_packet = av_packet_alloc();
    // `error` is written without a check, so callers must pass a valid pointer.
    if (!codec || !m_ctx || !m_frame || !m_packet) {
        *error = codec ? QStringLiteral("out of memory") : QStringLiteral("no MP2 sound encoder");
        close();
        return false;
    }
    m_ctx->sample_rate = Audio::SampleRate;
    m_ctx->sample_fmt = AV_SAMPLE_FMT_S16;
    m_ctx->bit_rate = Mp2BitRate;
    m_ctx->time_base = AVRational{1, Audio::SampleRate};
    av_channel_layout_default(&m_ctx->ch_layout, 1);
    const int r = avcodec_open2(m_ctx, codec, nullptr);
    if (r < 0) {
        char text[AV_ERROR_MAX_STRING_SIZE] = {};
        av_strerror(r, text, sizeof text);
        *error = QStringLiteral("cannot open the MP2 sound encoder: %1").arg(QString::fromLocal8Bit(text));
        close();
        return false;
    }
    // If the codec reports no frame size, the MP2 frame length of 1152 is used.
    m_frameSamples = m_ctx->frame_size > 0 ? m_ctx->frame_size : Mp2FrameSamples;
    m_frame->format = AV_SAMPLE_FMT_S16;
    m_frame->sample_rate = Audio::SampleRate;
    m_frame->nb_samples = m_frameSamples;
    av_channel_layout_default(&m_frame->ch_layout, 1);
    if (av_frame_get_buffer(m_frame, 0) < 0) {
        *error = QStringLiteral("out of memory");
        close();
        return false;
    }
    m_open = true;
    return true;
}

int AudioEncoder::delay() const
{
    return m_ctx ? m_ctx->initial_padding : 0;
}

void AudioEncoder::fill(AVCodecParameters* p) const
{
    if (!m_open)
        return;
    if (m_kind == Mp2) {
        avcodec_parameters_from_context(p, m_ctx);
        return;
    }
    p->codec_type = AVMEDIA_TYPE_AUDIO;
    p->codec_id = AV_CODEC_ID_PCM_S16LE;
    p->sample_rate = Audio::SampleRate;
    av_channel_layout_default(&p->ch_layout, 1);
    p->bits_per_coded_sample = 16;
    p->block_align = 2;
    p->bit_rate = int64_t(Audio::SampleRate) * 16;
}

bool AudioEncoder::encodeFrame(const int16_t* samples, std::vector<AudioPacket>& out)
{
    if (m_kind == Pcm) {
        out.push_back({QByteArray(reinterpret_cast<const char*>(samples), qsizetype(m_frameSamples) * 2), m_nextPts,
                       m_frameSamples});
        m_nextPts += m_frameSamples;
        return true;
    }
    // The codec may still hold a reference to the previous frame's buffer.
    if (av_frame_make_writable(m_frame) < 0)
        return false;
    memcpy(m_frame->data[0], samples, size_t(m_frameSamples) * 2);
    m_frame->pts = m_nextPts;
    m_nextPts += m_frameSamples;
    if (avcodec_send_frame(m_ctx, m_frame) < 0)
        return false;
    return drain(out);
}

bool AudioEncoder::drain(std::vector<AudioPacket>& out)
{
    for (;;) {
        const int r = avcodec_receive_packet(m_ctx, m_packet);
        // EAGAIN means the codec wants more input; EOF comes only after the null frame sent by
        // flush().
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF)
            return true;
        if (r < 0)
            return false;
        // One frame of samples each, in order: the encoder's own time stamps are shifted by its
        // padding, the track's are not.
        out.push_back({QByteArray(reinterpret_cast<const char*>(m_packet->data), m_packet->size), m_outPts, m_frameSamples});
        m_outPts += m_frameSamples;
        av_packet_unref(m_packet);
    }
}

bool AudioEncoder::encode(const int16_t* samples, int count, std::vector<AudioPacket>& out)
{
    // With nothing to encode, the result is just whether the encoder is open.
    if (!m_open || count <= 0)
        return m_open;
    m_in += count;
    m_pending.insert(m_pending.end(), samples, samples + count);
    size_t used = 0;
    bool ok = true;
    // Example: 1000 samples waiting plus 2000 new ones make 3000. Two 1152-sample frames go out,
    // and 696 samples are kept for the next call.
    while (ok && m_pending.size() - used >= size_t(m_frameSamples)) {
        ok = encodeFrame(m_pending.data() + used, out);
        used += size_t(m_frameSamples);
    }
    m_pending.erase(m_pending.begin(), m_pending.begin() + qsizetype(used));
    return ok;
}

bool AudioEncoder::flush(std::vector<AudioPacket>& out, bool nearest)
{
    if (!m_open)
        return false;
    bool ok = true;
    // With `nearest`, fewer than 576 leftover MP2 samples are dropped rather than padded.
    if (nearest && m_kind == Mp2 && m_pending.size() < size_t(m_frameSamples) / 2)
        m_pending.clear();
    if (!m_pending.empty()) {
        if (m_kind == Pcm) {
            // the last block as long as it is
            const int n = int(m_pending.size());
            out.push_back({QByteArray(reinterpret_cast<const char*>(m_pending.data()), qsizetype(n) * 2), m_nextPts, n});
            m_nextPts += n;
        } else {
            // Example: 700 leftover samples get 452 zeros added to make one full frame.
            m_pending.resize(size_t(m_frameSamples), 0);
            ok = encodeFrame(m_pending.data(), out);
        }
        m_pending.clear();
    }
    if (m_kind == Mp2 && ok) {
        // A null frame puts the codec into draining, so drain() runs until EOF. A later encode()
        // fails until open() is called again.
        ok = avcodec_send_frame(m_ctx, nullptr) >= 0 && drain(out);
    }
    return ok;
}
