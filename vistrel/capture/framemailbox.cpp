/*
 * Holds one picture under a lock and posts at most one frame-ready event per waiting picture,
 * rearmed when the user-interface side takes it.
 */
#include "vistrel/capture/framemailbox.h"

#include <QCoreApplication>

QEvent::Type FrameMailbox::frameReadyEvent()
{
    // Registered on first use, so every mailbox posts the same type.
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}

void FrameMailbox::setTarget(QObject* target)
{
    std::lock_guard<std::mutex> g(m_lock);
    m_target = target;
    // Rearms notification so that the new target gets an event at the next put.
    m_notified = false;
}

void FrameMailbox::put(const QImage& frame)
{
    put(VideoFrame(frame));
}

void FrameMailbox::put(const VideoFrame& frame)
{
    std::lock_guard<std::mutex> g(m_lock);
    m_frame = frame;
    m_full = true;
    if (m_target && !m_notified) {
        m_notified = true;
        QCoreApplication::postEvent(m_target, new QEvent(frameReadyEvent()));
    }
}

bool FrameMailbox::take(QImage& frame, QSize size)
{
    VideoFrame taken;
    {
        std::lock_guard<std::mutex> g(m_lock);
        // Cleared even when nothing waits, so the next put posts again.
        m_notified = false;
        if (!m_full)
            return false;
        taken = m_frame;
        m_frame = VideoFrame();
        m_full = false;
    }
    // Conversion runs outside the lock, so put() on the worker thread is not held up by it.
    frame = taken.toImage(size);
    return !frame.isNull();
}

void FrameMailbox::clear()
{
    std::lock_guard<std::mutex> g(m_lock);
    m_frame = VideoFrame();
    m_full = false;
}
