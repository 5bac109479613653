#include "vistrel/capture/aviwriter.h"

#include "vistrel/capture/audioencoder.h"
#include "vistrel/capture/audiosource.h"
#include "vistrel/capture/videoencoder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
}

AviWriter::~AviWriter()
{
    close();
}

bool AviWriter::fail(const QString& what, int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    m_error = QStringLiteral("%1 %2: %3").arg(what, QDir::toNativeSeparators(m_path), QString::fromLocal8Bit(text));
    return false;
}

void AviWriter::discard()
{
    if (m_ctx) {
        if (m_ctx->pb)
            avio_closep(&m_ctx->pb);
        avformat_free_context(m_ctx);
    }
    m_ctx = nullptr;
    m_stream = nullptr;
    m_audio = nullptr;
    av_packet_free(&m_packet);
}

bool AviWriter::open(const QString& path, const AVCodecContext* encoder, const AVCodecParameters* audio)
{
    close();
    m_path = path;
    m_frames = 0;
    m_lastPts = -1;
    m_error.clear();
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) {
        m_error = QStringLiteral("cannot create the folder %1").arg(QDir::toNativeSeparators(folder));
        return false;
    }
    const QByteArray name = QFile::encodeName(path);
    int r = avformat_alloc_output_context2(&m_ctx, nullptr, "avi", name.constData());
    if (r < 0 || !m_ctx)
        return fail(QStringLiteral("cannot create"), r);
    m_stream = avformat_new_stream(m_ctx, nullptr);
    m_packet = av_packet_alloc();
    if (!m_stream || !m_packet) {
        discard();
        return fail(QStringLiteral("cannot create"), AVERROR(ENOMEM));
    }
    avcodec_parameters_from_context(m_stream->codecpar, encoder);
    m_stream->time_base = encoder->time_base;
    m_stream->avg_frame_rate = encoder->framerate;
    m_timeBaseDen = encoder->time_base.den;
    if (audio && !addAudioStream(audio)) {
        discard();
        return fail(QStringLiteral("cannot create"), AVERROR(ENOMEM));
    }
    r = avio_open(&m_ctx->pb, name.constData(), AVIO_FLAG_WRITE);
    if (r < 0) {
        discard();
        return fail(QStringLiteral("cannot create"), r);
    }
    r = avformat_write_header(m_ctx, nullptr);
    // The header goes to the disk at once: on a full disk no file is made that holds nothing.
    if (r >= 0) {
        avio_flush(m_ctx->pb);
        r = m_ctx->pb->error < 0 ? m_ctx->pb->error : r;
    }
    if (r < 0) {
        discard();
        QFile::remove(path);
        return fail(QStringLiteral("cannot write"), r);
    }
    return true;
}

bool AviWriter::write(const EncodedFrame& frame)
{
    if (!m_ctx)
        return false;
    if (frame.pts <= m_lastPts)
        return true; // never twice in one frame slot
    m_lastPts = frame.pts;
    av_packet_unref(m_packet);
    if (av_new_packet(m_packet, int(frame.data.size())) < 0)
        return fail(QStringLiteral("cannot write"), AVERROR(ENOMEM));
    memcpy(m_packet->data, frame.data.constData(), size_t(frame.data.size()));
    m_packet->stream_index = m_stream->index;
    m_packet->pts = m_packet->dts = av_rescale_q(frame.pts, AVRational{1, m_timeBaseDen}, m_stream->time_base);
    m_packet->duration = av_rescale_q(1, AVRational{1, m_timeBaseDen}, m_stream->time_base);
    if (frame.key)
        m_packet->flags |= AV_PKT_FLAG_KEY;
    const int r = av_write_frame(m_ctx, m_packet);
    if (r < 0)
        return fail(QStringLiteral("cannot write"), r);
    // The file's buffer is written out now and then; a failed write (disk full) shows only there.
    if (m_ctx->pb && m_ctx->pb->error < 0)
        return fail(QStringLiteral("cannot write"), m_ctx->pb->error);
    ++m_frames;
    return true;
}

bool AviWriter::close()
{
    if (!m_ctx)
        return m_error.isEmpty();
    const int r = av_write_trailer(m_ctx);
    const int e = avio_closep(&m_ctx->pb);
    discard();
    if (r < 0)
        return fail(QStringLiteral("cannot finish"), r);
    if (e < 0)
        return fail(QStringLiteral("cannot finish"), e);
    return true;
}

bool AviWriter::addAudioStream(const AVCodecParameters* audio)
{
    m_audio = avformat_new_stream(m_ctx, nullptr);
    if (!m_audio || avcodec_parameters_copy(m_audio->codecpar, audio) < 0)
        return false;
    m_audio->time_base = AVRational{1, Audio::SampleRate};
    m_lastAudioPts = -1;
    return true;
}

bool AviWriter::writeAudio(const AudioPacket& packet)
{
    if (!m_ctx || !m_audio)
        return false;
    if (packet.pts <= m_lastAudioPts || packet.data.isEmpty())
        return true;
    m_lastAudioPts = packet.pts;
    av_packet_unref(m_packet);
    if (av_new_packet(m_packet, int(packet.data.size())) < 0)
        return fail(QStringLiteral("cannot write"), AVERROR(ENOMEM));
    memcpy(m_packet->data, packet.data.constData(), size_t(packet.data.size()));
    m_packet->stream_index = m_audio->index;
    const AVRational samples{1, Audio::SampleRate};
    m_packet->pts = m_packet->dts = av_rescale_q(packet.pts, samples, m_audio->time_base);
    m_packet->duration = av_rescale_q(packet.samples, samples, m_audio->time_base);
    m_packet->flags |= AV_PKT_FLAG_KEY;
    const int r = av_write_frame(m_ctx, m_packet);
    if (r < 0)
        return fail(QStringLiteral("cannot write"), r);
    if (m_ctx->pb && m_ctx->pb->error < 0)
        return fail(QStringLiteral("cannot write"), m_ctx->pb->error);
    return true;
}
