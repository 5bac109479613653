/*
 * Lowers the soft file-size limit of the process and ignores SIGXFSZ while the object lives, so
 * oversize writes fail with an error; the destructor restores both.
 */
#include "tests/testkit/filesizelimit.h"

#include <csignal>

FileSizeLimit::FileSizeLimit(rlim_t bytes)
{
    getrlimit(RLIMIT_FSIZE, &m_old);
    m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit l = m_old;
    l.rlim_cur = bytes;
    m_ok = setrlimit(RLIMIT_FSIZE, &l) == 0;
}

FileSizeLimit::~FileSizeLimit()
{
    setrlimit(RLIMIT_FSIZE, &m_old);
    std::signal(SIGXFSZ, m_oldHandler);
}
