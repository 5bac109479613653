// Forwarding: the port, viewers' requests and their answers, the MPEG transport stream a
// viewer gets, and viewers that are silent or do not read.
#include "avprobe.h"
#include "vistrel/capture/capturecard.h"
#include "vistrel/capture/scriptedsource.h"
#include "vistrel/transmit/framequeue.h"
#include "vistrel/transmit/mediatransmit.h"
#include "vistrel/transmit/streamrequest.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>
#include <arpa/inet.h>
#include <atomic>
#include <cstring>
#include <mutex>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// What the request handler was asked last.
struct Asked {
    std::mutex lock;
    int port = -1, channel = -100, type = -1;
    QByteArray data;
};

// The companion's answer: channels 0 to 3 exist; each sends 176 x 144 MPEG4 (codec 1), except
// that `refused` channels say no (1) and `codec` can be changed.
MediaTransmit::RequestFn handler(Asked* asked, int refused = -1, int codec = 1)
{
    return [=](quintptr, const QString&, int port, int channel, int type, const char* data, int length, char* format, int* formatLength) -> uint8_t {
        {
            std::lock_guard<std::mutex> g(asked->lock);
            asked->port = port;
            asked->channel = channel;
            asked->type = type;
            asked->data = QByteArray(data, length);
        }
        if (channel < 0 || channel >= 4)
            return 2;
        if (channel == refused)
            return 1;
        const int32_t values[3] = {176, 144, codec};
        std::memcpy(format, values, sizeof values);
        *formatLength = 12;
        return 0;
    };
}

// Sends a request and reads the answer's head (up to the blank line) and what follows, until
// `bodyBytes` have come or the server closes.
struct Answer {
    int status = 0;
    QByteArray head, body;
};
Answer ask(quint16 port, const QByteArray& request, int bodyBytes = 0)
{
    Answer a;
    QTcpSocket s;
    s.connectToHost(QHostAddress::LocalHost, port);
    if (!s.waitForConnected(5000))
        return a;
    s.write(request);
    QByteArray all;
    while (s.state() == QAbstractSocket::ConnectedState || s.bytesAvailable()) {
        const int end = all.indexOf("\r\n\r\n");
        if (end >= 0 && all.size() - end - 4 >= bodyBytes)
            break;
        if (!s.bytesAvailable() && !s.waitForReadyRead(10000))
            break;
        all += s.readAll();
    }
    const int end = all.indexOf("\r\n\r\n");
    a.head = all.left(end);
    a.body = end >= 0 ? all.mid(end + 4) : QByteArray();
    const QList<QByteArray> first = a.head.split('\r').value(0).split(' ');
    a.status = first.value(1).toInt();
    return a;
}

// A viewer that asks for a channel and then never reads: its receive buffer is kept small.
int stalledViewer(quint16 port, const QByteArray& request)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    const int small = 4096;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::send(fd, request.constData(), size_t(request.size()), 0) != request.size()) {
        ::close(fd);
        return -1;
    }
    return fd;
}

QImage noise(QSize size)
{
    QImage img(size, QImage::Format_RGB32);
    auto* rng = QRandomGenerator::global();
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<quint32*>(img.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            line[x] = rng->generate() | 0xFF000000u;
    }
    return img;
}

// Four scripted channels captured as after start-up (MPEG4 to the callback) and forwarded.
struct ForwardedCard {
    std::atomic<int> counters[4] = {};
    std::shared_ptr<ScriptedCard> sc = ScriptedCard::create();
    CaptureCard card{sc->backend()};

    void start(MediaTransmit& tx, QSize size, int keyInterval, int quality)
    {
        card.initSdk(CaptureCard::Vga);
        for (int c = 0; c < 4; ++c) {
            sc->channel(c).intervalMs = 40;
            card.openDevice(c);
            card.regVidMpegCallBack(c, [this, &tx](int ch, const char* data, int length, int key) {
                ++counters[ch];
                tx.writeVideo(ch, data, length, key);
            });
            card.setVidCapSize(c, size.width(), size.height());
            card.setVidCapFrameRate(c, 25, 0);
            card.setKeyFrmInterval(c, keyInterval);
            card.setXvidQuality(c, quality, 1);
            card.startVideoCapture(c, 2, 1, QStringLiteral("NULL.avi"));
        }
    }
};
}

class TstMediaTransmit : public QObject {
    Q_OBJECT
private slots:
    void loadBindsAndFreeReleases();
    void portInUseIsReportedWithThePort();
    void requestParsing_data();
    void requestParsing();
    void queueSkipsToTheNextKeyFrame_data();
    void queueSkipsToTheNextKeyFrame();
    void answers_data();
    void answers();
    void viewerGetsAPlayableStream();
    void newViewerStartsAtOnceWithAKeyFrame();
    void streamTimeFollowsTheCaptureClock();
    void silentViewerIsDropped();
    void stalledViewerHoldsNobodyBack();
    void viewerThatFellBehindGetsAnUnbrokenStream();
};

void TstMediaTransmit::loadBindsAndFreeReleases()
{
    MediaTransmit tx(0);
    QCOMPARE(tx.requestTimeOut(), 10000);
    QVERIFY(!tx.loaded());
    QVERIFY(tx.loadLibrary());
    const quint16 port = tx.port();
    QVERIFY(port != 0);
    QTcpServer other;
    QVERIFY(!other.listen(QHostAddress::Any, port)); // held
    tx.freeLibrary();
    QVERIFY(!tx.loaded());
    QVERIFY2(other.listen(QHostAddress::Any, port), qPrintable(other.errorString())); // given back
    tx.freeLibrary(); // twice is harmless
}

void TstMediaTransmit::portInUseIsReportedWithThePort()
{
    QTcpServer holder;
    QVERIFY(holder.listen(QHostAddress::Any, 0));
    const quint16 port = holder.serverPort();
    MediaTransmit tx(port);
    QVERIFY(!tx.loadLibrary());
    QVERIFY(!tx.loaded());
    QVERIFY2(tx.errorString().startsWith(QStringLiteral("forwarding port %1: ").arg(port)), qPrintable(tx.errorString()));
    // Frames handed over meanwhile go nowhere, harmlessly.
    tx.writeVideo(0, "abc", 3, 1);
    holder.close();
    QVERIFY(tx.loadLibrary(port, 0));
    QCOMPARE(tx.port(), port);
}

void TstMediaTransmit::requestParsing_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("channel");
    QTest::addColumn<int>("type");
    QTest::addColumn<QByteArray>("data");
    const QByteArray end = " HTTP/1.1\r\nHost: x\r\n\r\n";
    QTest::newRow("channel only") << "GET /channel/2" + end << int(StreamRequest::Ok) << 2 << 0 << QByteArray(2, '\0');
    QTest::newRow("type and texts") << "GET /channel/1?type=3&text1=ab&text2=%E8%BD%A6" + end << int(StreamRequest::Ok) << 1
                                    << 3 << QByteArray("ab\0\0\xE8\xBD\xA6\0", 8);
    QTest::newRow("channel 4") << "GET /channel/4?type=1" + end << int(StreamRequest::Ok) << 4 << 1 << QByteArray(2, '\0');
    // Only "/channel/" and one digit 1 to 4, as sent.
    QTest::newRow("negative channel") << "GET /channel/-1" + end << int(StreamRequest::NotFound) << 0 << 0 << QByteArray();
    QTest::newRow("channel 0") << "GET /channel/0" + end << int(StreamRequest::NotFound) << 0 << 0 << QByteArray();
    QTest::newRow("channel 5") << "GET /channel/5" + end << int(StreamRequest::NotFound) << 0 << 0 << QByteArray();
    QTest::newRow("escaped NUL after the number") << "GET /channel/1%00" + end << int(StreamRequest::NotFound) << 0 << 0 << QByteArray();
    QTest::newRow("NUL after the number") << "GET /channel/1" + QByteArray(1, '\0') + end << int(StreamRequest::NotFound) << 0 << 0
                                          << QByteArray();
    QTest::newRow("plus sign") << "GET /channel/+2" + end << int(StreamRequest::NotFound) << 0 << 0 << QByteArray();
    QTest::newRow("leading zero") << "GET /channel/02" + end << int(StreamRequest::NotFound) << 0 << 0 << QByteArray();
    QTest::newRow("escaped digit") << "GET /channel/%31" + end << int(StreamRequest::NotFound) << 0 << 0 << QByteArray();
    QTest::newRow("slash behind") << "GET /channel/1/" + end << int(StreamRequest::NotFound) << 0 << 0 << QByteArray();
    QTest::newRow("head not complete") << QByteArray("GET /channel/2 HTTP/1.1\r\n") << int(StreamRequest::Incomplete) << 0 << 0 << QByteArray();
    QTest::newRow("other path") << "GET /index.html" + end << int(StreamRequest::NotFound) << 0 << 0 << QByteArray();
    QTest::newRow("channel not a number") << "GET /channel/two" + end << int(StreamRequest::NotFound) << 0 << 0 << QByteArray();
    QTest::newRow("type not a number") << "GET /channel/2?type=x" + end << int(StreamRequest::BadRequest) << 0 << 0 << QByteArray();
    QTest::newRow("not GET") << "POST /channel/2" + end << int(StreamRequest::BadRequest) << 0 << 0 << QByteArray();
    QTest::newRow("not HTTP") << QByteArray("hello\r\n\r\n") << int(StreamRequest::BadRequest) << 0 << 0 << QByteArray();
    QTest::newRow("endless head") << "GET /channel/2 HTTP/1.1\r\nX: " + QByteArray(StreamRequest::MaxHead, 'a')
                                  << int(StreamRequest::BadRequest) << 0 << 0 << QByteArray();
}

void TstMediaTransmit::requestParsing()
{
    QFETCH(QByteArray, request);
    QFETCH(int, result);
    QFETCH(int, channel);
    QFETCH(int, type);
    QFETCH(QByteArray, data);
    StreamRequest r;
    QCOMPARE(int(StreamRequest::parse(request, &r)), result);
    if (result != StreamRequest::Ok)
        return;
    QCOMPARE(r.channel, channel);
    QCOMPARE(r.type, type);
    QCOMPARE(r.data(), data);
}

void TstMediaTransmit::queueSkipsToTheNextKeyFrame_data()
{
    // Frames pushed ("K" key, "p" other, "." one frame taken by the viewer) into a queue of at
    // most 3 frames; the frames the viewer gets, in order, and how many were skipped.
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("taken");
    QTest::addColumn<int>("skipped");
    QTest::newRow("starts at a key frame") << "ppKpp..." << "2 3 4" << 0;
    QTest::newRow("keeps up") << "Kp.p.p.K.." << "0 1 2 3 4" << 0;
    QTest::newRow("behind: skips up to the next key frame") << "Kpppppp K..." << "7" << 7;
    QTest::newRow("a key frame into a full queue starts afresh") << "KppK.." << "3" << 3;
    QTest::newRow("catches up again after skipping") << "K.pppp K.p.p." << "0 5 6 7" << 4;
}

void TstMediaTransmit::queueSkipsToTheNextKeyFrame()
{
    QFETCH(QString, script);
    QFETCH(QString, taken);
    QFETCH(int, skipped);
    FrameQueue q(3, 1 << 20);
    QStringList got;
    int n = 0;
    for (QChar c : script) {
        if (c == QLatin1Char('.')) {
            std::shared_ptr<const ForwardFrame> f;
            if (q.pop(&f))
                got << QString::fromLatin1(f->data);
        } else if (c != QLatin1Char(' ')) {
            auto f = std::make_shared<ForwardFrame>();
            f->data = QByteArray::number(n++);
            f->key = c == QLatin1Char('K');
            q.push(f);
        }
    }
    QCOMPARE(got.join(QLatin1Char(' ')), taken);
    QCOMPARE(int(q.framesSkipped()), skipped);
}

void TstMediaTransmit::answers_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<bool>("withHandler");
    QTest::addColumn<int>("codec");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("askedChannel"); // -100: the handler is not asked
    QTest::newRow("channel 5 does not exist") << QByteArray("/channel/5") << true << 1 << 404 << -100;
    QTest::newRow("channel -1 does not exist") << QByteArray("/channel/-1") << true << 1 << 404 << -100;
    QTest::newRow("channel 0 does not exist") << QByteArray("/channel/0") << true << 1 << 404 << -100;
    QTest::newRow("channel 1 with a NUL behind") << QByteArray("/channel/1%00") << true << 1 << 404 << -100;
    QTest::newRow("handler refuses channel 3") << QByteArray("/channel/3") << true << 1 << 503 << 2;
    QTest::newRow("no handler yet") << QByteArray("/channel/2") << false << 1 << 503 << -100;
    QTest::newRow("a stream the transport stream cannot carry") << QByteArray("/channel/2") << true << 5 << 503 << 1;
    QTest::newRow("unknown path") << QByteArray("/status") << true << 1 << 404 << -100;
    QTest::newRow("channel 4 accepted") << QByteArray("/channel/4?type=1") << true << 1 << 200 << 3;
}

void TstMediaTransmit::answers()
{
    QFETCH(QByteArray, path);
    QFETCH(bool, withHandler);
    QFETCH(int, codec);
    QFETCH(int, status);
    QFETCH(int, askedChannel);
    Asked asked;
    MediaTransmit tx(0);
    QVERIFY(tx.loadLibrary());
    if (withHandler)
        tx.regNotifier(handler(&asked, 2, codec));
    const Answer a = ask(tx.port(), "GET " + path + " HTTP/1.1\r\n\r\n");
    QCOMPARE(a.status, status);
    std::lock_guard<std::mutex> g(asked.lock);
    QCOMPARE(asked.channel, askedChannel);
    if (askedChannel != -100)
        QCOMPARE(asked.port, int(tx.port()));
    if (status == 200)
        QVERIFY(a.head.contains("Content-Type: video/mp2t"));
}

void TstMediaTransmit::viewerGetsAPlayableStream()
{
    QTemporaryDir dir;
    Asked asked;
    MediaTransmit tx(0);
    QVERIFY(tx.loadLibrary());
    tx.regNotifier(handler(&asked));
    ForwardedCard fc;
    for (int c = 0; c < 4; ++c)
        fc.sc->setPicture(c, noise(QSize(704, 576)));
    fc.start(tx, QSize(176, 144), 5, 7);
    const Answer a = ask(tx.port(), "GET /channel/2?type=2&text1=user&text2=word HTTP/1.1\r\n\r\n", 200 * 1024);
    QCOMPARE(a.status, 200);
    {
        std::lock_guard<std::mutex> g(asked.lock);
        QCOMPARE(asked.channel, 1);
        QCOMPARE(asked.type, 2);
        QCOMPARE(asked.data, QByteArray("user\0word\0", 10));
    }
    QVERIFY(a.body.size() >= 200 * 1024);
    // A standard player's prober reads it: MPEG-4 in a transport stream, starting at a key frame.
    const QString path = dir.filePath(QStringLiteral("chunk.ts"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(a.body);
    f.close();
    const AvProbe::Stream st = AvProbe::probe(path);
    QVERIFY2(st.error.isEmpty(), qPrintable(st.error));
    QCOMPARE(st.container, QStringLiteral("mpegts"));
    QCOMPARE(st.codec, QStringLiteral("mpeg4"));
    QCOMPARE(st.size, QSize(176, 144));
    QVERIFY(st.frames() >= 10);
    QCOMPARE(st.keyFlags.value(0), true);
    // The player opens the address itself.
    const AvProbe::Stream live = AvProbe::probe(QStringLiteral("http://127.0.0.1:%1/channel/3").arg(tx.port()), 12);
    QVERIFY2(live.error.isEmpty(), qPrintable(live.error));
    QCOMPARE(live.codec, QStringLiteral("mpeg4"));
    QCOMPARE(live.size, QSize(176, 144));
    QVERIFY(live.frames() >= 10);
    fc.card.uninitSdk();
}

namespace {
// A viewer reading its stream into a file that FFmpeg's tools read back.
struct StreamViewer {
    QTcpSocket socket;
    QByteArray received;
    QString file;

    bool open(quint16 port, int channel, const QString& path)
    {
        file = path;
        socket.connectToHost(QHostAddress::LocalHost, port);
        if (!socket.waitForConnected(5000))
            return false;
        socket.write("GET /channel/" + QByteArray::number(channel) + " HTTP/1.1\r\n\r\n");
        return true;
    }
    QByteArray head() const { return received.left(received.indexOf("\r\n\r\n")); }
    // Reads what came and probes the stream so far.
    AvProbe::Stream probe()
    {
        socket.waitForReadyRead(100);
        received += socket.readAll();
        const int end = received.indexOf("\r\n\r\n");
        QFile f(file);
        if (end < 0 || !f.open(QIODevice::WriteOnly))
            return {};
        f.write(received.mid(end + 4));
        f.close();
        return AvProbe::probe(file);
    }
};

// Channels 0 and 1 wired as the companion wires them (frames with their capture time, compressed
// without a file only while watched), on pinned clocks: pictures every 40 ms, 176 x 144 MPEG4
// at 15 frames a second with a key frame every 250. Channel 0 records, channel 1 only forwards.
// Two viewers, one of each channel, join when watch() is called.
struct PinnedForwarding {
    QTemporaryDir dir;
    Asked asked;
    MediaTransmit tx{0};
    std::atomic<int> made[2] = {};
    std::shared_ptr<ScriptedCard> sc = ScriptedCard::create();
    CaptureCard card{sc->backend()};
    StreamViewer viewers[2];

    ~PinnedForwarding() { card.uninitSdk(); }

    bool start()
    {
        if (!tx.loadLibrary())
            return false;
        tx.regNotifier(handler(&asked));
        card.initSdk(CaptureCard::Vga);
        for (int c = 0; c < 2; ++c) {
            sc->setPicture(c, noise(QSize(176, 144)));
            sc->channel(c).intervalMs = 40;
            sc->pin(c);
            card.openDevice(c);
            card.regVidMpegPacketCallBack(c, [this](int ch, const CompressedFrame& f) {
                ++made[ch];
                tx.writeVideo(ch, f.data, f.length, f.key ? 1 : 0, f.ticks90k);
            });
            card.regVidStreamDemand(c, [this](int ch) { return tx.streamDemand(ch); });
            card.setVidCapSize(c, 176, 144);
            card.setVidCapFrameRate(c, 15, 0);
            card.setKeyFrmInterval(c, 250);
        }
        return card.startVideoCapture(0, 2, 2, dir.filePath(QStringLiteral("0.avi")))
            && card.startVideoCapture(1, 2, 1, QStringLiteral("NULL.avi"));
    }
    bool watch()
    {
        for (int c = 0; c < 2; ++c)
            if (!viewers[c].open(tx.port(), c + 1, dir.filePath(QStringLiteral("viewer%1.ts").arg(c))))
                return false;
        return true;
    }
};

}

void TstMediaTransmit::newViewerStartsAtOnceWithAKeyFrame()
{
    PinnedForwarding pf;
    QVERIFY(pf.start());
    // Two seconds of pictures with nobody watching: the recorded channel is compressed (a slot
    // every 1/15 s from 0 to 1.96 s), the other one not at all.
    QVERIFY(pf.sc->step(0, 50));
    QVERIFY(pf.sc->step(1, 50));
    QCOMPARE(int(pf.made[0]), 30);
    QCOMPARE(int(pf.made[1]), 0);
    // Viewers join 30 frames into a key interval of 250 (17 s away at 15 frames a second).
    QVERIFY(pf.watch());
    QTRY_COMPARE(pf.tx.viewers().size(), 2);
    // The next picture is the first frame each viewer gets: a key frame it can show.
    QVERIFY(pf.sc->step(0, 1));
    QVERIFY(pf.sc->step(1, 1));
    QCOMPARE(int(pf.made[0]), 31);
    QCOMPARE(int(pf.made[1]), 1);
    for (StreamViewer& v : pf.viewers) {
        AvProbe::Stream st;
        QTRY_VERIFY_WITH_TIMEOUT((st = v.probe()).frames() >= 1, 20000);
        QVERIFY(v.head().startsWith("HTTP/1.0 200 OK"));
        QCOMPARE(st.frames(), 1);
        QCOMPARE(st.keyFlags.value(0), true);
        QCOMPARE(st.size, QSize(176, 144));
        QCOMPARE(AvProbe::decodedPictures(v.file), 1);
    }
}

void TstMediaTransmit::streamTimeFollowsTheCaptureClock()
{
    PinnedForwarding pf;
    QVERIFY(pf.start());
    QVERIFY(pf.sc->step(0, 7));
    QVERIFY(pf.watch());
    QTRY_COMPARE(pf.tx.viewers().size(), 2);
    const int before[2] = {pf.made[0], pf.made[1]};
    // Three seconds of pictures every 40 ms, compressed at 15 frames a second: the stream's
    // clock advances by exactly 1/15 s (6000 ticks of 90 kHz) a frame, however fast the
    // pictures were handed over.
    for (int c = 0; c < 2; ++c)
        QVERIFY(pf.sc->step(c, 75));
    for (int c = 0; c < 2; ++c) {
        const int sent = pf.made[c] - before[c];
        QVERIFY(sent >= 44);
        AvProbe::Stream st;
        QTRY_VERIFY_WITH_TIMEOUT((st = pf.viewers[c].probe()).frames() >= sent, 20000);
        QCOMPARE(st.frames(), sent);
        QCOMPARE(st.keyFlags.value(0), true);
        QList<qint64> steps;
        for (int i = 1; i < st.dts.size(); ++i)
            if (st.dts[i] - st.dts[i - 1] != 6000)
                steps << st.dts[i] - st.dts[i - 1];
        QVERIFY2(steps.isEmpty(), qPrintable(QStringLiteral("channel %1: steps other than 6000: %2").arg(c).arg(
                                      QString::fromLatin1(QByteArray::number(steps.size())))));
    }
}

void TstMediaTransmit::silentViewerIsDropped()
{
    MediaTransmit tx(0);
    QVERIFY(tx.loadLibrary());
    tx.setRequestTimeOut(300);
    Asked asked;
    tx.regNotifier(handler(&asked));
    // One says nothing, one stops half-way through its request.
    QTcpSocket silent, halfway;
    silent.connectToHost(QHostAddress::LocalHost, tx.port());
    halfway.connectToHost(QHostAddress::LocalHost, tx.port());
    QVERIFY(silent.waitForConnected(5000) && halfway.waitForConnected(5000));
    halfway.write("GET /channel/1 HTT");
    QTRY_COMPARE_WITH_TIMEOUT(silent.state(), QAbstractSocket::UnconnectedState, 15000);
    QTRY_COMPARE_WITH_TIMEOUT(halfway.state(), QAbstractSocket::UnconnectedState, 15000);
    std::lock_guard<std::mutex> g(asked.lock);
    QCOMPARE(asked.channel, -100);
}

void TstMediaTransmit::stalledViewerHoldsNobodyBack()
{
    Asked asked;
    MediaTransmit tx(0);
    QVERIFY(tx.loadLibrary());
    tx.setRequestTimeOut(600000); // not dropped while the test watches it fall behind
    tx.regNotifier(handler(&asked));
    ForwardedCard fc;
    for (int c = 0; c < 4; ++c)
        fc.sc->setPicture(c, noise(QSize(704, 576)));
    // Every frame a large key frame: the stalled viewer's buffers fill within seconds.
    fc.start(tx, QSize(704, 576), 1, 2);
    const int stalled = stalledViewer(tx.port(), "GET /channel/1 HTTP/1.1\r\n\r\n");
    QVERIFY(stalled >= 0);
    QTcpSocket reader;
    qint64 received = 0;
    connect(&reader, &QTcpSocket::readyRead, [&] { received += reader.readAll().size(); });
    reader.connectToHost(QHostAddress::LocalHost, tx.port());
    QVERIFY(reader.waitForConnected(5000));
    reader.write("GET /channel/2 HTTP/1.1\r\n\r\n");
    auto viewerOf = [&](int ch) {
        for (const MediaTransmit::Viewer& v : tx.viewers())
            if (v.channel == ch)
                return v;
        return MediaTransmit::Viewer{-1, 0, 0, 0};
    };
    // The stalled viewer falls behind and has frames skipped...
    QTRY_VERIFY_WITH_TIMEOUT(viewerOf(0).framesSkipped > 0, 60000);
    // ...while every channel, its own included, goes on counting frames (a capture thread held
    // by the viewer would never count again), and the other viewer goes on getting its stream.
    int before[4];
    for (int c = 0; c < 4; ++c)
        before[c] = fc.counters[c];
    const qint64 sentBefore = viewerOf(1).framesSent;
    const qint64 skippedBefore = viewerOf(0).framesSkipped;
    auto allCounted = [&] {
        for (int c = 0; c < 4; ++c)
            if (fc.counters[c] - before[c] < 50)
                return false;
        return true;
    };
    QTRY_VERIFY_WITH_TIMEOUT(allCounted(), 120000);
    QVERIFY(viewerOf(0).framesSkipped > skippedBefore);
    QTRY_VERIFY(viewerOf(1).framesSent > sentBefore);
    QVERIFY(received > 0);
    // Not reading for longer than the time-out drops it.
    tx.setRequestTimeOut(300);
    QTRY_COMPARE_WITH_TIMEOUT(viewerOf(0).channel, -1, 15000);
    QCOMPARE(viewerOf(1).channel, 1);
    ::close(stalled);
    fc.card.uninitSdk();
}

void TstMediaTransmit::viewerThatFellBehindGetsAnUnbrokenStream()
{
    // A viewer that stops reading until its stream backs up (frames skipped), then reads on:
    // what it gets is one transport stream in order, every 188-byte packet in place and each
    // stream's packets counted without a gap (frames are left out whole, before muxing).
    Asked asked;
    MediaTransmit tx(0);
    QVERIFY(tx.loadLibrary());
    tx.setRequestTimeOut(600000);
    tx.regNotifier(handler(&asked));
    ForwardedCard fc;
    for (int c = 0; c < 4; ++c)
        fc.sc->setPicture(c, noise(QSize(704, 576)));
    fc.start(tx, QSize(704, 576), 1, 2);
    const int fd = stalledViewer(tx.port(), "GET /channel/1 HTTP/1.1\r\n\r\n");
    QVERIFY(fd >= 0);
    auto skipped = [&] {
        for (const MediaTransmit::Viewer& v : tx.viewers())
            if (v.channel == 0)
                return v.framesSkipped;
        return qint64(0);
    };
    QTRY_VERIFY_WITH_TIMEOUT(skipped() > 0, 60000);
    QByteArray got;
    char buf[65536];
    QElapsedTimer reading;
    reading.start();
    while (got.size() < 4 * 1024 * 1024 && reading.elapsed() < 20000) {
        const ssize_t n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT);
        if (n > 0)
            got.append(buf, n);
        else
            QTest::qWait(1);
    }
    ::close(fd);
    fc.card.uninitSdk();
    const qsizetype start = got.indexOf("\r\n\r\n") + 4;
    QVERIFY(start >= 4);
    QVERIFY2(got.size() - start > 1024 * 1024, qPrintable(QString::number(got.size())));
    QHash<int, int> counter;
    for (qsizetype at = start; at + 188 <= got.size(); at += 188) {
        const auto* p = reinterpret_cast<const uchar*>(got.constData() + at);
        QVERIFY2(p[0] == 0x47, qPrintable(QStringLiteral("no packet start at byte %1").arg(at - start)));
        const int pid = ((p[1] & 0x1F) << 8) | p[2];
        if (!(p[3] & 0x10))
            continue; // no payload: not counted
        const int cc = p[3] & 0x0F;
        if (counter.contains(pid))
            QVERIFY2(cc == (counter[pid] + 1) % 16,
                     qPrintable(QStringLiteral("stream %1 jumps from %2 to %3 at byte %4").arg(pid).arg(counter[pid]).arg(cc).arg(at - start)));
        counter[pid] = cc;
    }
}

QTEST_MAIN(TstMediaTransmit)
#include "tst_mediatransmit.moc"
