// Recording and forwarding cost: four synthetic channels (YUYV pictures, as a camera gives them)
// at 25 pictures a second, each recorded to an AVI file and forwarded to one network viewer,
// against the same pictures taken from the same source and compressed with libavcodec alone.
// Both sides pay the source's own cost. Printed per frame: source, convert, encode, AVI mux,
// transport-stream mux, sending; and the processor load of four 704 x 576 channels at 25
// pictures a second that nobody watches or records, with and without the compress-on-demand.
//   bench_vistrel_record [seconds] [width] [height]
#include "vistrel/capture/aviwriter.h"
#include "vistrel/capture/capturecard.h"
#include "vistrel/capture/syntheticsource.h"
#include "vistrel/capture/videoencoder.h"
#include "vistrel/transmit/framequeue.h"
#include "vistrel/transmit/mediatransmit.h"
#include "vistrel/transmit/tsmuxer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <cstring>
#include <ctime>
#include <sys/resource.h>
#include <unistd.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libswscale/swscale.h>
}

namespace {
double processCpu()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double threadCpu()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// The processor seconds of this process's threads called `name` (/proc, clock ticks).
double namedThreadCpu(const QString& name)
{
    double total = 0;
    const long hz = sysconf(_SC_CLK_TCK);
    for (const QString& tid : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(tid));
        if (!comm.open(QIODevice::ReadOnly) || QString::fromLatin1(comm.readAll()).trimmed() != name)
            continue;
        QFile stat(QStringLiteral("/proc/self/task/%1/stat").arg(tid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray s = stat.readAll();
        const QList<QByteArray> f = s.mid(s.lastIndexOf(')') + 2).split(' ');
        total += double(f.value(11).toLongLong() + f.value(12).toLongLong()) / double(hz);
    }
    return total;
}

CaptureParams params(QSize size)
{
    CaptureParams p; // the channel defaults: VBR quality 7, key frame every 250
    p.size = size;
    p.frameRate = 25;
    p.captureMode = 2;
    p.mpegMode = 2;
    return p;
}

void run(double seconds)
{
    QEventLoop loop;
    QTimer::singleShot(int(seconds * 1000), Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

// Four synthetic channels in plain capture (no file, frames to the forwarding layer) that
// nobody watches; `onDemand`: compressed only while watched. Processor share of one core.
double idleLoad(QSize size, double seconds, bool onDemand)
{
    MediaTransmit tx(0);
    tx.loadLibrary();
    CaptureCard card(std::make_unique<SyntheticBackend>());
    card.initSdk(CaptureCard::Vga);
    for (int c = 0; c < 4; ++c) {
        card.openDevice(c);
        card.regVidMpegPacketCallBack(c, [&tx](int ch, const CompressedFrame& f) {
            tx.writeVideo(ch, f.data, f.length, f.key ? 1 : 0, f.ticks90k);
        });
        if (onDemand)
            card.regVidStreamDemand(c, [&tx](int ch) { return tx.streamDemand(ch); });
        card.setVidCapSize(c, size.width(), size.height());
        card.setVidCapFrameRate(c, 25, 0);
        card.startVideoCapture(c, 2, 1, QStringLiteral("NULL.avi"));
    }
    run(1.0);
    const double cpu0 = processCpu();
    QElapsedTimer wall;
    wall.start();
    run(seconds);
    const double load = (processCpu() - cpu0) / (wall.elapsed() / 1000.0);
    card.uninitSdk();
    tx.freeLibrary();
    return load;
}
}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const double seconds = argc > 1 ? QString::fromLatin1(argv[1]).toDouble() : 10.0;
    const QSize size(argc > 2 ? QString::fromLatin1(argv[2]).toInt() : 352, argc > 3 ? QString::fromLatin1(argv[3]).toInt() : 288);
    QTextStream out(stdout);
    QTemporaryDir dir;

    // 1. The whole path: capture, convert, compress, record, forward.
    MediaTransmit tx(0);
    if (!tx.loadLibrary()) {
        out << tx.errorString() << "\n";
        return 1;
    }
    tx.regNotifier([&](quintptr, const QString&, int, int ch, int, const char*, int, char* format, int* formatLength) -> uint8_t {
        if (ch < 0 || ch >= 4)
            return 2;
        const int32_t v[3] = {size.width(), size.height(), 1};
        std::memcpy(format, v, sizeof v);
        *formatLength = 12;
        return 0;
    });
    CaptureCard card(std::make_unique<SyntheticBackend>());
    card.initSdk(CaptureCard::Vga);
    const CaptureParams p = params(size);
    for (int c = 0; c < 4; ++c) {
        card.openDevice(c);
        card.regVidMpegPacketCallBack(c, [&tx](int ch, const CompressedFrame& f) {
            tx.writeVideo(ch, f.data, f.length, f.key ? 1 : 0, f.ticks90k);
        });
        card.regVidStreamDemand(c, [&tx](int ch) { return tx.streamDemand(ch); });
        card.setVidCapSize(c, size.width(), size.height());
        card.setVidCapFrameRate(c, p.frameRate, 0);
        card.startVideoCapture(c, p.captureMode, p.mpegMode, dir.filePath(QStringLiteral("Media/%1.avi").arg(c)));
    }
    qint64 received = 0;
    std::vector<std::unique_ptr<QTcpSocket>> viewers;
    for (int c = 0; c < 4; ++c) {
        auto s = std::make_unique<QTcpSocket>();
        QTcpSocket* raw = s.get();
        QObject::connect(raw, &QTcpSocket::readyRead, [raw, &received] { received += raw->readAll().size(); });
        raw->connectToHost(QHostAddress::LocalHost, tx.port());
        raw->waitForConnected(5000);
        raw->write(QStringLiteral("GET /channel/%1 HTTP/1.1\r\n\r\n").arg(c + 1).toLatin1());
        viewers.push_back(std::move(s));
    }
    run(1.0); // settle
    qint64 frames0 = 0;
    for (int c = 0; c < 4; ++c)
        frames0 += card.recordingStatus(c).framesEncoded;
    const double cpu0 = processCpu();
    const double forward0 = namedThreadCpu(QStringLiteral("forwarding"));
    QElapsedTimer wall;
    wall.start();
    run(seconds);
    const double cpu = processCpu() - cpu0;
    const double forwardCpu = namedThreadCpu(QStringLiteral("forwarding")) - forward0;
    const double elapsed = wall.elapsed() / 1000.0;
    qint64 frames = -frames0;
    for (int c = 0; c < 4; ++c) {
        frames += card.recordingStatus(c).framesEncoded;
        card.stopVideoCapture(c);
    }
    card.uninitSdk();
    tx.freeLibrary();
    viewers.clear();

    // 2. The baselines on one thread, from the same source: its pictures (their cost measured),
    //    converted straight to the encoder's 4:2:0 at the capture size, then compressed.
    SyntheticSource source(0);
    std::vector<VideoFrame> pictures;
    double source0 = 0;
    for (int i = 0; i < 60; ++i) {
        if (i == 10)
            source0 = threadCpu(); // after the first pictures (fonts loaded)
        VideoFrame f;
        while (!source.nextVideoFrame(f, 100)) {
        }
        if (i >= 10)
            pictures.push_back(f);
    }
    const double sourcePerFrame = (threadCpu() - source0) / 50;
    const VideoEncoder::Settings settings = VideoEncoder::settingsFor(p, 25);
    // Converting alone.
    AVFrame* yuv = av_frame_alloc();
    yuv->format = AV_PIX_FMT_YUV420P;
    yuv->width = settings.size.width();
    yuv->height = settings.size.height();
    av_frame_get_buffer(yuv, 0);
    SwsContext* sws = nullptr;
    const double convert0 = threadCpu();
    for (qint64 i = 0; i < frames; ++i) {
        const VideoFrame& f = pictures[size_t(i % 50)];
        sws = sws_getCachedContext(sws, f.size().width(), f.size().height(), AVPixelFormat(f.avFormat()), yuv->width,
                                   yuv->height, AV_PIX_FMT_YUV420P, SWS_FAST_BILINEAR, nullptr, nullptr, nullptr);
        const uint8_t* src[4];
        int stride[4];
        f.planes(src, stride);
        sws_scale(sws, src, stride, 0, f.size().height(), yuv->data, yuv->linesize);
    }
    const double convertPerFrame = (threadCpu() - convert0) / double(frames);
    sws_freeContext(sws);
    av_frame_free(&yuv);
    // Converting and compressing with libavcodec.
    VideoEncoder enc;
    enc.open(settings);
    std::vector<EncodedFrame> encoded;
    std::vector<EncodedFrame> sink;
    const double enc0 = threadCpu();
    for (qint64 i = 0; i < frames; ++i) {
        enc.encode(pictures[size_t(i % 50)], i, sink);
        if (encoded.size() < 250)
            encoded.insert(encoded.end(), sink.begin(), sink.end());
        sink.clear();
    }
    const double encodePerFrame = (threadCpu() - enc0) / double(frames) - convertPerFrame;
    // Muxing the compressed frames: into an AVI file, into a transport stream.
    AviWriter avi;
    avi.open(dir.filePath(QStringLiteral("mux.avi")), enc.context());
    TsMuxer ts;
    QString error;
    ts.open(settings.size.width(), settings.size.height(), AV_CODEC_ID_MPEG4, &error);
    const int muxRounds = 20;
    const double avi0 = threadCpu();
    for (int r = 0; r < muxRounds; ++r)
        for (size_t i = 0; i < encoded.size(); ++i) {
            EncodedFrame f = encoded[i];
            f.pts = qint64(r) * qint64(encoded.size()) + qint64(i);
            avi.write(f);
        }
    const double aviPerFrame = (threadCpu() - avi0) / double(muxRounds * encoded.size());
    avi.close();
    const double ts0 = threadCpu();
    qint64 tsBytes = 0;
    for (int r = 0; r < muxRounds; ++r)
        for (size_t i = 0; i < encoded.size(); ++i) {
            ForwardFrame f;
            f.data = encoded[i].data;
            f.key = encoded[i].key;
            f.ticks90k = (qint64(r) * qint64(encoded.size()) + qint64(i)) * 3600;
            tsBytes += ts.write(f).size();
        }
    const double tsPerFrame = (threadCpu() - ts0) / double(muxRounds * encoded.size());
    const double sendPerFrame = qMax(0.0, forwardCpu / double(frames) - tsPerFrame);

    const double pathPerFrame = cpu / double(frames);
    const double encodeAlone = sourcePerFrame + convertPerFrame + encodePerFrame;
    const double convertOnly = sourcePerFrame + convertPerFrame;
    auto ms = [](double s) { return QString::number(s * 1000.0, 'f', 3); };
    out << QStringLiteral("4 synthetic channels, 704x576 YUYV pictures at 25/s, recorded and forwarded as %1x%2 MPEG-4 (q7, key every 250), %3 s:\n")
               .arg(size.width()).arg(size.height()).arg(elapsed, 0, 'f', 1);
    out << QStringLiteral("  frames compressed: %1 (%2 per channel and second); bytes to the 4 viewers: %3 KiB\n")
               .arg(frames).arg(frames / elapsed / 4, 0, 'f', 1).arg(received / 1024);
    out << QStringLiteral("  per frame, ms of processor time:\n");
    out << QStringLiteral("    source (the synthetic camera)  %1\n").arg(ms(sourcePerFrame));
    out << QStringLiteral("    convert (YUYV to 4:2:0, scaled) %1\n").arg(ms(convertPerFrame));
    out << QStringLiteral("    encode (libavcodec MPEG-4)     %1\n").arg(ms(encodePerFrame));
    out << QStringLiteral("    mux into the AVI file          %1\n").arg(ms(aviPerFrame));
    out << QStringLiteral("    mux into a transport stream    %1\n").arg(ms(tsPerFrame));
    out << QStringLiteral("    send (forwarding thread, beyond muxing) %1\n").arg(ms(sendPerFrame));
    out << QStringLiteral("  whole path: %1 ms a frame (%2 of one core for the 4 channels)\n")
               .arg(ms(pathPerFrame)).arg(cpu / elapsed, 0, 'f', 3);
    out << QStringLiteral("  baseline capture + convert only: %1 ms a frame\n").arg(ms(convertOnly));
    out << QStringLiteral("  baseline libavcodec alone (capture + convert + encode): %1 ms a frame\n").arg(ms(encodeAlone));
    out << QStringLiteral("  ratio whole path / libavcodec alone: %1 (goal <= 1.2)\n").arg(pathPerFrame / encodeAlone, 0, 'f', 2);
    out << QStringLiteral("  ratio whole path / capture + convert only: %1\n").arg(pathPerFrame / convertOnly, 0, 'f', 2);

    const QSize full(704, 576);
    const double idleOnDemand = idleLoad(full, seconds, true);
    const double idleAlways = idleLoad(full, seconds, false);
    out << QStringLiteral("4 channels 704x576 at 25/s, nobody watching or recording, %1 s each:\n").arg(seconds, 0, 'f', 1);
    out << QStringLiteral("  compressed only while watched: %1 of one core\n").arg(idleOnDemand, 0, 'f', 3);
    out << QStringLiteral("  compressed all the time:       %1 of one core\n").arg(idleAlways, 0, 'f', 3);
    return 0;
}
