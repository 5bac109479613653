// The settings controls of the main dialog over a scripted card: sliders and default colours act
// on the current channel only and reach the settings file at the close; the card type; the
// capture-parameter and overlay dialogs; the IO and motion lamps.
#include "tests/testkit/boxes.h"
#include "tests/vistrel/ui/stationfixture.h"
#include "vistrel/ui/captureparamdlg.h"
#include "vistrel/ui/iomotiondlg.h"
#include "vistrel/ui/osdoverlaydlg.h"
#include "vistrel/ui/osdsettingsdlg.h"
#include "vistrel/ui/previewwindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QtTest>

using namespace vistreltest;

namespace {
// Saves a picture of a dialog when VISTREL_GRAB_DIR names a folder.
void grab(QWidget* w, const QString& name)
{
    // Nothing is written unless the variable names a folder, so a plain test run leaves no
    // pictures behind; the name gets a .png suffix.
    if (const QString out = qEnvironmentVariable("VISTREL_GRAB_DIR"); !out.isEmpty())
        w->grab().save(out + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// Runs `work` on the modal dialog of type T once it is open (and returns what it saw).
template <typename T>
void whenOpen(const std::function<void(T*)>& work)
{
    // The zero-delay timer is posted before the caller's click or On... call opens the dialog, and
    // it fires inside that dialog's own modal event loop. If the active modal widget is not a T,
    // work is skipped and nothing here closes the window. The lambda holds its own copy of work.
    QTimer::singleShot(0, [work] {
        if (auto* d = qobject_cast<T*>(QApplication::activeModalWidget()))
            work(d);
    });
}
}

// Qt Test class whose private slots each run against a fresh Station, so each starts from the
// recognisable settings file: in channel c's 48-byte block at 8 + 48c lie sharpness -2-c,
// saturation 10+c, hue 20+c, contrast 30+c, brightness 100+c and the standard, 8 bytes apart.
class TstCaptureSettings : public QObject {
    Q_OBJECT
private slots:
    void sliderMovesOnlyTheCurrentChannel();
    void defaultColoursOnOneChannel();
    void cardTypeIsWrittenAtTheClose();
    void captureParamsRefuseAWidthOf423();
    void dateTimeLookReachesEveryChannel();
    void ioLampsLightOnceUntilReset();
    void motionLampFollowsMotion();
};

void TstCaptureSettings::sliderMovesOnlyTheCurrentChannel()
{
    Station s;
    ScriptedBoxes boxes;
    CCaptureMainDlg* dlg = s.start();
    dlg->ApplyPanelLayout(true);
    // Channel 1 becomes current, so the contrast slider shows 30 + 1 = 31 from the settings file.
    QTest::mouseClick(dlg->previewWindow(1), Qt::LeftButton);
    QCOMPARE(dlg->currentChannel(), 1);
    auto* contrast = child<QSlider>(dlg, "sldContrast");
    QCOMPARE(contrast->value(), 31);
    // Dragging changes nothing until the slider is let go.
    contrast->setSliderDown(true);
    // With the slider held down the position moves to 90, yet the record keeps 31: the dialog acts
    // only on release.
    contrast->setSliderPosition(90);
    QCOMPARE(dlg->record(1)->contrast, 31);
    // Release writes 90 to channel 1's record at once; the card is compared with retries, and the
    // label uses the "%3d" form, giving " 90".
    contrast->setSliderDown(false);
    QCOMPARE(dlg->record(1)->contrast, 90);
    QTRY_COMPARE(s.card->color(1, 1), 90);
    QCOMPARE(child<QLabel>(dlg, "lblContrastValue")->text(), QStringLiteral(" 90"));
    // Selecting another channel shows its own values without sending them to the card, and
    // leaves channel 1's alone.
    dlg->record(3)->contrast = 77;
    QTest::mouseClick(dlg->previewWindow(3), Qt::LeftButton);
    QCOMPARE(contrast->value(), 77);
    QCOMPARE(child<QLabel>(dlg, "lblContrastValue")->text(), QStringLiteral(" 77"));
    QCOMPARE(dlg->record(1)->contrast, 90);
    // The card still holds channel 3's stored contrast 33, so selecting a channel fills the
    // controls from its record but sends nothing to the card.
    QCOMPARE(s.app->card()->vidDeviceColor(3, 1), 33);
    // Puts back the stored value so the loop below and the file written at the close see only
    // channel 1 changed.
    dlg->record(3)->contrast = 33;
    for (int c : {0, 2, 3}) {
        QCOMPARE(dlg->record(c)->contrast, 30 + c);
        QCOMPARE(s.card->color(c, 1), 30 + c);
    }
    dlg->OnCancel();
    VERIFY_BOXES(boxes);
    QByteArray expected = settingsFile();
    // Contrast is slot 3 of a block: 8 + 48 * 1 + 8 * 3 = 32 + 48 for channel 1.
    qToLittleEndian<qint32>(90, expected.data() + 32 + 48 * 1);
    QCOMPARE(s.st.readFile(QStringLiteral("ColorSaveFile.dat")), expected);
}

void TstCaptureSettings::defaultColoursOnOneChannel()
{
    Station s;
    ScriptedBoxes boxes;
    CCaptureMainDlg* dlg = s.start();
    dlg->ApplyPanelLayout(true);
    QTest::mouseClick(dlg->previewWindow(2), Qt::LeftButton);
    // Acts on the current channel, 2, only.
    child<QPushButton>(dlg, "btnDefaultColours")->click();
    // Listed by pictureValue index, which the card's colour index shares: brightness 128 at index
    // 0, contrast 68 at index 1, saturation 64 at index 2.
    const int standard[5] = {128, 68, 64, 0, 0};
    for (int k = 0; k < 5; ++k) {
        QCOMPARE(dlg->record(2)->pictureValue(k), standard[k]);
        QTRY_COMPARE(s.card->color(2, k), standard[k]);
    }
    QCOMPARE(child<QSlider>(dlg, "sldBrightness")->value(), 128);
    // Channel 1 keeps its 100 + 1.
    QCOMPARE(dlg->record(1)->brightness, 101);
    dlg->OnCancel();
    VERIFY_BOXES(boxes);
    const QByteArray b = s.st.readFile(QStringLiteral("ColorSaveFile.dat"));
    const QByteArray before = settingsFile();
    // Channel 2's block: sharpness, saturation, hue, contrast, brightness; the standard stays.
    const int inFile[5] = {0, 64, 0, 68, 128};
    for (int f = 0; f < 5; ++f)
        QCOMPARE(at(b, 8 + 48 * 2 + 8 * f), inFile[f]);
    // Everything before channel 2's block (card type, gap, channels 0 and 1) and everything from
    // channel 3's block on stays byte for byte.
    QCOMPARE(b.left(8 + 48 * 2), before.left(8 + 48 * 2));
    QCOMPARE(b.mid(8 + 48 * 3), before.mid(8 + 48 * 3));
}

void TstCaptureSettings::cardTypeIsWrittenAtTheClose()
{
    Station s;
    ScriptedBoxes boxes;
    CCaptureMainDlg* dlg = s.start();
    dlg->ApplyPanelLayout(true);
    // Expected before the click because the box opens during it.
    boxes.expect(QStringLiteral("改变显卡类型必须重新启动程序！"));
    child<QRadioButton>(dlg, "rbPciE")->click();
    VERIFY_BOXES(boxes);
    QCOMPARE(dlg->cardType(), 1);
    // Offset 0 holds the card type, 0 in settingsFile; it stays 0 until OnCancel writes the file.
    QCOMPARE(at(s.st.readFile(QStringLiteral("ColorSaveFile.dat")), 0), 0); // not before the close
    dlg->OnCancel();
    QCOMPARE(at(s.st.readFile(QStringLiteral("ColorSaveFile.dat")), 0), 1);
}

void TstCaptureSettings::captureParamsRefuseAWidthOf423()
{
    Station s;
    ScriptedBoxes boxes;
    CCaptureMainDlg* dlg = s.start();
    QTest::mouseClick(dlg->previewWindow(2), Qt::LeftButton);
    QString title;
    bool openAfterRefusal = false;
    // Registered before the click: the refusal box appears while the parameter dialog is still
    // open.
    boxes.expect(QStringLiteral("请输入一个介于 4 和 422 之间的整数。"));
    whenOpen<CCaptureParamDlg>([&](CCaptureParamDlg* d) {
        title = d->windowTitle();
        d->findChild<QLineEdit*>(QStringLiteral("edtCaptureWidth"))->setText(QStringLiteral("423"));
        // Frame rate 0 goes in with the refused width; the test shows 0 is kept later, so only the
        // width draws the box.
        d->findChild<QLineEdit*>(QStringLiteral("edtFrameRate"))->setText(QStringLiteral("0"));
        d->findChild<QPushButton*>(QStringLiteral("btnOk"))->click();
        openAfterRefusal = d->isVisible();
        d->findChild<QLineEdit*>(QStringLiteral("edtCaptureWidth"))->setText(QStringLiteral("352"));
        d->findChild<QLineEdit*>(QStringLiteral("edtCaptureHeight"))->setText(QStringLiteral("288"));
        // Item 4 is stored as capture mode 6 (checked below) and mapped back to item 4 when the
        // dialog reopens.
        d->findChild<QComboBox*>(QStringLiteral("cboCaptureMode"))->setCurrentIndex(4);
        d->findChild<QCheckBox*>(QStringLiteral("chkForwarding"))->setChecked(false);
        d->findChild<QPushButton*>(QStringLiteral("btnOk"))->click();
    });
    // The click blocks in the modal dialog; whenOpen's timer fills it in and presses OK from
    // inside that loop.
    child<QPushButton>(dlg, "btnCaptureParams")->click();
    VERIFY_BOXES(boxes);
    QCOMPARE(title, QStringLiteral("捕获参数设置(ID:2)"));
    QVERIFY(openAfterRefusal);
    const ChannelRecord* r = dlg->record(2);
    QCOMPARE(r->captureWidth, 352);
    QCOMPARE(r->captureHeight, 288);
    QCOMPARE(r->frameRate, 0);
    QCOMPARE(r->videoCaptureMode, 6);
    QVERIFY(!r->forwarding());
    // Other channels keep their own settings; the current channel stays channel 2.
    QCOMPARE(dlg->record(1)->captureWidth, 320);
    QCOMPARE(dlg->currentChannel(), 2);
    // Shown again next time as WMV9.
    int shownItem = -1;
    whenOpen<CCaptureParamDlg>([&](CCaptureParamDlg* d) {
        shownItem = d->findChild<QComboBox*>(QStringLiteral("cboCaptureMode"))->currentIndex();
        grab(d, QStringLiteral("vistrel-captureparams"));
        // Rejecting leaves channel 2's record as it was.
        d->reject();
    });
    child<QPushButton>(dlg, "btnCaptureParams")->click();
    QCOMPARE(shownItem, 4);
    dlg->OnCancel();
    VERIFY_BOXES(boxes);
}

void TstCaptureSettings::dateTimeLookReachesEveryChannel()
{
    Station s;
    ScriptedBoxes boxes;
    CCaptureMainDlg* dlg = s.start();
    whenOpen<COsdSettingsDlg>([&](COsdSettingsDlg* d) {
        // The colour chooser opens preset with the colour it changes.
        QList<QColor> presets;
        // Replaces the font and colour dialogs with functions that return true, so no real chooser
        // opens: one sets the family, the other records the colour it was handed and returns
        // yellow.
        d->setChoosers(
            [](QFont& font, QWidget*) {
                font.setFamily(QStringLiteral("DejaVu Serif"));
                return true;
            },
            [&presets](QColor& colour, QWidget*) {
                presets << colour;
                colour = QColor(255, 255, 0);
                return true;
            });
        d->findChild<QPushButton*>(QStringLiteral("btnDateFont"))->click();
        QPushButton* textColour = d->findChild<QPushButton*>(QStringLiteral("btnDateColour"));
        // Rejects first so OnOsdSettings returns; QFAIL then returns only from this lambda, with
        // the failure recorded.
        if (!textColour) {
            d->reject();
            QFAIL("no choice of the text colour");
        }
        QCOMPARE(textColour->text(), QStringLiteral("文字颜色..."));
        textColour->click();
        // Exactly one colour chooser call happened, preset with white.
        QCOMPARE(presets, QList<QColor>{QColor(255, 255, 255)}); // white, the standard
        d->findChild<QCheckBox*>(QStringLiteral("chkDateOsd"))->setChecked(true);
        d->findChild<QCheckBox*>(QStringLiteral("chkTextOsd"))->setChecked(true);
        d->findChild<QLineEdit*>(QStringLiteral("edtTextOsd"))->setText(QStringLiteral("一号磅"));
        d->findChild<QLineEdit*>(QStringLiteral("edtDateHeight"))->setText(QStringLiteral("16"));
        grab(d, QStringLiteral("vistrel-osdsettings"));
        d->findChild<QPushButton*>(QStringLiteral("btnOk"))->click();
    });
    dlg->OnOsdSettings();
    VERIFY_BOXES(boxes);
    QCOMPARE(dlg->record(0)->textOsd.textString(), QStringLiteral("一号磅"));
    QVERIFY(dlg->record(0)->dateTimeOsd.enabled);
    // Font, text colour and height reach channels 1 to 3; the enable flags and the caption apply
    // to channel 0, the current one.
    for (int c = 1; c < 4; ++c) {
        const OsdStyle& st = dlg->record(c)->dateTimeOsd;
        QCOMPARE(st.face(), QStringLiteral("DejaVu Serif"));
        QCOMPARE(st.textColor, OsdStyle::fromColor(QColor(255, 255, 0)));
        QCOMPARE(st.backColor, OsdStyle::fromColor(Qt::black)); // untouched
        QCOMPARE(st.charHeight, 16);
        QCOMPARE(st.enabled, 0); // switched on for channel 0 only
        QCOMPARE(dlg->record(c)->textOsd.enabled, 0);
    }
    dlg->OnCancel();
}

void TstCaptureSettings::ioLampsLightOnceUntilReset()
{
    Station s;
    ScriptedBoxes boxes;
    CCaptureMainDlg* dlg = s.start();
    CIoMotionDlg* io = dlg->ioDialog();
    QVERIFY(io);
    QVERIFY(io->isHidden()); // created hidden
    // High level selected; the title reports it.
    io->findChild<QPushButton*>(QStringLiteral("btnHigh"))->click();
    QCOMPARE(io->windowTitle(), QStringLiteral("IO输入及动态检测（电平状态高）"));
    // Input 1 falling to 0 lights lamp 1 and disarms it; lamp 0 stays dark.
    s.card->setAlarmInput(1, 0);
    QTRY_VERIFY(io->ioLampLit(1));
    QVERIFY(!io->armed(1));
    QVERIFY(!io->ioLampLit(0));
    // A second alarm while it is lit: nothing new; IO灯关闭 turns it idle and re-arms it.
    s.card->setAlarmInput(1, 1);
    s.card->setAlarmInput(1, 0);
    io->findChild<QPushButton*>(QStringLiteral("btnIoOff"))->click();
    QTRY_VERIFY(!io->ioLampLit(1));
    QVERIFY(io->armed(1));
    s.card->setAlarmInput(1, 1);
    // Holds the input at 1 for 50 ms so the fall back to 0 is a fresh change seen after re-arming.
    QTest::qWait(50);
    s.card->setAlarmInput(1, 0);
    QTRY_VERIFY(io->ioLampLit(1));
    grab(io, QStringLiteral("vistrel-iomotion"));
    // 低电平 watches the other level.
    io->findChild<QPushButton*>(QStringLiteral("btnLow"))->click();
    QCOMPARE(io->windowTitle(), QStringLiteral("IO输入及动态检测（电平状态低）"));
    // The hidden 输出高电平 drives the current channel's alarm output.
    dlg->OnAlarmOut(0);
    QTRY_COMPARE(s.card->alarmOutput(0), 0);
    dlg->OnCancel();
    VERIFY_BOXES(boxes);
}

void TstCaptureSettings::motionLampFollowsMotion()
{
    Station s;
    ScriptedBoxes boxes;
    CCaptureMainDlg* dlg = s.start();
    // A uniform black picture on channel 0, the channel current after start-up.
    QImage dark(704, 576, QImage::Format_RGB32);
    dark.fill(Qt::black);
    s.card->setPicture(0, dark);
    // Switches motion detection on for channel 0 through the parameter dialog, opened by
    // OnCaptureParams below.
    whenOpen<CCaptureParamDlg>([](CCaptureParamDlg* d) {
        d->findChild<QCheckBox*>(QStringLiteral("chkMotionDetect"))->setChecked(true);
        d->findChild<QPushButton*>(QStringLiteral("btnOk"))->click();
    });
    dlg->OnCaptureParams();
    // Created only after the dialog closed; each signal carries the channel and whether the lamp
    // is lit.
    QSignalSpy lamp(dlg->ioDialog(), &CIoMotionDlg::motionLampChanged);
    // The detector has seen the still picture before anything moves.
    QTRY_VERIFY(lamp.contains(QVariantList{0, false}));
    QImage bright = dark;
    bright.fill(Qt::white);
    s.card->setPicture(0, bright);
    QTRY_VERIFY(lamp.contains(QVariantList{0, true}));
    // The picture stands still again: the lamp goes idle.
    QTRY_VERIFY(!dlg->ioDialog()->motionLampLit(0));
    s.card->setPicture(0, dark);
    // Motion after the idle period gives a second lit signal on channel 0.
    QTRY_VERIFY(lamp.count(QVariantList{0, true}) == 2);
    // Motion detection off: the lamp goes idle.
    whenOpen<CCaptureParamDlg>([](CCaptureParamDlg* d) {
        d->findChild<QCheckBox*>(QStringLiteral("chkMotionDetect"))->setChecked(false);
        d->findChild<QPushButton*>(QStringLiteral("btnOk"))->click();
    });
    // Cleared so takeLast sees only signals from the second dialog.
    lamp.clear();
    dlg->OnCaptureParams();
    // No retry: the idle signal comes during OnCaptureParams itself.
    QCOMPARE(lamp.takeLast(), (QVariantList{0, false}));
    s.card->setPicture(0, bright);
    // 200 ms of a changed picture with detection off must bring no lit signal.
    QTest::qWait(200);
    QVERIFY(!lamp.contains(QVariantList{0, true}));
    dlg->OnCancel();
    VERIFY_BOXES(boxes);
}

// Expands to main(), which makes the QApplication the dialogs need and runs every private slot in
// order.
QTEST_MAIN(TstCaptureSettings)
#include "tst_capturesettings.moc"
