#include "vistrel/ui/previewwindow.h"

#include "vistrel/capture/capturecard.h"

#include <QMouseEvent>
#include <QPainter>

PreviewWindow::PreviewWindow(CaptureCard* card, int channel, QWidget* parent)
    : QWidget(parent)
    , m_card(card)
    , m_channel(channel)
{
    setObjectName(QStringLiteral("preview%1").arg(channel));
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The signal may come and go without a picture arriving: look again every second (and draw
    // again only when it did).
    m_signalCheck.setInterval(1000);
    connect(&m_signalCheck, &QTimer::timeout, this, [this] {
        if (noSignal() != m_drawnNoSignal)
            update();
    });
    m_signalCheck.start();
    m_nextTake.setSingleShot(true);
    m_nextTake.setTimerType(Qt::PreciseTimer);
    connect(&m_nextTake, &QTimer::timeout, this, &PreviewWindow::takeFrame);
}

PreviewWindow::~PreviewWindow()
{
    if (m_mailbox)
        m_mailbox->setTarget(nullptr);
}

void PreviewWindow::attach()
{
    if (m_mailbox)
        m_mailbox->setTarget(nullptr);
    m_mailbox = m_card ? m_card->previewMailbox(m_channel) : nullptr;
    if (m_mailbox)
        m_mailbox->setTarget(this);
}

bool PreviewWindow::event(QEvent* e)
{
    if (e->type() == FrameMailbox::frameReadyEvent()) {
        takeFrame();
        return true;
    }
    return QWidget::event(e);
}

qint64 PreviewWindow::restOfInterval(qint64 lastTakeMs)
{
    // Every preview takes its pictures on one common beat of FrameIntervalMs (the monotonic
    // clock cut into intervals), so the pictures of all channels are drawn in one pass of the
    // window (one wake-up, one repaint): one take in an interval, the next at the start of the
    // interval after it.
    QElapsedTimer now;
    now.start();
    const qint64 next = (lastTakeMs / FrameIntervalMs + 1) * FrameIntervalMs;
    return next - now.msecsSinceReference();
}

bool PreviewWindow::noSignal() const
{
    return !m_card || m_card->getVidFieldFrq(m_channel) == 2;
}

bool PreviewWindow::seen() const
{
    return isVisible() && !window()->isMinimized();
}

void PreviewWindow::takeFrame()
{
    if (!m_mailbox)
        return;
    // The mailbox posts no further event until its picture is taken: one left waiting here is
    // taken by the timer, or when the preview is seen again.
    if (!seen()) {
        m_frameWaiting = true;
        return;
    }
    const qint64 rest = m_lastTake.isValid() ? restOfInterval(m_lastTake.msecsSinceReference()) : 0;
    if (rest > 0) {
        if (!m_nextTake.isActive())
            m_nextTake.start(int(rest));
        return;
    }
    m_frameWaiting = false;
    m_lastTake.start();
    // RGB at the window's size only.
    if (m_mailbox->take(m_frame, size() * devicePixelRatio())) {
        ++m_shown;
        update();
    }
}

void PreviewWindow::paintEvent(QPaintEvent*)
{
    // Drawn again after being hidden or minimised: the picture that came meanwhile.
    if (m_frameWaiting && !m_nextTake.isActive())
        m_nextTake.start(0);
    QPainter p(this);
    const QRect r = rect();
    m_drawnNoSignal = noSignal();
    if (m_drawnNoSignal || m_frame.isNull()) {
        p.fillRect(r, QColor(109, 109, 109));
        QFont f = font();
        // Height a sixth of the window, average character width a twentieth of it.
        const int h = qMax(8, r.height() / 6);
        f.setPixelSize(h);
        f.setStretch(qBound(25, (r.width() / 20) * 200 / h, 400));
        p.setFont(f);
        p.setPen(QColor(255, 100, 255));
        p.drawText(r, Qt::AlignCenter, QStringLiteral("No Video"));
        return;
    }
    p.drawImage(r, m_frame);
}

void PreviewWindow::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        emit clicked(m_channel);
    QWidget::mouseReleaseEvent(e);
}

void PreviewWindow::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        emit doubleClicked(m_channel);
    QWidget::mouseDoubleClickEvent(e);
}
