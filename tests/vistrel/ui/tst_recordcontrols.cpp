// 录像 and 停止录像 on the main dialog over a scripted card: one AVI per selected channel under
// Media, read back with ffprobe; the record clock; plain capture again after the stop; the
// network viewers of the dialog's forwarding port; the processor-load check; full disks and the
// free-space floor of the recordings.
#include "tests/testkit/boxes.h"
#include "tests/testkit/filesizelimit.h"
#include "tests/testkit/smalldisk.h"
#include "tests/vistrel/capture/avprobe.h"
#include "tests/vistrel/ui/stationfixture.h"
#include "vistrel/core/channelrecorder.h"
#include "vistrel/transmit/mediatransmit.h"
#include "vistrel/ui/iomotiondlg.h"

#include <QCheckBox>
#include <QDirIterator>
#include <QRegularExpression>
#include <QLabel>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTcpSocket>
#include <QtTest>
#include <future>

using namespace vistreltest;

// small disks are mounted in a mount namespace of this process's own, entered before any thread
static const bool ownMounts = SmallDisk::enterOwnMounts();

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

// Channel 0 alone records, pictures that do not compress at a high bit rate: the file grows fast
// (some MB a second when every frame is a key frame). A file-switch interval of 0 switches no file.
void recordNoiseOnChannel0(Station& s, CCaptureMainDlg* dlg, int fileSwitchInterval, int keyFrameInterval)
{
    for (const char* name : {"chkChannel2", "chkChannel3", "chkChannel4"})
        child<QCheckBox>(dlg, name)->click();
    QImage noise(352, 288, QImage::Format_RGB32);
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, QRandomGenerator::global()->generate());
    s.card->setPicture(0, noise);
    dlg->record(0)->captureWidth = 352;
    dlg->record(0)->captureHeight = 288;
    dlg->record(0)->bitRate = 4000000;
    dlg->record(0)->keyFrameInterval = keyFrameInterval;
    dlg->record(0)->fileSwitchInterval = fileSwitchInterval;
}

constexpr qint64 MB = 1024 * 1024;

bool writeBytes(const QString& path, qint64 bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    const QByteArray block(64 * 1024, 'p');
    for (qint64 n = 0; n < bytes; n += block.size())
        if (f.write(block.constData(), qMin<qint64>(block.size(), bytes - n)) < 0)
            return false;
    return f.flush();
}

// The disk of Media and Photo in the floor tests (both folders are links into it): a small file
// system of the test's own, or, where none can be mounted, a disk of `bytes` the program is told
// about, whose free space is what the files in it leave.
struct FloorDisk {
    std::unique_ptr<SmallDisk> mounted;
    QString folder;

    FloorDisk(const Station& s, bool smallFileSystem, qint64 bytes)
        : folder(s.st.path(QStringLiteral("disk")))
    {
        if (smallFileSystem) {
            mounted = std::make_unique<SmallDisk>(folder, bytes);
            if (!mounted->ok())
                return;
        } else {
            const QString root = folder;
            MediaFloor::setDiskSpaceFunction([root, bytes](const QString&) {
                MediaFloor::DiskSpace d;
                d.total = bytes;
                d.free = bytes - used(root);
                return d;
            });
        }
        for (const char* name : {"Media", "Photo"}) {
            const QString link = s.st.path(QLatin1String(name));
            QDir(link).removeRecursively();
            QDir().mkpath(folder + QLatin1Char('/') + QLatin1String(name));
            QFile::link(folder + QLatin1Char('/') + QLatin1String(name), link);
        }
    }
    ~FloorDisk() { MediaFloor::setDiskSpaceFunction({}); }
    bool ok() const { return !mounted || mounted->ok(); }
    QString reason() const { return mounted ? mounted->error() : QString(); }
    static qint64 used(const QString& root)
    {
        qint64 sum = 0;
        QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            sum += (it.fileInfo().size() + 4095) / 4096 * 4096;
        }
        return sum;
    }
    qint64 free() const { return MediaFloor::diskSpace(folder).free; }
};

// The files the trace log says were removed as old recordings, in order.
QStringList removedRecordings()
{
    static const QRegularExpression line(QStringLiteral("removed old recording (\\S+) \\("));
    QStringList names;
    for (const QRegularExpressionMatch& m : line.globalMatch(traceText()))
        names << QFileInfo(m.captured(1)).fileName();
    return names;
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
    void floorRemovesTheOldestRecordings_data();
    void floorRemovesTheOldestRecordings();
    void floorStopsRecordingWhenRemovalIsOff_data();
    void floorStopsRecordingWhenRemovalIsOff();
    void floorWithNothingLeftToRemove_data();
    void floorWithNothingLeftToRemove();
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
    // No file switch: only the channel's own retry can bring the recording back.
    recordNoiseOnChannel0(s, dlg, 0, dlg->record(0)->keyFrameInterval);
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
        // While the disk stays this full, the new files the channel tries fail too (no whole
        // frame fits): still the one notice, and no file that holds nothing is left.
        const int cutAt = rec->clock().ticks(0);
        QTRY_VERIFY_WITH_TIMEOUT(rec->clock().ticks(0) >= cutAt + 2 * ChannelRecorder::RetrySeconds + 1, 20000);
        QTRY_VERIFY(rec->waitingForRoom(0));
        QCOMPARE(dlg->openNotices().size(), 1);
        for (const QFileInfo& f : media.entryInfoList(QDir::Files))
            QVERIFY2(f.size() > 0, qPrintable(f.fileName()));
        // Nothing at all can be written any more: the channel keeps trying, and neither leaves
        // an empty file nor shows its problem again. The clock shows the time recorded: it holds
        // still while nothing is.
        FileSizeLimit full(1);
        QVERIFY(full.ok());
        QTRY_VERIFY(rec->waitingForRoom(0));
        const int seconds = dlg->record(0)->recordedSeconds;
        const int ticks = rec->clock().ticks(0);
        const QString clockThen = clock->text();
        const QStringList filesThen = media.entryList(QDir::Files);
        QTRY_VERIFY_WITH_TIMEOUT(rec->clock().ticks(0) >= ticks + 3 * ChannelRecorder::RetrySeconds + 1, 20000);
        QCOMPARE(media.entryList(QDir::Files), filesThen);
        QVERIFY(rec->waitingForRoom(0));
        QCOMPARE(dlg->openNotices().size(), 1);
        QCOMPARE(dlg->record(0)->recordedSeconds, seconds);
        QCOMPARE(clock->text(), clockThen);
    }
    // Room again: within a few seconds the channel records into a new file.
    const int roomAt = dlg->record(0)->recordedSeconds;
    QTRY_VERIFY_WITH_TIMEOUT(!rec->waitingForRoom(0) && rec->recordingFile(0) != first, 20000);
    QVERIFY2(dlg->record(0)->recordedSeconds <= roomAt + 2 * ChannelRecorder::RetrySeconds,
             qPrintable(QStringLiteral("resumed at %1 s, room at %2 s").arg(dlg->record(0)->recordedSeconds).arg(roomAt)));
    const QString resumed = rec->recordingFile(0);
    QTRY_VERIFY_WITH_TIMEOUT(s.app->card()->recordingStatus(0).framesWritten > 10, 20000);
    QVERIFY(s.app->card()->recordingStatus(0).error.isEmpty());
    // The clock counts again, the notice still open.
    const QString clockResumed = clock->text();
    QTRY_VERIFY(clock->text() != clockResumed);
    // 停止录像 works with the notice still open.
    QCOMPARE(dlg->openNotices().size(), 1);
    click(dlg, "btnStopRecord");
    VERIFY_BOXES(boxes);
    QVERIFY(!rec->recording(0));
    QCOMPARE(s.app->card()->activeCapture(0).path, QStringLiteral("NULL.avi"));
    QCOMPARE(AvProbe::decodeErrors(resumed), QString());
    QVERIFY(AvProbe::decodedPictures(resumed) > 10);
    // Every file a failed write cut ends with its last whole frame.
    for (const QFileInfo& f : media.entryInfoList(QDir::Files)) {
        QVERIFY2(f.size() > 0, qPrintable(f.fileName()));
        QCOMPARE(AvProbe::decodeErrors(f.filePath()), QString());
    }
    dlg->OnCancel();
    VERIFY_BOXES(boxes);
}

// The floor tests' rows: a small file system of the test's own, and a disk the program is told about.
static void floorDiskRows()
{
    QTest::addColumn<bool>("smallFileSystem");
    QTest::newRow("small file system") << true;
    QTest::newRow("disk the program is told about") << false;
}

// The row's floor disk `disk` of `bytes` for station `s`; a row that needs a small file system
// where none can be mounted is skipped with the reason.
#define FLOOR_DISK_OR_SKIP(disk, s, bytes)                                                               \
    QFETCH(bool, smallFileSystem);                                                                        \
    FloorDisk disk(s, smallFileSystem, bytes);                                                            \
    if (!disk.ok())                                                                                       \
        QSKIP(qPrintable(QStringLiteral("no small file system here (%1); the other row tells the program " \
                                        "about a small disk").arg(disk.reason())))

void TstRecordControls::floorRemovesTheOldestRecordings_data()
{
    floorDiskRows();
}

void TstRecordControls::floorRemovesTheOldestRecordings()
{
    Station s;
    FLOOR_DISK_OR_SKIP(disk, s, 12 * MB);
    s.st.writeText(QStringLiteral("Vistrel.ini"), QStringLiteral("[Recording]\r\nMinFreePercent=25\r\n")); // 3 MB
    // Old recordings of several channels (written newest first, so the folder's order is no
    // help), what is not a recording, and a photo on the same disk.
    const QStringList oldest = {"3_20260101070000.avi", "0_20260101080000.avi", "1_20260101080000.avi",
                                "2_20260101090000.avi"};
    for (int k = int(oldest.size()) - 1; k >= 0; --k)
        QVERIFY(writeBytes(disk.folder + QStringLiteral("/Media/") + oldest[k], 3 * MB / 2));
    const QStringList others = {"Media/notes.txt", "Media/0_2026.avi", "Media/0_20260101080000.avi.part",
                                "Media/older/0_20250101000000.avi"};
    for (const QString& other : others)
        QVERIFY(writeBytes(disk.folder + QLatin1Char('/') + other, 64 * 1024));
    const QString photo = disk.folder + QStringLiteral("/Photo/202601010001_20260101080000_1.jpg");
    QVERIFY(writeBytes(photo, 2 * MB));
    CCaptureMainDlg* dlg = s.start();
    ChannelRecorder* rec = dlg->recorder();
    recordNoiseOnChannel0(s, dlg, 2, 1);
    ScriptedBoxes boxes; // no box
    click(dlg, "btnStartRecord");
    // Recording rolls on: the old recordings go, oldest first, then the station's own oldest ones;
    // the disk never fills, the channel never waits and nothing is shown.
    const QString media = disk.folder + QStringLiteral("/Media/");
    QElapsedTimer waited;
    waited.start();
    while (removedRecordings().size() < oldest.size() + 2 && waited.elapsed() < 120000) {
        QTest::qWait(200);
        QVERIFY(!rec->waitingForRoom(0));
        QVERIFY(dlg->openNotices().isEmpty());
        QVERIFY2(QFileInfo::exists(rec->recordingFile(0)), qPrintable(rec->recordingFile(0)));
    }
    const QStringList removed = removedRecordings();
    QVERIFY2(removed.size() >= oldest.size() + 2, qPrintable(removed.join(QLatin1Char(' '))));
    QCOMPARE(removed.mid(0, oldest.size()), oldest);
    for (const QString& own : removed.mid(oldest.size())) {
        QVERIFY2(own.startsWith(QLatin1String("0_")) && !oldest.contains(own), qPrintable(own));
        QVERIFY(!QFileInfo::exists(media + own));
    }
    // The photo keeps its room: it is there, and a new one finds room beside it.
    QCOMPARE(QFileInfo(photo).size(), 2 * MB);
    QVERIFY(writeBytes(disk.folder + QStringLiteral("/Photo/202601010002_20260101080500_1.jpg"), MB));
    QVERIFY(disk.free() > 0);
    click(dlg, "btnStopRecord");
    VERIFY_BOXES(boxes);
    for (const QString& other : others)
        QVERIFY2(QFileInfo::exists(disk.folder + QLatin1Char('/') + other), qPrintable(other));
    // What is left of the recordings plays to its end.
    QStringList left = QDir(media).entryList(QDir::Files, QDir::Name);
    left.removeIf([](const QString& name) { return !MediaFloor::isRecordingName(name); });
    QVERIFY(!left.isEmpty());
    for (const QString& name : left) {
        QVERIFY2(QFileInfo(media + name).size() > 0, qPrintable(name));
        QCOMPARE(AvProbe::decodeErrors(media + name), QString());
    }
    dlg->OnCancel();
}

void TstRecordControls::floorStopsRecordingWhenRemovalIsOff_data()
{
    floorDiskRows();
}

void TstRecordControls::floorStopsRecordingWhenRemovalIsOff()
{
    Station s;
    FLOOR_DISK_OR_SKIP(disk, s, 16 * MB);
    s.st.writeText(QStringLiteral("Vistrel.ini"),
                   QStringLiteral("[Recording]\r\nMinFreePercent=25\r\nRemoveOldest=0\r\n")); // 4 MB
    const QString media = disk.folder + QStringLiteral("/Media/");
    const QString old = media + QStringLiteral("0_20260101080000.avi");
    QVERIFY(writeBytes(old, 3 * MB / 2));
    const QString photo = disk.folder + QStringLiteral("/Photo/202601010001_20260101080000_1.jpg");
    QVERIFY(writeBytes(photo, 8 * MB));
    CCaptureMainDlg* dlg = s.start();
    ChannelRecorder* rec = dlg->recorder();
    recordNoiseOnChannel0(s, dlg, 0, 1);
    auto* clock = child<QLabel>(dlg, "lblClock");
    ScriptedBoxes boxes; // no box
    click(dlg, "btnStartRecord");
    const QString first = rec->recordingFile(0);
    // At the floor recording stops, with one notice naming the folder, and nothing is removed.
    QTRY_VERIFY_WITH_TIMEOUT(rec->heldAtFloor() && rec->waitingForRoom(0), 60000);
    QTRY_COMPARE(dlg->openNotices().size(), 1);
    QVERIFY2(dlg->openNotices().value(0).startsWith(QStringLiteral("录像已暂停：录像文件夹 ")
                                                    + QDir::toNativeSeparators(s.st.path(QStringLiteral("Media")))),
             qPrintable(dlg->openNotices().value(0)));
    QVERIFY(traceText().contains(QStringLiteral("recording held: ")));
    QVERIFY(QFileInfo::exists(old));
    // (The check comes once a second: a second's recording may go below the floor.)
    QVERIFY(disk.free() > MB);
    // While it waits, the clock holds still, no file is tried and nothing more is shown.
    const int seconds = dlg->record(0)->recordedSeconds;
    const QString clockThen = clock->text();
    const QStringList filesThen = QDir(media).entryList(QDir::Files);
    const int ticks = rec->clock().ticks(0);
    QTRY_VERIFY_WITH_TIMEOUT(rec->clock().ticks(0) >= ticks + 2 * ChannelRecorder::RetrySeconds + 1, 20000);
    QVERIFY(rec->waitingForRoom(0));
    QCOMPARE(dlg->record(0)->recordedSeconds, seconds);
    QCOMPARE(clock->text(), clockThen);
    QCOMPARE(QDir(media).entryList(QDir::Files), filesThen);
    QCOMPARE(dlg->openNotices().size(), 1);
    // The file ended at the floor is whole, with its index.
    QCOMPARE(AvProbe::decodeErrors(first), QString());
    QVERIFY(AvProbe::duration(first) > 0);
    // Room again (the photo is moved away): within seconds the channel records into a new file.
    QVERIFY(QFile::remove(photo));
    const int roomAt = rec->clock().ticks(0);
    QTRY_VERIFY_WITH_TIMEOUT(!rec->waitingForRoom(0) && rec->recordingFile(0) != first, 20000);
    QVERIFY2(rec->clock().ticks(0) <= roomAt + 2 * ChannelRecorder::RetrySeconds,
             qPrintable(QStringLiteral("resumed at %1 s, room at %2 s").arg(rec->clock().ticks(0)).arg(roomAt)));
    QVERIFY(traceText().contains(QStringLiteral("recording resumes: ")));
    const QString resumed = rec->recordingFile(0);
    QTRY_VERIFY_WITH_TIMEOUT(s.app->card()->recordingStatus(0).framesWritten > 10, 20000);
    QTRY_VERIFY(dlg->record(0)->recordedSeconds > seconds);
    click(dlg, "btnStopRecord");
    VERIFY_BOXES(boxes);
    QVERIFY(QFileInfo::exists(old));
    QCOMPARE(AvProbe::decodeErrors(resumed), QString());
    for (const QFileInfo& f : QDir(media).entryInfoList(QDir::Files))
        QVERIFY2(f.size() > 0, qPrintable(f.fileName()));
    dlg->OnCancel();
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

void TstRecordControls::floorWithNothingLeftToRemove_data()
{
    floorDiskRows();
}

void TstRecordControls::floorWithNothingLeftToRemove()
{
    Station s;
    FLOOR_DISK_OR_SKIP(disk, s, 12 * MB);
    s.st.writeText(QStringLiteral("Vistrel.ini"), QStringLiteral("[Recording]\r\nMinFreePercent=25\r\n")); // 3 MB
    // The photos leave little more than the floor: the file being written soon is all there is.
    const QString photo = disk.folder + QStringLiteral("/Photo/202601010001_20260101080000_1.jpg");
    QVERIFY(writeBytes(photo, 8 * MB));
    CCaptureMainDlg* dlg = s.start();
    recordNoiseOnChannel0(s, dlg, 0, 1);
    ScriptedBoxes boxes; // no box
    click(dlg, "btnStartRecord");
    // The file is finished at the floor and then removed as the oldest; recording goes on in a
    // new file and stops again at the floor: one notice for all of it.
    const QString held = QStringLiteral("recording held: ");
    QTRY_VERIFY_WITH_TIMEOUT(traceText().count(held) >= 2 && removedRecordings().size() >= 2, 90000);
    QCOMPARE(dlg->openNotices().size(), 1);
    QVERIFY2(dlg->openNotices().value(0).contains(QStringLiteral("已没有可删除的旧录像")), qPrintable(dlg->openNotices().value(0)));
    QCOMPARE(QFileInfo(photo).size(), 8 * MB);
    QVERIFY(disk.free() > MB);
    click(dlg, "btnStopRecord");
    VERIFY_BOXES(boxes);
    for (const QFileInfo& f : QDir(disk.folder + QStringLiteral("/Media")).entryInfoList(QDir::Files)) {
        QVERIFY2(f.size() > 0, qPrintable(f.fileName()));
        QCOMPARE(AvProbe::decodeErrors(f.filePath()), QString());
    }
    dlg->OnCancel();
}

QTEST_MAIN(TstRecordControls)
#include "tst_recordcontrols.moc"
