// 录像 and 停止录像 on the main dialog over a scripted card: one AVI per selected channel under
// Media, read back with ffprobe; the record clock; plain capture again after the stop; the
// network viewers of the dialog's forwarding port; the processor-load check.
#include "tests/testkit/boxes.h"
#include "tests/testkit/filesizelimit.h"
#include "tests/vistrel/capture/avprobe.h"
#include "tests/vistrel/ui/stationfixture.h"
#include "vistrel/core/channelrecorder.h"
#include "vistrel/transmit/mediatransmit.h"
#include "vistrel/ui/iomotiondlg.h"

#include <QCheckBox>
#include <QRegularExpression>
#include <QLabel>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTcpSocket>
#include <QtTest>
#include <future>

using namespace vistreltest;

namespace {
// The head of the answer to one request on the forwarding port ("" when none came).
QByteArray answerHead(quint16 port, const QByteArray& path)
{
    QTcpSocket s;
    s.connectToHost(QHostAddress::LocalHost, port);
    if (!s.waitForConnected(5000))
        return QByteArray();
    s.write("GET " + path + " HTTP/1.1\r\n\r\n");
    QByteArray all;
    while (!all.contains("\r\n\r\n") && (s.bytesAvailable() || s.waitForReadyRead(10000)))
        all += s.readAll();
    return all.left(all.indexOf("\r\n\r\n"));
}

void click(CCaptureMainDlg* dlg, const char* name)
{
    QPushButton* b = child<QPushButton>(dlg, name);
    QVERIFY(b && b->isEnabled());
    b->click();
}
}

class TstRecordControls : public QObject {
    Q_OBJECT
private slots:
    void recordsEverySelectedChannel();
    void fileSwitchStartsANewFile();
    void viewersOfTheForwardingPort();
    void channelsNotOpenAreReported();
    void unwritableMediaIsReportedOnce();
    void fullDiskIsReportedOnce();
    void saturatedProcessorHoldsCompressedVideo();
};

void TstRecordControls::recordsEverySelectedChannel()
{
    Station s;
    PinnedClock pinned(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)));
    CCaptureMainDlg* dlg = s.start();
    QVERIFY(dlg->startupComplete());
    CaptureCard* card = s.app->card();
    // Each channel with settings of its own; channel 2 is left out.
    struct Setting {
        QSize size;
        int rate, bitRate, keyFrame, quality, mode;
    };
    const Setting set[4] = {{{176, 144}, 10, 128, 5, 4, 0},
                            {{320, 240}, 15, 256, 250, 7, 1},
                            {{352, 288}, 12, 300, 6, 9, 1},
                            {{160, 120}, 5, 64, 4, 31, 0}};
    for (int c = 0; c < 4; ++c) {
        ChannelRecord* r = dlg->record(c);
        r->captureWidth = set[c].size.width();
        r->captureHeight = set[c].size.height();
        r->frameRate = set[c].rate;
        r->bitRate = set[c].bitRate;
        r->keyFrameInterval = set[c].keyFrame;
        r->xvidQuality = set[c].quality;
        r->xvidMode = set[c].mode;
    }
    child<QCheckBox>(dlg, "chkChannel3")->click();
    QVERIFY(!child<QCheckBox>(dlg, "chkChannel3")->isChecked());
    // A motion lamp lit before the recording goes off with its stop.
    dlg->ioDialog()->OnMotionAlert(1, 1);
    QTRY_VERIFY(dlg->ioDialog()->motionLampLit(1));
    ScriptedBoxes boxes;

    click(dlg, "btnStartRecord");
    QVERIFY(!child<QPushButton>(dlg, "btnStartRecord")->isEnabled());
    QVERIFY(child<QPushButton>(dlg, "btnStopRecord")->isEnabled());
    QCOMPARE(dlg->currentChannel(), 0);
    for (int c : {0, 1, 3}) {
        QVERIFY2(card->capturing(c), qPrintable(QString::number(c)));
        const CaptureParams p = card->activeCapture(c);
        QCOMPARE(p.mpegMode, 2);
        QCOMPARE(p.size, set[c].size);
        QCOMPARE(p.frameRate, set[c].rate);
        QCOMPARE(p.bitRate, set[c].bitRate);
        QCOMPARE(p.keyFrameInterval, set[c].keyFrame);
        QCOMPARE(p.xvidQuality, set[c].quality);
        QCOMPARE(p.xvidMode, set[c].mode);
        QCOMPARE(p.path, s.st.path(QStringLiteral("Media/%1_20260304050607.avi").arg(c)));
    }
    QVERIFY(!card->capturing(2)); // not selected: no capture until the stop
    // Viewers still get the recording channels while they record (the player runs beside the
    // dialog's event loop, so the clocks keep counting).
    const QString url = QStringLiteral("http://127.0.0.1:%1/channel/2").arg(dlg->transmit()->port());
    std::future<AvProbe::Stream> live = std::async(std::launch::async, [url] { return AvProbe::probe(url, 8); });
    // The clock of the current channel counts on its label, with the frames.
    auto* clock = child<QLabel>(dlg, "lblClock");
    auto* frames = child<QLabel>(dlg, "lblFrames");
    QTRY_COMPARE_WITH_TIMEOUT(clock->text(), QStringLiteral("0: 0: 1"), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(clock->text(), QStringLiteral("0: 0: 3"), 10000);
    QVERIFY(frames->text().trimmed().toInt() > 0);
    if (const QString out = qEnvironmentVariable("VISTREL_GRAB_DIR"); !out.isEmpty()) {
        dlg->ApplyPanelLayout(true);
        dlg->grab().save(out + QStringLiteral("/vistrel-recording.png"));
    }
    QTRY_VERIFY_WITH_TIMEOUT(live.wait_for(std::chrono::seconds(0)) == std::future_status::ready, 60000);
    const AvProbe::Stream seen = live.get();
    QVERIFY2(seen.error.isEmpty(), qPrintable(seen.error));
    QCOMPARE(seen.size, set[1].size);

    click(dlg, "btnStopRecord");
    VERIFY_BOXES(boxes);
    QVERIFY(child<QPushButton>(dlg, "btnStartRecord")->isEnabled());
    QVERIFY(!child<QPushButton>(dlg, "btnStopRecord")->isEnabled());
    QVERIFY(!dlg->ioDialog()->motionLampLit(1));
    // Every open channel is back in plain capture, the one left out included.
    for (int c = 0; c < 4; ++c) {
        QVERIFY(card->capturing(c));
        QCOMPARE(card->activeCapture(c).path, QStringLiteral("NULL.avi"));
        QCOMPARE(card->activeCapture(c).mpegMode, 1);
        QVERIFY(!dlg->recorder()->recording(c));
    }
    const QStringList files = QDir(s.st.path(QStringLiteral("Media"))).entryList(QDir::Files, QDir::Name);
    QCOMPARE(files, QStringList({"0_20260304050607.avi", "1_20260304050607.avi", "3_20260304050607.avi"}));
    for (int c : {0, 1, 3}) {
        const AvProbe::Stream st = AvProbe::probe(s.st.path(QStringLiteral("Media/%1_20260304050607.avi").arg(c)));
        QVERIFY2(st.error.isEmpty(), qPrintable(st.error));
        QCOMPARE(st.container, QStringLiteral("avi"));
        QCOMPARE(st.codec, QStringLiteral("mpeg4"));
        QCOMPARE(st.size, set[c].size);
        // The file lasts at least as long as the clock counted (the clock shows whole seconds and,
        // on a busy machine, may count late; the exact count per capture time is the capture
        // layer's own test, on a pinned clock).
        const int seconds = dlg->record(c)->recordedSeconds;
        QVERIFY(seconds >= 3);
        QVERIFY2(st.frames() >= (seconds - 1) * set[c].rate,
                 qPrintable(QStringLiteral("channel %1: %2 frames for %3 s").arg(c).arg(st.frames()).arg(seconds)));
        const QList<int> keys = st.keyIndexes();
        QCOMPARE(keys.value(0), 0);
        if (c != 1) {
            QCOMPARE(keys.value(1), set[c].keyFrame);
            continue;
        }
        // The viewer of channel 2 started with a key frame made for it; the interval counts on
        // from there.
        QCOMPARE(keys.size(), 2);
        QVERIFY(keys[1] < set[c].keyFrame);
    }
    dlg->OnCancel();
}

void TstRecordControls::fileSwitchStartsANewFile()
{
    Station s;
    PinnedClock pinned(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)));
    CCaptureMainDlg* dlg = s.start();
    ChannelRecorder* rec = dlg->recorder();
    // An interval of 0 or less switches no file.
    const int intervals[4] = {0, 600, -5, 1};
    for (int c = 0; c < 4; ++c)
        dlg->record(c)->fileSwitchInterval = intervals[c];
    click(dlg, "btnStartRecord");
    QVERIFY(!rec->fileSwitchTimer(0)->isActive());
    QVERIFY(rec->fileSwitchTimer(1)->isActive());
    QCOMPARE(rec->fileSwitchTimer(1)->interval(), 600 * 1000);
    QVERIFY(!rec->fileSwitchTimer(2)->isActive());
    // While the time stands still, channel 3's one-second switch keeps its file.
    QTest::qWait(1500);
    QCOMPARE(rec->recordingFile(3), s.st.path(QStringLiteral("Media/3_20260304050607.avi")));
    // Ten minutes on, channel 1's timer runs out: a new file, the clock goes on counting.
    pinned.set(QDateTime(QDate(2026, 3, 4), QTime(5, 16, 7)));
    QTRY_VERIFY(dlg->record(1)->recordedSeconds >= 1);
    rec->fileSwitchTimer(1)->setInterval(10); // not ten minutes of test
    QTRY_COMPARE(rec->recordingFile(1), s.st.path(QStringLiteral("Media/1_20260304051607.avi")));
    QVERIFY(rec->recording(1));
    const int before = dlg->record(1)->recordedSeconds;
    QTRY_VERIFY(dlg->record(1)->recordedSeconds > before);
    click(dlg, "btnStopRecord");
    for (const char* name : {"1_20260304050607.avi", "1_20260304051607.avi"}) {
        const AvProbe::Stream st = AvProbe::probe(s.st.path(QStringLiteral("Media/") + QLatin1String(name)));
        QVERIFY2(st.error.isEmpty(), qPrintable(st.error));
        QVERIFY2(st.frames() > 0, name);
    }
    dlg->OnCancel();
}

void TstRecordControls::viewersOfTheForwardingPort()
{
    Station s;
    CCaptureMainDlg* dlg = s.start();
    QVERIFY(dlg->transmit()->loaded());
    const quint16 port = dlg->transmit()->port();
    QVERIFY(port != 0);
    // Channel 2 as a standard player opens it: MPEG-4 in a transport stream, the channel's size.
    const AvProbe::Stream live = AvProbe::probe(QStringLiteral("http://127.0.0.1:%1/channel/2?type=2").arg(port), 8);
    QVERIFY2(live.error.isEmpty(), qPrintable(live.error));
    QCOMPARE(live.container, QStringLiteral("mpegts"));
    QCOMPARE(live.codec, QStringLiteral("mpeg4"));
    QCOMPARE(live.size, QSize(320, 240));
    QVERIFY(live.frames() >= 8);
    // There is no fifth channel.
    QCOMPARE(answerHead(port, "/channel/5").split(' ').value(1), QByteArray("404"));
    // Settings changed since the capture started apply from its next start: the stream is
    // still what the running capture makes.
    dlg->record(1)->captureWidth = 352;
    dlg->record(1)->captureHeight = 288;
    dlg->record(1)->videoCaptureMode = 3;
    const QByteArray head = answerHead(port, "/channel/2");
    QVERIFY2(head.contains("\r\nX-Stream-Format: 320x240; codec=1\r\n"), head.constData());
    // Each request is in the trace log with the port, the channel asked for and the viewer's
    // address; the request type when it is 1, 2 or 3.
    const QString trace = traceText();
    // (A path that names no channel is refused before the handler is asked.)
    QVERIFY2(trace.contains(QRegularExpression(
                 QStringLiteral("Connect Manage Proc Port: %1, channel 2, client 127\\.0\\.0\\.1:\\d+\r\n").arg(port))),
             qPrintable(trace));
    QVERIFY2(trace.contains(QStringLiteral("ReqType:2\r\n")), qPrintable(trace));
    dlg->OnCancel();
}

void TstRecordControls::channelsNotOpenAreReported()
{
    Station s;
    s.card->refuseOpen = {2};
    PinnedClock pinned(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)));
    ScriptedBoxes boxes;
    boxes.expect(QStringLiteral("设备2捕获参数信息错误！"));
    CCaptureMainDlg* dlg = s.start();
    VERIFY_BOXES(boxes);
    QVERIFY(!dlg->startupComplete());
    // Start-up stopped at channel 2: channels 0 and 1 record, 2 and 3 are not open.
    boxes.expect(QStringLiteral("请打开设备！")).expect(QStringLiteral("请打开设备！"));
    click(dlg, "btnStartRecord");
    VERIFY_BOXES(boxes);
    QVERIFY(dlg->recorder()->recording(0));
    QVERIFY(dlg->recorder()->recording(1));
    QTRY_VERIFY(dlg->record(1)->recordedSeconds >= 1);
    boxes.expect(QStringLiteral("请打开设备！")).expect(QStringLiteral("请打开设备！"));
    click(dlg, "btnStopRecord");
    VERIFY_BOXES(boxes);
    QCOMPARE(QDir(s.st.path(QStringLiteral("Media"))).entryList(QDir::Files, QDir::Name),
             QStringList({"0_20260304050607.avi", "1_20260304050607.avi"}));
    for (int c : {0, 1}) {
        const AvProbe::Stream st = AvProbe::probe(s.st.path(QStringLiteral("Media/%1_20260304050607.avi").arg(c)));
        QVERIFY2(st.error.isEmpty(), qPrintable(st.error));
        QVERIFY(st.frames() > 0);
        QCOMPARE(s.app->card()->activeCapture(c).path, QStringLiteral("NULL.avi"));
    }
    dlg->OnCancel();
    VERIFY_BOXES(boxes);
}

void TstRecordControls::unwritableMediaIsReportedOnce()
{
    Station s;
    CCaptureMainDlg* dlg = s.start();
    // Media is a file: no recording file can be made under it.
    QVERIFY(QDir(s.st.path(QStringLiteral("Media"))).removeRecursively());
    s.st.writeFile(QStringLiteral("Media"), "not a folder");
    ScriptedBoxes boxes;
    boxes.expectPrefix(QStringLiteral("录像文件无法写入：\n"));
    click(dlg, "btnStartRecord");
    VERIFY_BOXES(boxes);
    const QString text = boxes.shown().value(0);
    for (int c = 0; c < 4; ++c)
        QVERIFY2(text.contains(QStringLiteral("Media/%1_").arg(c)), qPrintable(text));
    // Nothing records; every channel goes on capturing for the viewers.
    QVERIFY(child<QPushButton>(dlg, "btnStartRecord")->isEnabled());
    QVERIFY(!child<QPushButton>(dlg, "btnStopRecord")->isEnabled());
    for (int c = 0; c < 4; ++c) {
        QVERIFY(!dlg->recorder()->recording(c));
        QVERIFY(s.app->card()->capturing(c));
        QCOMPARE(s.app->card()->activeCapture(c).path, QStringLiteral("NULL.avi"));
    }
    dlg->OnCancel();
    VERIFY_BOXES(boxes);
}

void TstRecordControls::fullDiskIsReportedOnce()
{
    Station s;
    CCaptureMainDlg* dlg = s.start();
    for (const char* name : {"chkChannel2", "chkChannel3", "chkChannel4"})
        child<QCheckBox>(dlg, name)->click();
    // Pictures that do not compress, at a high bit rate: the file grows fast. No file switch:
    // only the channel's own retry can bring the recording back.
    QImage noise(352, 288, QImage::Format_RGB32);
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, QRandomGenerator::global()->generate());
    s.card->setPicture(0, noise);
    dlg->record(0)->captureWidth = 352;
    dlg->record(0)->captureHeight = 288;
    dlg->record(0)->bitRate = 4000000;
    dlg->record(0)->fileSwitchInterval = 0;
    ChannelRecorder* rec = dlg->recorder();
    const QDir media(s.st.path(QStringLiteral("Media")));
    auto* clock = child<QLabel>(dlg, "lblClock");
    ScriptedBoxes boxes; // no box at all while recording
    click(dlg, "btnStartRecord");
    const QString first = rec->recordingFile(0);
    QVERIFY(!first.isEmpty());
    {
        // The disk fills up while channel 0 records: the file is cut, one notice says so.
        FileSizeLimit cut(64 * 1024);
        QVERIFY(cut.ok());
        QTRY_VERIFY_WITH_TIMEOUT(rec->waitingForRoom(0), 20000);
        QTRY_COMPARE(dlg->openNotices().size(), 1);
        QVERIFY2(dlg->openNotices().value(0).startsWith(QStringLiteral("录像文件无法写入：\n") + first), qPrintable(dlg->openNotices().value(0)));
        // While the disk stays this full, the new files the channel tries are cut too: still the
        // one notice.
        QTRY_VERIFY_WITH_TIMEOUT(media.entryList(QDir::Files).size() >= 3 && rec->waitingForRoom(0), 90000);
        QCOMPARE(dlg->openNotices().size(), 1);
        // Nothing at all can be written any more: the channel keeps trying, and neither leaves
        // an empty file nor shows its problem again. The clock goes on while the notice is open.
        FileSizeLimit full(1);
        QVERIFY(full.ok());
        const int seconds = dlg->record(0)->recordedSeconds;
        const QString clockThen = clock->text();
        const QStringList filesThen = media.entryList(QDir::Files);
        QTRY_VERIFY_WITH_TIMEOUT(dlg->record(0)->recordedSeconds >= seconds + 3 * ChannelRecorder::RetrySeconds + 1, 20000);
        QCOMPARE(media.entryList(QDir::Files), filesThen);
        QVERIFY(rec->waitingForRoom(0));
        QCOMPARE(dlg->openNotices().size(), 1);
        QVERIFY2(clock->text() != clockThen, qPrintable(clockThen));
    }
    // Room again: within a few seconds the channel records into a new file.
    const int roomAt = dlg->record(0)->recordedSeconds;
    QTRY_VERIFY_WITH_TIMEOUT(!rec->waitingForRoom(0) && rec->recordingFile(0) != first, 20000);
    QVERIFY2(dlg->record(0)->recordedSeconds <= roomAt + 2 * ChannelRecorder::RetrySeconds,
             qPrintable(QStringLiteral("resumed at %1 s, room at %2 s").arg(dlg->record(0)->recordedSeconds).arg(roomAt)));
    const QString resumed = rec->recordingFile(0);
    QTRY_VERIFY_WITH_TIMEOUT(s.app->card()->recordingStatus(0).framesWritten > 10, 20000);
    QVERIFY(s.app->card()->recordingStatus(0).error.isEmpty());
    // 停止录像 works with the notice still open.
    QCOMPARE(dlg->openNotices().size(), 1);
    click(dlg, "btnStopRecord");
    VERIFY_BOXES(boxes);
    QVERIFY(!rec->recording(0));
    QCOMPARE(s.app->card()->activeCapture(0).path, QStringLiteral("NULL.avi"));
    QCOMPARE(AvProbe::decodeErrors(resumed), QString());
    QVERIFY(AvProbe::decodedPictures(resumed) > 10);
    for (const QFileInfo& f : media.entryInfoList(QDir::Files))
        QVERIFY2(f.size() > 0, qPrintable(f.fileName()));
    dlg->OnCancel();
    VERIFY_BOXES(boxes);
}

void TstRecordControls::saturatedProcessorHoldsCompressedVideo()
{
    Station s;
    CCaptureMainDlg* dlg = s.start();
    ChannelRecorder* rec = dlg->recorder();
    QVERIFY(rec->cpuTimer()->isActive());
    QCOMPARE(rec->cpuTimer()->interval(), 1000);
    rec->cpuTimer()->stop(); // the test takes the samples itself
    ChannelRecord* r = dlg->record(0);
    // Without a file, a channel is compressed only while watched.
    QTcpSocket viewer;
    viewer.connectToHost(QHostAddress::LocalHost, dlg->transmit()->port());
    QVERIFY(viewer.waitForConnected(5000));
    viewer.write("GET /channel/1 HTTP/1.1\r\n\r\n");
    QTRY_VERIFY(r->frameCount() > 0);
    // Two saturated seconds in a row: nothing idle.
    s.setProcessorTimes(2000, 1000);
    rec->sampleCpuLoad();
    s.setProcessorTimes(3000, 1000);
    QCOMPARE(rec->sampleCpuLoad(), 100.5);
    s.setProcessorTimes(4000, 1000);
    QCOMPARE(rec->sampleCpuLoad(), 100.5);
    QCOMPARE(rec->allowCompressed(), 0);
    // Held back: the frame counters stand still while the pictures keep coming.
    const int held = r->frameCount();
    const int delivered = s.card->framesDelivered(0);
    QTRY_VERIFY(s.card->framesDelivered(0) > delivered + 100);
    QCOMPARE(r->frameCount(), held);
    // The first reading below saturation lets compressed video through again.
    s.setProcessorTimes(5000, 1500);
    QCOMPARE(rec->sampleCpuLoad(), 50.5);
    QCOMPARE(rec->allowCompressed(), 1);
    QTRY_VERIFY(r->frameCount() > held);
    dlg->OnCancel();
}

QTEST_MAIN(TstRecordControls)
#include "tst_recordcontrols.moc"
