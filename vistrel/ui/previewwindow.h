#pragma once
#include <QImage>
#include <QTimer>
#include <QWidget>
#include <memory>

class CaptureCard;
class FrameMailbox;

// The live picture of one channel. Pictures arrive through the channel's mailbox (the newest
// one only); a channel without signal shows a grey "No Video" panel.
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

signals:
    void clicked(int channel);
    void doubleClicked(int channel);

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    CaptureCard* m_card;
    int m_channel;
    std::shared_ptr<FrameMailbox> m_mailbox;
    QImage m_frame;
    QTimer m_signalCheck;
    int m_shown = 0;
};
