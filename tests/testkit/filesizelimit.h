#pragma once
#include <sys/resource.h>

// While it lives, no file this process writes may grow beyond `bytes`: a full disk, for every
// user alike (also the administrator, whom file modes do not stop). Writes beyond it fail
// instead of raising the signal that would end the process.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    bool ok() const { return m_ok; }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
    bool m_ok = false;
};
