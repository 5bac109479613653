#pragma once
#include <QObject>
#include <QString>
#include <memory>

class QLabel;
class QStatusBar;
class QTimer;
class QVBoxLayout;
class QWidget;
class StationDisks;

// The weighing screen's status bar (AnnounceStatus) and the delivery of the announcements to the
// video companion: what waits is delivered every kInterval ms (longer while a delivery keeps
// failing, at most kLongestInterval apart), and while any weighing waits the bar says how many
// and why. The bar also shows, in red, the weighings waiting for their photos because of the
// disk and the disks nearly full (lb_diskstatus); the lane and the photo import put their own
// lines on it.
class AnnouncementBar : public QObject {
    Q_OBJECT
public:
    static constexpr int kInterval = 10000;
    // A file held by another program costs its busy wait each time: the screen tries less often.
    static constexpr int kLongestInterval = 60000;

    // The bar at the bottom of `outer`; the delivery timer runs from here on.
    AnnouncementBar(QWidget& form, QVBoxLayout* outer);
    ~AnnouncementBar() override;

    QStatusBar* bar() const { return m_bar; }
    // One delivery of what waits, then the bar and the disks shown as they are.
    void deliver();
    // `waiting` announcements wait because of `problem` (-1: the main database could not be
    // read; what is shown stays until it can).
    void show(int waiting, const QString& problem);

private:
    void showDiskStatus();

    QStatusBar* m_bar = nullptr;
    QTimer* m_timer = nullptr;
    QLabel* m_diskStatus = nullptr;
    std::shared_ptr<StationDisks> m_disks;
};
