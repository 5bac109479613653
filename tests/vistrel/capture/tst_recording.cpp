// Recording: four channels record at once into AVI files that FFmpeg's own tools read back with
// the channel's settings; the files are complete when the capture stops.
#include "avprobe.h"
#include "tests/testkit/filesizelimit.h"
#include "tests/testkit/smalldisk.h"
#include "vistrel/capture/audioencoder.h"
#include "vistrel/capture/aviwriter.h"
#include "vistrel/capture/capturecard.h"
#include "vistrel/capture/recordclock.h"
#include "vistrel/capture/scriptedsource.h"
#include "vistrel/capture/videoencoder.h"

#include <QFile>
#include <QRandomGenerator>
#include <sys/stat.h>

extern "C" {
#include <libavcodec/avcodec.h>
}
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>
#include <atomic>

// small disks are mounted in a mount namespace of this process's own, entered before any thread
static const bool ownMounts = SmallDisk::enterOwnMounts();

namespace {
struct ChannelSetup {
    QSize size;
    int frameRate;   // 0: the source's own
    int keyInterval;
    int captureMode;
    int xvidMode;    // 0 constant bit rate, 1 constant quality
    int bitRate;
};

// A picture that changes from frame to frame, so the compressed frames are not all alike.
QImage pattern(int c)
{
    QImage img(704, 576, QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            img.setPixel(x, y, qRgb((x * (c + 1)) & 255, (y * 3) & 255, ((x + y) * 7) & 255));
    return img;
}

// The frame count the AVI main header holds (written only by the file's trailer).
quint32 headerFrameCount(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray head = f.read(64);
    if (head.size() < 52 || head.mid(0, 4) != "RIFF" || head.mid(24, 4) != "avih")
        return 0;
    return qFromLittleEndian<quint32>(head.constData() + 48);
}
}

class TstRecording : public QObject {
    Q_OBJECT
private slots:
    void fourChannelsRecordWithTheirSettings();
    void captureModes_data();
    void captureModes();
    void sizeTheEncoderRoundsIsSaid_data();
    void sizeTheEncoderRoundsIsSaid();
    void missingMediaFolderIsCreated();
    void fileThatCannotBeCreatedIsReported();
    void fileCutByAFullDiskPlaysToItsEnd_data();
    void fileCutByAFullDiskPlaysToItsEnd();
    void mediaFileName();
    void qualitySetsTheQuantiser();
};

// The frame slots of a capture at `fps` that have started by `us` microseconds after its first
// picture.
int slotsStarted(qint64 us, int fps)
{
    return int(us * fps / 1000000) + 1;
}

void TstRecording::fourChannelsRecordWithTheirSettings()
{
    QTemporaryDir dir;
    const ChannelSetup setups[4] = {
        {QSize(320, 240), 15, 10, 2, 1, 256},   // the channel defaults, but a short key interval
        {QSize(352, 288), 25, 25, 2, 0, 512},   // constant bit rate, from a source of 10 pictures a second
        {QSize(176, 144), 0, 5, 2, 1, 256},     // the source's own rate (25 a second)
        {QSize(640, 480), 10, 7, 3, 1, 1000},   // XVID
    };
    // Three seconds of pictures on each channel's own clock: the counts below are exact however
    // busy the machine is.
    const int intervalMs[4] = {40, 100, 40, 40};
    const int pictures[4] = {75, 30, 75, 75};
    std::atomic<int> counters[4] = {};
    auto sc = ScriptedCard::create();
    for (int c = 0; c < 4; ++c) {
        sc->setPicture(c, pattern(c));
        sc->channel(c).intervalMs = intervalMs[c];
        sc->pin(c);
    }
    CaptureCard card(sc->backend());
    QVERIFY(card.initSdk(CaptureCard::Vga));
    QStringList files;
    const QDateTime start = QDateTime::currentDateTime();
    for (int c = 0; c < 4; ++c) {
        QVERIFY(card.openDevice(c));
        card.regVidMpegCallBack(c, [&counters](int ch, const char*, int, int) { ++counters[ch]; });
        const ChannelSetup& s = setups[c];
        card.setVidCapSize(c, s.size.width(), s.size.height());
        card.setVidCapFrameRate(c, s.frameRate, 0);
        card.setKeyFrmInterval(c, s.keyInterval);
        card.setBitRate(c, s.bitRate);
        card.setXvidCompressMode(c, s.xvidMode);
        files << RecordClock::mediaFileName(dir.path(), c, start);
        QVERIFY2(card.startVideoCapture(c, s.captureMode, 2, files[c]), qPrintable(card.captureError(c)));
    }
    for (int c = 0; c < 4; ++c)
        QVERIFY(sc->step(c, pictures[c]));
    for (int c = 0; c < 4; ++c) {
        // The capture stops one picture interval after its last picture.
        QCOMPARE(sc->clockUs(c), qint64(pictures[c]) * intervalMs[c] * 1000);
        // The file is complete when the stop returns.
        QCOMPARE(card.stopVideoCapture(c) & 1, 1);
    }
    for (int c = 0; c < 4; ++c) {
        const ChannelSetup& s = setups[c];
        const int fps = s.frameRate > 0 ? s.frameRate : 1000 / intervalMs[c];
        const AvProbe::Stream st = AvProbe::probe(files[c]);
        QVERIFY2(st.error.isEmpty(), qPrintable(st.error));
        QCOMPARE(st.container, QStringLiteral("avi"));
        QCOMPARE(st.codec, QStringLiteral("mpeg4"));
        QCOMPARE(st.size, s.size);
        // One frame for every slot of the capture's rate from the first picture to the stop: a
        // faster source has pictures left out, a slower one has them repeated.
        const qint64 lastPictureUs = qint64(pictures[c] - 1) * intervalMs[c] * 1000;
        const qint64 stopUs = qint64(pictures[c]) * intervalMs[c] * 1000;
        QCOMPARE(st.frames(), slotsStarted(stopUs, fps));
        QCOMPARE(int(headerFrameCount(files[c])), st.frames());
        // Key frames exactly at the interval.
        QList<int> expected;
        for (int i = 0; i < st.frames(); i += s.keyInterval)
            expected << i;
        QCOMPARE(st.keyIndexes(), expected);
        // The callback got every frame made while pictures came; the file also has the slots
        // between the last picture and the stop.
        QCOMPARE(int(counters[c]), slotsStarted(lastPictureUs, fps));
        QCOMPARE(int(card.recordingStatus(c).framesWritten), st.frames());
    }
    card.uninitSdk();
}

void TstRecording::captureModes_data()
{
    QTest::addColumn<int>("captureMode");
    QTest::addColumn<QString>("codec");
    QTest::addColumn<QString>("tag");
    QTest::newRow("MPEG4") << 2 << QStringLiteral("mpeg4") << QStringLiteral("FMP4");
    QTest::newRow("XVID") << 3 << QStringLiteral("mpeg4") << QStringLiteral("XVID");
    // No WMV9 encoder exists here: the closest one, WMV8.
    QTest::newRow("WMV9") << 6 << QStringLiteral("wmv2") << QStringLiteral("WMV2");
}

void TstRecording::captureModes()
{
    QFETCH(int, captureMode);
    QFETCH(QString, codec);
    QFETCH(QString, tag);
    QTemporaryDir dir;
    auto sc = ScriptedCard::create();
    sc->setPicture(0, pattern(0));
    CaptureCard card(sc->backend());
    card.initSdk(CaptureCard::Vga);
    card.openDevice(0);
    const QString path = dir.filePath(QStringLiteral("0.avi"));
    QVERIFY2(card.startVideoCapture(0, captureMode, 0, path), qPrintable(card.captureError(0)));
    QTRY_VERIFY(card.recordingStatus(0).framesWritten >= 5);
    QCOMPARE(card.stopVideoCapture(0) & 1, 1);
    const AvProbe::Stream st = AvProbe::probe(path);
    QVERIFY2(st.error.isEmpty(), qPrintable(st.error));
    QCOMPARE(st.codec, codec);
    QCOMPARE(st.tag, tag);
    QCOMPARE(st.size, QSize(320, 240));
    QCOMPARE(st.frames(), int(card.recordingStatus(0).framesWritten));
}

void TstRecording::sizeTheEncoderRoundsIsSaid_data()
{
    QTest::addColumn<QSize>("asked");
    QTest::addColumn<QSize>("recorded");
    QTest::newRow("even") << QSize(320, 240) << QSize(320, 240);
    QTest::newRow("odd") << QSize(321, 241) << QSize(320, 240);
    QTest::newRow("under 16") << QSize(8, 4) << QSize(16, 16);
}

void TstRecording::sizeTheEncoderRoundsIsSaid()
{
    QFETCH(QSize, asked);
    QFETCH(QSize, recorded);
    QTemporaryDir dir;
    auto sc = ScriptedCard::create();
    sc->pin(0);
    CaptureCard card(sc->backend());
    card.initSdk(CaptureCard::Vga);
    card.openDevice(0);
    card.setVidCapSize(0, asked.width(), asked.height());
    const QString path = dir.filePath(QStringLiteral("0.avi"));
    QVERIFY2(card.startVideoCapture(0, 2, 0, path), qPrintable(card.captureError(0)));
    const RecordingStatus status = card.recordingStatus(0);
    QCOMPARE(status.size, recorded);
    if (asked == recorded)
        QVERIFY(status.note.isEmpty());
    else
        QCOMPARE(status.note, QStringLiteral("capture size %1 x %2 is recorded as %3 x %4: the encoder takes even sizes from 16 to 4096")
                                  .arg(asked.width()).arg(asked.height()).arg(recorded.width()).arg(recorded.height()));
    QVERIFY(sc->step(0, 3));
    QCOMPARE(card.stopVideoCapture(0) & 1, 1);
    QCOMPARE(AvProbe::probe(path).size, recorded);
}

void TstRecording::missingMediaFolderIsCreated()
{
    QTemporaryDir dir;
    auto sc = ScriptedCard::create();
    CaptureCard card(sc->backend());
    card.initSdk(CaptureCard::Vga);
    card.openDevice(0);
    const QString path = RecordClock::mediaFileName(dir.path(), 0, QDateTime::currentDateTime());
    QVERIFY(card.startVideoCapture(0, 2, 0, path));
    QTRY_VERIFY(card.recordingStatus(0).framesWritten >= 3);
    // Shutting the card down finishes the recording too.
    card.uninitSdk();
    const AvProbe::Stream st = AvProbe::probe(path);
    QVERIFY2(st.error.isEmpty(), qPrintable(st.error));
    QCOMPARE(int(headerFrameCount(path)), st.frames());
    QVERIFY(st.frames() >= 3);
}

void TstRecording::fileThatCannotBeCreatedIsReported()
{
    QTemporaryDir dir;
    QFile blocker(dir.filePath(QStringLiteral("Media")));
    QVERIFY(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
    blocker.close();
    auto sc = ScriptedCard::create();
    CaptureCard card(sc->backend());
    card.initSdk(CaptureCard::Vga);
    card.openDevice(0);
    const QString path = dir.filePath(QStringLiteral("Media/0_20260101120000.avi"));
    QVERIFY(!card.startVideoCapture(0, 2, 2, path));
    QVERIFY(!card.capturing(0));
    QVERIFY2(card.captureError(0).contains(QDir::toNativeSeparators(dir.filePath(QStringLiteral("Media")))),
             qPrintable(card.captureError(0)));
    // The channel captures again once given a usable name.
    QVERIFY(card.startVideoCapture(0, 2, 1, QStringLiteral("NULL.avi")));
    QVERIFY(card.capturing(0));
    QVERIFY(card.captureError(0).isEmpty());
}

void TstRecording::fileCutByAFullDiskPlaysToItsEnd_data()
{
    QTest::addColumn<bool>("smallDisk");
    QTest::addColumn<bool>("sound"); // a sound track between the pictures
    // A real full file system: the writer holds room ahead, so the file gets its index.
    QTest::newRow("small file system") << true << false;
    // A write that fails in the middle of a frame all the same (a file-size limit, where no room
    // held helps): the file is cut back to its last whole frame.
    QTest::newRow("write fails") << false << false;
    QTest::newRow("small file system, with sound") << true << true;
    QTest::newRow("write fails, with sound") << false << true;
}

void TstRecording::fileCutByAFullDiskPlaysToItsEnd()
{
    QFETCH(bool, smallDisk);
    QFETCH(bool, sound);
    QTemporaryDir dir;
    std::unique_ptr<SmallDisk> disk;
    QString path = dir.filePath(QStringLiteral("0_20260101120000.avi"));
    if (smallDisk) {
        disk = std::make_unique<SmallDisk>(dir.filePath(QStringLiteral("disk")), 1024 * 1024);
        if (!disk->ok())
            QSKIP(qPrintable(QStringLiteral("no small file system here (%1); the other row cuts a file by a "
                                            "failed write")
                                 .arg(disk->error())));
        path = disk->folder() + QStringLiteral("/0_20260101120000.avi");
    }
    // Pictures that do not compress, at a high bit rate: frames of some 20 KB.
    CaptureParams p;
    p.captureMode = 2;
    p.size = QSize(352, 288);
    p.frameRate = 25;
    p.keyFrameInterval = 10;
    p.bitRate = 4000000;
    p.xvidMode = 0;
    VideoEncoder enc;
    QVERIFY(enc.open(VideoEncoder::settingsFor(p, 25)));
    QList<QImage> noise;
    for (int k = 0; k < 4; ++k) {
        QImage img(p.size, QImage::Format_RGB32);
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                img.setPixel(x, y, QRandomGenerator::global()->generate());
        noise << img;
    }
    AVCodecParameters* mp2 = avcodec_parameters_alloc();
    QString mp2Error;
    QVERIFY2(AudioEncoder::fillMp2(mp2, &mp2Error), qPrintable(mp2Error));
    AviWriter avi;
    const bool opened = avi.open(path, enc.context(), sound ? mp2 : nullptr);
    avcodec_parameters_free(&mp2);
    QVERIFY2(opened, qPrintable(avi.errorString()));
    bool refused = false;
    {
        std::unique_ptr<FileSizeLimit> limit;
        if (!smallDisk) {
            limit = std::make_unique<FileSizeLimit>(700 * 1024 + 333);
            QVERIFY(limit->ok());
        }
        std::vector<EncodedFrame> out;
        for (int i = 0; i < 2000 && !refused; ++i) {
            out.clear();
            QVERIFY(enc.encode(noise[i % noise.size()], i, out));
            for (const EncodedFrame& f : out)
                if (!avi.write(f))
                    refused = true;
            if (sound && !refused && !avi.writeAudio(AudioPacket{AudioEncoder::silentMp2Frame(), i * 1152LL, 1152}))
                refused = true;
        }
        QVERIFY(refused);
        QVERIFY2(avi.errorString().contains(path), qPrintable(avi.errorString()));
        // Nothing more goes into a cut file, also when there might be room for a small frame.
        const qint64 written = avi.framesWritten();
        EncodedFrame small;
        small.data = out.front().data.left(16);
        small.pts = 5000;
        QVERIFY(!avi.write(small));
        QCOMPARE(avi.framesWritten(), written);
        // The index fits into the room held; a file written past its limit can only be cut back.
        QCOMPARE(avi.close(), smallDisk);
    }
    const int written = int(avi.framesWritten());
    QVERIFY(written > 10);
    QCOMPARE(AvProbe::decodeErrors(path), QString());
    QCOMPARE(AvProbe::decodedPictures(path), written);
    if (smallDisk) {
        QCOMPARE(int(headerFrameCount(path)), written);
        const double seconds = AvProbe::duration(path);
        QVERIFY2(qAbs(seconds - written / 25.0) < 0.1, qPrintable(QString::number(seconds)));
        // The room held and not used is given back.
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
        QVERIFY2(qint64(st.st_blocks) * 512 < qint64(st.st_size) + 8192,
                 qPrintable(QStringLiteral("%1 bytes held for %2").arg(qint64(st.st_blocks) * 512).arg(st.st_size)));
    }
}

void TstRecording::mediaFileName()
{
    const QDateTime t(QDate(2026, 3, 4), QTime(5, 6, 7));
    QCOMPARE(RecordClock::mediaFileName(QStringLiteral("/st"), 2, t), QStringLiteral("/st/Media/2_20260304050607.avi"));
}

// The quality of a capture in variable-rate mode (2 best .. 31 smallest) is the quantiser every
// picture is compressed with: the same pictures make fewer bytes the higher it is.
void TstRecording::qualitySetsTheQuantiser()
{
    QList<QImage> pictures;
    QRandomGenerator random(7);
    for (int k = 0; k < 5; ++k) {
        QImage img(QSize(352, 288), QImage::Format_RGB32);
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                img.setPixel(x, y, qRgb((x + 3 * k) & 255, (y * 2) & 255, int(random.bounded(256))));
        pictures << img;
    }
    qint64 previous = 0;
    for (const int quality : {31, 7, 2}) {
        CaptureParams p;
        p.captureMode = 2;
        p.size = QSize(352, 288);
        p.xvidMode = 1;
        p.xvidQuality = quality;
        VideoEncoder enc;
        QVERIFY(enc.open(VideoEncoder::settingsFor(p, 25)));
        std::vector<EncodedFrame> out;
        for (int k = 0; k < pictures.size(); ++k)
            QVERIFY(enc.encode(pictures[k], k, out));
        // a repeated picture keeps the quantiser too
        QVERIFY(enc.repeat(pictures.size(), out));
        enc.flush(out);
        qint64 bytes = 0;
        for (const EncodedFrame& f : out)
            bytes += f.data.size();
        QVERIFY2(bytes > previous, qPrintable(QStringLiteral("quality %1: %2 bytes, the next lower quality %3").arg(quality).arg(bytes).arg(previous)));
        previous = bytes;
    }
}

QTEST_MAIN(TstRecording)
#include "tst_recording.moc"
