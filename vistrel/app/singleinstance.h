#pragma once
#include <QString>

// One companion per station folder: the first program takes an exclusive lock on a file in
// the folder and holds it while it runs; the kernel drops it when the process ends, however it
// ends.
class SingleInstance {
public:
    explicit SingleInstance(const QString& lockFile);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;
    // True when this process holds the lock (false: another one runs, or the file cannot be made).
    bool acquire();
    bool held() const { return m_fd >= 0; }
    // After a failed acquire(): true when another process holds the lock, false when the lock
    // file could not be opened or locked at all (see error()).
    bool heldElsewhere() const { return m_heldElsewhere; }
    QString error() const { return m_error; }

private:
    QString m_file;
    QString m_error;
    bool m_heldElsewhere = false;
    int m_fd = -1;
};
