#pragma once
// Baseline and program timed in alternating rounds, so that a change of load on the machine
// falls on both sides alike: each round times both (the side that goes first alternates), and
// the figure that counts is the median of the per-round ratios, with their spread.
#include <QList>
#include <QString>
#include <QTextStream>
#include <algorithm>
#include <functional>

namespace BenchRounds {

struct Result {
    QList<double> baseline, program, ratio; // one entry a round
};

inline double median(QList<double> v)
{
    if (v.isEmpty())
        return 0;
    std::sort(v.begin(), v.end());
    const qsizetype n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Runs `rounds` rounds; each side returns its cost for the round (same unit on both sides,
// e.g. processor milliseconds a frame).
inline Result alternate(int rounds, const std::function<double()>& baseline, const std::function<double()>& program)
{
    Result r;
    for (int i = 0; i < rounds; ++i) {
        double b = 0, p = 0;
        if (i % 2 == 0) {
            b = baseline();
            p = program();
        } else {
            p = program();
            b = baseline();
        }
        r.baseline << b;
        r.program << p;
        r.ratio << (b > 0 ? p / b : 0);
    }
    return r;
}

// "  <what>: baseline 1.234 ms, program 1.456 ms, ratio median 1.18 (rounds 1.12-1.25, 7 rounds)"
inline void print(QTextStream& out, const QString& what, const Result& r, const QString& unit, int decimals = 3)
{
    const auto [lo, hi] = std::minmax_element(r.ratio.begin(), r.ratio.end());
    out << QStringLiteral("  %1: baseline %2 %3, program %4 %3, ratio median %5 (rounds %6-%7, %8 rounds)\n")
               .arg(what)
               .arg(median(r.baseline), 0, 'f', decimals)
               .arg(unit)
               .arg(median(r.program), 0, 'f', decimals)
               .arg(median(r.ratio), 0, 'f', 2)
               .arg(r.ratio.isEmpty() ? 0 : *lo, 0, 'f', 2)
               .arg(r.ratio.isEmpty() ? 0 : *hi, 0, 'f', 2)
               .arg(r.ratio.size());
    out.flush();
}

} // namespace BenchRounds
