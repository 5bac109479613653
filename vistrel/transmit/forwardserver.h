#pragma once
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <atomic>
#include <memory>
#include <vector>

#include "vistrel/transmit/forwardhub.h"

class QTcpServer;
class QTcpSocket;
class FrameQueue;
class TsMuxer;

// The HTTP side of forwarding; lives on the forwarding thread. A viewer sends one request for a
// channel (see StreamRequest); the request handler decides: 0 accepts and the viewer is sent
// the channel's frames as an MPEG transport stream until it disconnects; 2 (no such channel)
// gives "404 Not Found"; any other answer "503 Service Unavailable".
// A viewer that has not sent its whole request within the request time-out is dropped, and so
// is one that takes no byte of its stream for that long.
class ForwardServer : public QObject {
    Q_OBJECT
public:
    explicit ForwardServer(ForwardHub* hub);
    ~ForwardServer() override;

    // Both run on the forwarding thread.
    bool listen(quint16 port, QString* error);
    quint16 port() const { return m_port; }
    void shutdown();
    // Sends what waits in the viewers' queues at once (posted for the sound frames; the pictures
    // go out on the beat of the watch).
    void drain();
    std::atomic<bool> drainPosted{false};

private:
    struct Viewer;
    void accept();
    void readRequest(Viewer* v);
    void startStream(Viewer* v, int channel, int requestType, const QByteArray& data);
    void refuse(Viewer* v, int status, const QByteArray& reason);
    void pump(Viewer* v);
    // Sends a viewer's stream bytes in order.
    void send(Viewer* v, const QByteArray& bytes);
    void watchTimeOuts();
    void drop(Viewer* v);

    ForwardHub* m_hub;
    QTcpServer* m_server = nullptr;
    quint16 m_port = 0;
    std::vector<std::unique_ptr<Viewer>> m_viewers;
    QTimer m_watch{this}; // a child, so it moves to the forwarding thread with the server
};
