// The capture card over the scripted, synthetic and video-device sources.
#include "vistrel/capture/capturecard.h"
#include "vistrel/capture/jpegcodec.h"
#include "avprobe.h"
#include "vistrel/capture/scriptedsource.h"
#include "vistrel/capture/syntheticsource.h"
#include "vistrel/capture/v4l2source.h"

#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <mutex>
#include <thread>

namespace {
// An unreadable file gives a null image, so the size and pixel checks that follow fail instead of
// reading garbage.
QImage readJpeg(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? JpegCodec::decode(f.readAll()) : QImage();
}

// Counts bright pixels (a white overlay on a dark picture).
int brightPixels(const QImage& img, const QRect& area)
{
    // The loops use QRect's inclusive right() and bottom(), so QRect(0, 30, 352, 80) covers
    // columns 0..351 and rows 30..109. The threshold of 180 lies far above the grey 30 the dark
    // test pictures use, so only overlay pixels count.
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qGray(img.pixel(x, y)) > 180)
                ++n;
    return n;
}
}

// Most cases drive CaptureCard over a ScriptedCard backend. The source threads apply settings
// asynchronously, so the source's side is read with QTRY_ macros, which poll until a value matches
// or time runs out.
class TstCaptureCard : public QObject {
    Q_OBJECT
private slots:
    void startAndDeviceCount();
    void signalState();
    void settingsReachTheSource();
    void aSettingReachesTheSourceEvenAtItsStandardValue_data();
    void aSettingReachesTheSourceEvenAtItsStandardValue();
    void compressedFramesUseTheSettingsLatchedAtStart();
    void allowQuestionHoldsCompressedFrames();
    void rawFramesOnlyInRawMode();
    void nothingRunsAfterUninit();
    void snapshotWithOverlays();
    void preparedSnapshotsShowTheMomentAskedFor();
    void alarmInputAndOutput();
    void motionDetection();
    void syntheticPatternMoves();
    void missingVideoDeviceShowsNoSignal();
};

// ScriptedCard::create(2) reports two devices, and refuseOpen lists channel 3 as one the device
// refuses. Opening before initSdk fails, and uninitSdk closes every open channel.
void TstCaptureCard::startAndDeviceCount()
{
    auto sc = ScriptedCard::create(2);
    sc->refuseOpen = {3};
    CaptureCard card(sc->backend());
    QCOMPARE(card.getDevNum(), 0); // not started yet
    QVERIFY(!card.openDevice(0));
    QVERIFY(card.initSdk(CaptureCard::Vga));
    QCOMPARE(card.getDevNum(), 2);
    QVERIFY(card.openDevice(0));
    QVERIFY(card.openDevice(2));   // a channel beyond the device count still opens
    QVERIFY(!card.openDevice(3));  // refused by the device
    QVERIFY(card.isOpen(2));
    QVERIFY(!card.isOpen(1));
    card.uninitSdk();
    QVERIFY(!card.isOpen(0));

    auto broken = ScriptedCard::create();
    broken->initialiseOk = false;
    CaptureCard card2(broken->backend());
    QVERIFY(!card2.initSdk(CaptureCard::PciE));
}

void TstCaptureCard::signalState()
{
    auto sc = ScriptedCard::create();
    CaptureCard card(sc->backend());
    QVERIFY(card.initSdk(CaptureCard::Vga));
    // getVidFieldFrq gives 2 both for a channel that is not open and for one without signal. Once
    // the standard is set, 0 and 1 are the two standards.
    QCOMPARE(card.getVidFieldFrq(0), 2); // not open
    QVERIFY(card.openDevice(0));
    QTRY_COMPARE(card.getVidFieldFrq(0), 0);
    card.setVidFieldFrq(0, 1);
    // The card forwards the standard to the source first. Only then does the reported value follow
    // it.
    QTRY_COMPARE(sc->standard(0), 1);
    QTRY_COMPARE(card.getVidFieldFrq(0), 1);
    sc->setSignal(0, false);
    QTRY_COMPARE(card.getVidFieldFrq(0), 2);
    sc->setSignal(0, true);
    QTRY_COMPARE(card.getVidFieldFrq(0), 1);
}

void TstCaptureCard::settingsReachTheSource()
{
    auto sc = ScriptedCard::create();
    CaptureCard card(sc->backend());
    card.initSdk(CaptureCard::Vga);
    card.openDevice(1);
    // These are the values for the five picture controls, indexes 0..4. They include negative
    // ones, which must pass through unchanged.
    const int values[5] = {200, -20, 10, 5, -3};
    for (int k = 0; k < 5; ++k)
        card.setVidDeviceColor(1, k, values[k]);
    for (int k = 0; k < 5; ++k)
        QTRY_COMPARE(sc->color(1, k), values[k]);
    // The card's own copy of a setting is readable at once, without waiting for the source.
    QCOMPARE(card.vidDeviceColor(1, 0), 200);
    card.ioAlertOut(1, 1);
    QTRY_COMPARE(sc->alarmOutput(1), 1);
}

void TstCaptureCard::aSettingReachesTheSourceEvenAtItsStandardValue_data()
{
    QTest::addColumn<QString>("setting");
    // For the "standard" row the kind is -1, so the loop below checks that all five picture
    // controls stay untouched.
    QTest::addColumn<int>("kind"); // the picture control, -1 for the standard
    QTest::newRow("standard 0") << "standard" << -1;
    QTest::newRow("brightness") << "color" << int(PictureControl::Brightness);
    QTest::newRow("sharpness") << "color" << int(PictureControl::Sharpness);
}

// A setting the operator makes reaches the card also when it equals the value the channel
// starts with; what was never set is not touched.
void TstCaptureCard::aSettingReachesTheSourceEvenAtItsStandardValue()
{
    QFETCH(QString, setting);
    QFETCH(int, kind);
    auto sc = ScriptedCard::create();
    CaptureCard card(sc->backend());
    card.initSdk(CaptureCard::Vga);
    card.openDevice(1);
    if (setting == QLatin1String("standard")) {
        card.setVidFieldFrq(1, 0);
        QTRY_COMPARE(sc->standard(1), 0);
    } else {
        // Before anything is set, the card already reports the standard value, and setting that
        // same value must still be sent to the source.
        QCOMPARE(card.vidDeviceColor(1, kind), PictureControl::standardValue(kind));
        card.setVidDeviceColor(1, kind, PictureControl::standardValue(kind));
        QTRY_COMPARE(sc->color(1, kind), PictureControl::standardValue(kind));
    }
    for (int k = 0; k < 5; ++k)
        if (k != kind)
            QCOMPARE(sc->color(1, k), -1000);
    if (setting != QLatin1String("standard"))
        QCOMPARE(sc->standard(1), -1);
    QCOMPARE(sc->alarmOutput(1), -1);
}

void TstCaptureCard::compressedFramesUseTheSettingsLatchedAtStart()
{
    // What the callbacks touch is declared before the card, so it outlives the card's threads.
    std::mutex lock;
    QList<QByteArray> frames;
    QList<int> keys;
    QSet<std::thread::id> threads;
    auto sc = ScriptedCard::create();
    CaptureCard card(sc->backend());
    card.initSdk(CaptureCard::Vga);
    card.openDevice(0);
    // The callback runs on the card's own threads, hence the mutex. Frames are kept only for
    // channel 0, but every call adds its key flag and its thread.
    card.regVidMpegCallBack(0, [&](int ch, const char* data, int length, int key) {
        std::lock_guard<std::mutex> g(lock);
        if (ch == 0)
            frames << QByteArray(data, length);
        keys << key;
        threads << std::this_thread::get_id();
    });
    // Hands over the frames collected so far and empties the list under the lock. The next take()
    // then returns only later frames.
    auto taken = [&] {
        std::lock_guard<std::mutex> g(lock);
        QList<QByteArray> f = frames;
        frames.clear();
        return f;
    };
    auto count = [&] {
        std::lock_guard<std::mutex> g(lock);
        return frames.size();
    };
    card.setVidCapSize(0, 176, 144);
    card.setVidCapFrameRate(0, 0, 0); // the source's own rate
    card.setBitRate(0, 512);
    card.setKeyFrmInterval(0, 4);
    // With capture mode 2 and MPEG mode 1, compressed frames go to the registered callback. Size,
    // rate, bit rate and key interval are latched here.
    QVERIFY(card.startVideoCapture(0, 2, 1, QStringLiteral("NULL.avi")));
    QCOMPARE(card.activeCapture(0).bitRate, 512);
    // Settings changed while capturing wait for the next start.
    card.setVidCapSize(0, 320, 240);
    card.setBitRate(0, 64);
    // Nine frames guarantee at least three key frames, at indexes 0, 4 and 8, for the key pattern
    // check below.
    QTRY_VERIFY(count() >= 9);
    // Only the lowest bit of the value stopVideoCapture returns is checked.
    QCOMPARE(card.stopVideoCapture(0) & 1, 1);
    QVERIFY(!card.capturing(0));
    {
        std::lock_guard<std::mutex> g(lock);
        // No frame may have been delivered on the test's own thread.
        QVERIFY(!threads.contains(std::this_thread::get_id()));
        // The first frame is a key frame, then one every 4 frames.
        for (int i = 0; i < keys.size(); ++i)
            QCOMPARE(keys[i], i % 4 == 0 ? 1 : 0);
        keys.clear();
    }
    const QList<QByteArray> first = taken();
    // decodeMpeg4 gives one size per frame that libavcodec decoded. Equal counts mean every
    // captured frame decoded.
    const QList<QSize> sizes = AvProbe::decodeMpeg4(first);
    QCOMPARE(sizes.size(), first.size());
    for (const QSize& s : sizes)
        QCOMPARE(s, QSize(176, 144));
    // Stopping does not adopt the pending settings; only the next start does.
    QCOMPARE(card.activeCapture(0).bitRate, 512);
    // This start latches the 320 x 240 size and the 64 bit rate that were set while the first
    // capture ran.
    card.startVideoCapture(0, 2, 1, QStringLiteral("NULL.avi"));
    QTRY_VERIFY(count() >= 2);
    card.stopVideoCapture(0);
    QCOMPARE(card.activeCapture(0).bitRate, 64);
    // uninitSdk runs before taken(), so no callback can append frames while they are decoded.
    card.uninitSdk();
    const QList<QSize> later = AvProbe::decodeMpeg4(taken());
    QVERIFY(!later.isEmpty());
    QCOMPARE(later.last(), QSize(320, 240));
}

void TstCaptureCard::allowQuestionHoldsCompressedFrames()
{
    std::atomic<int> frames{0}, asked{0};
    std::atomic<int> allow{0};
    auto sc = ScriptedCard::create();
    CaptureCard card(sc->backend());
    card.initSdk(CaptureCard::Vga);
    card.openDevice(0);
    card.regVidMpegCallBack(0, [&](int, const char*, int, int) { ++frames; });
    // The question is asked for each compressed frame. A return of 0 holds the frame back from the
    // MPEG callback.
    card.enableVidMpegProcess(0, [&](int) {
        ++asked;
        return allow.load();
    });
    card.setVidCapFrameRate(0, 0, 0);
    card.startVideoCapture(0, 2, 1, QStringLiteral("NULL.avi"));
    QTRY_VERIFY(asked >= 5);
    // After at least five refusals, not a single frame may have reached the callback.
    QCOMPARE(int(frames), 0);
    allow = 1;
    QTRY_VERIFY(frames >= 2);
    // MPEG mode 0 (file only) hands nothing to the callback; capture mode 0 captures nothing.
    card.startVideoCapture(0, 2, 0, QStringLiteral("NULL.avi"));
    const int before = asked;
    const int delivered = sc->framesDelivered(0);
    // The source's delivered count serves as a clock. More than five further frames pass, yet the
    // question is never asked again.
    QTRY_VERIFY(sc->framesDelivered(0) > delivered + 5);
    QCOMPARE(int(asked), before);
}

void TstCaptureCard::rawFramesOnlyInRawMode()
{
    std::atomic<int> raw{0};
    auto sc = ScriptedCard::create();
    CaptureCard card(sc->backend());
    card.initSdk(CaptureCard::Vga);
    card.openDevice(0);
    card.regVidCapCallBack(0, [&](int, const QImage& f) {
        // The scripted source's pictures are 704 x 576, so this counts only raw pictures.
        // Compressed capture must not deliver them here.
        if (f.size() == QSize(704, 576))
            ++raw;
    });
    card.startVideoCapture(0, 2, 1, QStringLiteral("NULL.avi"));
    const int delivered = sc->framesDelivered(0);
    QTRY_VERIFY(sc->framesDelivered(0) > delivered + 5);
    QCOMPARE(int(raw), 0);
    // Capture mode 1 delivers raw pictures to the capture callback.
    card.startVideoCapture(0, 1, 1, QStringLiteral("NULL.avi"));
    QTRY_VERIFY(raw >= 3);
}

void TstCaptureCard::nothingRunsAfterUninit()
{
    std::atomic<bool> returned{false};
    std::atomic<int> calls{0}, late{0};
    auto sc = ScriptedCard::create();
    CaptureCard card(sc->backend());
    card.initSdk(CaptureCard::Vga);
    // Four channels run at once, and each callback sleeps 2 ms, so callbacks are likely to be in
    // flight when uninitSdk is called.
    for (int c = 0; c < 4; ++c) {
        card.openDevice(c);
        card.regVidCapCallBack(c, [&](int, const QImage&) {
            ++calls;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            if (returned)
                ++late;
        });
        card.startVideoCapture(c, 1, 1, QStringLiteral("NULL.avi"));
    }
    QTRY_VERIFY(calls >= 20);
    card.uninitSdk();
    // A callback that still runs after uninitSdk has returned sees this flag and counts itself in
    // `late`.
    returned = true;
    const int after = calls;
    QTest::qWait(100);
    // The count after 100 ms must equal the count taken right after uninitSdk returned.
    QCOMPARE(int(calls), after);
    QCOMPARE(int(late), 0);
}

void TstCaptureCard::snapshotWithOverlays()
{
    QTemporaryDir dir;
    auto sc = ScriptedCard::create();
    QImage dark(704, 576, QImage::Format_RGB32);
    // Grey 30 stays below brightPixels' threshold, so any bright pixel found comes from an
    // overlay.
    dark.fill(QColor(30, 30, 30));
    sc->setPicture(0, dark);
    sc->setSignal(1, false);
    CaptureCard card(sc->backend());
    card.initSdk(CaptureCard::Vga);
    card.openDevice(0);
    card.openDevice(1);
    // Waits until channel 0 reports a signal, so the first snapshot shows the dark picture rather
    // than a no-signal one.
    QTRY_COMPARE(card.getVidFieldFrq(0), 0);

    const QString plain = dir.filePath(QStringLiteral("plain.jpg"));
    QVERIFY(card.saveAsJpegFile(0, plain));
    QImage img = readJpeg(plain);
    QCOMPARE(img.size(), QSize(704, 576));
    // The overlay sits at (10, 20) of the 320 x 240 capture size: the picture's top left.
    const QRect area(0, 30, 352, 80);
    QCOMPARE(brightPixels(img, area), 0);

    OsdStyle style = OsdStyle::textDefault();
    style.charHeight = 24;
    style.charWidth = 12;
    card.setVidCapTextOsd(0, true, QStringLiteral("LANE 1"), QPoint(10, 20), style);
    const QString withText = dir.filePath(QStringLiteral("text.jpg"));
    QVERIFY(card.saveAsJpegFile(0, withText));
    img = readJpeg(withText);
    QVERIFY(brightPixels(img, area) > 50);
    // Everything from row 300 down stays dark, so the text lands only near the top.
    QCOMPARE(brightPixels(img, QRect(0, 300, 704, 276)), 0);

    // The date/time overlay below it.
    card.setVidCapDateTimeOsd(0, true, QPoint(10, 150));
    const QString withDate = dir.filePath(QStringLiteral("date.jpg"));
    QVERIFY(card.saveAsJpegFile(0, withDate));
    QVERIFY(brightPixels(readJpeg(withDate), QRect(0, 340, 704, 60)) > 50);
    // a new style of the clock leaves it where it was put
    OsdStyle clock = OsdStyle::dateTimeDefault();
    clock.charHeight = 24;
    clock.charWidth = 12;
    card.setVidCapDateTimeOsdParam(clock);
    const QString restyled = dir.filePath(QStringLiteral("restyled.jpg"));
    QVERIFY(card.saveAsJpegFile(0, restyled));
    // The larger glyphs of the new style may grow the clock's area. The wider band of rows
    // 300..439 still holds it at its old place.
    QVERIFY(brightPixels(readJpeg(restyled), QRect(0, 300, 704, 140)) > 50);

    // No signal: a black picture of the standard's size, still saved.
    const QString none = dir.filePath(QStringLiteral("none.jpg"));
    // Channel 1's signal was switched off before the card opened it.
    QVERIFY(card.saveAsJpegFile(1, none));
    img = readJpeg(none);
    QCOMPARE(img.size(), QSize(704, 576));
    QVERIFY(qGray(img.pixel(352, 288)) < 10);
    // A channel that is not open saves nothing.
    QString error;
    // Channel 2 was never opened, so the save fails, fills in the error text and leaves no file.
    QVERIFY(!card.saveAsJpegFile(2, dir.filePath(QStringLiteral("two.jpg")), 100, &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("two.jpg"))));
}

void TstCaptureCard::preparedSnapshotsShowTheMomentAskedFor()
{
    QTemporaryDir dir;
    auto sc = ScriptedCard::create();
    auto solid = [](QColor c) {
        QImage img(352, 288, QImage::Format_RGB32);
        img.fill(c);
        return img;
    };
    // Until the channel gave out a few pictures more.
    auto delivered = [&](int ch) {
        const int n = sc->framesDelivered(ch);
        // qWaitFor returns false on timeout, and the QVERIFYs around these calls then fail the
        // case.
        return QTest::qWaitFor([&] { return sc->framesDelivered(ch) > n + 2; });
    };
    sc->setPicture(0, solid(Qt::red));
    sc->setPicture(1, solid(Qt::green));
    CaptureCard card(sc->backend());
    card.initSdk(CaptureCard::Vga);
    card.openDevice(0);
    card.openDevice(1);
    QVERIFY(delivered(0) && delivered(1));
    auto colourOf = [&](int ch, const QString& name) {
        const QString path = dir.filePath(name);
        // A failed save gives an invalid QColor, whose zero components never come near any of the
        // colours tested.
        return card.saveAsJpegFile(ch, path) ? readJpeg(path).pixelColor(100, 100) : QColor();
    };
    auto near = [](QColor a, QColor b) {
        // JPEG compression shifts colours a little, so each component may differ by up to 15.
        return qAbs(a.red() - b.red()) < 16 && qAbs(a.green() - b.green()) < 16 && qAbs(a.blue() - b.blue()) < 16;
    };
    // Prepared: the pictures of the moment asked for, also when newer ones came meanwhile.
    card.prepareJpegs(0b11);
    sc->setPicture(0, solid(Qt::blue));
    sc->setPicture(1, solid(Qt::blue));
    QVERIFY(delivered(0) && delivered(1));
    QVERIFY(near(colourOf(0, QStringLiteral("0a.jpg")), Qt::red));
    QVERIFY(near(colourOf(1, QStringLiteral("1a.jpg")), Qt::green));
    // Each is used once: the next snapshot is of now.
    QVERIFY(near(colourOf(0, QStringLiteral("0b.jpg")), Qt::blue));
    // One prepared long before is not used: the snapshot is of now.
    card.prepareJpegs(0b01);
    sc->setPicture(0, solid(Qt::yellow));
    QVERIFY(delivered(0));
    // The 300 ms wait makes this prepared picture too old, so the snapshot falls back to the
    // current yellow picture.
    QTest::qWait(300);
    QVERIFY(near(colourOf(0, QStringLiteral("0c.jpg")), Qt::yellow));
    // A channel left out of the mask takes its own picture of now.
    card.prepareJpegs(0b01);
    QVERIFY(near(colourOf(1, QStringLiteral("1b.jpg")), Qt::blue));
}

void TstCaptureCard::alarmInputAndOutput()
{
    std::atomic<int> alerts{0};
    auto sc = ScriptedCard::create();
    CaptureCard card(sc->backend());
    card.initSdk(CaptureCard::Vga);
    card.openDevice(1);
    card.regIoAlertCallBack(1, [&](int ch) {
        if (ch == 1)
            ++alerts;
    });
    // The input is held at 0, the level later passed to startIoAlertIn. Nothing is reported while
    // the input is not watched.
    sc->setAlarmInput(1, 0);
    const int delivered = sc->framesDelivered(1);
    QTRY_VERIFY(sc->framesDelivered(1) > delivered + 5);
    QCOMPARE(int(alerts), 0); // not watched yet
    card.startIoAlertIn(1, 0);
    QTRY_COMPARE(int(alerts), 1);
    // The level staying high is one alarm; it must go away and come back for the next.
    const int d2 = sc->framesDelivered(1);
    QTRY_VERIFY(sc->framesDelivered(1) > d2 + 5);
    QCOMPARE(int(alerts), 1);
    // Taking the input to 1 for a few frames and back to 0 makes a new edge, hence the second
    // alarm.
    sc->setAlarmInput(1, 1);
    const int d3 = sc->framesDelivered(1);
    QTRY_VERIFY(sc->framesDelivered(1) > d3 + 3);
    sc->setAlarmInput(1, 0);
    QTRY_COMPARE(int(alerts), 2);
    card.stopIoAlertIn(1);
    // After stopIoAlertIn, even a full pulse on the input raises no alarm.
    sc->setAlarmInput(1, 1);
    sc->setAlarmInput(1, 0);
    const int d4 = sc->framesDelivered(1);
    QTRY_VERIFY(sc->framesDelivered(1) > d4 + 5);
    QCOMPARE(int(alerts), 2);
}

void TstCaptureCard::motionDetection()
{
    std::mutex lock;
    QList<int> states;
    int blocks = 0;
    auto sc = ScriptedCard::create();
    CaptureCard card(sc->backend());
    card.initSdk(CaptureCard::Vga);
    card.openDevice(0);
    // The sensitivity holds one byte per 16 x 16 block of the 320 x 240 capture size: 20 x 15 =
    // 300 blocks, each set to 10.
    const QByteArray sensitivity((320 / 16) * (240 / 16), char(10));
    card.enableMotionDetect(0, true, sensitivity, int(sensitivity.size()),
                            [&](int, int state, int, int blockCount, int) {
                                std::lock_guard<std::mutex> g(lock);
                                states << state;
                                blocks = blockCount;
                            });
    auto last = [&] {
        std::lock_guard<std::mutex> g(lock);
        return states.isEmpty() ? -1 : states.last();
    };
    // State 0 means nothing moves. The first report must come in before the picture changes.
    QTRY_COMPARE(last(), 0);
    QImage moved(704, 576, QImage::Format_RGB32);
    moved.fill(Qt::black);
    QPainter(&moved).fillRect(100, 100, 200, 200, Qt::white);
    sc->setPicture(0, moved);
    // Motion is reported once the picture changes, and its end once it stands still again.
    QTRY_VERIFY(last() == 0 && [&] {
        std::lock_guard<std::mutex> g(lock);
        return states.contains(1);
    }());
    // After uninitSdk no callback runs any more, so `states` and `blocks` are read without the
    // lock.
    card.uninitSdk();
    // The first report of motion must come directly after the first still report.
    QCOMPARE(states.indexOf(1), states.indexOf(0) + 1);
    // The block count reported equals the 300 blocks the sensitivity array covers.
    QCOMPARE(blocks, 300);
}

void TstCaptureCard::syntheticPatternMoves()
{
    CaptureCard card(std::make_unique<SyntheticBackend>());
    QVERIFY(card.initSdk(CaptureCard::Vga));
    // The synthetic backend always offers four channels.
    QCOMPARE(card.getDevNum(), 4);
    QVERIFY(card.openDevice(2));
    QVERIFY(card.startVideoPreview(2));
    auto box = card.previewMailbox(2);
    QImage a, b;
    QVERIFY(QTest::qWaitFor([&] { return box->take(a); }));
    QCOMPARE(a.size(), QSize(704, 576));
    QVERIFY(QTest::qWaitFor([&] { return box->take(b); }));
    // Two successive pictures differ, so the pattern is moving.
    QVERIFY(a != b);
    QTRY_COMPARE(card.getVidFieldFrq(2), 0);
    card.setVidFieldFrq(2, 1);
    // Pictures of the old standard may still wait in the mailbox. The loop takes pictures until
    // one has the 704 x 480 size of standard 1.
    QVERIFY(QTest::qWaitFor([&] { return box->take(b) && b.size() == QSize(704, 480); }));
    QCOMPARE(card.getVidFieldFrq(2), 1);
    // Preview off: nothing waits in the mailbox.
    card.stopVideoPreview(2);
    // The 100 ms wait lets any picture already on its way arrive before the mailbox is checked for
    // emptiness.
    QTest::qWait(100);
    QVERIFY(!box->take(b));
}

void TstCaptureCard::missingVideoDeviceShowsNoSignal()
{
    QTemporaryDir dir;
    V4l2Backend backend({dir.filePath(QStringLiteral("video9")), QStringLiteral("/dev/null")});
    // These two paths give a device count of 1. A channel beyond the list, such as 3, maps to
    // /dev/video3.
    QCOMPARE(backend.deviceCount(), 1);
    QCOMPARE(backend.devicePath(3), QStringLiteral("/dev/video3"));
    CaptureCard card(std::make_unique<V4l2Backend>(
        QStringList{dir.filePath(QStringLiteral("video9")), QStringLiteral("/dev/null")}));
    QVERIFY(card.initSdk(CaptureCard::Vga));
    // Neither a missing device nor a file that is no capture device stops the channel.
    QVERIFY(card.openDevice(0));
    QVERIFY(card.openDevice(1));
    // Gives the source threads time to try their devices before the signal state is read.
    QTest::qWait(300);
    // Both channels report no signal (2), yet their snapshot is a picture of the standard's size.
    QCOMPARE(card.getVidFieldFrq(0), 2);
    QCOMPARE(card.getVidFieldFrq(1), 2);
    const QString path = dir.filePath(QStringLiteral("snap.jpg"));
    QVERIFY(card.saveAsJpegFile(0, path));
    QCOMPARE(readJpeg(path).size(), QSize(704, 576));
    card.uninitSdk(); // does not hang on a device that never answered
}

// The test class is declared in this .cpp file, so its moc output has to be included here.
QTEST_MAIN(TstCaptureCard)
#include "tst_capturecard.moc"
