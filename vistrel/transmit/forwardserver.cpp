#include "vistrel/transmit/forwardserver.h"

#include "vistrel/transmit/framequeue.h"
#include "vistrel/transmit/streamrequest.h"
#include "vistrel/transmit/tsmuxer.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <algorithm>
#include <cstring>
#include <sys/socket.h>

extern "C" {
#include <libavcodec/codec_id.h>
}

namespace {
constexpr qint64 kSocketHighWater = 256 * 1024; // unsent bytes held by a socket before the queue waits
constexpr int kQueueFrames = 100;
constexpr qint64 kQueueBytes = 4 * 1024 * 1024;
// The watch over request time-outs, and while somebody is sent a stream the beat on which the
// pictures waiting in the queues go out (one wake-up for the frames of every channel that came
// in one frame time, not one for each).
constexpr int kWatchMs = 100;
constexpr int kSendBeatMs = 40;

// Stream format codes of the request handler: 1 MPEG4, 4 XVID (both MPEG-4 Part 2).
int codecOf(int formatCode)
{
    return formatCode == 1 || formatCode == 4 ? int(AV_CODEC_ID_MPEG4) : int(AV_CODEC_ID_NONE);
}
}

struct ForwardServer::Viewer {
    QTcpSocket* socket = nullptr;
    QByteArray head;
    QElapsedTimer since;      // connected (request phase) or last progress (streaming)
    bool streaming = false;
    bool closing = false;
    std::shared_ptr<FrameQueue> queue;
    std::unique_ptr<TsMuxer> muxer;
};

ForwardServer::ForwardServer(ForwardHub* hub)
    : m_hub(hub)
{
    connect(&m_watch, &QTimer::timeout, this, &ForwardServer::watchTimeOuts);
}

ForwardServer::~ForwardServer()
{
    shutdown();
}

bool ForwardServer::listen(quint16 port, QString* error)
{
    shutdown();
    m_server = new QTcpServer(this);
    if (!m_server->listen(QHostAddress::Any, port)) {
        *error = QStringLiteral("forwarding port %1: %2").arg(port).arg(m_server->errorString());
        delete m_server;
        m_server = nullptr;
        return false;
    }
    m_port = m_server->serverPort();
    connect(m_server, &QTcpServer::newConnection, this, &ForwardServer::accept);
    m_watch.start(kWatchMs);
    return true;
}

void ForwardServer::shutdown()
{
    m_watch.stop();
    m_hub->unsubscribeAll();
    for (auto& v : m_viewers) {
        v->socket->disconnect(this);
        v->socket->abort();
        delete v->socket;
    }
    m_viewers.clear();
    delete m_server;
    m_server = nullptr;
    m_port = 0;
}

void ForwardServer::accept()
{
    while (QTcpSocket* s = m_server->nextPendingConnection()) {
        auto v = std::make_unique<Viewer>();
        v->socket = s;
        s->setParent(nullptr);
        v->since.start();
        Viewer* raw = v.get();
        m_viewers.push_back(std::move(v));
        connect(s, &QTcpSocket::readyRead, this, [this, raw] { readRequest(raw); });
        connect(s, &QTcpSocket::bytesWritten, this, [this, raw] {
            raw->since.restart();
            pump(raw);
        });
        connect(s, &QTcpSocket::disconnected, this, [this, raw] { drop(raw); }, Qt::QueuedConnection);
        readRequest(raw);
    }
}

void ForwardServer::readRequest(Viewer* v)
{
    if (v->streaming || v->closing) {
        v->socket->readAll(); // a viewer has nothing more to say
        return;
    }
    v->head += v->socket->readAll();
    StreamRequest r;
    switch (StreamRequest::parse(v->head, &r)) {
    case StreamRequest::Incomplete: return;
    case StreamRequest::BadRequest: return refuse(v, 400, "Bad Request");
    case StreamRequest::NotFound: return refuse(v, 404, "Not Found");
    case StreamRequest::Ok: return startStream(v, r.channel - 1, r.type, r.data());
    }
}

void ForwardServer::startStream(Viewer* v, int channel, int requestType, const QByteArray& data)
{
    char format[64] = {};
    int formatLength = 0;
    uint8_t answer = 1;
    // an IPv4 viewer as its own address, not as "::ffff:192.168.1.20"
    QHostAddress address = v->socket->peerAddress();
    bool isV4 = false;
    if (const quint32 v4 = address.toIPv4Address(&isV4); isV4)
        address = QHostAddress(v4);
    const QString peer = address.toString() + QLatin1Char(':') + QString::number(v->socket->peerPort());
    if (!m_hub->notify(quintptr(v), peer, m_port, channel, requestType, data.constData(), int(data.size()), format,
                       &formatLength, &answer))
        return refuse(v, 503, "Service Unavailable");
    if (answer == 2 || channel < 0 || channel >= ForwardHub::MaxChannels)
        return refuse(v, 404, "Not Found");
    if (answer != 0 || formatLength < 12)
        return refuse(v, 503, "Service Unavailable");
    int32_t values[3];
    std::memcpy(values, format, sizeof values);
    const int codec = codecOf(values[2]);
    QString error;
    auto muxer = std::make_unique<TsMuxer>();
    if (codec == AV_CODEC_ID_NONE || values[0] <= 0 || values[1] <= 0 || !muxer->open(values[0], values[1], codec, &error, m_hub->hasAudio(channel)))
        return refuse(v, 503, "Service Unavailable");
    v->muxer = std::move(muxer);
    v->queue = std::make_shared<FrameQueue>(kQueueFrames, kQueueBytes);
    v->streaming = true;
    v->since.restart();
    v->socket->write(QByteArrayLiteral("HTTP/1.0 200 OK\r\nContent-Type: video/mp2t\r\nCache-Control: no-cache\r\n")
                     + "X-Stream-Format: " + QByteArray::number(values[0]) + "x" + QByteArray::number(values[1])
                     + "; codec=" + QByteArray::number(values[2]) + "\r\nConnection: close\r\n\r\n");
    m_hub->subscribe(channel, v->socket->peerPort(), v->queue);
    m_watch.setInterval(kSendBeatMs);
}

void ForwardServer::refuse(Viewer* v, int status, const QByteArray& reason)
{
    v->closing = true;
    v->socket->write("HTTP/1.0 " + QByteArray::number(status) + " " + reason
                     + "\r\nContent-Type: text/plain\r\nContent-Length: " + QByteArray::number(reason.size() + 2)
                     + "\r\nConnection: close\r\n\r\n" + reason + "\r\n");
    v->socket->disconnectFromHost();
}

void ForwardServer::drain()
{
    drainPosted = false;
    for (auto& v : m_viewers)
        pump(v.get());
}

void ForwardServer::pump(Viewer* v)
{
    if (!v->streaming)
        return;
    std::shared_ptr<const ForwardFrame> frame;
    while (v->socket->bytesToWrite() < kSocketHighWater && v->queue->pop(&frame)) {
        const QByteArray bytes = v->muxer->write(*frame);
        if (!bytes.isEmpty())
            send(v, bytes);
    }
}

void ForwardServer::send(Viewer* v, const QByteArray& bytes)
{
    // With nothing waiting in the socket's own buffer, the bytes go to the connection at once,
    // in one call, without a round through the event loop; what the connection does not take
    // now (or all of it, after an error the socket then reports) waits in the socket's buffer,
    // behind which everything later queues in order.
    qsizetype sent = 0;
    if (v->socket->bytesToWrite() == 0) {
        const ssize_t n = ::send(int(v->socket->socketDescriptor()), bytes.constData(), size_t(bytes.size()),
                                 MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n > 0) {
            sent = qsizetype(n);
            v->since.restart();
        }
    }
    if (sent < bytes.size())
        v->socket->write(bytes.constData() + sent, bytes.size() - sent);
}

void ForwardServer::watchTimeOuts()
{
    const qint64 limit = m_hub->timeOutMs.load();
    std::vector<Viewer*> late;
    for (auto& v : m_viewers) {
        if (v->streaming) {
            pump(v.get());
            if (v->socket->bytesToWrite() == 0) {
                v->since.restart(); // took everything sent: not late
                continue;
            }
        }
        if (v->since.elapsed() > limit)
            late.push_back(v.get());
    }
    for (Viewer* v : late)
        drop(v);
}

void ForwardServer::drop(Viewer* v)
{
    for (auto it = m_viewers.begin(); it != m_viewers.end(); ++it) {
        if (it->get() != v)
            continue;
        if (v->queue)
            m_hub->unsubscribe(v->queue);
        v->socket->disconnect(this);
        v->socket->abort();
        v->socket->deleteLater();
        m_viewers.erase(it);
        if (std::none_of(m_viewers.begin(), m_viewers.end(), [](const auto& w) { return w->streaming; }))
            m_watch.setInterval(kWatchMs);
        return;
    }
}
