/*
 * Measures processor load from the first line of a /proc/stat-style file by comparing idle and
 * total counters between successive samples, and publishes an overload flag to other threads.
 */
#include "vistrel/capture/cpuload.h"

#include <QFile>
#include <QList>

CpuLoad::CpuLoad(QString statPath)
    : m_path(std::move(statPath))
{
}

void CpuLoad::setStatPath(const QString& statPath)
{
    m_path = statPath;
    // With both counters zeroed, the next sample returns 0, as the first one does.
    m_prevIdle = 0;
    m_prevTotal = 0;
    m_previousLoad = 0;
    m_overload.store(false, std::memory_order_relaxed);
}

bool CpuLoad::read(uint64_t* idle, uint64_t* total) const
{
    QFile f(m_path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // First line: "cpu  user nice system idle iowait irq softirq steal guest guest_nice".
    const QList<QByteArray> fields = f.readLine(4096).simplified().split(' ');
    if (fields.size() < 5 || fields[0] != "cpu")
        return false;
    uint64_t sum = 0, idleSum = 0;
    // guest and guest_nice are already counted in user and nice.
    for (int i = 1; i < fields.size() && i <= 8; ++i) {
        bool ok = false;
        const uint64_t v = fields[i].toULongLong(&ok);
        if (!ok)
            return false;
        sum += v;
        if (i == 4 || i == 5)
            idleSum += v;
    }
    *idle = idleSum;
    *total = sum;
    return true;
}

double CpuLoad::sample()
{
    uint64_t idle = 0, total = 0;
    double load = 0;
    if (read(&idle, &total)) {
        // Counters that do not advance or that go backwards give 0. If idle rises by 20 of 400
        // total ticks, the load is 100 - 5 + 0.5 = 95.5.
        if ((m_prevIdle || m_prevTotal) && total > m_prevTotal && idle >= m_prevIdle)
            load = 100.0 - double(idle - m_prevIdle) / double(total - m_prevTotal) * 100.0 + 0.5;
        m_prevIdle = idle;
        m_prevTotal = total;
    }
    m_overload.store(load >= Saturated && m_previousLoad >= Saturated, std::memory_order_relaxed);
    m_previousLoad = load;
    return load;
}
