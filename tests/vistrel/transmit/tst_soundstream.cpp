// A channel with sound is forwarded with its sound: the viewer's transport stream carries one
// MP2 track at 32000 a second from its first key frame on, in step with the pictures; recorded
// at the same time, the file's track is as complete and in step.
#include "avprobe.h"
#include "vistrel/capture/capturecard.h"
#include "vistrel/capture/syntheticaudio.h"
#include "vistrel/capture/syntheticsource.h"
#include "vistrel/transmit/mediatransmit.h"

#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>
#include <cstring>

using namespace std::chrono_literals;

class TstSoundStream : public QObject {
    Q_OBJECT
private slots:
    void forwardedStreamCarriesTheSound_data();
    void forwardedStreamCarriesTheSound();
};

namespace {
QString said(const AvProbe::Media& m, double seconds)
{
    return QStringLiteral("audio %1 s from %2, video %3 s from %4, wall %5 s")
        .arg(m.audioSeconds())
        .arg(m.audioStart)
        .arg(m.videoSeconds())
        .arg(m.videoStart)
        .arg(seconds);
}

// How far from the picture of the mark the mark sounds (ms).
double markOffsetMs(const AvProbe::Media& m)
{
    const int loud = m.firstLoudSample(15000);
    const int bright = m.firstBrightFrame(200);
    if (loud <= 0 || bright <= 0)
        return 1e9;
    return ((m.audioStart + loud / 32000.0) - (m.videoStart + bright / 25.0)) * 1000;
}
}

void TstSoundStream::forwardedStreamCarriesTheSound_data()
{
    QTest::addColumn<bool>("recording");
    QTest::newRow("forwarded only") << false;
    // the file and the network take the same compressed sound
    QTest::newRow("recorded and forwarded") << true;
}

// One watch of a channel (recorded too when `recording`): what is wrong outright fails the
// test; where the sound and the pictures lie in time is said in *timing (empty: right).
static void watch(bool recording, QString* timing)
{
    const auto inTime = [timing](bool right, const QString& text) {
        if (!right && timing->isEmpty())
            *timing = text;
    };
    QTemporaryDir dir;
    const int ch = 1;
    MediaTransmit tx(0);
    QVERIFY(tx.loadLibrary());
    tx.regNotifier([](quintptr, const QString&, int, int channel, int, const char*, int, char* format, int* formatLength) -> uint8_t {
        if (channel < 0 || channel >= 4)
            return 2;
        const int32_t values[3] = {352, 288, 1};
        std::memcpy(format, values, sizeof values);
        *formatLength = 12;
        return 0;
    });
    auto sound = std::make_shared<SyntheticSound>();
    CaptureCard card(std::make_unique<SyntheticBackend>(4, sound), std::make_unique<SyntheticAudioBackend>(sound));
    QVERIFY(card.initSdk(CaptureCard::Vga));
    QVERIFY(card.openDevice(ch));
    QVERIFY(card.initAudDev(32000));
    // Wired as the companion wires a channel (forwarding allowed).
    card.regVidMpegPacketCallBack(ch, [&tx](int c, const CompressedFrame& f) { tx.writeVideo(c, f.data, f.length, f.key ? 1 : 0, f.ticks90k); });
    card.regVidStreamDemand(ch, [&tx](int c) { return tx.streamDemand(c); });
    card.regAudMpegPacketCallBack(ch, [&tx](int c, const CompressedAudio& f) { tx.writeAudio(c, f.data, f.length, f.ticks90k); });
    card.regAudStreamDemand(ch, [&tx](int c) { return tx.watched(c) ? 1 : 0; });
    tx.setChannelAudio(ch, card.getDeviceId(ch) == CaptureCard::DeviceWithSound);
    card.setVidCapFrameRate(ch, 25, 0);
    card.setVidCapSize(ch, 352, 288);
    card.setKeyFrmInterval(ch, 25);
    const QString recorded = dir.filePath(QStringLiteral("rec.avi"));
    QElapsedTimer recordWall;
    if (recording) {
        QVERIFY(card.startAudioCapture(ch, 2, 2));
        recordWall.start();
        QVERIFY(card.startVideoCapture(ch, 2, 2, recorded));
    } else {
        QVERIFY(card.startAudioCapture(ch, 0, 1)); // as at start-up
        QVERIFY(card.startVideoCapture(ch, 2, 1, QStringLiteral("NULL.avi")));
    }
    QTest::qWait(700); // the viewer joins a running channel

    QTcpSocket viewer;
    viewer.connectToHost(QHostAddress::LocalHost, tx.port());
    QVERIFY(viewer.waitForConnected(5000));
    viewer.write("GET /channel/2 HTTP/1.1\r\n\r\n");
    QByteArray all;
    QElapsedTimer wall;
    bool marked = false;
    while (!wall.isValid() || wall.elapsed() < 6000) {
        if (viewer.waitForReadyRead(100))
            all += viewer.readAll();
        const int head = all.indexOf("\r\n\r\n");
        if (!wall.isValid() && head >= 0 && all.size() > head + 4)
            wall.start(); // the stream's first bytes: its first key frame
        if (!marked && wall.isValid() && wall.elapsed() > 2500) {
            sound->mark(SyntheticSound::Clock::now() + 300ms);
            marked = true;
        }
    }
    QVERIFY(card.stopVideoCapture(ch) & 1);
    const double seconds = wall.elapsed() / 1000.0;
    const double recordSeconds = recording ? recordWall.elapsed() / 1000.0 : 0;
    QVERIFY(card.stopAudioCapture(ch)); // the sound it still held goes out
    QElapsedTimer tail;
    tail.start();
    while (tail.elapsed() < 500)
        if (viewer.waitForReadyRead(50))
            all += viewer.readAll();
    viewer.close();
    const QString file = dir.filePath(QStringLiteral("viewer.ts"));
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(all.mid(all.indexOf("\r\n\r\n") + 4));
    f.close();
    card.uninitSdk();

    QCOMPARE(AvProbe::decodeErrors(file), QString());
    const AvProbe::Media m = AvProbe::media(file, 25);
    QVERIFY2(m.error.isEmpty(), qPrintable(m.error));
    QCOMPARE(m.audio.size(), 1);
    QCOMPARE(m.audio[0].codec, QStringLiteral("mp2"));
    QCOMPARE(m.audio[0].sampleRate, 32000);
    const QString text = said(m, seconds);
    // The sound starts with the viewer's first key frame (a reader skips the first MP2 frame
    // it meets: up to one frame, 36 ms, later), ends with the pictures, and both last as long
    // as the stream was watched.
    inTime(std::abs(m.audioStart - m.videoStart) <= 0.04, text);
    const double audioEnd = m.audioStart + m.audioSeconds(), videoEnd = m.videoStart + m.videoSeconds();
    inTime(std::abs(audioEnd - videoEnd) <= 0.01 * m.videoSeconds(), text);
    inTime(std::abs(m.audioSeconds() - seconds) <= 0.01 * seconds, text);
    inTime(std::abs(m.videoSeconds() - seconds) <= 0.01 * seconds, text);
    // The channel's tone, and the mark heard where it is seen.
    const double hz = m.toneHz(3200, 32000);
    QVERIFY2(std::abs(hz - SyntheticSound::toneHz(ch)) <= 0.03 * SyntheticSound::toneHz(ch), qPrintable(QString::number(hz)));
    inTime(std::abs(markOffsetMs(m)) <= 40, QStringLiteral("sound %1 ms from the picture; ").arg(markOffsetMs(m)) + text);
    if (!recording)
        return;

    // The recording: its own track, as long as the pictures and the time recorded, with the
    // tone and the mark where the pictures are.
    QCOMPARE(AvProbe::decodeErrors(recorded), QString());
    const AvProbe::Media r = AvProbe::media(recorded, 25);
    QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
    QCOMPARE(r.audio.size(), 1);
    QCOMPARE(r.audio[0].codec, QStringLiteral("mp2"));
    QCOMPARE(r.audio[0].sampleRate, 32000);
    const QString recordText = said(r, recordSeconds);
    inTime(std::abs(r.audioSeconds() - r.videoSeconds()) <= 0.01 * r.videoSeconds(), QStringLiteral("recorded ") + recordText);
    inTime(std::abs(r.videoSeconds() - recordSeconds) <= 0.01 * recordSeconds, QStringLiteral("recorded ") + recordText);
    const double recordedHz = r.toneHz(3200, 3 * 32000);
    QVERIFY2(std::abs(recordedHz - SyntheticSound::toneHz(ch)) <= 0.03 * SyntheticSound::toneHz(ch), qPrintable(QString::number(recordedHz)));
    inTime(std::abs(markOffsetMs(r)) <= 40, QStringLiteral("recorded sound %1 ms from the picture; ").arg(markOffsetMs(r)) + recordText);
}

void TstSoundStream::forwardedStreamCarriesTheSound()
{
    QFETCH(bool, recording);
    // A machine loaded by other work can hold a picture back by a frame slot, or the viewer's
    // first bytes: a second watch then decides (what is truly out of step fails both).
    QString timing;
    watch(recording, &timing);
    if (QTest::currentTestFailed())
        return;
    if (!timing.isEmpty()) {
        qWarning("%s; watching again", qPrintable(timing));
        timing.clear();
        watch(recording, &timing);
        if (QTest::currentTestFailed())
            return;
    }
    QVERIFY2(timing.isEmpty(), qPrintable(timing));
}

QTEST_MAIN(TstSoundStream)
#include "tst_soundstream.moc"
