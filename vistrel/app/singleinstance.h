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
    QString error() const { return m_error; }

private:
    QString m_file;
    QString m_error;
    int m_fd = -1;
};
