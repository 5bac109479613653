/*
 * Turns SIGTERM and SIGINT into calls of m_onStop on the event loop's thread. The handler writes
 * the signal number as one byte into a socket pair. The notifier on the read end wakes the event
 * loop, which reads the byte and calls the callback. The pair lives in a file-level array because
 * the static handler has no object.
 */
#include "vistrel/app/stopsignals.h"

#include <QSocketNotifier>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
int g_pipe[2] = {-1, -1};
}

void StopSignals::handler(int signal)
{
    // The byte holds the signal number; both handled signals fit in a char. The write's result is
    // ignored.
    const char c = char(signal);
    (void)!::write(g_pipe[1], &c, 1);
}

StopSignals::StopSignals(std::function<void(int)> onStop, QObject* parent)
    : QObject(parent)
    , m_onStop(std::move(onStop))
{
    // If the pair cannot be made, no handlers are installed, and both signals keep their default
    // action.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_pipe) != 0)
        return;
    ::fcntl(g_pipe[1], F_SETFL, O_NONBLOCK);
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] {
        char c = 0;
        if (::read(g_pipe[0], &c, 1) == 1 && m_onStop)
            m_onStop(int(c));
    });
    struct sigaction sa {};
    sa.sa_handler = &StopSignals::handler;
    sigemptyset(&sa.sa_mask);
    // SA_RESTART lets system calls interrupted by the signal resume instead of failing with EINTR.
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
}

StopSignals::~StopSignals()
{
    // The default actions come back before the pair is closed, so a late signal never writes into
    // a closed descriptor.
    struct sigaction sa {};
    sa.sa_handler = SIG_DFL;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    delete m_notifier;
    m_notifier = nullptr;
    for (int& fd : g_pipe) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}
