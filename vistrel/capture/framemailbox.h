#pragma once
#include <QEvent>
#include <QImage>
#include <mutex>

#include "vistrel/capture/videoframe.h"

class QObject;

// Hands the newest picture of a channel from its worker thread to the user-interface thread.
// It holds one picture only: a new one replaces the one not yet taken, so nothing piles up.
// When a picture arrives while none is waiting, one FrameReady event is posted to the target;
// no further event is posted until the picture has been taken.
class FrameMailbox {
public:
    static QEvent::Type frameReadyEvent();

    // The object that receives FrameReady events (nullptr: none). After setTarget returns, no
    // event is posted to the previous target any more.
    void setTarget(QObject* target);
    // Worker side: the picture as captured (converted only when taken).
    void put(const VideoFrame& frame);
    void put(const QImage& frame);
    // User-interface side: the waiting picture, if any, as RGB of `size` (the captured size when
    // not valid: a preview asks for its own size, so RGB is made only at that size).
    bool take(QImage& frame, QSize size = QSize());
    // Drops a waiting picture.
    void clear();

private:
    std::mutex m_lock;
    VideoFrame m_frame;
    bool m_full = false;
    bool m_notified = false;
    QObject* m_target = nullptr;
};
