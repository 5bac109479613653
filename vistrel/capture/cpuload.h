#pragma once
#include <QString>
#include <atomic>
#include <cstdint>

// The processor load check that holds compressed video back while the machine is saturated.
// sample() is called once a second (from one thread); overloaded() may be asked from any thread
// (the capture threads ask it before each compressed frame).
class CpuLoad {
public:
    static constexpr double Saturated = 99.5;

    // `statPath`: the kernel's processor statistics ("/proc/stat"; tests give a file of their own).
    explicit CpuLoad(QString statPath = QStringLiteral("/proc/stat"));

    // The load in percent since the previous sample: 100 - idle share x 100 + 0.5, where the
    // idle share is the idle (and I/O-wait) time of all processors over their total time. 0 at
    // the first sample and whenever the statistics cannot be read. Then the overload flag is set
    // when this load and the previous one both reach 99.5, else cleared: compressed video is held
    // after two saturated samples in a row and released by the first one below.
    double sample();
    // Reads another statistics file from the next sample on, starting afresh (tests give a file
    // of their own to a running program). From the sampling thread only.
    void setStatPath(const QString& statPath);
    double previousLoad() const { return m_previousLoad; }
    bool overloaded() const { return m_overload.load(std::memory_order_relaxed); }
    // The answer to the capture's compressed-video question: 0 while overloaded, else 1.
    int allowCompressed() const { return overloaded() ? 0 : 1; }

private:
    bool read(uint64_t* idle, uint64_t* total) const;

    QString m_path;
    uint64_t m_prevIdle = 0;
    uint64_t m_prevTotal = 0;
    double m_previousLoad = 0;
    std::atomic<bool> m_overload{false};
};
