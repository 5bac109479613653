#include "platform/serial/chunksplitter.h"

#include <QPointer>

ChunkSplitter::ChunkSplitter(QObject* parent)
    : QObject(parent)
{
    m_idle.setSingleShot(true);
    m_idle.setTimerType(Qt::PreciseTimer);
    connect(&m_idle, &QTimer::timeout, this, &ChunkSplitter::flushIdle);
}

void ChunkSplitter::setIdleGap(int ms)
{
    m_gapMs = ms < 0 ? 0 : ms;
}

void ChunkSplitter::push(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return;
    m_pending += bytes;
    // A receiver may purge, close or run a nested event loop (a dialog) inside its handler:
    // each chunk leaves the queue before it is delivered, so nested deliveries keep the order.
    QPointer<ChunkSplitter> self(this);
    while (self && m_pending.size() >= kChunkSize) {
        const QByteArray c = m_pending.left(kChunkSize);
        m_pending.remove(0, kChunkSize);
        emit chunk(c);
    }
    if (!self)
        return;
    if (m_pending.isEmpty())
        m_idle.stop();
    else
        m_idle.start(m_gapMs);
}

void ChunkSplitter::clear()
{
    m_pending.clear();
    m_idle.stop();
}

void ChunkSplitter::flushIdle()
{
    if (m_pending.isEmpty())
        return;
    const QByteArray c = m_pending;
    m_pending.clear();
    emit chunk(c);
}
