#pragma once
#include <QDialog>
#include <QRect>
#include <QStringList>
#include <functional>
#include <QTimer>
#include <array>
#include <atomic>
#include <memory>

#include "vistrel/core/channelrecord.h"
#include "vistrel/core/colorsavefile.h"

class CaptureCard;
class ChannelRecorder;
class CIoMotionDlg;
class COsdOverlayDlg;
class DbConnection;
class MediaTransmit;
class PreviewWindow;
class TicketSnapshots;
class QCheckBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSlider;

// The companion's one main dialog: four live previews, the ticket snapshots and the control
// panel. Controls by objectName (dialog id in brackets):
//   btnManualSnapshot 手动拍照 (1109), chkAutoSnapshot 自动拍照 (1116), chkChannel1..4 通道1..通道4
//   (1117..1120), btnStartRecord 录像 (1003), btnStopRecord 停止录像 (1004), lblClock (1039),
//   lblFrames (1050), btnCaptureParams 设置捕获参数 (1006), btnDefaultColours 默认颜色 (4),
//   sldBrightness, sldContrast, sldSaturation, sldHue, sldSharpness (1031..1035) with captions
//   lblBrightness.. (1121..1125) and value labels lblBrightnessValue.. (1043..1047),
//   grpCardType 显卡类型 (1129) with rbVga (1113) and rbPciE (1114), grpPreview (1018),
//   btnLayout ">" (1126), btnMinimize "-" (1127), btnClose "x" (1128); lblSnapshotWaiting, in the
//   strip above the previews: the weighings whose pictures wait for the disk; never shown: lstChannels
//   (1029), btnCancel 取消 (2), btnPreview 开始视频预览 (1001), btnOsd 设置字幕叠加 (1002),
//   btnAlarmHigh 输出高电平 (1005), btnAlarmLow 输出低电平 (1007), btnAlarms 报警及动检 (3).
class CCaptureMainDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int Channels = 4;

    CCaptureMainDlg(DbConnection* handoff, CaptureCard* card, quint16 transmitPort = 7000, QWidget* parent = nullptr);
    ~CCaptureMainDlg() override;

    // Start-up, in order; a failure shows its message and leaves the dialog as far as it got.
    // True when every step ran.
    bool OnInitDialog();
    bool startupComplete() const { return m_startupComplete; }
    // Close: stops capture on every open channel, releases everything, writes the settings file
    // back and ends the dialog. Safe to call more than once.
    Q_INVOKABLE void OnCancel();
    bool shutDown() const { return m_shutDown; }

    // Ticket snapshots.
    void OnAutoSnapshot();
    void OnManualSnapshot();
    void onPollTimer();
    void onPassTimer();
    QTimer* pollTimer() { return &m_pollTimer; }
    QTimer* passTimer() { return &m_passTimer; }
    TicketSnapshots* snapshots() const { return m_snapshots.get(); }
    bool autoSnapshotOn() const { return m_autoSnapshot != 0; }
    // A problem of the snapshots or the recording, shown in a notice window (objectName "snapshotNotice") that
    // stays open beside the dialog until it is closed and blocks nothing: returns at once, the
    // timers go on. A text already on screen is raised, not shown twice.
    void showNotice(const QString& text);
    // The texts of the notices on screen.
    QStringList openNotices() const;
    // The weighings whose pictures wait for their disk or folder, with the reason, in the strip
    // above the previews (lblSnapshotWaiting, seen also without the panel); empty and hidden
    // when none wait.
    QString snapshotWaitingText() const;

    // The single-channel view: a double click on a preview shows that channel alone on the
    // whole screen, a second one brings the four previews and the full panel back.
    bool singleView() const { return m_singleView; }
    void setSingleView(bool on) { m_singleView = on; }
    void ToggleSingleView(int channel);
    int singleChannel() const { return m_singleChannel; }

    int deviceCount() const { return m_deviceCount; }
    int currentChannel() const { return m_current; }
    int cardType() const { return m_cardType; }
    ChannelRecord* record(int c);
    MediaTransmit* transmit() const { return m_transmit.get(); }
    PreviewWindow* previewWindow(int c) const;

    // Shows or hides the control panel (">" and "<") and the overlays with it. The panel opens to
    // the right of the previews; where the screen ends first, the dialog moves left so that all
    // of it stays on the screen, and "<" puts it back where it was.
    void ApplyPanelLayout(bool expand);
    // The part of the dialog's screen that windows may take (without the desktop's panels).
    QRect availableScreen() const;
    bool expanded() const { return m_expanded; }
    void OnAbout();

    // Settings of the current channel.
    void OnSelectChannel();
    void OnSliderChanged(int kind);
    void OnDefaultColours();
    void OnCaptureParams();
    void OnOsdSettings();
    void OnCardType();
    // Preview of the current channel off or on again.
    void OnTogglePreview();
    // The alarm output of the current channel (0 high, 1 low).
    void OnAlarmOut(int level);
    COsdOverlayDlg* overlay(int c) const;
    CIoMotionDlg* ioDialog() const { return m_ioDlg; }
    // Problems start-up met without stopping (forwarding port, folders), shown once at its end.
    QStringList startupProblems() const { return m_startupProblems; }

    // Recording is wired by the program: 录像 and 停止录像 call these (nothing while unset).
    // They must leave the current channel as it is. Start-up sets them to OnStartRecord and
    // OnStopRecord.
    std::function<void()> startRecording;
    std::function<void()> stopRecording;
    // 录像: every selected channel records into Media/<channel>_<yyyyMMddHHmmss>.avi with its own
    // capture settings; 停止录像: every recording file is finished, every open channel goes back
    // to plain capture. 录像 is enabled while nothing records, 停止录像 while something does.
    void OnStartRecord();
    void OnStopRecord();
    // Recording, plain capture and the processor-load check (from start-up on, else null).
    ChannelRecorder* recorder() const { return m_recorder.get(); }
    // The current channel's recorded time "%d:%2d:%2d" and frame count "%2d" in their labels.
    void UpdateRecordClock();
    // The network viewers' request handler (returns 0 to accept, 2 for an unknown channel); the
    // trace log names the port, the channel and the viewer's address.
    uint8_t OnNetworkRequest(quintptr client, const QString& peer, int port, int channel, int requestType,
                             const char* data, int length, char* format, int* formatLength);

protected:
    void reject() override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    // The strip above the previews stands in for a caption bar: dragging it moves the dialog
    // (by the window manager where there is one, else by the dialog itself, kept on the screen).
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    static constexpr int kTop = 24;    // room for "-" and "x" above the previews
    static constexpr int kToggle = 20; // width of the ">" column
    static constexpr int kPanel = 236; // width of the control panel

    // The dialog's controls, group by group (each panel step returns the row below its group).
    void buildForm();
    void buildPreviewFrame(int cellW, int cellH);
    void buildTitleStrip();
    int buildSnapshotControls(int x0, int y);
    int buildRecordControls(int x0, int y);
    int buildPictureControls(int x0, int y);
    void buildCardTypeGroup(int x0, int y);
    void buildHiddenCommands();
    void wirePanel();
    QWidget* panelWidget(int i) const;
    void layoutPreviews();
    void showChannelValues(int c);
    void setOverlaysVisible(bool on);
    void applyPictureValues(int c);
    void registerFrameFunctions(int c);
    void wireRecording();
    void showRecordButtons();
    void showSnapshotWaiting();
    void ShutdownCapture();
    bool stopWith(const QString& message);
    static bool CreateDirectoryPath(const QString& path);

    DbConnection* m_handoff;
    CaptureCard* m_card;
    quint16 m_transmitPort;
    std::unique_ptr<MediaTransmit> m_transmit;
    std::unique_ptr<TicketSnapshots> m_snapshots;
    std::unique_ptr<std::array<ChannelRecord, Channels>> m_records;
    std::unique_ptr<ChannelRecorder> m_recorder;
    std::array<bool, Channels> m_filled{};
    ColorSaveFile m_settings;
    int m_cardType = 0;
    int m_deviceCount = 0;
    int m_current = 0;
    int m_autoSnapshot = 0;
    bool m_singleView = false;
    int m_singleChannel = -1;
    QRect m_savedGeometry;
    bool m_showingValues = false;
    QStringList m_startupProblems;
    CIoMotionDlg* m_ioDlg = nullptr;
    std::array<COsdOverlayDlg*, Channels> m_overlays{};
    bool m_startupComplete = false;
    bool m_shutDown = false;
    bool m_expanded = false;
    QPoint m_expandShift; // how far the last expand moved the dialog to stay on the screen
    QPoint m_expandedAt;  // where that expand put it
    bool m_dragging = false;
    QPoint m_dragOffset;  // the pointer relative to the dialog's corner while it is dragged
    QRect m_frameRect;
    QTimer m_pollTimer;
    QTimer m_passTimer;

    // controls
    QGroupBox* m_frame = nullptr;
    std::array<PreviewWindow*, Channels> m_previews{};
    QPushButton* m_btnManual = nullptr;
    QCheckBox* m_chkAuto = nullptr;
    std::array<QCheckBox*, Channels> m_chkChannel{};
    QPushButton* m_btnRecord = nullptr;
    QPushButton* m_btnStopRecord = nullptr;
    QLabel* m_lblClock = nullptr;
    QLabel* m_lblFrames = nullptr;
    QLabel* m_lblWaiting = nullptr;
    QPushButton* m_btnCaptureParams = nullptr;
    QPushButton* m_btnDefaultColours = nullptr;
    std::array<QSlider*, 5> m_sliders{};
    std::array<QLabel*, 5> m_sliderCaptions{};
    std::array<QLabel*, 5> m_sliderValues{};
    QGroupBox* m_grpCardType = nullptr;
    QRadioButton* m_rbVga = nullptr;
    QRadioButton* m_rbPciE = nullptr;
    QPushButton* m_btnLayout = nullptr;
    QPushButton* m_btnMinimize = nullptr;
    QPushButton* m_btnClose = nullptr;
    QListWidget* m_lstChannels = nullptr;
    QList<QWidget*> m_panel;
};
