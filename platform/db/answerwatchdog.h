#pragma once
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

// Cuts off a server that stops answering. A database client library waits on its socket for as
// long as the server stays silent (a frozen server still acknowledges every packet, so neither
// keep-alives nor the socket's user time-out end that wait). While armed, a helper thread shuts
// the socket down once the time-out passes; the waiting call then fails at once with a broken
// connection, which the data layer reports and opens again at the next access.
class AnswerWatchdog {
public:
    AnswerWatchdog() = default;
    ~AnswerWatchdog();
    AnswerWatchdog(const AnswerWatchdog&) = delete;
    AnswerWatchdog& operator=(const AnswerWatchdog&) = delete;

    // Starts watching `socket` for `timeout`; re-arming replaces the previous watch.
    void arm(int socket, std::chrono::milliseconds timeout);
    // Stops watching. True when the socket was cut off since the last arm().
    bool disarm();

private:
    void run();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::thread m_thread;
    bool m_stop = false;
    bool m_armed = false;
    bool m_tripped = false;
    int m_socket = -1;
    std::chrono::steady_clock::time_point m_deadline;
};
