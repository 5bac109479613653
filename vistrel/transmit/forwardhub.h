#pragma once
#include <QString>
#include <QVector>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "vistrel/transmit/framequeue.h"

// What the capture threads and the network thread share: per channel the queues of the viewers
// watching it, the request handler and the request time-out.
class ForwardHub {
public:
    static constexpr int MaxChannels = 16;
    // `peer`: the viewer's address and port ("192.168.1.20:50412").
    using RequestFn = std::function<uint8_t(quintptr client, const QString& peer, int port, int channel, int requestType,
                                            const char* data, int length, char* format, int* formatLength)>;

    // A viewer as the statistics show it.
    struct Viewer {
        int channel = 0; // from 0
        quint16 peerPort = 0;
        qint64 framesSent = 0;
        qint64 framesSkipped = 0;
    };

    void setNotifier(RequestFn fn);
    // Runs the request handler; false when none is registered.
    bool notify(quintptr client, const QString& peer, int port, int channel, int requestType, const char* data,
                int length, char* format, int* formatLength, uint8_t* result);

    std::atomic<int> timeOutMs{10000};

    void subscribe(int channel, quint16 peerPort, const std::shared_ptr<FrameQueue>& queue);
    void unsubscribe(const std::shared_ptr<FrameQueue>& queue);
    void unsubscribeAll();
    // Hands a frame to every viewer of the channel; false when nobody watches it. `ticks90k`:
    // when the frame was taken, in 90 kHz ticks of the capture clock.
    bool publish(int channel, const char* data, int length, bool key, qint64 ticks90k);
    // The same for a compressed sound frame (MP2); marks the channel as one with sound.
    bool publishAudio(int channel, const char* data, int length, qint64 ticks90k);
    // Whether the channel has sound (declared, or sound frames came): its streams then carry a
    // sound track.
    bool hasAudio(int channel) const;
    void setAudio(int channel, bool on);
    // Whether anybody watches the channel (asking changes nothing).
    bool watched(int channel) const;
    // What the capture of a channel is asked to make: 0 nothing (nobody watches), 1 frames,
    // 2 frames starting with a key frame (a viewer joined since the last question).
    int demand(int channel);
    QVector<Viewer> viewers() const;

private:
    bool publishFrame(int channel, const char* data, int length, bool key, qint64 ticks90k, bool audio);
    struct Subscription {
        int channel;
        quint16 peerPort;
        std::shared_ptr<FrameQueue> queue;
    };
    mutable std::mutex m_lock; // guards m_subs (the capture threads take it per frame, briefly)
    std::vector<Subscription> m_subs;
    std::atomic<int> m_watched[MaxChannels] = {};
    std::atomic<bool> m_keyWanted[MaxChannels] = {};
    std::atomic<bool> m_audio[MaxChannels] = {};
    std::mutex m_notifierLock;
    RequestFn m_notifier;
};
