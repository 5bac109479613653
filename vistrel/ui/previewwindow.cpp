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
    // The signal may come and go without a picture arriving: look again every second.
    m_signalCheck.setInterval(1000);
    connect(&m_signalCheck, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    m_signalCheck.start();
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
        // RGB at the window's size only.
        if (m_mailbox && m_mailbox->take(m_frame, size() * devicePixelRatio())) {
            ++m_shown;
            update();
        }
        return true;
    }
    return QWidget::event(e);
}

void PreviewWindow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect r = rect();
    const bool noSignal = !m_card || m_card->getVidFieldFrq(m_channel) == 2;
    if (noSignal || m_frame.isNull()) {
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
