/*
 * A bounded per-viewer queue, limited both in frames and in bytes, between the pushing capture
 * threads and the popping network thread. Video starts at a key frame. A non-key frame that would
 * overflow the queue empties it, and nothing more is taken until the next key frame; the dropped
 * frames are counted as skipped. Sound frames are added only while video flows and there is room.
 */
#include "vistrel/transmit/framequeue.h"

FrameQueue::FrameQueue(int maxFrames, qint64 maxBytes)
    : m_maxFrames(maxFrames)
    , m_maxBytes(maxBytes)
{
}

void FrameQueue::push(const std::shared_ptr<const ForwardFrame>& frame)
{
    std::lock_guard<std::mutex> g(m_lock);
    const qint64 size = frame->data.size();
    if (frame->audio) {
        // Sound frames refused here are not counted in m_skipped.
        if (m_started && !m_waitingForKey && int(m_frames.size()) < m_maxFrames && m_bytes + size <= m_maxBytes) {
            m_frames.push_back(frame);
            m_bytes += size;
        }
        return;
    }
    if (!m_started && !frame->key)
        return; // a viewer starts at a key frame
    m_started = true;
    if (!frame->key && (m_waitingForKey || int(m_frames.size()) >= m_maxFrames || m_bytes + size > m_maxBytes)) {
        // Behind (or not started): nothing until the next key frame.
        m_skipped.fetch_add(qint64(m_frames.size()) + 1, std::memory_order_relaxed);
        m_frames.clear();
        m_bytes = 0;
        m_waitingForKey = true;
        return;
    }
    if (frame->key && (int(m_frames.size()) >= m_maxFrames || m_bytes + size > m_maxBytes)) {
        // A key frame starts the viewer afresh.
        m_skipped.fetch_add(qint64(m_frames.size()), std::memory_order_relaxed);
        m_frames.clear();
        m_bytes = 0;
    }
    m_waitingForKey = false;
    m_frames.push_back(frame);
    m_bytes += size;
}

bool FrameQueue::pop(std::shared_ptr<const ForwardFrame>* frame)
{
    std::lock_guard<std::mutex> g(m_lock);
    if (m_frames.empty())
        return false;
    *frame = std::move(m_frames.front());
    m_frames.pop_front();
    // The byte total is lowered here so it keeps matching the frames still queued.
    m_bytes -= (*frame)->data.size();
    m_taken.fetch_add(1, std::memory_order_relaxed);
    return true;
}
