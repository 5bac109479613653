// The layouts of the main dialog: compact (previews only), expanded (previews and panel) and the
// full-screen view of one channel.
#include "vistrel/ui/capturemaindlg.h"

#include "vistrel/capture/capturecard.h"
#include "vistrel/core/previewgeometry.h"
#include "vistrel/ui/osdoverlaydlg.h"
#include "vistrel/ui/previewwindow.h"

#include <QLabel>
#include <QGroupBox>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QWindow>

// Null entries are skipped, and every shown overlay follows the panel: ApplyPanelLayout passes its
// expand flag and the single view passes false.
void CCaptureMainDlg::setOverlaysVisible(bool on)
{
    for (COsdOverlayDlg* o : m_overlays)
        if (o)
            o->setVisible(on);
}

QRect CCaptureMainDlg::availableScreen() const
{
    // The dialog's own screen first, then the primary one. Without any screen, a fixed 1024 by 768
    // area at the origin still gives callers a rectangle.
    QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    return s ? s->availableGeometry() : QRect(0, 0, 1024, 768);
}

void CCaptureMainDlg::ApplyPanelLayout(bool expand)
{
    // Compact width is the frame's right edge plus a 2-pixel gap, the toggle and 2 more: a right
    // edge of 640 with kToggle 14 gives 658, and expanding adds kPanel.
    const int compactW = m_frame->geometry().right() + 2 + kToggle + 2;
    const int w = expand ? compactW + kPanel : compactW;
    const int h = m_frame->geometry().bottom() + 3;
    for (QWidget* wdg : std::as_const(m_panel))
        wdg->setVisible(expand);
    setOverlaysVisible(expand);
    // In the single view, sizes and visibility are still set, but the dialog is not moved.
    if (m_singleView) {
        // The single view keeps the whole screen; leaving it places the dialog.
    } else if (expand && !m_expanded) {
        // Growing may push the dialog back onto the available area. The shift is kept so
        // collapsing can undo it, and the placed point shows whether the user moved the dialog
        // since.
        const QPoint placed = PreviewGeometry::keepOnScreen(pos(), QSize(w, h), availableScreen());
        m_expandShift = placed - pos();
        m_expandedAt = placed;
        move(placed);
    } else if (!expand && m_expanded) {
        // Back where it was, unless it was moved since.
        if (pos() == m_expandedAt && !m_expandShift.isNull())
            move(PreviewGeometry::keepOnScreen(pos() - m_expandShift, QSize(w, h), availableScreen()));
        // Cleared on every collapse so an old shift is never applied again.
        m_expandShift = QPoint();
    }
    setFixedSize(w, h);
    // The 60-pixel toggle is centred on the frame's height: its top is kTop plus half the frame
    // height minus 30.
    m_btnLayout->setGeometry(m_frame->geometry().right() + 2, kTop + m_frame->height() / 2 - 30, kToggle, 60);
    m_btnLayout->setText(expand ? QStringLiteral("<") : QStringLiteral(">"));
    m_btnLayout->show();
    // The waiting label ends 50 pixels before the right edge, leaving room for minimize at w-46
    // and close at w-23. qMax keeps its width from going negative, and empty text hides it.
    m_lblWaiting->setGeometry(4, 2, qMax(0, w - 54), 20);
    m_lblWaiting->setVisible(!m_lblWaiting->text().isEmpty());
    m_btnMinimize->setGeometry(w - 46, 2, 22, 20);
    m_btnMinimize->show();
    m_btnClose->setGeometry(w - 23, 2, 22, 20);
    m_btnClose->show();
    // Set last because the branches above compare against the previous state.
    m_expanded = expand;
}

void CCaptureMainDlg::layoutPreviews()
{
    // Each existing preview gets cell i of the Channels cells laid out over the frame's current
    // size.
    for (int i = 0; i < Channels; ++i)
        if (m_previews[i])
            m_previews[i]->setGeometry(PreviewGeometry::cell(i, Channels, m_frame->size()));
}

void CCaptureMainDlg::ToggleSingleView(int channel)
{
    // An out-of-range channel or missing preview does nothing. When leaving the single view, the
    // channel only has to pass this check; m_singleChannel decides which previews come back.
    if (channel < 0 || channel >= Channels || !m_previews[channel])
        return;
    if (!m_singleView) {
        // One channel on the whole screen, "x" at its top-right corner.
        m_savedGeometry = geometry();
        // Uses the primary screen's full geometry, not the available area, so the single view
        // covers the whole screen.
        const QRect screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry()
                                                              : QRect(0, 0, 1024, 768);
        for (QWidget* w : std::as_const(m_panel))
            w->hide();
        setOverlaysVisible(false);
        m_btnLayout->hide();
        m_btnMinimize->hide();
        setFixedSize(screen.size());
        move(screen.topLeft());
        // The frame starts below the kTop strip, which keeps the close button visible at the
        // top-right.
        m_frame->setGeometry(0, kTop, screen.width(), screen.height() - kTop);
        m_btnClose->setGeometry(screen.width() - 23, 2, 22, 20);
        m_btnClose->raise();
        m_singleChannel = channel;
        for (int c = 0; c < Channels; ++c) {
            if (c == channel || !m_previews[c])
                continue;
            // The other channels' previews are stopped on the card as well as hidden and disabled.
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
        // The frame returns to m_frameRect and the previews are laid out again before the others
        // reappear.
        layoutPreviews();
        for (int c = 0; c < Channels; ++c) {
            if (c == m_singleChannel || !m_previews[c])
                continue;
            m_previews[c]->setEnabled(true);
            m_previews[c]->show();
            // Only channels whose record has previewOn get their video preview started again.
            if (ChannelRecord* r = record(c); r && r->previewOn)
                m_card->startVideoPreview(c);
        }
        // Where it stood, with the whole panel on the screen; "<" goes back to where it stood
        // before it was last expanded.
        const QPoint shifted = m_expandShift;
        m_singleView = false;
        // Both flags are cleared first so ApplyPanelLayout takes its expanding branch and places
        // the dialog.
        m_expanded = false;
        // Moving back first makes the on-screen placement start from the saved position.
        move(m_savedGeometry.topLeft());
        ApplyPanelLayout(true);
        m_expandShift += shifted;
    }
    update();
}

void CCaptureMainDlg::mousePressEvent(QMouseEvent* e)
{
    // Only a left press in the top kTop strip, outside the single view, starts a drag; any other
    // press goes to QDialog.
    if (e->button() != Qt::LeftButton || m_singleView || e->position().y() >= kTop) {
        QDialog::mousePressEvent(e);
        return;
    }
    e->accept();
    // The window system moves the window when it can; otherwise the offset from pointer to window
    // is kept for a manual drag.
    if (windowHandle() && windowHandle()->startSystemMove())
        return;
    m_dragging = true;
    m_dragOffset = e->globalPosition().toPoint() - pos();
}

void CCaptureMainDlg::mouseMoveEvent(QMouseEvent* e)
{
    if (!m_dragging || !(e->buttons() & Qt::LeftButton)) {
        QDialog::mouseMoveEvent(e);
        return;
    }
    e->accept();
    const QPoint pointer = e->globalPosition().toPoint();
    const QScreen* s = QGuiApplication::screenAt(pointer);
    // The new position is the pointer minus the offset, kept on the screen under the pointer, or
    // on the dialog's screen when none is found.
    move(PreviewGeometry::keepOnScreen(pointer - m_dragOffset, size(), s ? s->availableGeometry() : availableScreen()));
}

void CCaptureMainDlg::mouseReleaseEvent(QMouseEvent* e)
{
    // Only the release that ends a manual drag is consumed.
    if (m_dragging && e->button() == Qt::LeftButton) {
        m_dragging = false;
        e->accept();
        return;
    }
    QDialog::mouseReleaseEvent(e);
}
