#pragma once
#include <QString>

// A small file system of a test's own: a tmpfs of a given size mounted on a folder, in a mount
// namespace that belongs to the test process alone, so the mount is seen by no other process and
// vanishes with the process (also one that crashes). Two test runs on one machine never share one.
//
// The process enters its own mount namespace once, before any thread is started (a static
// object of the test file: `static const bool ownMounts = SmallDisk::enterOwnMounts();`). The
// administrator gets one directly; anyone else in a user namespace of the process's own. Where
// the machine allows neither (a container without the right), SmallDisk::usable() is false and
// the test says so with QSKIP; the same rules are then covered by an injected failing writer.
class SmallDisk {
public:
    static bool enterOwnMounts();
    // Whether small disks can be mounted in this process; else why not.
    static bool usable(QString* why = nullptr);

    // Mounts a tmpfs of `bytes` on `folder` (made when missing).
    SmallDisk(const QString& folder, qint64 bytes);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool ok() const { return m_mounted; }
    QString error() const { return m_error; }
    QString folder() const { return m_folder; }
    // Fills the disk to its last byte with a file of its own (".filler" in the folder); false
    // when the disk did not become full.
    bool fill();
    // Removes the filler: the disk has its room back.
    void makeRoom();
    // Bytes the disk still takes.
    qint64 available() const;

private:
    QString m_folder;
    QString m_error;
    bool m_mounted = false;
};
