/*
 * Sets the wait cursor only when a QApplication runs; m_on makes restore and the destructor undo
 * it exactly once.
 */
#include "platform/ui/waitcursor.h"

#include <QApplication>

WaitCursor::WaitCursor()
{
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_on = true;
    }
}

WaitCursor::~WaitCursor()
{
    restore();
}

void WaitCursor::restore()
{
    if (m_on)
        QApplication::restoreOverrideCursor();
    m_on = false;
}
