/*
 * Links the capture threads to the viewers of the network thread. subscribe registers a viewer's
 * queue for a channel; publish copies each frame once into a shared ForwardFrame and pushes it to
 * every queue of that channel. demand tells capture whether to encode at all and when to force a
 * key frame. A per-channel atomic subscription count lets publishing skip the copy and the lock
 * when nobody watches. The request handler has its own lock.
 */
#include "vistrel/transmit/forwardhub.h"


void ForwardHub::setNotifier(RequestFn fn)
{
    std::lock_guard<std::mutex> g(m_notifierLock);
    m_notifier = std::move(fn);
}

bool ForwardHub::notify(quintptr client, const QString& peer, int port, int channel, int requestType,
                        const char* data, int length, char* format, int* formatLength, uint8_t* result)
{
    // The handler is copied under the lock and called outside it, so a slow handler does not block
    // setNotifier, and a handler that itself calls setNotifier does not deadlock on the
    // non-recursive mutex.
    RequestFn fn;
    {
        std::lock_guard<std::mutex> g(m_notifierLock);
        fn = m_notifier;
    }
    // When no handler is registered, *result is left untouched.
    if (!fn)
        return false;
    *result = fn(client, peer, port, channel, requestType, data, length, format, formatLength);
    return true;
}

void ForwardHub::subscribe(int channel, quint16 peerPort, const std::shared_ptr<FrameQueue>& queue)
{
    if (channel < 0 || channel >= MaxChannels)
        return;
    std::lock_guard<std::mutex> g(m_lock);
    m_subs.push_back({channel, peerPort, queue});
    ++m_watched[channel];
    // The viewer starts at a key frame: the next frame is made one, not the next one due.
    m_keyWanted[channel] = true;
}

int ForwardHub::demand(int channel)
{
    if (channel < 0 || channel >= MaxChannels || m_watched[channel].load(std::memory_order_relaxed) == 0)
        return 0;
    // exchange clears the flag as it reads it, so only the first question after a subscribe gets 2
    // and later ones get 1.
    return m_keyWanted[channel].exchange(false) ? 2 : 1;
}

void ForwardHub::unsubscribe(const std::shared_ptr<FrameQueue>& queue)
{
    std::lock_guard<std::mutex> g(m_lock);
    // Only the first subscription with this queue is removed and its channel count lowered; a
    // queue that is not found changes nothing.
    for (auto it = m_subs.begin(); it != m_subs.end(); ++it)
        if (it->queue == queue) {
            --m_watched[it->channel];
            m_subs.erase(it);
            return;
        }
}

void ForwardHub::unsubscribeAll()
{
    std::lock_guard<std::mutex> g(m_lock);
    for (const Subscription& s : m_subs)
        --m_watched[s.channel];
    m_subs.clear();
}

bool ForwardHub::hasAudio(int channel) const
{
    return channel >= 0 && channel < MaxChannels && m_audio[channel].load(std::memory_order_relaxed);
}

void ForwardHub::setAudio(int channel, bool on)
{
    if (channel >= 0 && channel < MaxChannels)
        m_audio[channel].store(on, std::memory_order_relaxed);
}

bool ForwardHub::watched(int channel) const
{
    return channel >= 0 && channel < MaxChannels && m_watched[channel].load(std::memory_order_relaxed) > 0;
}

bool ForwardHub::publishAudio(int channel, const char* data, int length, qint64 ticks90k)
{
    if (channel < 0 || channel >= MaxChannels || !data || length <= 0)
        return false;
    // Sound frames mark the channel as having sound even when nobody watches, so streams opened
    // later carry a sound track.
    m_audio[channel].store(true, std::memory_order_relaxed);
    return publishFrame(channel, data, length, false, ticks90k, true);
}

bool ForwardHub::publish(int channel, const char* data, int length, bool key, qint64 ticks90k)
{
    if (channel < 0 || channel >= MaxChannels || !data || length <= 0)
        return false;
    return publishFrame(channel, data, length, key, ticks90k, false);
}

bool ForwardHub::publishFrame(int channel, const char* data, int length, bool key, qint64 ticks90k, bool audio)
{
    // The count is read without m_lock, so a viewer that subscribes at that moment simply gets the
    // channel's next frame.
    if (m_watched[channel].load(std::memory_order_relaxed) == 0)
        return false; // nobody watches: no copy, no lock
    auto frame = std::make_shared<ForwardFrame>();
    frame->data = QByteArray(data, length);
    frame->key = key;
    frame->ticks90k = ticks90k;
    frame->audio = audio;
    std::lock_guard<std::mutex> g(m_lock);
    bool any = false;
    // Every subscription on the channel receives the same shared frame; its bytes were copied only
    // once, above.
    for (const Subscription& s : m_subs)
        if (s.channel == channel) {
            s.queue->push(frame);
            any = true;
        }
    return any;
}

QVector<ForwardHub::Viewer> ForwardHub::viewers() const
{
    std::lock_guard<std::mutex> g(m_lock);
    QVector<Viewer> out;
    for (const Subscription& s : m_subs)
        out.append({s.channel, s.peerPort, s.queue->framesTaken(), s.queue->framesSkipped()});
    return out;
}
