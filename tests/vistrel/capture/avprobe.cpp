/*
 * Inspects media files for tests by running ffprobe and ffmpeg as child processes and parsing
 * their JSON or plain-text output, and decodes raw MPEG-4 frames in process with libavcodec and
 * libswscale. Every child process is started fresh and given up to 60 s. Failures come back as an
 * error string, an empty result or -1, not as exceptions. media gathers a file's audio as mono 32
 * kHz 16-bit samples and its video as one mean brightness per frame, and firstLoudSample,
 * firstBrightFrame and toneHz then search those lists.
 */
#include "avprobe.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libswscale/swscale.h>
}

// Returns the packet positions whose key flag is set; flags [true, false, true] give [0, 2].
QList<int> AvProbe::Stream::keyIndexes() const
{
    QList<int> out;
    for (int i = 0; i < keyFlags.size(); ++i)
        if (keyFlags[i])
            out << i;
    return out;
}

AvProbe::Stream AvProbe::probe(const QString& path, int packets)
{
    Stream s;
    QProcess p;
    QStringList limit;
    // With packets > 0, ffprobe reads only that many packets from the start (read interval "%+#N")
    // and analyses for 500000 µs, that is 0.5 s; 0 or less reads the whole file.
    if (packets > 0)
        limit << QStringLiteral("-analyzeduration") << QStringLiteral("500000") << QStringLiteral("-read_intervals")
              << QStringLiteral("%+#%1").arg(packets);
    // Asks for the first video stream only, with codec, tag, size, per-packet flags and dts, and
    // the container name, as JSON.
    p.start(QStringLiteral("ffprobe"),
            limit + QStringList{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"), QStringLiteral("v:0"),
             QStringLiteral("-show_entries"), QStringLiteral("stream=codec_name,codec_tag_string,width,height:packet=flags,dts:format=format_name"),
             QStringLiteral("-of"), QStringLiteral("json"), path});
    // On a timeout or a non-zero exit, only error is filled and the other fields keep their
    // defaults.
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        s.error = QStringLiteral("ffprobe failed: ") + QString::fromLocal8Bit(p.readAllStandardError());
        return s;
    }
    const QJsonObject root = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    // Missing keys give empty strings and zeros through the Qt JSON defaults, not errors.
    const QJsonObject stream = root.value(QStringLiteral("streams")).toArray().at(0).toObject();
    s.codec = stream.value(QStringLiteral("codec_name")).toString();
    s.tag = stream.value(QStringLiteral("codec_tag_string")).toString();
    s.size = QSize(stream.value(QStringLiteral("width")).toInt(), stream.value(QStringLiteral("height")).toInt());
    s.container = root.value(QStringLiteral("format")).toObject().value(QStringLiteral("format_name")).toString();
    for (const QJsonValue& v : root.value(QStringLiteral("packets")).toArray()) {
        const QJsonObject packet = v.toObject();
        // keyFlags and dts are appended together, one entry per packet, so equal indexes describe
        // the same packet.
        s.keyFlags << packet.value(QStringLiteral("flags")).toString().contains(QLatin1Char('K'));
        s.dts << packet.value(QStringLiteral("dts")).toVariant().toLongLong();
    }
    return s;
}

int AvProbe::decodedPictures(const QString& path)
{
    QProcess p;
    // -count_frames makes ffprobe decode the whole stream; with keys and wrappers off, the output
    // is the bare frame count.
    p.start(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"),
                                        QStringLiteral("v:0"), QStringLiteral("-count_frames"), QStringLiteral("-show_entries"),
                                        QStringLiteral("stream=nb_read_frames"), QStringLiteral("-of"),
                                        QStringLiteral("default=noprint_wrappers=1:nokey=1"), path});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        qWarning("ffprobe: %s", p.readAllStandardError().constData());
        return -1;
    }
    bool ok = false;
    // A transport stream lists its stream twice (once under its program): the first line counts.
    const QByteArray out = p.readAllStandardOutput();
    // Returns -1 when the first line is not a number.
    const int n = QString::fromLatin1(out).section(QLatin1Char('\n'), 0, 0).trimmed().toInt(&ok);
    if (!ok)
        qWarning("ffprobe: %s", out.constData());
    return ok ? n : -1;
}

double AvProbe::duration(const QString& path)
{
    QProcess p;
    // Reports the container duration in seconds, or -1 on failure or output that does not parse.
    p.start(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                                        QStringLiteral("format=duration"), QStringLiteral("-of"),
                                        QStringLiteral("default=noprint_wrappers=1:nokey=1"), path});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return -1;
    bool ok = false;
    const double d = QString::fromLatin1(p.readAllStandardOutput()).trimmed().toDouble(&ok);
    return ok ? d : -1;
}

QString AvProbe::decodeErrors(const QString& path)
{
    QProcess p;
    // Decodes the whole input into the null muxer. -nostdin keeps ffmpeg from reading the
    // terminal, and -v error leaves only real errors on stderr.
    p.start(QStringLiteral("ffmpeg"), {QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), path,
                                       QStringLiteral("-f"), QStringLiteral("null"), QStringLiteral("-")});
    if (!p.waitForFinished(60000))
        return QStringLiteral("ffmpeg did not finish");
    const QString said = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
    // The result is empty for a clean decode and ffmpeg's own complaint otherwise; a silent
    // failure is reported by its exit code.
    if (p.exitCode() != 0 && said.isEmpty())
        return QStringLiteral("ffmpeg exit code %1").arg(p.exitCode());
    return said;
}

// Gives the size of each decoded picture, in the order the decoder returns them.
QList<QSize> AvProbe::decodeMpeg4(const QList<QByteArray>& frames)
{
    QList<QSize> sizes;
    for (const QImage& picture : decodeMpeg4Pictures(frames))
        sizes << picture.size();
    return sizes;
}

// Each buffer is sent as one packet, and every decoded picture becomes a 32-bit QImage. If
// allocation or opening the decoder fails, the list stays empty, and the cleanup below runs in
// every case.
QList<QImage> AvProbe::decodeMpeg4Pictures(const QList<QByteArray>& frames)
{
    QList<QImage> pictures;
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_MPEG4);
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    AVPacket* pkt = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    SwsContext* sws = nullptr;
    if (ctx && pkt && frame && avcodec_open2(ctx, codec, nullptr) == 0) {
        // Pulls every picture the decoder has ready; the loop stops as soon as
        // avcodec_receive_frame reports that it needs more input or has reached the end.
        auto drain = [&] {
            while (avcodec_receive_frame(ctx, frame) == 0) {
                QImage rgb(frame->width, frame->height, QImage::Format_RGB32);
                // The cached context is reused while size and pixel format stay the same. BGRA
                // bytes match Format_RGB32's memory layout on little-endian machines, and source
                // and target sizes are equal, so SWS_POINT only converts colour.
                sws = sws_getCachedContext(sws, frame->width, frame->height, AVPixelFormat(frame->format), frame->width,
                                           frame->height, AV_PIX_FMT_BGRA, SWS_POINT, nullptr, nullptr, nullptr);
                uint8_t* dst[4] = {rgb.bits(), nullptr, nullptr, nullptr};
                const int dstStride[4] = {int(rgb.bytesPerLine()), 0, 0, 0};
                if (sws)
                    sws_scale(sws, frame->data, frame->linesize, 0, frame->height, dst, dstStride);
                pictures << rgb;
            }
        };
        for (const QByteArray& f : frames) {
            // av_new_packet gives the packet its own padded buffer, which the decoder requires, so
            // the bytes are copied in; a packet the decoder rejects yields no pictures.
            av_new_packet(pkt, int(f.size()));
            memcpy(pkt->data, f.constData(), size_t(f.size()));
            if (avcodec_send_packet(ctx, pkt) == 0)
                drain();
            av_packet_unref(pkt);
        }
        // A null packet tells the decoder the stream has ended, so the last drain collects frames
        // it was still holding back.
        avcodec_send_packet(ctx, nullptr);
        drain();
    }
    // Each free function accepts null, so this cleanup also covers a partial allocation failure.
    sws_freeContext(sws);
    av_frame_free(&frame);
    av_packet_free(&pkt);
    avcodec_free_context(&ctx);
    return pictures;
}

namespace {
// Returns stdout on success. On a timeout or a non-zero exit it writes a message to *error, which
// must not be null, and returns an empty array.
QByteArray run(const QString& program, const QStringList& args, QString* error)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        *error = program + QStringLiteral(" failed: ") + QString::fromLocal8Bit(p.readAllStandardError());
        return {};
    }
    return p.readAllStandardOutput();
}
}

// Records the start time of the first video and first audio stream and lists every audio stream.
// It then extracts the first audio stream as samples and the first video stream as per-frame
// brightness at fps frames a second.
AvProbe::Media AvProbe::media(const QString& path, int fps)
{
    Media m;
    m.fps = fps;
    const QByteArray json = run(QStringLiteral("ffprobe"),
                                {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                                 QStringLiteral("stream=codec_type,codec_name,sample_rate,channels,start_time"), QStringLiteral("-of"),
                                 QStringLiteral("json"), path},
                                &m.error);
    if (!m.error.isEmpty())
        return m;
    bool videoSeen = false;
    for (const QJsonValue& v : QJsonDocument::fromJson(json).object().value(QStringLiteral("streams")).toArray()) {
        const QJsonObject st = v.toObject();
        // ffprobe writes start_time as a JSON string, so it is parsed from text; a missing value
        // gives 0.
        const double start = st.value(QStringLiteral("start_time")).toString().toDouble();
        const QString type = st.value(QStringLiteral("codec_type")).toString();
        if (type == QLatin1String("video") && !videoSeen)
            m.videoStart = start;
        videoSeen = videoSeen || type == QLatin1String("video");
        if (type == QLatin1String("audio") && m.audio.isEmpty())
            m.audioStart = start;
        if (type == QLatin1String("audio"))
            m.audio << AudioStream{st.value(QStringLiteral("codec_name")).toString(),
                                   st.value(QStringLiteral("sample_rate")).toString().toInt(),
                                   st.value(QStringLiteral("channels")).toInt()};
    }
    if (!m.audio.isEmpty()) {
        // Mixes down to one channel at 32000 Hz, signed 16-bit little-endian, 2 bytes per sample;
        // an odd trailing byte is dropped by the division.
        const QByteArray pcm = run(QStringLiteral("ffmpeg"),
                                   {QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), path,
                                    QStringLiteral("-map"), QStringLiteral("0:a:0"), QStringLiteral("-ac"), QStringLiteral("1"),
                                    QStringLiteral("-ar"), QStringLiteral("32000"), QStringLiteral("-f"), QStringLiteral("s16le"),
                                    QStringLiteral("-")},
                                   &m.error);
        m.samples.resize(pcm.size() / 2);
        memcpy(m.samples.data(), pcm.constData(), size_t(m.samples.size()) * 2);
    }
    // Constant frame rate at fps, each frame shrunk to 8×8 grey, so every frame is exactly 64
    // bytes of luma.
    const QByteArray luma = run(QStringLiteral("ffmpeg"),
                                {QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), path,
                                 QStringLiteral("-map"), QStringLiteral("0:v:0"), QStringLiteral("-fps_mode"), QStringLiteral("cfr"),
                                 QStringLiteral("-r"), QString::number(fps), QStringLiteral("-vf"),
                                 QStringLiteral("scale=8:8,format=gray"), QStringLiteral("-f"), QStringLiteral("rawvideo"),
                                 QStringLiteral("-")},
                                &m.error);
    // Integer mean of each 64-byte frame, for example 64 bytes of 200 give 200; a trailing partial
    // frame is ignored.
    for (qsizetype at = 0; at + 64 <= luma.size(); at += 64) {
        int sum = 0;
        for (int i = 0; i < 64; ++i)
            sum += uchar(luma[at + i]);
        m.brightness << sum / 64;
    }
    return m;
}

// Index of the first sample whose magnitude reaches level, or -1; dividing the index by 32000
// gives seconds.
int AvProbe::Media::firstLoudSample(int level) const
{
    for (int i = 0; i < samples.size(); ++i)
        if (qAbs(int(samples[i])) >= level)
            return i;
    return -1;
}

// Index of the first frame whose mean luma reaches the threshold, or -1; dividing the index by fps
// gives seconds.
int AvProbe::Media::firstBrightFrame(int luma) const
{
    for (int i = 0; i < brightness.size(); ++i)
        if (brightness[i] >= luma)
            return i;
    return -1;
}

// Estimates the frequency from sign changes in [from, to), two per period. A 1000 Hz tone over
// 3200 samples (0.1 s) gives about 200 crossings, and 200 / 2 × 32000 / 3200 = 1000. Both bounds
// are clamped to the samples, and an empty range returns 0.
double AvProbe::Media::toneHz(int from, int to) const
{
    from = qBound(0, from, int(samples.size()));
    to = qBound(from, to, int(samples.size()));
    int crossings = 0;
    for (int i = from + 1; i < to; ++i)
        if ((samples[i - 1] < 0) != (samples[i] < 0))
            ++crossings;
    return to > from ? crossings / 2.0 * 32000.0 / (to - from) : 0;
}
