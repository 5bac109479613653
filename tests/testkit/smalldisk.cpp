/*
 * Gives a test tmpfs mounts that only it sees. enterOwnMountSpace moves the process into a private
 * mount namespace once, inside a new user namespace when the plain unshare is refused, and records
 * why it failed. Each SmallDisk then mounts a size-limited tmpfs on its folder, refuses when the
 * namespace was not entered, and detaches the mount on destruction.
 */
#include "tests/testkit/smalldisk.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {
bool g_entered = false;
// Every SmallDisk reports this until enterOwnMountSpace succeeds; a failed attempt replaces it
// with the system error of the failing step.
QString g_enterError = QStringLiteral("the test did not enter a mount space of its own");

bool writeProc(const char* path, const QByteArray& text)
{
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, text.constData(), size_t(text.size())) == text.size();
    ::close(fd);
    return ok;
}

QString systemError(const char* what)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(errno)));
}
}

bool SmallDisk::enterOwnMountSpace()
{
    if (g_entered)
        return true;
    const uid_t uid = ::getuid();
    const gid_t gid = ::getgid();
    if (::unshare(CLONE_NEWNS) != 0) {
        // Not the administrator: a user space of our own makes us one inside it.
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
            g_enterError = systemError("unshare");
            return false;
        }
        // An unprivileged process must deny setgroups before it may write gid_map; the maps make
        // the caller's uid and gid root inside the new namespace.
        writeProc("/proc/self/setgroups", "deny");
        writeProc("/proc/self/uid_map", QByteArray("0 ") + QByteArray::number(uid) + " 1");
        writeProc("/proc/self/gid_map", QByteArray("0 ") + QByteArray::number(gid) + " 1");
    }
    // Mounts made from now on stay in this space.
    if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        g_enterError = systemError("making the mounts private");
        return false;
    }
    // Set only after success, so a failed attempt can be made again.
    g_entered = true;
    return true;
}

SmallDisk::SmallDisk(const QString& folder, qint64 bytes)
    : m_folder(folder)
{
    if (!g_entered) {
        m_reason = g_enterError;
        return;
    }
    if (!QDir().mkpath(folder)) {
        m_reason = QStringLiteral("cannot create ") + folder;
        return;
    }
    // Example: bytes 1048576 gives the tmpfs option size=1048576.
    const QByteArray options = "size=" + QByteArray::number(bytes);
    // The mount is nosuid and nodev; its source name only labels it in the mount table.
    if (::mount("smalldisk", QFile::encodeName(folder).constData(), "tmpfs", MS_NOSUID | MS_NODEV, options.constData()) != 0) {
        m_reason = systemError("mount");
        return;
    }
    m_ok = true;
}

SmallDisk::~SmallDisk()
{
    // MNT_DETACH unmounts lazily, so files still open in the folder do not make the unmount fail.
    if (m_ok)
        ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
}
