/*
 * Keeps one process per lock file by holding an exclusive flock on it. The descriptor stays open
 * in m_fd for the object's lifetime, and closing it in the destructor releases the lock. acquire()
 * records in m_heldElsewhere whether a failure came from another holder or from the file itself.
 */
#include "vistrel/app/singleinstance.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

SingleInstance::SingleInstance(const QString& lockFile)
    : m_file(lockFile)
{
}

SingleInstance::~SingleInstance()
{
    if (m_fd >= 0)
        ::close(m_fd); // releases the lock
}

bool SingleInstance::acquire()
{
    // A second call while the lock is held succeeds without opening the file again.
    if (m_fd >= 0)
        return true;
    m_heldElsewhere = false;
    const QByteArray name = QFile::encodeName(m_file);
    // O_CREAT makes the first run create the file. O_CLOEXEC keeps started programs from
    // inheriting the descriptor, and with it the lock.
    const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        m_error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    // LOCK_NB makes a held lock fail at once instead of waiting.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Only EWOULDBLOCK counts as another holder; any other errno is an error on this side.
        m_heldElsewhere = errno == EWOULDBLOCK;
        m_error = QString::fromLocal8Bit(std::strerror(errno));
        ::close(fd);
        return false;
    }
    m_fd = fd;
    return true;
}
