// The main dialog over a scripted card: start-up in order with its stops and messages, the
// settings file written back at the close, the snapshot controls, the about box.
#include "platform/base/apppaths.h"
#include "tests/testkit/boxes.h"
#include "tests/vistrel/ui/stationfixture.h"
#include "tests/testkit/station.h"
#include "tests/testkit/testdb.h"
#include "vistrel/capture/capturecard.h"
#include "vistrel/capture/jpegcodec.h"
#include "vistrel/capture/scriptedsource.h"
#include "vistrel/capture/syntheticsource.h"
#include "vistrel/transmit/mediatransmit.h"
#include "vistrel/ui/aboutdlg.h"
#include "vistrel/ui/captureapp.h"
#include "vistrel/ui/capturemaindlg.h"
#include "vistrel/ui/previewwindow.h"
#include "vistrel/core/ticketsnapshots.h"
#include "vistrel/core/tracelog.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTcpServer>
#include <QtEndian>
#include <QTcpSocket>
#include <QtTest>
#include <atomic>
#include <thread>

using namespace vistreltest;

class TstCaptureMainDlg : public QObject {
    Q_OBJECT
private slots:
    void startsFourChannelsFromOneDevice();
    void startupStops_data();
    void startupStops();
    void forwardingPortInUse();
    void closeWritesTheSettingsBack();
    void missingSettingsFileStartsWithStandardValues();
    void missingDatabaseIsShownAndSnapshotsReportIt();
    void stopRequestClosesAnOpenStartupBox();
    void aboutBox();
    void looksRight_data();
    void looksRight();
};

void TstCaptureMainDlg::startsFourChannelsFromOneDevice()
{
    Station s;
    s.card->devices = 1;
    ScriptedBoxes boxes;
    CCaptureMainDlg* dlg = s.start();
    VERIFY_BOXES(boxes);
    QVERIFY(dlg->startupComplete());
    QCOMPARE(dlg->windowTitle(), QStringLiteral("视屏监控系统"));
    QCOMPARE(dlg->deviceCount(), 4);
    auto* list = child<QListWidget>(dlg, "lstChannels");
    QCOMPARE(list->count(), 4);
    QCOMPARE(list->item(3)->text(), QStringLiteral("DEV_ID:3"));
    QCOMPARE(list->currentRow(), 0);
    QCOMPARE(dlg->currentChannel(), 0);
    for (int c = 0; c < 4; ++c) {
        QVERIFY(s.st.exists(QString::number(c))); // capture folders
        ChannelRecord* r = dlg->record(c);
        QVERIFY(r);
        QCOMPARE(r->openMarker, 1);
        QCOMPARE(r->captureRunning, 1);
        QCOMPARE(r->brightness, 100 + c);
        QCOMPARE(r->sharpness, -2 - c);
        QCOMPARE(r->captureFilePath, s.st.path(QStringLiteral("%1/capfile.avi").arg(c)));
        QVERIFY(dlg->previewWindow(c));
        QVERIFY(child<QCheckBox>(dlg, QStringLiteral("chkChannel%1").arg(c + 1).toLatin1().constData())->isChecked());
        // Plain capture with the record's settings.
        const CaptureParams p = s.app->card()->activeCapture(c);
        QCOMPARE(p.size, QSize(320, 240));
        QCOMPARE(p.captureMode, 2);
        QCOMPARE(p.mpegMode, 1);
        QCOMPARE(p.path, QStringLiteral("NULL.avi"));
        QCOMPARE(p.frameRate, 15);
        // Stored picture values reach the card; the standard too (channel 3 is NTSC).
        QTRY_COMPARE(s.card->color(c, 0), 100 + c);
        QTRY_COMPARE(s.card->color(c, 4), -2 - c);
        QTRY_COMPARE(s.card->standard(c), c == 3 ? 1 : 0);
    }
    // Previews on the screen show pictures; the frame counters count the compressed frames,
    // made (without a recording) only for a channel someone watches.
    dlg->show();
    QTRY_VERIFY(dlg->previewWindow(2)->framesShown() > 2);
    QTcpSocket viewer;
    viewer.connectToHost(QHostAddress::LocalHost, dlg->transmit()->port());
    QVERIFY(viewer.waitForConnected(5000));
    viewer.write("GET /channel/2 HTTP/1.1\r\n\r\n");
    QTRY_VERIFY(dlg->record(1)->frameCount() > 2);
    QVERIFY(dlg->transmit()->videoFramesOffered() > 0);
    QCOMPARE(dlg->record(0)->frameCount(), 0);
    // Sliders: ranges, channel 0's values, "%3d" labels.
    auto* bright = child<QSlider>(dlg, "sldBrightness");
    QCOMPARE(bright->minimum(), 0);
    QCOMPARE(bright->maximum(), 255);
    QCOMPARE(bright->value(), 100);
    QCOMPARE(child<QSlider>(dlg, "sldSharpness")->minimum(), -8);
    QCOMPARE(child<QSlider>(dlg, "sldHue")->minimum(), -128);
    QCOMPARE(child<QLabel>(dlg, "lblSharpnessValue")->text(), QStringLiteral(" -2"));
    QVERIFY(child<QRadioButton>(dlg, "rbVga")->isChecked());
    // Snapshots armed; the panel hidden (compact layout).
    QVERIFY(child<QCheckBox>(dlg, "chkAutoSnapshot")->isChecked());
    QVERIFY(dlg->autoSnapshotOn());
    QVERIFY(dlg->pollTimer()->isActive());
    QCOMPARE(dlg->pollTimer()->interval(), 1000);
    QCOMPARE(dlg->passTimer()->interval(), 900);
    QVERIFY(child<QPushButton>(dlg, "btnManualSnapshot")->isHidden());
    QVERIFY(child<QPushButton>(dlg, "btnCancel")->isHidden());
    // A click on channel 2's preview makes it current and shows its values.
    QTest::mouseClick(dlg->previewWindow(2), Qt::LeftButton);
    QCOMPARE(dlg->currentChannel(), 2);
    QCOMPARE(bright->value(), 102);
    dlg->OnCancel();
    QVERIFY(dlg->shutDown());
    QVERIFY(!s.app->card()->initialised());
}

void TstCaptureMainDlg::startupStops_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("channelsWritten");
    QTest::newRow("settings file unreadable") << "settings" << "无法打开文件 ColorSaveFile.dat" << -1;
    QTest::newRow("card does not start") << "init" << "VC404卡驱动初始化失败！" << 0;
    QTest::newRow("no device") << "count" << "请确定VC404卡驱动程序是否安装成功！" << 0;
    QTest::newRow("channel 2 does not open") << "open" << "设备2捕获参数信息错误！" << 3;
}

void TstCaptureMainDlg::startupStops()
{
    QFETCH(QString, fault);
    QFETCH(QString, message);
    QFETCH(int, channelsWritten);
    Station s;
    if (fault == QLatin1String("settings")) {
        QFile::remove(s.st.path(QStringLiteral("ColorSaveFile.dat")));
        QDir().mkpath(s.st.path(QStringLiteral("ColorSaveFile.dat")));
    } else if (fault == QLatin1String("init")) {
        s.card->initialiseOk = false;
    } else if (fault == QLatin1String("count")) {
        s.card->devices = 0;
    } else {
        s.card->refuseOpen = {2};
    }
    ScriptedBoxes boxes;
    boxes.expectPrefix(message);
    CCaptureMainDlg* dlg = s.start();
    VERIFY_BOXES(boxes);
    QVERIFY(!dlg->startupComplete());
    QVERIFY(!dlg->autoSnapshotOn());
    QVERIFY(!dlg->pollTimer()->isActive());
    // The dialog closes normally and writes back only what was set up.
    const QByteArray before = settingsFile();
    // Change what the close would write, so a written block shows.
    for (int c = 0; c < 4; ++c)
        if (ChannelRecord* r = dlg->record(c))
            r->brightness = 200 + c;
    dlg->OnCancel();
    QVERIFY(dlg->shutDown());
    if (channelsWritten < 0)
        return;
    const QByteArray after = s.st.readFile(QStringLiteral("ColorSaveFile.dat"));
    QCOMPARE(after.size(), 200);
    for (int c = 0; c < 4; ++c) {
        const int offset = 40 + 48 * c;
        QCOMPARE(at(after, offset), c < channelsWritten ? 200 + c : at(before, offset));
    }
    QCOMPARE(after.mid(4, 4), before.mid(4, 4));
}

void TstCaptureMainDlg::forwardingPortInUse()
{
    Station s;
    // The forwarding port is taken by someone else.
    QTcpServer holder;
    QVERIFY(holder.listen(QHostAddress::Any, 0));
    const quint16 port = holder.serverPort();
    ScriptedBoxes boxes;
    boxes.expectPrefix(QStringLiteral("网传动态库初始化失败！端口 %1 无法使用").arg(port));
    CCaptureMainDlg* dlg = s.start(port);
    VERIFY_BOXES(boxes);
    // The port is named once, in the box and in the trace.
    QCOMPARE(boxes.shown().first().count(QString::number(port)), 1);
    QCOMPARE(traceText().count(QString::number(port)), 1);
    // Start-up went on: previews, capture, snapshots; forwarding stays off.
    QVERIFY(dlg->startupComplete());
    QVERIFY(!dlg->transmit()->loaded());
    QVERIFY(dlg->autoSnapshotOn());
    QVERIFY(dlg->pollTimer()->isActive());
    QVERIFY(traceText().contains(QStringLiteral("forwarding port %1").arg(port)));
    // A weighing announced afterwards is photographed by the running timers.
    s.db->exec(QStringLiteral("insert into tab_curbangdan(SN) values('202605060000021')"));
    QTRY_COMPARE_WITH_TIMEOUT(s.photos().size(), 4, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(s.db->count(QStringLiteral("tab_curbangdan")), 1, 10000);
    QVERIFY(s.photos().first().startsWith(QStringLiteral("202605060000021_")));
    dlg->OnCancel();
    VERIFY_BOXES(boxes); // told once
    QVERIFY(!s.app->card()->initialised());
}

void TstCaptureMainDlg::closeWritesTheSettingsBack()
{
    Station s;
    ScriptedBoxes boxes;
    CCaptureMainDlg* dlg = s.start();
    QVERIFY(dlg->startupComplete());
    const quint16 port = dlg->transmit()->port();
    QVERIFY(port != 0);
    dlg->record(1)->brightness = 77;
    dlg->record(2)->videoStandard = 1;
    dlg->OnCancel();
    VERIFY_BOXES(boxes);
    QByteArray expected = settingsFile();
    qToLittleEndian<qint32>(77, expected.data() + 40 + 48);
    qToLittleEndian<qint32>(1, expected.data() + 48 + 96);
    QCOMPARE(s.st.readFile(QStringLiteral("ColorSaveFile.dat")), expected);
    // The forwarding port is free again.
    QTcpServer again;
    QVERIFY(again.listen(QHostAddress::Any, port));
    // A second close does nothing more.
    dlg->OnCancel();
}

void TstCaptureMainDlg::missingSettingsFileStartsWithStandardValues()
{
    Station s;
    QFile::remove(s.st.path(QStringLiteral("ColorSaveFile.dat")));
    ScriptedBoxes boxes;
    CCaptureMainDlg* dlg = s.start();
    VERIFY_BOXES(boxes);
    QVERIFY(dlg->startupComplete());
    QCOMPARE(dlg->record(0)->brightness, 128);
    QCOMPARE(dlg->record(3)->contrast, 68);
    QVERIFY(!s.st.exists(QStringLiteral("ColorSaveFile.dat")));
    dlg->OnCancel();
    const QByteArray b = s.st.readFile(QStringLiteral("ColorSaveFile.dat"));
    QCOMPARE(b.size(), 200);
    QCOMPARE(at(b, 40 + 48 * 3), 128);
    QCOMPARE(at(b, 16), 64);
}

void TstCaptureMainDlg::missingDatabaseIsShownAndSnapshotsReportIt()
{
    Station s(false);
    ScriptedBoxes boxes;
    boxes.expectPrefix(QStringLiteral("找不到数据库文件："));
    CCaptureMainDlg* dlg = s.start();
    QVERIFY(dlg->startupComplete()); // the dialog and the previews still come up
    VERIFY_BOXES(boxes);
    // The operator was told once; the snapshot queries' own errors go to the trace log.
    dlg->onPollTimer();
    dlg->onPollTimer();
    dlg->onPassTimer();
    VERIFY_BOXES(boxes);
    QFile trace(TraceLog::fileName());
    QVERIFY(trace.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(trace.readAll()).count(QStringLiteral("找不到数据库文件：")), 3);
    QVERIFY(!s.st.exists(QStringLiteral("DBAccessStandradWeight/bangdan.db"))); // never created
    // Once the database is there, the next poll reaches it.
    TestDatabase db(TestDatabase::Kind::Handoff, DbKind::Sqlite, CCaptureApp::databasePath());
    db.exec(QStringLiteral("insert into tab_curbangdan(SN) values('B')"));
    dlg->onPollTimer();
    QCOMPARE(dlg->snapshots()->currentSn(), QStringLiteral("B"));
    dlg->OnCancel();
}

void TstCaptureMainDlg::stopRequestClosesAnOpenStartupBox()
{
    // A real message box is open when SIGTERM comes: the box gives way, the start-up ends and
    // the dialog is closed in its order without waiting for anyone.
    Station s;
    s.card->initialiseOk = false;
    CCaptureApp::Options o;
    auto c = s.card;
    o.backend = [c] { return c->backend(); };
    o.transmitPort = 0;
    s.app = std::make_unique<CCaptureApp>(o);
    bool sawBox = false;
    QTimer::singleShot(300, [&] {
        sawBox = QApplication::activeModalWidget() != nullptr;
        s.app->RequestQuit();
    });
    s.app->InitInstance();
    QCOMPARE(s.app->Run(), 0);
    QVERIFY(sawBox);
    QVERIFY(s.app->mainDlg()->shutDown());
    QVERIFY(!s.app->mainDlg()->isVisible());
}

void TstCaptureMainDlg::aboutBox()
{
    Station s;
    ScriptedBoxes boxes;
    CCaptureMainDlg* dlg = s.start();
    // Whatever is open modally is read and closed, so a wrong window fails instead of waiting.
    QString title, line;
    bool okClosed = false;
    QTimer::singleShot(0, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        auto* about = qobject_cast<CAboutDlg*>(modal);
        auto* version = about ? about->findChild<QLabel*>(QStringLiteral("lblVersion")) : nullptr;
        auto* ok = about ? about->findChild<QPushButton*>(QStringLiteral("btnOk")) : nullptr;
        if (about)
            title = about->windowTitle();
        if (version)
            line = version->text();
        if (ok) {
            ok->click();
            okClosed = !about->isVisible();
        }
        if (modal && modal->isVisible())
            modal->close();
    });
    dlg->OnAbout();
    QCOMPARE(title, QStringLiteral("关于 Vistrel"));
    QCOMPARE(line, QStringLiteral("Vistrel 1.0 版"));
    QVERIFY(okClosed);
    dlg->OnCancel();
}

void TstCaptureMainDlg::looksRight_data()
{
    QTest::addColumn<bool>("synthetic");
    QTest::newRow("scripted, channel 3 without signal") << false;
    QTest::newRow("synthetic test pattern") << true;
}

void TstCaptureMainDlg::looksRight()
{
    QFETCH(bool, synthetic);
    Station s;
    s.card->setSignal(3, false);
    ScriptedBoxes boxes;
    CCaptureMainDlg* dlg = nullptr;
    if (synthetic) {
        CCaptureApp::Options o;
        o.backend = [] { return std::make_unique<SyntheticBackend>(); };
        o.transmitPort = 0;
        s.app = std::make_unique<CCaptureApp>(o);
        s.app->InitInstance();
        dlg = s.app->mainDlg();
    } else {
        dlg = s.start();
    }
    dlg->show();
    for (int c = 0; c < 4; ++c)
        QTRY_VERIFY(dlg->previewWindow(c)->framesShown() > 0 || (!synthetic && c == 3));
    QTest::qWait(1100); // the no-signal check repaints each second
    const QImage compact = dlg->grab().toImage();
    dlg->ApplyPanelLayout(true);
    const QImage expanded = dlg->grab().toImage();
    QVERIFY(expanded.width() > compact.width());
    const QRect cell = dlg->previewWindow(3)->geometry().translated(dlg->previewWindow(3)->parentWidget()->pos());
    const QColor corner = compact.pixelColor(cell.left() + 3, cell.top() + 3);
    if (synthetic)
        QVERIFY(corner != QColor(109, 109, 109)); // the pattern's white bar
    else
        QCOMPARE(corner, QColor(109, 109, 109)); // the grey "No Video" panel
    const QString out = qEnvironmentVariable("VISTREL_GRAB_DIR");
    if (!out.isEmpty()) {
        const QString tag = synthetic ? QStringLiteral("synthetic") : QStringLiteral("scripted");
        compact.save(out + QStringLiteral("/vistrel-%1-compact.png").arg(tag));
        expanded.save(out + QStringLiteral("/vistrel-%1-expanded.png").arg(tag));
    }
    dlg->OnCancel();
    VERIFY_BOXES(boxes);
}

QTEST_MAIN(TstCaptureMainDlg)
#include "tst_capturemaindlg.moc"
