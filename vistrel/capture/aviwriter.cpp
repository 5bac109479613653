#include "vistrel/capture/aviwriter.h"

#include "vistrel/capture/audioencoder.h"
#include "vistrel/capture/audiosource.h"
#include "vistrel/capture/videoencoder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
}

namespace {
// Room the index needs per packet (idx1 and OpenDML entries together), and for the trailer and
// the list headers of a new RIFF part.
constexpr qint64 IndexBytesPerPacket = 32;
constexpr qint64 TrailerBytes = 64 * 1024;
// Room is held ahead in steps of this size, so that most frames need no call.
constexpr qint64 HoldStep = 1024 * 1024;

qint64 fileLength(int fd)
{
    struct stat st {};
    return fd >= 0 && ::fstat(fd, &st) == 0 ? qint64(st.st_size) : -1;
}

// Whether the file holds everything written to `pb` (a write cut short is not an error to it).
bool allOnDisk(int fd, AVIOContext* pb)
{
    const qint64 length = fileLength(fd);
    return length < 0 || length >= avio_tell(pb);
}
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

void AviWriter::releaseFile(qint64 size)
{
    if (m_fd < 0)
        return;
    // Cutting to the length the file has gives back the room held beyond it.
    const qint64 to = size >= 0 ? size : fileLength(m_fd);
    if (to >= 0)
        (void)::ftruncate(m_fd, off_t(to));
    ::close(m_fd);
    m_fd = -1;
}

bool AviWriter::open(const QString& path, const AVCodecContext* encoder, const AVCodecParameters* audio)
{
    close();
    m_path = path;
    m_frames = 0;
    m_packets = 0;
    m_lastPts = -1;
    m_heldTo = 0;
    m_holdsRoom = true;
    m_wholeEnd = 0;
    m_cut = false;
    m_writeFailed = false;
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
    m_fd = ::open(name.constData(), O_WRONLY | O_CLOEXEC);
    r = avformat_write_header(m_ctx, nullptr);
    // The header goes to the disk at once: on a full disk no file is made that holds nothing.
    if (r >= 0) {
        avio_flush(m_ctx->pb);
        r = m_ctx->pb->error < 0 ? m_ctx->pb->error : r;
    }
    if (r >= 0 && !allOnDisk(m_fd, m_ctx->pb))
        r = AVERROR(ENOSPC);
    if (r >= 0 && !holdRoom(0))
        r = AVERROR(ENOSPC);
    if (r < 0) {
        discard();
        releaseFile(0);
        QFile::remove(path);
        return fail(QStringLiteral("cannot write"), r);
    }
    m_wholeEnd = avio_tell(m_ctx->pb);
    return true;
}

bool AviWriter::holdRoom(qint64 bytes)
{
    if (!m_holdsRoom || m_fd < 0)
        return true;
    const qint64 need = avio_tell(m_ctx->pb) + bytes + (m_packets + 1) * IndexBytesPerPacket + TrailerBytes;
    if (need <= m_heldTo)
        return true;
    // A step ahead when the disk has it, else just what is needed.
    for (const qint64 to : {need + HoldStep, need}) {
        if (::fallocate(m_fd, FALLOC_FL_KEEP_SIZE, off_t(m_heldTo), off_t(to - m_heldTo)) == 0) {
            m_heldTo = to;
            return true;
        }
        if (errno != ENOSPC && errno != EDQUOT && errno != EFBIG) {
            m_holdsRoom = false; // not on this file system: every frame is checked on the disk instead
            return true;
        }
    }
    return false;
}

bool AviWriter::writePacket(bool whole)
{
    if (!holdRoom(m_packet->size)) {
        m_cut = true;
        return fail(QStringLiteral("cannot write"), AVERROR(ENOSPC));
    }
    const int r = av_write_frame(m_ctx, m_packet);
    ++m_packets;
    if (!whole && r >= 0)
        return true; // on the disk with the next whole frame
    // The frame goes to the disk whole before the next one, so that a write that fails anyway
    // (the file system held no room) can be cut back to the frame before it. A short write
    // counts as failed.
    int e = r;
    if (e >= 0) {
        avio_flush(m_ctx->pb);
        e = m_ctx->pb->error;
        if (e >= 0 && !allOnDisk(m_fd, m_ctx->pb))
            e = AVERROR(ENOSPC);
    }
    if (e < 0) {
        m_cut = true;
        m_writeFailed = true;
        return fail(QStringLiteral("cannot write"), e);
    }
    m_wholeEnd = avio_tell(m_ctx->pb);
    return true;
}

bool AviWriter::write(const EncodedFrame& frame)
{
    if (!m_ctx || m_cut)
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
    if (!writePacket())
        return false;
    ++m_frames;
    return true;
}

bool AviWriter::close()
{
    if (!m_ctx)
        return m_error.isEmpty();
    if (m_writeFailed) {
        // The muxer's index names a frame the file lacks: no index is written, and what failed
        // goes, so that the file ends with its last whole frame.
        discard();
        releaseFile(m_wholeEnd);
        return false;
    }
    const int r = av_write_trailer(m_ctx);
    const int e = avio_closep(&m_ctx->pb);
    discard();
    if (r < 0 || e < 0) {
        releaseFile(m_wholeEnd);
        return fail(QStringLiteral("cannot finish"), r < 0 ? r : e);
    }
    releaseFile(-1);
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
    if (!m_ctx || !m_audio || m_cut)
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
    // Room is held for it and its index; it goes to the disk with the next picture (or the
    // close), whose check covers it: a write a frame of sound takes is saved.
    return writePacket(false);
}
