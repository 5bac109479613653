#include "platform/db/answerwatchdog.h"

#include <sys/socket.h>

AnswerWatchdog::~AnswerWatchdog()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void AnswerWatchdog::arm(int socket, std::chrono::milliseconds timeout)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_socket = socket;
        m_deadline = std::chrono::steady_clock::now() + timeout;
        m_armed = socket >= 0;
        m_tripped = false;
        if (!m_thread.joinable() && m_armed)
            m_thread = std::thread([this] { run(); });
    }
    m_wake.notify_all();
}

bool AnswerWatchdog::disarm()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_armed = false;
    const bool tripped = m_tripped;
    m_tripped = false;
    return tripped;
}

void AnswerWatchdog::run()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_stop) {
        if (!m_armed) {
            m_wake.wait(lock);
            continue;
        }
        const auto deadline = m_deadline;
        if (m_wake.wait_until(lock, deadline) == std::cv_status::timeout && m_armed && !m_stop
            && std::chrono::steady_clock::now() >= m_deadline) {
            // Under the lock: disarm() cannot return while the socket is being cut.
            ::shutdown(m_socket, SHUT_RDWR);
            m_tripped = true;
            m_armed = false;
        }
    }
}
