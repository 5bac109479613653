#pragma once
#include <QByteArray>
#include <atomic>
#include <deque>
#include <memory>
#include <mutex>

// One compressed frame on its way to the viewers: its bytes, whether it is a key frame and
// when it was taken (90 kHz ticks of the capture clock). Shared by every viewer's queue.
struct ForwardFrame {
    QByteArray data;
    bool key = false;
    qint64 ticks90k = 0;
    bool audio = false; // a compressed sound frame (MP2), not a picture
};

// The frames waiting for one viewer. A viewer starts at a key frame. When the viewer falls so
// far behind that the queue is full, the queue is emptied and frames are skipped up to the next
// key frame, so the capture that pushes never waits for a viewer. Sound frames go with the
// pictures: from the viewer's first key frame on, and left out while the pictures are skipped.
class FrameQueue {
public:
    FrameQueue(int maxFrames, qint64 maxBytes);

    // Called by the capture threads; takes the lock only for the push itself.
    void push(const std::shared_ptr<const ForwardFrame>& frame);
    // The oldest frame, or false when none waits.
    bool pop(std::shared_ptr<const ForwardFrame>* frame);

    // Frames left out because the viewer was behind (not those before its first key frame).
    qint64 framesSkipped() const { return m_skipped.load(std::memory_order_relaxed); }
    qint64 framesTaken() const { return m_taken.load(std::memory_order_relaxed); }

private:
    const int m_maxFrames;
    const qint64 m_maxBytes;
    std::mutex m_lock;
    std::deque<std::shared_ptr<const ForwardFrame>> m_frames;
    qint64 m_bytes = 0;
    bool m_started = false;
    bool m_waitingForKey = false;
    std::atomic<qint64> m_skipped{0};
    std::atomic<qint64> m_taken{0};
};
