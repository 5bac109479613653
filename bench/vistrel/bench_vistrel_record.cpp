// Recording and forwarding cost: four channels at 25 pictures a second, each recorded to an AVI
// file and forwarded to one network viewer, against libavcodec alone (converting and compressing
// with the same settings, nothing else) on the same pictures at the same pace. Both sides are fed from one set of
// pictures taken from the synthetic source beforehand (YUYV, as a camera gives them), so neither
// pays for making pictures; the two make the same frames, byte for byte (checked, and said). The
// two sides alternate in rounds; printed: processor milliseconds a frame of each, the median of the
// per-round ratios and their spread; for reference, the same compressing in a tight loop, and how
// much of the baseline's time its compressing calls take alone (compressing a picture when it
// comes, on caches other work has used meanwhile, costs more than back to back). The viewers read on the
// main thread, which is not counted to the program (a viewer is another program). Then, once,
// where the whole path's time goes (AVI mux, transport-stream mux, sending) and the processor
// load of four 704 x 576 channels that nobody watches or records, with and without the
// compress-on-demand.
//   bench_vistrel_record [seconds a round] [width] [height] [rounds]
#include "bench/vistrel/benchchannels.h"
#include "bench/common/cputime.h"
#include "bench/common/rounds.h"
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
#include <atomic>
#include <thread>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <ctime>
#include <sys/resource.h>
#include <unistd.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace {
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

// Hands out a fixed set of pictures at 25 a second, round and round, while the gate is open; a
// closed gate gives no pictures (the channels then rest while the baseline runs).
struct Replay {
    std::vector<VideoFrame> pictures;
    std::atomic<bool> open{false};
};

class ReplaySource : public FrameSource {
public:
    ReplaySource(const Replay& replay, int offset) : m_replay(replay), m_next(size_t(offset)) {}
    bool nextFrame(QImage& frame, int timeoutMs) override
    {
        VideoFrame f;
        if (!nextVideoFrame(f, timeoutMs))
            return false;
        frame = f.toImage();
        return true;
    }
    bool nextVideoFrame(VideoFrame& frame, int timeoutMs) override
    {
        const auto period = std::chrono::microseconds(40000);
        std::unique_lock<std::mutex> g(m_lock);
        const auto limit = Clock::now() + std::chrono::milliseconds(timeoutMs);
        const auto due = std::max(m_due, Clock::now());
        if (due > limit || !m_replay.open) {
            m_wake.wait_until(g, limit, [this] { return m_interrupted; });
            m_interrupted = false;
            return false;
        }
        if (m_wake.wait_until(g, due, [this] { return m_interrupted; })) {
            m_interrupted = false;
            return false;
        }
        m_due = due + period;
        frame = m_replay.pictures[m_next++ % m_replay.pictures.size()];
        return true;
    }
    void interrupt() override
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_interrupted = true;
        m_wake.notify_all();
    }
    QSize standardSize() const override { return m_replay.pictures.front().size(); }

private:
    const Replay& m_replay;
    size_t m_next;
    Clock::time_point m_due{};
    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_interrupted = false;
};

class ReplayBackend : public CaptureBackend {
public:
    explicit ReplayBackend(const Replay& replay) : m_replay(replay) {}
    QString name() const override { return QStringLiteral("replay"); }
    bool initialise() override { return true; }
    int deviceCount() override { return 4; }
    std::unique_ptr<FrameSource> open(int ch) override { return std::make_unique<ReplaySource>(m_replay, ch * 7); }

private:
    const Replay& m_replay;
};

// Converting and compressing as plainly as libavcodec allows, with the encoder settings of the
// capture: one conversion straight to the capture size in 4:2:0, one send, packets dropped.
class PlainEncoder {
public:
    explicit PlainEncoder(const VideoEncoder::Settings& s)
    {
        const AVCodec* codec = avcodec_find_encoder(AVCodecID(s.codecId));
        m_ctx = avcodec_alloc_context3(codec);
        m_ctx->width = s.size.width();
        m_ctx->height = s.size.height();
        m_ctx->pix_fmt = AV_PIX_FMT_YUV420P;
        m_ctx->time_base = AVRational{1, s.fps};
        m_ctx->framerate = AVRational{s.fps, 1};
        m_ctx->gop_size = s.keyInterval;
        m_ctx->max_b_frames = 0;
        m_ctx->thread_count = 1;
        m_ctx->codec_tag = s.codecTag;
        m_ctx->bit_rate = s.bitRate;
        m_ctx->flags |= AV_CODEC_FLAG_QSCALE;
        m_ctx->global_quality = FF_QP2LAMBDA * s.quantiser;
        av_opt_set_int(m_ctx, "sc_threshold", 1000000000, AV_OPT_SEARCH_CHILDREN);
        avcodec_open2(m_ctx, codec, nullptr);
        m_frame = av_frame_alloc();
        m_frame->format = AV_PIX_FMT_YUV420P;
        m_frame->width = s.size.width();
        m_frame->height = s.size.height();
        av_frame_get_buffer(m_frame, 0);
        m_packet = av_packet_alloc();
    }
    ~PlainEncoder()
    {
        sws_freeContext(m_sws);
        av_packet_free(&m_packet);
        av_frame_free(&m_frame);
        avcodec_free_context(&m_ctx);
    }
    // `kept`: where the compressed frames go (null: dropped).
    void encode(const VideoFrame& f, std::vector<QByteArray>* kept = nullptr)
    {
        m_sws = sws_getCachedContext(m_sws, f.size().width(), f.size().height(), AVPixelFormat(f.avFormat()), m_ctx->width,
                                     m_ctx->height, AV_PIX_FMT_YUV420P, SWS_FAST_BILINEAR, nullptr, nullptr, nullptr);
        av_frame_make_writable(m_frame);
        const uint8_t* src[4];
        int stride[4];
        f.planes(src, stride);
        sws_scale(m_sws, src, stride, 0, f.size().height(), m_frame->data, m_frame->linesize);
        m_frame->pts = m_pts++;
        m_frame->quality = m_ctx->global_quality; // the fixed quantiser goes with each picture
        avcodec_send_frame(m_ctx, m_frame);
        while (avcodec_receive_packet(m_ctx, m_packet) == 0) {
            if (kept)
                kept->emplace_back(reinterpret_cast<const char*>(m_packet->data), m_packet->size);
            av_packet_unref(m_packet);
        }
    }
    const AVCodecContext* context() const { return m_ctx; }

private:
    AVCodecContext* m_ctx = nullptr;
    AVFrame* m_frame = nullptr;
    AVPacket* m_packet = nullptr;
    SwsContext* m_sws = nullptr;
    qint64 m_pts = 0;
};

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
    const double cpu0 = CpuTime::process();
    QElapsedTimer wall;
    wall.start();
    run(seconds);
    const double load = (CpuTime::process() - cpu0) / (wall.elapsed() / 1000.0);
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
    const double seconds = argc > 1 ? QString::fromLatin1(argv[1]).toDouble() : 3.0;
    const QSize size(argc > 2 ? QString::fromLatin1(argv[2]).toInt() : 704, argc > 3 ? QString::fromLatin1(argv[3]).toInt() : 576);
    const int rounds = argc > 4 ? QString::fromLatin1(argv[4]).toInt() : 7;
    QTextStream out(stdout);
    QTemporaryDir dir;

    // The pictures both sides get: two seconds of the synthetic camera.
    Replay replay;
    {
        SyntheticSource source(0);
        while (replay.pictures.size() < 50) {
            VideoFrame f;
            if (source.nextVideoFrame(f, 100))
                replay.pictures.push_back(f);
        }
    }

    // The whole path: capture, convert, compress, record, forward to one viewer a channel.
    CaptureCard card(std::make_unique<ReplayBackend>(replay));
    ForwardedRecording station;
    QString error;
    if (!station.start(card, size, dir.filePath(QStringLiteral("Media")), &error)) {
        out << error << "\n";
        return 1;
    }
    const CaptureParams p = params(size);
    auto framesEncoded = [&card] {
        qint64 n = 0;
        for (int c = 0; c < 4; ++c)
            n += card.recordingStatus(c).framesEncoded;
        return n;
    };

    // The baseline: one plain encoder a channel, the same pictures in the same order.
    const VideoEncoder::Settings settings = VideoEncoder::settingsFor(p, 25);
    std::vector<std::unique_ptr<PlainEncoder>> plain;
    for (int c = 0; c < 4; ++c)
        plain.push_back(std::make_unique<PlainEncoder>(settings));
    size_t plainNext[4] = {0, 7, 14, 21};
    // The baseline is the same work only while it makes the same stream as the capture's
    // compressor: both compress the pictures once over, and their frames are compared.
    bool sameStream = true;
    {
        PlainEncoder check(settings);
        VideoEncoder ours;
        ours.open(settings);
        std::vector<QByteArray> plainFrames;
        std::vector<EncodedFrame> ourFrames;
        for (size_t i = 0; i < replay.pictures.size(); ++i) {
            check.encode(replay.pictures[i], &plainFrames);
            ours.encode(replay.pictures[i], qint64(i), ourFrames);
        }
        sameStream = plainFrames.size() == ourFrames.size();
        for (size_t i = 0; sameStream && i < plainFrames.size(); ++i)
            sameStream = plainFrames[i] == ourFrames[i].data;
    }

    qint64 lastFrames = 0, totalFrames = 0;
    double totalCpu = 0, totalWall = 0, forwardCpu = 0, viewersCpu = 0, channelCpu = 0;
    auto program = [&] {
        replay.open = true;
        run(0.5); // the channels pick up again (and fill the slots they missed)
        const qint64 frames0 = framesEncoded();
        const double cpu0 = CpuTime::process(), viewers0 = CpuTime::thisThread();
        const double forward0 = CpuTime::threads(QStringLiteral("forwarding"));
        const double channels0 = CpuTime::threads(QStringLiteral("video"), true);
        QElapsedTimer wall;
        wall.start();
        run(seconds);
        // The viewers read on this thread: their work is not the program's.
        const double viewers = CpuTime::thisThread() - viewers0;
        const double cpu = CpuTime::process() - cpu0 - viewers;
        viewersCpu += viewers;
        totalWall += wall.elapsed() / 1000.0;
        forwardCpu += CpuTime::threads(QStringLiteral("forwarding")) - forward0;
        channelCpu += CpuTime::threads(QStringLiteral("video"), true) - channels0;
        lastFrames = framesEncoded() - frames0;
        replay.open = false;
        run(0.2); // the last pictures through
        totalFrames += lastFrames;
        totalCpu += cpu;
        return cpu * 1000.0 / double(qMax<qint64>(1, lastFrames));
    };
    // The baseline: the plain encoders as a live picture stream allows, each picture compressed
    // when it comes (25 a second a channel), in the cheaper of two plain forms that round: a
    // thread a channel, or one thread compressing the four pictures of each instant in a row.
    // Each form's threads are charged in full (waking up included), as the channels are; beside
    // it, the processor time of the compressing calls alone.
    struct Paced {
        double full = 0, calls = 0; // ms a frame
    };
    auto paced = [&](int threads) {
        const int perThread = 4 / threads;
        const qint64 instants = qint64(seconds * 25);
        std::vector<std::thread> workers;
        std::vector<double> cpu(size_t(threads), 0.0), calls(size_t(threads), 0.0);
        for (int t = 0; t < threads; ++t)
            workers.emplace_back([&, t] {
                const double t0 = CpuTime::thisThread();
                auto due = std::chrono::steady_clock::now();
                for (qint64 i = 0; i < instants; ++i) {
                    std::this_thread::sleep_until(due);
                    due += std::chrono::microseconds(40000);
                    const double c0 = CpuTime::thisThread();
                    for (int k = 0; k < perThread; ++k) {
                        const int c = t * perThread + k;
                        plain[size_t(c)]->encode(replay.pictures[plainNext[c]++ % replay.pictures.size()]);
                    }
                    calls[size_t(t)] += CpuTime::thisThread() - c0;
                }
                cpu[size_t(t)] = CpuTime::thisThread() - t0;
            });
        for (std::thread& w : workers)
            w.join();
        Paced p;
        for (int t = 0; t < threads; ++t) {
            p.full += cpu[size_t(t)] * 1000.0 / double(instants * 4);
            p.calls += calls[size_t(t)] * 1000.0 / double(instants * 4);
        }
        return p;
    };
    // For reference: the same calls back to back in one thread, as fast as they go (no live
    // stream can be compressed so: its pictures do not exist yet).
    QVector<double> tightLoop;
    auto tight = [&] {
        const qint64 n = 100;
        const double t0 = CpuTime::thisThread();
        for (qint64 i = 0; i < n; ++i) {
            const int c = int(i % 4);
            plain[size_t(c)]->encode(replay.pictures[plainNext[c]++ % replay.pictures.size()]);
        }
        return (CpuTime::thisThread() - t0) * 1000.0 / double(n);
    };
    QVector<double> pacedCalls; // of the form taken as the baseline that round
    auto baseline = [&] {
        tightLoop << tight();
        const Paced a = paced(4), b = paced(1);
        const Paced& cheaper = a.full <= b.full ? a : b;
        pacedCalls << cheaper.calls;
        return cheaper.full;
    };
    program(); // warm up both sides once, untimed
    baseline();
    const Rounds::Costs r = Rounds::alternate(rounds, baseline, program);
    station.stop(card);

    out << QStringLiteral("4 channels, 704x576 YUYV pictures at 25/s, recorded and forwarded as %1x%2 MPEG-4 (q7, key every 250), %3 rounds of %4 s:\n")
               .arg(size.width()).arg(size.height()).arg(rounds).arg(seconds, 0, 'f', 1);
    out << QStringLiteral("  frames compressed: %1 (%2 per channel and second); bytes to the 4 viewers: %3 KiB\n")
               .arg(totalFrames).arg(totalFrames / qMax(0.001, totalWall) / 4, 0, 'f', 1).arg(station.received() / 1024);
    out << (sameStream ? QStringLiteral("  the baseline's frames are those of the capture's compressor, byte for byte\n")
                       : QStringLiteral("  NOT THE SAME WORK: the baseline's frames differ from those of the capture's compressor\n"));
    Rounds::print(out, QStringLiteral("processor a frame, libavcodec alone at 25/s a channel / whole path"), r, QStringLiteral("ms"));
    out << QStringLiteral("  for reference, libavcodec alone in a tight loop: %1 ms a frame (ratio of the whole path to it %2 x)\n")
               .arg(Rounds::median(tightLoop), 0, 'f', 3)
               .arg(Rounds::median(r.program) / qMax(1e-9, Rounds::median(tightLoop)), 0, 'f', 2);
    out << QStringLiteral("  of the baseline at 25/s, the compressing calls alone (waking up left out): %1 ms a frame, %2 x the tight loop\n")
               .arg(Rounds::median(pacedCalls), 0, 'f', 3)
               .arg(Rounds::median(pacedCalls) / qMax(1e-9, Rounds::median(tightLoop)), 0, 'f', 2);
    out << QStringLiteral("  whole path: %1 of one core for the 4 channels (goal: ratio <= 1.2); the 4 viewers reading, not counted: %2\n")
               .arg(totalCpu / qMax(0.001, totalWall), 0, 'f', 3)
               .arg(viewersCpu / qMax(0.001, totalWall), 0, 'f', 3);
    const double perFrame = 1000.0 / double(qMax<qint64>(1, totalFrames));
    out << QStringLiteral("  of it, ms of processor a frame: channel threads (convert, compress, file, hand-over) %1, forwarding thread %2, "
                          "the rest %3\n")
               .arg(channelCpu * perFrame, 0, 'f', 3)
               .arg(forwardCpu * perFrame, 0, 'f', 3)
               .arg((totalCpu - channelCpu - forwardCpu) * perFrame, 0, 'f', 3);

    // Where the rest goes: muxing the compressed frames into an AVI file and a transport stream.
    VideoEncoder enc;
    enc.open(settings);
    std::vector<EncodedFrame> encoded;
    for (qint64 i = 0; i < 250; ++i)
        enc.encode(replay.pictures[size_t(i % 50)], i, encoded);
    AviWriter avi;
    avi.open(dir.filePath(QStringLiteral("mux.avi")), enc.context());
    TsMuxer ts;
    ts.open(settings.size.width(), settings.size.height(), AV_CODEC_ID_MPEG4, &error);
    const int muxRounds = 20;
    const double avi0 = CpuTime::thisThread();
    for (int m = 0; m < muxRounds; ++m)
        for (size_t i = 0; i < encoded.size(); ++i) {
            EncodedFrame f = encoded[i];
            f.pts = qint64(m) * qint64(encoded.size()) + qint64(i);
            avi.write(f);
        }
    const double aviPerFrame = (CpuTime::thisThread() - avi0) / double(muxRounds * encoded.size());
    avi.close();
    const double ts0 = CpuTime::thisThread();
    for (int m = 0; m < muxRounds; ++m)
        for (size_t i = 0; i < encoded.size(); ++i) {
            ForwardFrame f;
            f.data = encoded[i].data;
            f.key = encoded[i].key;
            f.ticks90k = (qint64(m) * qint64(encoded.size()) + qint64(i)) * 3600;
            ts.write(f);
        }
    const double tsPerFrame = (CpuTime::thisThread() - ts0) / double(muxRounds * encoded.size());
    const double sendPerFrame = qMax(0.0, forwardCpu / double(qMax<qint64>(1, totalFrames)) - tsPerFrame);
    auto ms = [](double s) { return QString::number(s * 1000.0, 'f', 3); };
    out << QStringLiteral("  beyond compressing, ms of processor a frame: AVI mux %1, transport-stream mux %2, sending %3\n")
               .arg(ms(aviPerFrame), ms(tsPerFrame), ms(sendPerFrame));

    const QSize full(704, 576);
    const double idleOnDemand = idleLoad(full, seconds, true);
    const double idleAlways = idleLoad(full, seconds, false);
    out << QStringLiteral("4 synthetic channels 704x576 at 25/s, nobody watching or recording, %1 s each:\n").arg(seconds, 0, 'f', 1);
    out << QStringLiteral("  compressed only while watched: %1 of one core\n").arg(idleOnDemand, 0, 'f', 3);
    out << QStringLiteral("  compressed all the time:       %1 of one core\n").arg(idleAlways, 0, 'f', 3);
    return 0;
}
