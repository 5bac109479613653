// The layouts of the main dialog: compact (previews only), expanded (previews and panel) and the
// full-screen view of one channel.
#include "vistrel/ui/capturemaindlg.h"

#include "vistrel/capture/capturecard.h"
#include "vistrel/core/previewgeometry.h"
#include "vistrel/ui/osdoverlaydlg.h"
#include "vistrel/ui/previewwindow.h"

#include <QGroupBox>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>

void CCaptureMainDlg::setOverlaysVisible(bool on)
{
    for (COsdOverlayDlg* o : m_overlays)
        if (o)
            o->setVisible(on);
}

void CCaptureMainDlg::ApplyPanelLayout(bool expand)
{
    const int compactW = m_frame->geometry().right() + 2 + kToggle + 2;
    const int w = expand ? compactW + kPanel : compactW;
    const int h = m_frame->geometry().bottom() + 3;
    for (QWidget* wdg : std::as_const(m_panel))
        wdg->setVisible(expand);
    setOverlaysVisible(expand);
    setFixedSize(w, h);
    m_btnLayout->setGeometry(m_frame->geometry().right() + 2, kTop + m_frame->height() / 2 - 30, kToggle, 60);
    m_btnLayout->setText(expand ? QStringLiteral("<") : QStringLiteral(">"));
    m_btnLayout->show();
    m_btnMinimize->setGeometry(w - 46, 2, 22, 20);
    m_btnMinimize->show();
    m_btnClose->setGeometry(w - 23, 2, 22, 20);
    m_btnClose->show();
    m_expanded = expand;
}

void CCaptureMainDlg::layoutPreviews()
{
    for (int i = 0; i < Channels; ++i)
        if (m_previews[i])
            m_previews[i]->setGeometry(PreviewGeometry::cell(i, Channels, m_frame->size()));
}

void CCaptureMainDlg::ToggleSingleView(int channel)
{
    if (channel < 0 || channel >= Channels || !m_previews[channel])
        return;
    if (!m_singleView) {
        // One channel on the whole screen, "x" at its top-right corner.
        m_savedGeometry = geometry();
        const QRect screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry()
                                                              : QRect(0, 0, 1024, 768);
        for (QWidget* w : std::as_const(m_panel))
            w->hide();
        setOverlaysVisible(false);
        m_btnLayout->hide();
        m_btnMinimize->hide();
        setFixedSize(screen.size());
        move(screen.topLeft());
        m_frame->setGeometry(0, kTop, screen.width(), screen.height() - kTop);
        m_btnClose->setGeometry(screen.width() - 23, 2, 22, 20);
        m_btnClose->raise();
        m_singleChannel = channel;
        for (int c = 0; c < Channels; ++c) {
            if (c == channel || !m_previews[c])
                continue;
            m_card->stopVideoPreview(c);
            m_previews[c]->setEnabled(false);
            m_previews[c]->hide();
        }
        m_previews[channel]->setGeometry(QRect(QPoint(0, 0), m_frame->size()));
        m_previews[channel]->raise();
        m_singleView = true;
    } else {
        // Back to the four previews, always with the full panel.
        m_frame->setGeometry(m_frameRect);
        layoutPreviews();
        for (int c = 0; c < Channels; ++c) {
            if (c == m_singleChannel || !m_previews[c])
                continue;
            m_previews[c]->setEnabled(true);
            m_previews[c]->show();
            if (ChannelRecord* r = record(c); r && r->previewOn)
                m_card->startVideoPreview(c);
        }
        ApplyPanelLayout(true);
        move(m_savedGeometry.topLeft());
        m_singleView = false;
    }
    update();
}
