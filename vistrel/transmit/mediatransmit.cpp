/*
 * Owns the forwarding server and its thread, and hands the capture threads' frames to the hub.
 * loadLibrary creates the server, moves it onto the forwarding thread and has it bind there,
 * publishing it under m_serverLock only once it is bound. freeLibrary takes it out first, shuts it
 * down on its own thread, then stops the thread. The write calls only feed the hub, stamped with
 * the capture time or, without one, the steady clock.
 */
#include "vistrel/transmit/mediatransmit.h"

#include "vistrel/transmit/forwardserver.h"

#include <QMetaObject>
#include <chrono>

MediaTransmit::MediaTransmit(quint16 port)
    : m_port(port)
{
    m_thread.setObjectName(QStringLiteral("forwarding"));
}

MediaTransmit::~MediaTransmit()
{
    freeLibrary();
}

// When already listening, the port is not changed: the answer is true for 0 or the port already
// bound, and false for any other, without rebinding.
bool MediaTransmit::loadLibrary(quint16 port, int)
{
    if (loaded())
        return port == 0 || port == m_boundPort;
    m_port = port;
    return loadLibrary();
}

bool MediaTransmit::loadLibrary()
{
    if (loaded())
        return true;
    auto* server = new ForwardServer(&m_hub);
    m_thread.start();
    server->moveToThread(&m_thread);
    bool ok = false;
    QString error;
    quint16 bound = 0;
    // Blocking, so the lambda runs on the forwarding thread and has finished before ok, error and
    // bound, captured by reference, are read here.
    QMetaObject::invokeMethod(
        server,
        [&] {
            ok = server->listen(m_port, &error);
            bound = server->port();
        },
        Qt::BlockingQueuedConnection);
    if (!ok) {
        m_error = error;
        m_thread.quit();
        // The thread is stopped before the server is deleted on this thread.
        m_thread.wait();
        delete server;
        return false;
    }
    m_error.clear();
    m_boundPort = bound;
    // m_server is set last, so loaded() turns true only after m_boundPort and m_error are set.
    std::lock_guard<std::mutex> g(m_serverLock);
    m_server = server;
    return true;
}

bool MediaTransmit::loaded() const
{
    std::lock_guard<std::mutex> g(m_serverLock);
    return m_server != nullptr;
}

quint16 MediaTransmit::port() const
{
    return loaded() ? m_boundPort : 0;
}

void MediaTransmit::regNotifier(RequestFn fn)
{
    m_hub.setNotifier(std::move(fn));
}

void MediaTransmit::freeLibrary()
{
    ForwardServer* server;
    {
        std::lock_guard<std::mutex> g(m_serverLock);
        server = m_server;
        // Taken out under the lock before the shutdown starts, so loaded() is already false for
        // the other threads.
        m_server = nullptr;
    }
    if (server) {
        // The server's sockets belong to its thread: they are closed and deleted there.
        QMetaObject::invokeMethod(server, [server] { server->shutdown(); }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
        delete server;
    }
    m_boundPort = 0;
    m_hub.unsubscribeAll();
    m_hub.setNotifier(nullptr);
}

void MediaTransmit::writeVideo(int ch, const char* data, int length, int keyFrame)
{
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    // Microseconds times 9/100 gives 90 kHz ticks: one second, 1,000,000 µs, is 90,000 ticks.
    writeVideo(ch, data, length, keyFrame, std::chrono::duration_cast<std::chrono::microseconds>(now).count() * 9 / 100);
}

void MediaTransmit::writeVideo(int ch, const char* data, int length, int keyFrame, qint64 ticks90k)
{
    m_videoFrames.fetch_add(1, std::memory_order_relaxed);
    // Into the viewers' queues; the forwarding thread sends them on its beat.
    m_hub.publish(ch, data, length, keyFrame != 0, ticks90k);
}

void MediaTransmit::writeAudio(int ch, const char* data, int length)
{
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    writeAudio(ch, data, length, std::chrono::duration_cast<std::chrono::microseconds>(now).count() * 9 / 100);
}

void MediaTransmit::writeAudio(int ch, const char* data, int length, qint64 ticks90k)
{
    // The sound wakes nobody: it goes out with the next picture's hand-over, or at the latest
    // with the forwarding thread's round of its viewers (every 100 ms), well within what a
    // player holds.
    m_hub.publishAudio(ch, data, length, ticks90k);
}
