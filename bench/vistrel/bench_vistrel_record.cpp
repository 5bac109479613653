// Recording and forwarding cost: four synthetic channels at 25 pictures a second, each recorded
// to an AVI file and forwarded to one network viewer, against compressing the same pictures
// with libavcodec alone (the same encoder settings, no capture, file or network).
//   bench_vistrel_record [seconds] [width] [height]
#include "vistrel/capture/capturecard.h"
#include "vistrel/capture/syntheticsource.h"
#include "vistrel/capture/videoencoder.h"
#include "vistrel/transmit/mediatransmit.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <cstring>
#include <ctime>
#include <sys/resource.h>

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

CaptureParams params(QSize size)
{
    CaptureParams p; // the channel defaults: VBR quality 7, key frame every 250
    p.size = size;
    p.frameRate = 25;
    p.captureMode = 2;
    p.mpegMode = 2;
    return p;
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

    // 1. The whole path: capture, compress, record, forward.
    MediaTransmit tx(0);
    if (!tx.loadLibrary()) {
        out << tx.errorString() << "\n";
        return 1;
    }
    tx.regNotifier([&](quintptr, int, int ch, int, const char*, int, char* format, int* formatLength) -> uint8_t {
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
        card.regVidMpegCallBack(c, [&tx](int ch, const char* d, int n, int key) { tx.writeVideo(ch, d, n, key); });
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
    auto run = [&](double s) {
        QEventLoop loop;
        QTimer::singleShot(int(s * 1000), Qt::PreciseTimer, &loop, &QEventLoop::quit);
        loop.exec();
    };
    run(1.0); // settle
    qint64 frames0 = 0;
    for (int c = 0; c < 4; ++c)
        frames0 += card.recordingStatus(c).framesEncoded;
    const double cpu0 = processCpu();
    QElapsedTimer wall;
    wall.start();
    run(seconds);
    const double cpu = processCpu() - cpu0;
    const double elapsed = wall.elapsed() / 1000.0;
    qint64 frames = -frames0;
    for (int c = 0; c < 4; ++c) {
        frames += card.recordingStatus(c).framesEncoded;
        card.stopVideoCapture(c);
    }
    card.uninitSdk();
    tx.freeLibrary();
    const double videoSeconds = double(frames) / p.frameRate;

    // 2. The baseline: the same number of pictures from the same source, compressed with
    //    libavcodec alone on one thread; the source's own drawing measured apart.
    SyntheticSource source(0);
    std::vector<QImage> pictures;
    double draw0 = 0;
    for (int i = 0; i < 60; ++i) {
        if (i == 10)
            draw0 = threadCpu(); // after the first pictures (fonts loaded)
        QImage f;
        while (!source.nextFrame(f, 100)) {
        }
        if (i >= 10)
            pictures.push_back(f);
    }
    const double drawPerFrame = (threadCpu() - draw0) / 50;
    VideoEncoder enc;
    enc.open(VideoEncoder::settingsFor(p, 25));
    std::vector<EncodedFrame> sink;
    const double enc0 = threadCpu();
    for (qint64 i = 0; i < frames; ++i) {
        enc.encode(pictures[size_t(i % 50)], i, sink);
        sink.clear();
    }
    const double encodeCpu = threadCpu() - enc0;

    const double perVideoSecond = cpu / videoSeconds;
    const double basePerVideoSecond = encodeCpu / videoSeconds;
    out << QStringLiteral("4 synthetic channels, 704x576 pictures at 25/s, recorded and forwarded as %1x%2 MPEG-4 (q7, key every 250), %3 s:\n")
               .arg(size.width()).arg(size.height()).arg(elapsed, 0, 'f', 1);
    out << QStringLiteral("  frames compressed: %1 (%2 per channel and second); bytes to the 4 viewers: %3 KiB\n")
               .arg(frames).arg(frames / elapsed / 4, 0, 'f', 1).arg(received / 1024);
    out << QStringLiteral("  whole path: %1 s processor time per second of video (%2 of one core for the 4 channels)\n")
               .arg(perVideoSecond, 0, 'f', 4).arg(cpu / elapsed, 0, 'f', 3);
    out << QStringLiteral("  libavcodec alone (scaling + compressing the same pictures): %1 s per second of video\n")
               .arg(basePerVideoSecond, 0, 'f', 4);
    out << QStringLiteral("  ratio whole path / libavcodec alone: %1\n").arg(perVideoSecond / basePerVideoSecond, 0, 'f', 2);
    out << QStringLiteral("  (of which drawing the synthetic test pattern: about %1 s per second of video)\n")
               .arg(drawPerFrame * p.frameRate, 0, 'f', 4);
    return 0;
}
