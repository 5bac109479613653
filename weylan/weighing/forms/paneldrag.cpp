/*
 * Lets panels be dragged with the left mouse button. add installs this object as an event filter
 * on a panel, and the filter moves the pressed widget by each mouse step measured in global
 * coordinates. Only one widget is dragged at a time.
 */
#include "weylan/weighing/forms/paneldrag.h"

#include <QMouseEvent>
#include <QWidget>

void PanelDrag::add(QWidget* panel)
{
    panel->installEventFilter(this);
}

bool PanelDrag::eventFilter(QObject* watched, QEvent* event)
{
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* me = static_cast<QMouseEvent*>(event);
        if (me->button() == Qt::LeftButton) {
            // Global coordinates stay steady while the widget itself moves under the cursor.
            m_dragged = w;
            m_dragStart = me->globalPosition().toPoint();
        }
        break;
    }
    case QEvent::MouseMove:
        if (m_dragged == w) {
            const QPoint now = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
            // Only the step since the last move is applied and the start point then advances, so
            // the widget follows the cursor; the move is consumed, while presses and releases pass
            // on.
            w->move(w->pos() + (now - m_dragStart));
            m_dragStart = now;
            return true;
        }
        break;
    case QEvent::MouseButtonRelease:
        if (m_dragged == w)
            m_dragged = nullptr;
        break;
    default:
        break;
    }
    return false;
}
