/*
 * Runs socat to join two pseudo-terminals, linked at paths A and B in a temporary folder, then
 * opens side A raw and nonblocking for the test. start() waits up to 5 s for both links to appear
 * and can be called again after stop(). writeA and readA loop with poll() around the nonblocking
 * descriptor, each under its own time limit. stop() closes side A before ending socat, first
 * gently and then by kill.
 */
#include "tests/testkit/ptypair.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

bool PtyPair::socatAvailable()
{
    return !QStandardPaths::findExecutable(QStringLiteral("socat")).isEmpty();
}

PtyPair::PtyPair()
{
    start();
}

bool PtyPair::start()
{
    m_ok = false;
    m_error.clear();
    if (!socatAvailable()) {
        m_error = QStringLiteral("socat is not installed");
        return false;
    }
    // Refuses while an earlier socat still runs, so stop() must come before a restart on the same
    // paths.
    if (m_socat.state() != QProcess::NotRunning) {
        m_error = QStringLiteral("the pair is running");
        return false;
    }
    m_socat.setProgram(QStringLiteral("socat"));
    m_socat.setArguments({QStringLiteral("-d"), QStringLiteral("-d"),
                          QStringLiteral("pty,raw,echo=0,link=") + pathA(),
                          QStringLiteral("pty,raw,echo=0,link=") + pathB()});
    m_socat.setStandardOutputFile(QProcess::nullDevice());
    m_socat.setStandardErrorFile(QProcess::nullDevice());
    m_socat.start();
    if (!m_socat.waitForStarted(5000)) {
        m_error = QStringLiteral("socat did not start: ") + m_socat.errorString();
        return false;
    }
    QElapsedTimer t;
    t.start();
    // socat creates the links only after it has made both terminals, so their existence marks the
    // pair as ready; socat exiting early also ends the wait.
    while (!(QFileInfo::exists(pathA()) && QFileInfo::exists(pathB()))) {
        if (t.elapsed() > 5000 || m_socat.state() != QProcess::Running) {
            m_error = QStringLiteral("socat made no pseudo-terminals");
            return false;
        }
        QThread::msleep(5);
    }
    // O_NOCTTY keeps the pty from becoming the test's controlling terminal, and O_NONBLOCK lets
    // writeA and readA time out through poll().
    m_fdA = ::open(QFile::encodeName(pathA()).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (m_fdA < 0) {
        m_error = QStringLiteral("cannot open ") + pathA();
        return false;
    }
    termios tio{};
    // Raw mode on side A as well, so no byte is translated or held back for a line.
    if (::tcgetattr(m_fdA, &tio) == 0) {
        ::cfmakeraw(&tio);
        ::tcsetattr(m_fdA, TCSANOW, &tio);
    }
    m_ok = true;
    return true;
}

PtyPair::~PtyPair()
{
    stop();
}

bool PtyPair::writeA(const QByteArray& bytes)
{
    if (m_fdA < 0)
        return false;
    qsizetype done = 0;
    QElapsedTimer t;
    t.start();
    while (done < bytes.size()) {
        const ssize_t n = ::write(m_fdA, bytes.constData() + done, size_t(bytes.size() - done));
        if (n > 0) {
            done += n;
        } else {
            if (t.elapsed() > 5000)
                return false;
            pollfd p{m_fdA, POLLOUT, 0};
            ::poll(&p, 1, 10);
        }
    }
    ::tcdrain(m_fdA);
    return true;
}

QByteArray PtyPair::readA(int waitMs, int atLeast)
{
    QByteArray out;
    if (m_fdA < 0)
        return out;
    QElapsedTimer t;
    t.start();
    char buf[512];
    while (out.size() < atLeast) {
        // The remaining wait is recomputed each round, so the whole call stays within waitMs; it
        // may return more than atLeast bytes, or fewer on timeout. Example: with waitMs 200 and
        // atLeast 4, 3 bytes at 50 ms and 2 at 120 ms return 5 bytes at about 120 ms.
        const int left = waitMs - int(t.elapsed());
        if (left <= 0)
            break;
        pollfd p{m_fdA, POLLIN, 0};
        // A poll that times out or is interrupted loops back, and the next round checks the time
        // left.
        if (::poll(&p, 1, left) <= 0)
            continue;
        const ssize_t n = ::read(m_fdA, buf, sizeof buf);
        if (n > 0)
            out.append(buf, n);
    }
    return out;
}

void PtyPair::stop()
{
    // After m_fdA is reset to -1, writeA returns false and readA returns nothing until start()
    // succeeds.
    if (m_fdA >= 0) {
        ::close(m_fdA);
        m_fdA = -1;
    }
    if (m_socat.state() != QProcess::NotRunning) {
        m_socat.terminate();
        if (!m_socat.waitForFinished(3000)) {
            m_socat.kill();
            m_socat.waitForFinished(3000);
        }
    }
}
