#pragma once
#include <QStatusBar>

class QLabel;
class WeighingDevices;
class QTimer;

// The weighing screen's status bar. When the voice prompts cannot be heard (no sound device,
// no speech engine) it says so once, and keeps saying it while the screen is open; the
// weighing goes on without them. It looks at the devices' speaker every second until it has
// something to say.
class SpeechNoticeBar : public QStatusBar {
    Q_OBJECT
public:
    SpeechNoticeBar(const WeighingDevices& devices, QWidget* parent);
    // Looks at the speaker now.
    void check();
    // What the bar says ("" while the prompts work).
    QString notice() const;
    static QString noticeText(const QString& problem);

private:
    const WeighingDevices& m_devices;
    QLabel* m_label;
    QTimer* m_timer;
};
