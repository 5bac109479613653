#pragma once
#include <QElapsedTimer>
#include <QImage>
#include <QTimer>
#include <QWidget>
#include <memory>

class CaptureCard;
class FrameMailbox;

// The live picture of one channel. Pictures arrive through the channel's mailbox (the newest
// one only); a channel without signal shows a grey "No Video" panel. A preview draws at most
// one picture in each FrameIntervalMs of a beat all previews share (a picture arriving sooner is
// taken, the newest then, when the next interval starts, so the previews draw together) and
// none while it is hidden or its window minimised (the newest is taken when it shows again);
// each picture is converted once, straight to the preview's size.
class PreviewWindow : public QWidget {
    Q_OBJECT
public:
    PreviewWindow(CaptureCard* card, int channel, QWidget* parent);
    ~PreviewWindow() override;
    int channel() const { return m_channel; }
    // Connects to the channel's mailbox once the device is open.
    void attach();
    // Pictures shown so far.
    int framesShown() const { return m_shown; }
    // The beat of the pictures drawn (12.5 a second).
    static constexpr int FrameIntervalMs = 80;

signals:
    void clicked(int channel);
    void doubleClicked(int channel);

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    // Takes the waiting picture now, later (interval not over) or when shown again.
    void takeFrame();
    bool seen() const;
    bool noSignal() const;
    // Milliseconds until the next take is due after one at `lastTakeMs` (monotonic clock).
    static qint64 restOfInterval(qint64 lastTakeMs);

    CaptureCard* m_card;
    int m_channel;
    std::shared_ptr<FrameMailbox> m_mailbox;
    QImage m_frame;
    QTimer m_signalCheck;
    QTimer m_nextTake;
    QElapsedTimer m_lastTake;
    bool m_frameWaiting = false; // a picture came while the preview was not seen
    int m_shown = 0;
    bool m_drawnNoSignal = true; // what the last paint showed
};
