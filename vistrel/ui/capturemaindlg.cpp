/*
 * Builds and runs the companion's main window: a borderless, always-on-top dialog with a black
 * column for the four channel previews and, to its right, a panel of snapshot, recording and
 * picture controls. Widgets are placed by fixed geometry and given object names, and the commands
 * run through Msg::guard. While automatic snapshots are on, two timers drive the snapshot work:
 * one polls, one runs the pass. Each timer then refreshes the red waiting note in the title strip.
 */
#include "vistrel/ui/capturemaindlg.h"

#include "platform/base/msg.h"
#include "vistrel/capture/capturecard.h"
#include "vistrel/transmit/mediatransmit.h"
#include "vistrel/ui/aboutdlg.h"
#include "vistrel/ui/iomotiondlg.h"
#include "vistrel/ui/previewwindow.h"
#include "vistrel/core/channelrecorder.h"
#include "vistrel/core/ticketsnapshots.h"

#include <QCheckBox>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>

namespace {
// The three tables share the index k, which is the slider number OnSliderChanged gets.
const char* const kSliderNames[5] = {"sldBrightness", "sldContrast", "sldSaturation", "sldHue", "sldSharpness"};
const char* const kCaptionNames[5] = {"lblBrightness", "lblContrast", "lblSaturation", "lblHue", "lblSharpness"};
const char* const kCaptions[5] = {"亮度：", "对比度：", "饱和度：", "色度：", "锐度："};
}

CCaptureMainDlg::CCaptureMainDlg(DbConnection* handoff, CaptureCard* card, quint16 transmitPort, QWidget* parent)
    : QDialog(parent)
    , m_handoff(handoff)
    , m_card(card)
    , m_transmitPort(transmitPort)
    , m_transmit(std::make_unique<MediaTransmit>())
{
    setObjectName(QStringLiteral("CCaptureMainDlg"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    m_pollTimer.setObjectName(QStringLiteral("timer100"));
    m_passTimer.setObjectName(QStringLiteral("timer101"));
    // OnAutoSnapshot starts and stops both timers.
    connect(&m_pollTimer, &QTimer::timeout, this, [this] { Msg::guard([this] { onPollTimer(); }); });
    connect(&m_passTimer, &QTimer::timeout, this, [this] { Msg::guard([this] { onPassTimer(); }); });
    buildForm();
}

CCaptureMainDlg::~CCaptureMainDlg()
{
    m_pollTimer.stop();
    m_passTimer.stop();
    ShutdownCapture();
}

ChannelRecord* CCaptureMainDlg::record(int c)
{
    // Null without records, or for a channel outside 0 to Channels - 1.
    return m_records && c >= 0 && c < Channels ? &(*m_records)[c] : nullptr;
}

PreviewWindow* CCaptureMainDlg::previewWindow(int c) const
{
    return c >= 0 && c < Channels ? m_previews[c] : nullptr;
}

namespace {
QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    // Not auto-default, so Enter in the dialog presses no panel button.
    b->setAutoDefault(false);
    return b;
}

QCheckBox* makeCheck(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QCheckBox(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

QLabel* makeLabel(QWidget* parent, const char* name, const QString& caption)
{
    auto* l = new QLabel(caption, parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}
}

void CCaptureMainDlg::buildForm()
{
    const QRect avail = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry()
                                                         : QRect(0, 0, 1024, 768);
    // Four cells share the height below the title strip, each 90 to 288 pixels tall.
    const int cellH = qBound(90, (avail.height() - kTop - 40) / 4, 288);
    // At 704:576. Example: cellH 250 gives cellW 305, and the largest, 288, gives 352.
    const int cellW = cellH * 704 / 576;
    buildPreviewFrame(cellW, cellH);
    buildTitleStrip();
    // The panel, in the column right of the previews.
    const int x0 = 2 + cellW + 2 + kToggle + 4;
    int y = kTop;
    y = buildSnapshotControls(x0, y);
    y = buildRecordControls(x0, y);
    y = buildPictureControls(x0, y);
    buildCardTypeGroup(x0, y + 4);
    // Every widget of the right column, with the five slider rows added below; the hidden commands
    // and the title strip are not in it.
    m_panel = {m_btnManual, m_chkAuto, m_chkChannel[0], m_chkChannel[1], m_chkChannel[2], m_chkChannel[3],
               m_btnRecord, m_btnStopRecord, m_lblClock, m_lblFrames, m_btnCaptureParams, m_btnDefaultColours,
               m_grpCardType};
    for (int k = 0; k < 5; ++k)
        m_panel << m_sliderCaptions[k] << m_sliders[k] << m_sliderValues[k];
    buildHiddenCommands();
    wirePanel();
    m_expanded = true;
    // Applied only after every widget exists and is wired, with m_expanded already set.
    ApplyPanelLayout(false);
}

void CCaptureMainDlg::buildPreviewFrame(int cellW, int cellH)
{
    m_frame = new QGroupBox(this);
    m_frame->setObjectName(QStringLiteral("grpPreview"));
    m_frame->setFlat(true);
    // One column with the four cells stacked, 4 × cellH tall.
    m_frame->setGeometry(2, kTop, cellW, 4 * cellH);
    m_frame->setStyleSheet(QStringLiteral("QGroupBox#grpPreview { border: none; background: black; }"));
}

void CCaptureMainDlg::buildTitleStrip()
{
    m_lblWaiting = makeLabel(this, "lblSnapshotWaiting", QString());
    m_lblWaiting->setStyleSheet(QStringLiteral("QLabel { color: red; }"));
    m_lblWaiting->setAttribute(Qt::WA_TransparentForMouseEvents); // the strip still moves the dialog
    m_btnLayout = makeButton(this, "btnLayout", QStringLiteral(">"));
    m_btnMinimize = makeButton(this, "btnMinimize", QStringLiteral("-"));
    m_btnClose = makeButton(this, "btnClose", QStringLiteral("x"));
    connect(m_btnLayout, &QPushButton::clicked, this, [this] {
        // The caption picks the argument: true while it reads ">". setFocus then takes the focus
        // off the button.
        ApplyPanelLayout(m_btnLayout->text() == QLatin1String(">"));
        setFocus();
    });
    connect(m_btnMinimize, &QPushButton::clicked, this, &QWidget::showMinimized);
    connect(m_btnClose, &QPushButton::clicked, this, [this] { OnCancel(); });
}

int CCaptureMainDlg::buildSnapshotControls(int x0, int y)
{
    m_btnManual = makeButton(this, "btnManualSnapshot", QStringLiteral("手动拍照"));
    m_btnManual->setGeometry(x0, y, 100, 26);
    m_chkAuto = makeCheck(this, "chkAutoSnapshot", QStringLiteral("自动拍照"));
    m_chkAuto->setGeometry(x0 + 112, y, 110, 26);
    y += 32;
    for (int c = 0; c < Channels; ++c) {
        // The names chkChannel1 to chkChannel4 and the captions count from 1, while c counts from
        // 0.
        m_chkChannel[c] = makeCheck(this, QStringLiteral("chkChannel%1").arg(c + 1).toLatin1().constData(),
                                    QStringLiteral("通道%1").arg(c + 1));
        m_chkChannel[c]->setGeometry(x0 + 57 * c, y, 57, 24);
        // clicked comes from a click, not from setChecked, so setting the box from code leaves the
        // snapshot selection alone; before the snapshots exist it does nothing.
        connect(m_chkChannel[c], &QCheckBox::clicked, this, [this, c](bool on) {
            if (m_snapshots)
                m_snapshots->setSelected(c, on);
        });
    }
    // Returns the top of the next group: the two rows here are 32 and 30 pixels tall.
    return y + 30;
}

int CCaptureMainDlg::buildRecordControls(int x0, int y)
{
    m_btnRecord = makeButton(this, "btnStartRecord", QStringLiteral("录像"));
    m_btnRecord->setGeometry(x0, y, 100, 26);
    m_btnStopRecord = makeButton(this, "btnStopRecord", QStringLiteral("停止录像"));
    m_btnStopRecord->setGeometry(x0 + 112, y, 100, 26);
    y += 32;
    m_lblClock = makeLabel(this, "lblClock", QStringLiteral("0: 0: 0"));
    m_lblClock->setGeometry(x0, y, 100, 22);
    m_lblFrames = makeLabel(this, "lblFrames", QStringLiteral(" 0"));
    m_lblFrames->setGeometry(x0 + 112, y, 100, 22);
    return y + 28;
}

int CCaptureMainDlg::buildPictureControls(int x0, int y)
{
    m_btnCaptureParams = makeButton(this, "btnCaptureParams", QStringLiteral("设置捕获参数"));
    m_btnCaptureParams->setGeometry(x0, y, 100, 26);
    m_btnDefaultColours = makeButton(this, "btnDefaultColours", QStringLiteral("默认颜色"));
    m_btnDefaultColours->setGeometry(x0 + 112, y, 100, 26);
    y += 34;
    for (int k = 0; k < 5; ++k) {
        m_sliderCaptions[k] = makeLabel(this, kCaptionNames[k], QString::fromUtf8(kCaptions[k]));
        m_sliderCaptions[k]->setGeometry(x0, y, 56, 24);
        m_sliders[k] = new QSlider(Qt::Horizontal, this);
        m_sliders[k]->setObjectName(QString::fromLatin1(kSliderNames[k]));
        m_sliders[k]->setGeometry(x0 + 56, y, 120, 24);
        // For example "lblBrightnessValue": the caption's name followed by "Value".
        m_sliderValues[k] = makeLabel(this, (QString::fromLatin1(kCaptionNames[k]) + QStringLiteral("Value")).toLatin1().constData(),
                                      QString());
        m_sliderValues[k]->setGeometry(x0 + 182, y, 40, 24);
        // Rows are 28 pixels apart; the top below the fifth row is returned.
        y += 28;
    }
    return y;
}

void CCaptureMainDlg::buildCardTypeGroup(int x0, int y)
{
    m_grpCardType = new QGroupBox(QStringLiteral("显卡类型"), this);
    m_grpCardType->setObjectName(QStringLiteral("grpCardType"));
    // 222 wide, the width of the button-and-check pairs above (112 + 110).
    m_grpCardType->setGeometry(x0, y, 222, 52);
    // Children of the group, so Qt makes the two buttons exclusive between themselves.
    m_rbVga = new QRadioButton(QStringLiteral("VGA"), m_grpCardType);
    m_rbVga->setObjectName(QStringLiteral("rbVga"));
    m_rbVga->setGeometry(10, 22, 90, 24);
    m_rbPciE = new QRadioButton(QStringLiteral("PCI_E"), m_grpCardType);
    m_rbPciE->setObjectName(QStringLiteral("rbPciE"));
    m_rbPciE->setGeometry(110, 22, 90, 24);
}

void CCaptureMainDlg::buildHiddenCommands()
{
    m_lstChannels = new QListWidget(this);
    m_lstChannels->setObjectName(QStringLiteral("lstChannels"));
    m_lstChannels->hide();
    auto* cancel = makeButton(this, "btnCancel", QStringLiteral("取消"));
    connect(cancel, &QPushButton::clicked, this, [this] { OnCancel(); });
    cancel->hide();
    // Each hidden command is a named button that is never shown; its clicked signal runs the
    // command under Msg::guard.
    auto hidden = [this](const char* name, const char* caption, std::function<void()> command) {
        QPushButton* b = makeButton(this, name, QString::fromUtf8(caption));
        b->hide();
        connect(b, &QPushButton::clicked, this, [command] { Msg::guard(command); });
    };
    hidden("btnPreview", "开始视频预览", [this] { OnTogglePreview(); });
    hidden("btnOsd", "设置字幕叠加", [this] { OnOsdSettings(); });
    hidden("btnAlarmHigh", "输出高电平", [this] { OnAlarmOut(0); });
    hidden("btnAlarmLow", "输出低电平", [this] { OnAlarmOut(1); });
    hidden("btnAlarms", "报警及动检", [this] {
        // Nothing happens before m_ioDlg exists.
        if (m_ioDlg)
            m_ioDlg->show();
    });
}

void CCaptureMainDlg::wirePanel()
{
    // The settings of the current channel. A slider acts when it is let go (or moved by keys),
    // not while it is dragged.
    for (int k = 0; k < 5; ++k) {
        QSlider* sl = m_sliders[k];
        connect(sl, &QSlider::sliderReleased, this, [this, k] { Msg::guard([this, k] { OnSliderChanged(k); }); });
        // A drag raises valueChanged with the slider down, which is skipped, and the release then
        // acts once; keys and clicks on the groove act at once. While m_showingValues is set,
        // value changes do not act.
        connect(sl, &QSlider::valueChanged, this, [this, k, sl] {
            if (!m_showingValues && !sl->isSliderDown())
                Msg::guard([this, k] { OnSliderChanged(k); });
        });
    }
    connect(m_btnDefaultColours, &QPushButton::clicked, this, [this] { Msg::guard([this] { OnDefaultColours(); }); });
    connect(m_btnCaptureParams, &QPushButton::clicked, this, [this] { Msg::guard([this] { OnCaptureParams(); }); });
    for (QRadioButton* rb : {m_rbVga, m_rbPciE})
        connect(rb, &QRadioButton::clicked, this, [this] { Msg::guard([this] { OnCardType(); }); });
    connect(m_btnRecord, &QPushButton::clicked, this, [this] {
        // Only when the function has been set; otherwise the button does nothing.
        if (startRecording)
            Msg::guard(startRecording);
    });
    connect(m_btnStopRecord, &QPushButton::clicked, this, [this] {
        if (stopRecording)
            Msg::guard(stopRecording);
    });
    connect(m_chkAuto, &QCheckBox::clicked, this, [this] { Msg::guard([this] { OnAutoSnapshot(); }); });
    connect(m_btnManual, &QPushButton::clicked, this, [this] { Msg::guard([this] { OnManualSnapshot(); }); });
}

void CCaptureMainDlg::OnAutoSnapshot()
{
    if (m_chkAuto->isChecked()) {
        // Refused in single view, with a message.
        if (m_singleView) {
            Msg::showMessage(QStringLiteral("请恢复多路显示再抓拍图片"));
            return;
        }
        m_autoSnapshot = 1;
        m_pollTimer.start(1000);
        m_passTimer.start(1000 - 100);
        if (m_snapshots)
            m_snapshots->takeSingleRowSn();
    } else {
        m_autoSnapshot = 0;
        m_pollTimer.stop();
        m_passTimer.stop();
    }
}

void CCaptureMainDlg::OnManualSnapshot()
{
    // Manual snapshots are refused while automatic ones are on.
    if (m_chkAuto->isChecked()) {
        Msg::showMessage(QStringLiteral("请关闭自动保存选项"));
        return;
    }
    if (m_snapshots)
        m_snapshots->manual();
}

void CCaptureMainDlg::onPollTimer()
{
    if (m_snapshots)
        m_snapshots->poll();
    showSnapshotWaiting();
}

void CCaptureMainDlg::onPassTimer()
{
    if (m_snapshots)
        m_snapshots->pass();
    showSnapshotWaiting();
}

void CCaptureMainDlg::showSnapshotWaiting()
{
    const QString text = m_snapshots ? m_snapshots->waitingText() : QString();
    // An unchanged text leaves the label alone; an empty text hides it.
    if (m_lblWaiting->text() == text)
        return;
    m_lblWaiting->setText(text);
    m_lblWaiting->setToolTip(text);
    m_lblWaiting->setVisible(!text.isEmpty());
}

QString CCaptureMainDlg::snapshotWaitingText() const
{
    return m_lblWaiting->text();
}

void CCaptureMainDlg::showNotice(const QString& text)
{
    // Notices are found by object name among the direct children only.
    const auto open = findChildren<QMessageBox*>(QStringLiteral("snapshotNotice"), Qt::FindDirectChildrenOnly);
    for (QMessageBox* notice : open) {
        // A notice with the same text that is already showing is raised instead of opened twice;
        // closed notices were deleted by WA_DeleteOnClose.
        if (notice->text() == text && notice->isVisible()) {
            notice->raise();
            return;
        }
    }
    auto* notice = new QMessageBox(QMessageBox::Warning, Msg::applicationTitle(), text, QMessageBox::Ok, this);
    notice->setObjectName(QStringLiteral("snapshotNotice"));
    notice->button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
    // Non-modal, so the dialog stays usable while the notice is open.
    notice->setWindowModality(Qt::NonModal);
    notice->setAttribute(Qt::WA_DeleteOnClose);
    notice->show();
}

QStringList CCaptureMainDlg::openNotices() const
{
    QStringList texts;
    const auto open = findChildren<QMessageBox*>(QStringLiteral("snapshotNotice"), Qt::FindDirectChildrenOnly);
    for (const QMessageBox* notice : open)
        if (notice->isVisible())
            texts << notice->text();
    return texts;
}

void CCaptureMainDlg::OnTogglePreview()
{
    ChannelRecord* r = record(m_current);
    if (!r)
        return;
    // The flag follows the card and is flipped after the card is told; with no record for
    // m_current nothing happens.
    if (r->previewOn)
        m_card->stopVideoPreview(m_current);
    else
        m_card->startVideoPreview(m_current);
    r->previewOn = !r->previewOn;
}

void CCaptureMainDlg::OnAbout()
{
    // Modal; returns when the box closes.
    CAboutDlg dlg(this);
    dlg.exec();
}

void CCaptureMainDlg::contextMenuEvent(QContextMenuEvent* e)
{
    // The window menu of this borderless dialog.
    QMenu menu(this);
    // The menu holds a separator and the about entry; exec blocks until an entry is picked or the
    // menu closes.
    menu.addSeparator();
    menu.addAction(QStringLiteral("关于 Vistrel(&A)..."), this, [this] { OnAbout(); });
    menu.exec(e->globalPos());
}

void CCaptureMainDlg::reject()
{
    // Escape and other rejections go through OnCancel, the same shutdown as the close button.
    OnCancel();
}
