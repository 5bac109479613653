#pragma once
#include <QTimer>
#include <QWidget>

struct ChannelRecord;

// The overlays over one channel's preview: the text overlay and the date/time overlay of the
// channel's record, scaled from capture pixels to the preview's size, repainted every second so
// the clock advances. It covers its preview window and lets every mouse event through to it, so
// a click or double click on an overlay acts on the channel's preview.
class COsdOverlayDlg : public QWidget {
    Q_OBJECT
public:
    COsdOverlayDlg(const ChannelRecord* record, int channel, QWidget* preview);
    int channel() const { return m_channel; }
    QTimer* repaintTimer() { return &m_timer; }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    const ChannelRecord* m_record;
    int m_channel;
    QTimer m_timer;
};
