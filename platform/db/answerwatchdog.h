#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// Tells a frozen server from a busy one. A database client library waits on its socket for as
// long as the server stays silent (a frozen server still acknowledges every packet, so neither
// keep-alives nor the socket's user time-out end that wait), and a statement a busy server needs
// long for looks the same from that socket. While armed, a helper thread asks the server once
// the statement has been silent for a while, on a second connection of its own (the probe): a
// server that answers the probe is working and the statement goes on; one that does not answer
// within the probe's time is taken as frozen, and the socket is shut down. The waiting call then
// fails at once with a broken connection, which the data layer reports and opens again at the
// next access. Without a probe, the socket is cut when the first silence has passed.
class AnswerWatchdog {
public:
    // Asks the server within `budget`; true when it answered. `stop` turns true when the answer
    // is no longer wanted (the probe should return soon then).
    using Probe = std::function<bool(std::chrono::milliseconds budget, const std::atomic<bool>& stop)>;

    AnswerWatchdog() = default;
    ~AnswerWatchdog();
    AnswerWatchdog(const AnswerWatchdog&) = delete;
    AnswerWatchdog& operator=(const AnswerWatchdog&) = delete;

    // Starts watching `socket`: after `silence`, `probe` is asked (for at most `probeBudget`);
    // while it answers, it is asked again after each further `silence`. Re-arming replaces the
    // previous watch.
    void arm(int socket, std::chrono::milliseconds silence, Probe probe = {},
             std::chrono::milliseconds probeBudget = std::chrono::milliseconds(0));
    // Stops watching. True when the socket was cut off since the last arm().
    bool disarm();
    // How many probes the server answered since the last arm() (a busy server, not a frozen one).
    int answeredProbes() const { return m_answered.load(); }

private:
    void run();

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::thread m_thread;
    bool m_stop = false;
    bool m_armed = false;
    bool m_tripped = false;
    unsigned m_generation = 0;
    int m_socket = -1;
    Probe m_probe;
    std::chrono::milliseconds m_silence{0};
    std::chrono::milliseconds m_probeBudget{0};
    std::chrono::steady_clock::time_point m_deadline;
    // when the thread wakes by itself: max() while it waits for an arm(), min() while it works
    std::chrono::steady_clock::time_point m_sleepingUntil = std::chrono::steady_clock::time_point::min();
    std::atomic<bool> m_probeUnwanted{false};
    std::atomic<int> m_answered{0};
};
