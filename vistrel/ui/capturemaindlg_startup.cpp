// Start-up, close and shutdown of the main dialog.
#include "vistrel/ui/capturemaindlg.h"

#include "platform/base/apppaths.h"
#include "platform/db/dbconnection.h"
#include "platform/base/msg.h"
#include "vistrel/capture/capturecard.h"
#include "vistrel/transmit/mediatransmit.h"
#include "vistrel/ui/aboutdlg.h"
#include "vistrel/ui/iomotiondlg.h"
#include "vistrel/ui/osdoverlaydlg.h"
#include "vistrel/ui/previewwindow.h"
#include "vistrel/core/channelrecorder.h"
#include "vistrel/core/previewgeometry.h"
#include "vistrel/core/ticketsnapshots.h"
#include "vistrel/core/tracelog.h"

#include <QApplication>
#include <QCheckBox>
#include <QPointer>
#include <QDir>
#include <QGroupBox>
#include <QGuiApplication>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <cstring>
#include <new>

bool CCaptureMainDlg::CreateDirectoryPath(const QString& path)
{
    return QDir().mkpath(path) && QFileInfo(path).isDir();
}

bool CCaptureMainDlg::stopWith(const QString& message)
{
    Msg::showMessage(message);
    for (const QString& problem : std::as_const(m_startupProblems))
        Msg::showMessage(problem);
    return false;
}

bool CCaptureMainDlg::OnInitDialog()
{
    // 1. Window menu entry (see contextMenuEvent) and icons.
    setWindowIcon(CAboutDlg::programIcon());
    // 2. The snapshot queries and the automatic-snapshot flag.
    m_snapshots = std::make_unique<TicketSnapshots>(
        m_handoff,
        [this](int ch, const QString& path, QString* error, int* errnum) {
            return m_card->saveAsJpegFile(ch, path, 100, error, errnum);
        },
        [this](const QString& text) { showNotice(text); },
        [this](int ch) {
            const ChannelRecord* r = record(ch);
            return r && r->openMarker && m_card->getVidFieldFrq(ch) != 2;
        });
    m_snapshots->setPrepare([this](int channels) { m_card->prepareJpegs(channels, 100); });
    if (m_handoff && !m_handoff->connected())
        m_snapshots->databaseErrorShown(); // at the program's start
    m_autoSnapshot = 0;
    // 3. Title and the forwarding layer's request time-out.
    setWindowTitle(QStringLiteral("视屏监控系统"));
    m_transmit->setRequestTimeOut(10000);
    // The folders of the pictures and the recordings.
    for (const QString& folder : {QStringLiteral("Photo"), QStringLiteral("Media")})
        if (!CreateDirectoryPath(AppPaths::file(folder)))
            m_startupProblems << QStringLiteral("无法建立文件夹 %1，照片或录像无法保存。").arg(AppPaths::file(folder));
    // 4. The settings file. A missing file starts with the standard values and is written at
    // the close; a file that exists but cannot be opened stops here.
    QString error;
    if (!m_settings.open(AppPaths::file(QStringLiteral("ColorSaveFile.dat")), &error))
        return stopWith(error);
    m_cardType = m_settings.readCardType();
    // 5. Boxes and card type.
    for (QCheckBox* b : m_chkChannel)
        b->setChecked(true);
    m_chkAuto->setChecked(true);
    m_rbVga->setChecked(m_cardType == 0);
    m_rbPciE->setChecked(m_cardType == 1);
    // 6. The capture card.
    if (!m_card->initSdk(m_cardType == 1 ? CaptureCard::PciE : CaptureCard::Vga))
        return stopWith(QStringLiteral("VC404卡驱动初始化失败！"));
    // 7. Devices: any count but 0 is taken as four.
    if (m_card->getDevNum() == 0)
        return stopWith(QStringLiteral("请确定VC404卡驱动程序是否安装成功！"));
    m_deviceCount = Channels;
    // 8. The channel records and selection flags.
    try {
        m_records = std::make_unique<std::array<ChannelRecord, Channels>>();
        m_recorder = std::make_unique<ChannelRecorder>(m_card, m_records.get(), AppPaths::programDir());
    } catch (const std::bad_alloc&) {
        return stopWith(QStringLiteral("系统初始化错误！"));
    }
    // Recording works from here on, also after a later stop of the start-up: the channels that
    // opened record, the others say "请打开设备！".
    wireRecording();
    // 9. The preview frame.
    m_frameRect = m_frame->geometry();
    // 10. Each channel.
    for (int c = 0; c < Channels; ++c) {
        m_snapshots->setSelected(c, true);
        ChannelRecord& r = (*m_records)[c];
        r = ChannelRecord::defaults(c);
        CreateDirectoryPath(r.captureFolder());
        const ColorValues v = m_settings.readChannel(c);
        r.sharpness = v.sharpness;
        r.saturation = v.saturation;
        r.hue = v.hue;
        r.contrast = v.contrast;
        r.brightness = v.brightness;
        r.videoStandard = v.videoStandard;
        m_filled[c] = true;
        m_lstChannels->addItem(QString::asprintf("DEV_ID:%d", c));
        auto* preview = new PreviewWindow(m_card, c, m_frame);
        connect(preview, &PreviewWindow::clicked, this, [this](int ch) {
            m_lstChannels->setCurrentRow(ch);
            OnSelectChannel();
        });
        connect(preview, &PreviewWindow::doubleClicked, this, [this](int ch) { ToggleSingleView(ch); });
        m_previews[c] = preview;
        r.previewWnd = preview;
        layoutPreviews();
        preview->show();
        m_overlays[c] = new COsdOverlayDlg(&r, c, preview);
        m_overlays[c]->show();
        if (!m_card->openDevice(c))
            return stopWith(QString::asprintf("设备%d捕获参数信息错误！", c));
        r.openMarker = 1;
        preview->attach();
        registerFrameFunctions(c);
        m_card->setVidFieldFrq(c, r.videoStandard == 0 ? 0 : (r.videoStandard == 1 ? 1 : 2));
    }
    // 11. Previews.
    for (int c = 0; c < Channels; ++c)
        if ((*m_records)[c].previewOn)
            m_card->startVideoPreview(c);
    m_lstChannels->setCurrentRow(0);
    // 12. Slider ranges.
    for (int k = 0; k < 5; ++k)
        m_sliders[k]->setRange(PictureControl::minimum(k), PictureControl::maximum(k));
    // 13. Channel 0 current, its values shown; every channel's stored picture values applied.
    m_current = 0;
    showChannelValues(0);
    for (int c = 0; c < Channels; ++c)
        applyPictureValues(c);
    // 14. The IO and motion dialog, hidden.
    m_ioDlg = new CIoMotionDlg(m_card, this);
    m_ioDlg->hide();
    // 15. The forwarding layer. A port that cannot be bound leaves forwarding off; the weighings
    // are photographed all the same.
    if (!m_transmit->loadLibrary(m_transmitPort, 0)) {
        // The forwarding layer's reason names the port already: it is said once.
        const QString port = QStringLiteral("forwarding port %1: ").arg(m_transmitPort);
        QString reason = m_transmit->errorString();
        if (reason.startsWith(port))
            reason = reason.mid(port.size());
        WriteDebugTrace(port + reason);
        m_startupProblems << QStringLiteral("网传动态库初始化失败！端口 %1 无法使用（%2），网络转发已关闭，拍照照常进行。")
                                 .arg(QString::number(m_transmitPort), reason);
    }
    // 16. Sound. What happens to it (a channel without a sound device, an overrun, a device
    // gone) is said in the trace log once per event; an output that cannot be used also here.
    QPointer<CCaptureMainDlg> self(this);
    m_card->setAudioEvents([self](int c, const QString& text) {
        if (c < 0) {
            WriteDebugTrace(text);
            QMetaObject::invokeMethod(qApp, [self, text] {
                if (self)
                    self->showNotice(QStringLiteral("监听无法使用：%1\n捕获、录像和网络转发照常进行。").arg(text));
            }, Qt::QueuedConnection);
            return;
        }
        WriteDebugTrace(QStringLiteral("channel %1: %2").arg(c + 1).arg(text));
    });
    m_card->initAudDev(32000);
    for (int c = 0; c < Channels; ++c)
        m_card->startAudioCapture(c, 0, 1);
    m_card->setAudioCardOutOn(0);
    // 17. Viewers' requests.
    m_transmit->setRequestTimeOut(5000);
    if (m_transmit->loaded())
        m_transmit->regNotifier([this](quintptr client, const QString& peer, int port, int ch, int type,
                                       const char* data, int length, char* format, int* formatLength) {
        return OnNetworkRequest(client, peer, port, ch, type, data, length, format, formatLength);
    });
    // 18. Plain capture on every open channel.
    for (int c = 0; c < Channels; ++c)
        if ((*m_records)[c].openMarker)
            m_recorder->startPlainCapture(c);
    // 19. The processor-load check, snapshots armed, start-up complete, compact layout.
    m_recorder->startCpuCheck();
    OnAutoSnapshot();
    m_startupComplete = true;
    ApplyPanelLayout(false);
    // 20. Top-most at the right edge of the screen, all of it on the screen.
    const QRect avail = availableScreen();
    move(PreviewGeometry::keepOnScreen(QPoint(avail.left() + avail.width() - width() - 1, avail.top() + 20), size(), avail));
    // What start-up went past, once each; the snapshots already run meanwhile.
    for (const QString& problem : std::as_const(m_startupProblems))
        Msg::showMessage(problem);
    return true;
}

void CCaptureMainDlg::registerFrameFunctions(int c)
{
    ChannelRecord* r = record(c);
    MediaTransmit* tx = m_transmit.get();
    m_card->regVidCapCallBack(c, [r](int, const QImage&) { r->countFrame(); });
    m_card->regVidMpegPacketCallBack(c, [r, tx](int ch, const CompressedFrame& f) {
        r->countFrame();
        if (r->forwarding())
            tx->writeVideo(ch, f.data, f.length, f.key ? 1 : 0, f.ticks90k);
    });
    // Without a recording file a channel is compressed only while someone watches it.
    m_card->regVidStreamDemand(c, [r, tx](int ch) { return r->forwarding() ? tx->streamDemand(ch) : 0; });
    m_card->regAudCapCallBack(c, [](int, const char*, int) {});
    m_card->regAudMpegPacketCallBack(c, [r, tx](int ch, const CompressedAudio& f) {
        if (r->forwarding())
            tx->writeAudio(ch, f.data, f.length, f.ticks90k);
    });
    // The sound is compressed for the network only while someone watches the channel.
    tx->setChannelAudio(c, m_card->getDeviceId(c) == CaptureCard::DeviceWithSound);
    m_card->regAudStreamDemand(c, [r, tx](int ch) { return r->forwarding() && tx->watched(ch) ? 1 : 0; });
    ChannelRecorder* recorder = m_recorder.get();
    m_card->enableVidMpegProcess(c, [recorder](int) { return recorder->allowCompressed(); });
    m_card->enableAudMpegProcess(c, [](int) { return 1; });
}

void CCaptureMainDlg::wireRecording()
{
    m_recorder->selected = [this](int c) { return m_chkChannel[c]->isChecked(); };
    m_recorder->stopped = [this](int c) {
        if (m_ioDlg)
            m_ioDlg->SetMotionLampOff(c);
    };
    m_recorder->notice = [this](const QString& text) { showNotice(text); };
    connect(m_recorder.get(), &ChannelRecorder::clockTicked, this, [this](int c) {
        if (c == m_current)
            UpdateRecordClock();
    });
    if (!startRecording)
        startRecording = [this] { OnStartRecord(); };
    if (!stopRecording)
        stopRecording = [this] { OnStopRecord(); };
}

void CCaptureMainDlg::OnStartRecord()
{
    if (m_recorder)
        m_recorder->startRecording();
    showRecordButtons();
    UpdateRecordClock();
}

void CCaptureMainDlg::OnStopRecord()
{
    if (m_recorder)
        m_recorder->stopRecording();
    showRecordButtons();
    UpdateRecordClock();
}

void CCaptureMainDlg::showRecordButtons()
{
    const bool recording = m_recorder && m_recorder->anyRecording();
    m_btnRecord->setEnabled(!recording);
    m_btnStopRecord->setEnabled(recording);
}

uint8_t CCaptureMainDlg::OnNetworkRequest(quintptr, const QString& peer, int port, int channel, int requestType,
                                          const char*, int, char* format, int* formatLength)
{
    // the channel as the viewer's address names it (/channel/1 is the first)
    WriteDebugTrace(QStringLiteral("Connect Manage Proc Port: %1, channel %2, client %3").arg(port).arg(channel + 1).arg(peer));
    if (channel < 0 || channel >= m_deviceCount || !record(channel))
        return 2;
    // The running capture's stream, not the record's settings changed since it started.
    const RecordingStatus running = m_card->recordingStatus(channel);
    const int mode = m_card->activeCapture(channel).captureMode;
    const int codec = mode == 2 ? 1 : (mode == 3 ? 4 : (mode == 6 ? 5 : 0));
    const int32_t values[3] = {running.size.width(), running.size.height(), codec};
    if (format)
        std::memcpy(format, values, sizeof values);
    if (formatLength)
        *formatLength = int(sizeof values);
    if (requestType >= 1 && requestType <= 3)
        WriteDebugTrace(QStringLiteral("ReqType:%1").arg(requestType));
    return 0;
}

void CCaptureMainDlg::OnCancel()
{
    if (m_shutDown)
        return;
    m_pollTimer.stop();
    m_passTimer.stop();
    for (int c = 0; c < Channels; ++c)
        if (record(c) && (*m_records)[c].openMarker)
            m_card->stopVideoCapture(c);
    ShutdownCapture();
    QDialog::done(QDialog::Rejected);
}

void CCaptureMainDlg::ShutdownCapture()
{
    if (m_shutDown)
        return;
    m_shutDown = true;
    // The capture threads stop first: nothing calls into the records or the forwarding layer
    // after this.
    if (m_card)
        m_card->uninitSdk();
    m_recorder.reset();
    m_transmit->freeLibrary();
    delete m_ioDlg;
    m_ioDlg = nullptr;
    if (m_settings.isOpen())
        m_settings.writeCardType(m_cardType);
    for (int c = 0; c < Channels; ++c) {
        ChannelRecord* r = record(c);
        if (!r || !r->previewWnd || !m_filled[c])
            continue;
        m_overlays[c] = nullptr; // goes with its preview
        delete m_previews[c];
        m_previews[c] = nullptr;
        r->previewWnd = nullptr;
        if (m_settings.isOpen()) {
            ColorValues v;
            v.sharpness = r->sharpness;
            v.saturation = r->saturation;
            v.hue = r->hue;
            v.contrast = r->contrast;
            v.brightness = r->brightness;
            v.videoStandard = r->videoStandard;
            m_settings.writeChannel(c, v);
        }
    }
    m_settings.close();
    m_records.reset();
    m_filled = {};
}
