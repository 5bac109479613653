#pragma once
#include <QString>
#include <QtGlobal>

// A small file system of the test's own: a size-limited tmpfs mounted on a folder, in a mount
// space of the test process alone (nothing is left mounted when the process ends, and no other
// process sees it). The process enters that space with enterOwnMountSpace() before it starts any
// thread (SMALLDISK_MOUNT_SPACE in the test's source does so before main()). Where the machine
// does not allow it (no right to mount), ok() is false and reason() says why.
class SmallDisk {
public:
    // Creates `folder` and mounts a file system of `bytes` on it.
    SmallDisk(const QString& folder, qint64 bytes);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    bool ok() const { return m_ok; }
    QString reason() const { return m_reason; }
    QString folder() const { return m_folder; }

    // Enters a mount space of the process's own (a user space too when not the administrator).
    // Must run while the process has one thread.
    static bool enterOwnMountSpace();

private:
    QString m_folder;
    bool m_ok = false;
    QString m_reason;
};

#define SMALLDISK_MOUNT_SPACE                                                                       \
    static void smallDiskEnterMountSpace() { SmallDisk::enterOwnMountSpace(); }                     \
    Q_CONSTRUCTOR_FUNCTION(smallDiskEnterMountSpace)
