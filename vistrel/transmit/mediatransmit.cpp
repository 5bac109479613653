#include "vistrel/transmit/mediatransmit.h"

#include <QTcpServer>

MediaTransmit::MediaTransmit() = default;

MediaTransmit::~MediaTransmit()
{
    freeLibrary();
}

bool MediaTransmit::loadLibrary(quint16 port, int)
{
    if (loaded())
        return true;
    m_server = std::make_unique<QTcpServer>();
    if (!m_server->listen(QHostAddress::Any, port)) {
        m_error = m_server->errorString();
        m_server.reset();
        return false;
    }
    m_error.clear();
    return true;
}

bool MediaTransmit::loaded() const
{
    return m_server && m_server->isListening();
}

quint16 MediaTransmit::port() const
{
    return loaded() ? m_server->serverPort() : 0;
}

void MediaTransmit::regNotifier(RequestFn fn)
{
    std::lock_guard<std::mutex> g(m_lock);
    m_notifier = std::move(fn);
}

void MediaTransmit::freeLibrary()
{
    if (m_server) {
        m_server->close();
        m_server.reset();
    }
    std::lock_guard<std::mutex> g(m_lock);
    m_notifier = nullptr;
}

void MediaTransmit::writeVideo(int, const char*, int, int)
{
    ++m_videoFrames;
}

void MediaTransmit::writeAudio(int, const char*, int)
{
    ++m_audioFrames;
}
