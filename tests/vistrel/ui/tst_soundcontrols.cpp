// The companion with sound on its channels: 录像 gives each file the sound track its settings
// ask for, 停止录像 leaves the sound running for the viewers, the selected channel is heard, an
// output that cannot be used is said once, and 音频输出 restarts the sound of a recording.
#include "tests/testkit/boxes.h"
#include "tests/vistrel/capture/avprobe.h"
#include "tests/vistrel/ui/stationfixture.h"
#include "vistrel/ui/captureparamdlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <cmath>

using namespace vistreltest;

namespace {
void click(CCaptureMainDlg* dlg, const char* name)
{
    QPushButton* b = child<QPushButton>(dlg, name);
    QVERIFY(b && b->isEnabled());
    b->click();
}

// A station whose channels hear the synthetic tone, started at the time its files are named by.
struct SoundStation {
    Station s;
    PinnedClock pinned{QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7))};
    CCaptureMainDlg* dlg = nullptr;
    SoundStation()
    {
        s.sound = std::make_shared<SyntheticSound>();
        dlg = s.start();
    }
};

QString mediaFile(Station& s, int c)
{
    return s.st.path(QStringLiteral("Media/%1_20260304050607.avi").arg(c));
}
}

class TstSoundControls : public QObject {
    Q_OBJECT
private slots:
    void recordingGivesEachFileItsSoundTrack();
    void selectedChannelIsHeardAndAMissingOutputIsSaidOnce();
    void audioOutputRestartsTheSoundOfARecording();
    void closingWhileRecordingFinishesTheSoundTrack();
};

void TstSoundControls::recordingGivesEachFileItsSoundTrack()
{
    SoundStation t;
    Station& s = t.s;
    CCaptureMainDlg* dlg = t.dlg;
    CaptureCard* card = s.app->card();
    // Audio mode and MPEG audio mode per channel: compressed into the file (the defaults), raw,
    // none, compressed to the viewers only.
    const int modes[4][2] = {{2, 0}, {1, 0}, {0, 0}, {2, 1}};
    const QString tracks[4] = {QStringLiteral("mp2"), QStringLiteral("pcm_s16le"), QString(), QString()};
    for (int c = 0; c < 4; ++c) {
        QCOMPARE(card->getDeviceId(c), CaptureCard::DeviceWithSound);
        QVERIFY(card->audioCapturing(c)); // from start-up on
        dlg->record(c)->audioCaptureMode = modes[c][0];
        dlg->record(c)->mpegAudioMode = modes[c][1];
    }
    click(dlg, "btnStartRecord");
    QTest::qWait(1500);
    click(dlg, "btnStopRecord");
    for (int c = 0; c < 4; ++c) {
        const QString file = mediaFile(s, c);
        QCOMPARE(AvProbe::decodeErrors(file), QString());
        const AvProbe::Media m = AvProbe::media(file, dlg->record(c)->frameRate);
        QVERIFY2(m.error.isEmpty(), qPrintable(m.error));
        QCOMPARE(m.audio.size(), tracks[c].isEmpty() ? 0 : 1);
        if (tracks[c].isEmpty())
            continue;
        QCOMPARE(m.audio[0].codec, tracks[c]);
        QCOMPARE(m.audio[0].sampleRate, 32000);
        QVERIFY2(std::abs(m.audioSeconds() - m.videoSeconds()) <= 0.05 * m.videoSeconds(),
                 qPrintable(QStringLiteral("%1: audio %2 s, video %3 s").arg(c).arg(m.audioSeconds()).arg(m.videoSeconds())));
    }
    // After the stop every channel's sound runs again for the viewers.
    for (int c = 0; c < 4; ++c)
        QVERIFY(card->audioCapturing(c));
    QVERIFY(!traceText().contains(QStringLiteral("no sound device")));
    dlg->OnCancel();
}

void TstSoundControls::selectedChannelIsHeardAndAMissingOutputIsSaidOnce()
{
    Station s;
    s.sound = std::make_shared<SyntheticSound>();
    s.soundOutput = QStringLiteral("no_such_sound_output");
    CCaptureMainDlg* dlg = s.start();
    CaptureCard* card = s.app->card();
    QCOMPARE(card->audioOutChannel(), 0);
    auto* list = child<QListWidget>(dlg, "lstChannels");
    list->setCurrentRow(2); // as a click on channel 2's preview does
    dlg->OnSelectChannel();
    QCOMPARE(dlg->currentChannel(), 2);
    QCOMPARE(card->audioOutChannel(), 2);
    // The output cannot be opened: one line in the trace, one notice; the capture goes on.
    const auto notices = [dlg] {
        int n = 0;
        for (QMessageBox* box : dlg->findChildren<QMessageBox*>(QStringLiteral("snapshotNotice")))
            n += box->isVisible() && box->text().contains(QStringLiteral("监听无法使用")) ? 1 : 0;
        return n;
    };
    QTRY_COMPARE(notices(), 1);
    QTest::qWait(500);
    QCOMPARE(notices(), 1);
    QCOMPARE(traceText().count(QStringLiteral("sound output no_such_sound_output cannot be used")), 1);
    QVERIFY(card->audioCapturing(2));
    QVERIFY(card->capturing(2));
    dlg->OnCancel();
}

void TstSoundControls::audioOutputRestartsTheSoundOfARecording()
{
    SoundStation t;
    Station& s = t.s;
    CCaptureMainDlg* dlg = t.dlg;
    CaptureCard* card = s.app->card();
    click(dlg, "btnStartRecord");
    QTest::qWait(800);
    // 音频输出 turned on for the current channel while it records: its sound stops and starts
    // again with its recording modes; the file keeps its track, a short silence at the restart.
    QTimer::singleShot(0, [] {
        if (auto* d = qobject_cast<CCaptureParamDlg*>(QApplication::activeModalWidget())) {
            d->findChild<QCheckBox*>(QStringLiteral("chkAudioOut"))->setChecked(true);
            d->findChild<QPushButton*>(QStringLiteral("btnOk"))->click();
        }
    });
    dlg->OnCaptureParams();
    QCOMPARE(dlg->record(0)->audioOut, 1);
    QVERIFY(card->audioCapturing(0));
    QTest::qWait(800);
    click(dlg, "btnStopRecord");
    const QString file = mediaFile(s, 0);
    QCOMPARE(AvProbe::decodeErrors(file), QString());
    const AvProbe::Media m = AvProbe::media(file, dlg->record(0)->frameRate);
    QCOMPARE(m.audio.size(), 1);
    QVERIFY2(std::abs(m.audioSeconds() - m.videoSeconds()) <= 0.05 * m.videoSeconds(),
             qPrintable(QStringLiteral("audio %1 s, video %2 s").arg(m.audioSeconds()).arg(m.videoSeconds())));
    // The tone before the restart and after it.
    const int n = int(m.samples.size());
    QVERIFY2(std::abs(m.toneHz(1600, 16000) - SyntheticSound::toneHz(0)) <= 0.03 * SyntheticSound::toneHz(0), "the tone");
    QVERIFY2(std::abs(m.toneHz(n - 12800, n - 3200) - SyntheticSound::toneHz(0)) <= 0.03 * SyntheticSound::toneHz(0),
             "the tone after the restart");
    dlg->OnCancel();
}

void TstSoundControls::closingWhileRecordingFinishesTheSoundTrack()
{
    // The close a SIGTERM asks for (CCaptureApp::RequestQuit) while channel 0 records.
    SoundStation t;
    Station& s = t.s;
    CCaptureMainDlg* dlg = t.dlg;
    click(dlg, "btnStartRecord");
    QTest::qWait(1200);
    s.app->RequestQuit();
    QTRY_VERIFY(dlg->shutDown());
    const QString file = mediaFile(s, 0);
    QCOMPARE(AvProbe::decodeErrors(file), QString());
    const AvProbe::Media m = AvProbe::media(file, 15);
    QCOMPARE(m.audio.size(), 1);
    QVERIFY2(m.videoSeconds() > 0.8 && std::abs(m.audioSeconds() - m.videoSeconds()) <= 0.05 * m.videoSeconds(),
             qPrintable(QStringLiteral("audio %1 s, video %2 s").arg(m.audioSeconds()).arg(m.videoSeconds())));
}

QTEST_MAIN(TstSoundControls)
#include "tst_soundcontrols.moc"
