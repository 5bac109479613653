#pragma once
#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

class QTcpServer;

// The network forwarding layer: network viewers connect to its TCP port and are sent the
// compressed streams of the channels. Loading it binds the port; freeing it releases the port.
// Load, free and the notifier belong to the user-interface thread; writeVideo/writeAudio may be
// called from the capture threads.
class MediaTransmit {
public:
    static constexpr quint16 DefaultPort = 7000;

    // A viewer's request: client, port, channel, request type, request data and its length; the
    // handler fills the stream format (at most 64 bytes) and its length and returns 0 to accept.
    using RequestFn = std::function<uint8_t(quintptr client, int port, int channel, int requestType,
                                            const char* data, int length, char* format, int* formatLength)>;

    MediaTransmit();
    ~MediaTransmit();
    MediaTransmit(const MediaTransmit&) = delete;
    MediaTransmit& operator=(const MediaTransmit&) = delete;

    void setRequestTimeOut(int ms) { m_timeOut = ms; }
    int requestTimeOut() const { return m_timeOut; }

    // Starts listening on `port` on every address (0: a free port, for tests). False when the
    // port cannot be bound (errorString() says why).
    bool loadLibrary(quint16 port, int reserved = 0);
    bool loaded() const;
    quint16 port() const;
    QString errorString() const { return m_error; }
    void regNotifier(RequestFn fn);
    // Stops listening and drops the handler; safe to call when not loaded.
    void freeLibrary();

    // A compressed frame of a channel, handed over unchanged (dropped while no viewer watches).
    void writeVideo(int ch, const char* data, int length, int keyFrame);
    void writeAudio(int ch, const char* data, int length);
    qint64 videoFramesOffered() const { return m_videoFrames; }

private:
    std::unique_ptr<QTcpServer> m_server;
    int m_timeOut = 10000;
    QString m_error;
    std::mutex m_lock;
    RequestFn m_notifier;
    std::atomic<qint64> m_videoFrames{0};
    std::atomic<qint64> m_audioFrames{0};
};
