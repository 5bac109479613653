#include "platform/db/answerwatchdog.h"

#include <sys/socket.h>

AnswerWatchdog::~AnswerWatchdog()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
        m_probeUnwanted = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void AnswerWatchdog::arm(int socket, std::chrono::milliseconds silence, Probe probe,
                         std::chrono::milliseconds probeBudget)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_generation;
        m_socket = socket;
        m_silence = silence;
        m_probe = std::move(probe);
        m_probeBudget = probeBudget;
        m_deadline = std::chrono::steady_clock::now() + silence;
        m_armed = socket >= 0;
        m_tripped = false;
        m_answered = 0;
        m_probeUnwanted = true; // a probe of an earlier watch ends
        if (!m_thread.joinable() && m_armed)
            m_thread = std::thread([this] { run(); });
        // A thread asleep until an earlier deadline finds the new one when it wakes: statements
        // that follow each other closely do not wake it each time.
        if (m_sleepingUntil <= m_deadline)
            return;
    }
    m_wake.notify_all();
}

bool AnswerWatchdog::disarm()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_armed = false;
    m_probeUnwanted = true;
    const bool tripped = m_tripped;
    m_tripped = false;
    return tripped;
}

void AnswerWatchdog::run()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_stop) {
        if (!m_armed) {
            m_sleepingUntil = std::chrono::steady_clock::time_point::max();
            m_wake.wait(lock);
            m_sleepingUntil = std::chrono::steady_clock::time_point::min();
            continue;
        }
        const auto deadline = m_deadline;
        m_sleepingUntil = deadline;
        const bool timedOut = m_wake.wait_until(lock, deadline) == std::cv_status::timeout;
        m_sleepingUntil = std::chrono::steady_clock::time_point::min();
        if (!timedOut || !m_armed || m_stop || std::chrono::steady_clock::now() < m_deadline)
            continue;
        const unsigned generation = m_generation;
        bool answered = false;
        if (m_probe) {
            // asked without the lock: disarm() and arm() must not wait for the probe
            Probe probe = m_probe;
            const auto budget = m_probeBudget;
            m_probeUnwanted = false;
            lock.unlock();
            answered = probe(budget, m_probeUnwanted);
            lock.lock();
        }
        if (!m_armed || m_stop || generation != m_generation)
            continue; // the statement ended meanwhile, or another one is watched now
        if (answered) {
            ++m_answered;
            m_deadline = std::chrono::steady_clock::now() + m_silence;
            continue;
        }
        // Under the lock: disarm() cannot return while the socket is being cut.
        ::shutdown(m_socket, SHUT_RDWR);
        m_tripped = true;
        m_armed = false;
    }
}
