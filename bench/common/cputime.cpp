#include "bench/common/cputime.h"

#include <QDir>
#include <QFile>
#include <ctime>
#include <sys/resource.h>
#include <unistd.h>

double CpuTime::process()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double CpuTime::thisThread()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

double CpuTime::threads(const QString& name, bool prefix)
{
    double total = 0;
    const long hz = sysconf(_SC_CLK_TCK);
    for (const QString& tid : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(tid));
        if (!comm.open(QIODevice::ReadOnly))
            continue;
        const QString n = QString::fromLatin1(comm.readAll()).trimmed();
        if (prefix ? !n.startsWith(name) : n != name)
            continue;
        // The time on a processor in nanoseconds where the kernel keeps it (schedstat); else
        // user and system time in clock ticks (stat), too coarse for a thread that works little.
        QFile schedstat(QStringLiteral("/proc/self/task/%1/schedstat").arg(tid));
        if (schedstat.open(QIODevice::ReadOnly)) {
            bool ok = false;
            const qint64 ns = schedstat.readAll().split(' ').value(0).trimmed().toLongLong(&ok);
            if (ok) {
                total += double(ns) / 1e9;
                continue;
            }
        }
        QFile stat(QStringLiteral("/proc/self/task/%1/stat").arg(tid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // the name in brackets may hold blanks: the fields follow the last ')'
        const QByteArray s = stat.readAll();
        const QList<QByteArray> f = s.mid(s.lastIndexOf(')') + 2).split(' ');
        total += double(f.value(11).toLongLong() + f.value(12).toLongLong()) / double(hz);
    }
    return total;
}
