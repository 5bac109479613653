#pragma once
#include <QDialog>
#include <array>
#include <atomic>

class CaptureCard;
class QLabel;

// IO输入及动态检测: one lamp per channel for the alarm input (group IO输入, lampIo0..lampIo15)
// and one for motion (group 动态检测, lampMotion0..lampMotion15), four rows of four. Created
// hidden at the main dialog's start-up and kept until its close. An alarm input lights its lamp
// once and disarms it until 高电平 (btnHigh), 低电平 (btnLow) or IO灯关闭 (btnIoOff) re-arms it;
// 取消 (btnCancel) hides the dialog. The alarm and motion reports come from the capture
// threads; the lamps change on the user-interface thread.
class CIoMotionDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int MaxChannels = 16;

    CIoMotionDlg(CaptureCard* card, QWidget* parent = nullptr);

    // The alarm input of a channel reached the watched level (any thread).
    void OnIoAlert(int ch);
    // Motion state of a channel: lit while state is not 0 (any thread).
    void OnMotionAlert(int ch, int state);
    // The motion lamp of a channel back to idle (stop of a recording, motion detection off).
    void SetMotionLampOff(int ch);

    // Watch the alarm inputs of every device for level 0 (high) or 1 (low).
    void OnLevel(int level);
    // Every IO lamp idle and armed.
    void OnIoLampsOff();

    bool ioLampLit(int ch) const;
    bool motionLampLit(int ch) const;
    bool armed(int ch) const;

signals:
    // A motion lamp lit or went idle (motion reports can be shorter than a look at the lamp).
    void motionLampChanged(int ch, bool lit);

private:
    int devices() const;
    void setLamp(QLabel* lamp, bool lit);
    static QPixmap lampPicture(bool lit);

    CaptureCard* m_card;
    std::array<QLabel*, MaxChannels> m_ioLamps{};
    std::array<QLabel*, MaxChannels> m_motionLamps{};
    std::array<std::atomic<int>, MaxChannels> m_armed{};
};
