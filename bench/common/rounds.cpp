/*
 * Statistics and alternating-round timing for the benches. compare first runs each side once
 * untimed. Each round then times every baseline and program side with QElapsedTimer, in an order
 * that reverses on odd rounds, and divides each program's time by that round's fastest baseline.
 * It prints medians and ratio summaries. alternate does the same alternation for sides that return
 * their own cost, and quantile, median, summarize and text turn the per-round figures into the
 * printed spread.
 */
#include "bench/common/rounds.h"

#include <QElapsedTimer>
#include <QTextStream>
#include <algorithm>

double Rounds::quantile(QVector<double> v, double q)
{
    if (v.isEmpty())
        return 0;
    std::sort(v.begin(), v.end());
    // Linear interpolation between sorted neighbours: with 5 values and q = 0.25, at is 1.0 and
    // the result is v[1]; with 4 values and q = 0.5, at is 1.5 and the result is halfway between
    // v[1] and v[2].
    const double at = q * (v.size() - 1);
    const qsizetype i = qsizetype(at);
    // At q = 1 the index lands on the last element, which has no right neighbour, so it is
    // returned as it is.
    return i + 1 < v.size() ? v[i] + (at - i) * (v[i + 1] - v[i]) : v[i];
}

namespace {

double timeNs(const Rounds::Side& side)
{
    // The preparation runs before the timer starts, so resets such as emptying a table are not
    // charged to the side.
    if (side.before)
        side.before();
    const std::function<void()>& body = side.body;
    QElapsedTimer t;
    t.start();
    body();
    return double(t.nsecsElapsed());
}
}

double Rounds::median(QVector<double> v)
{
    return quantile(std::move(v), 0.5);
}

Rounds::Ratio Rounds::summarize(const QVector<double>& ratios)
{
    Ratio q;
    // An empty list returns the all-zero Ratio, so min_element and max_element are never
    // dereferenced on nothing.
    if (ratios.isEmpty())
        return q;
    q.median = median(ratios);
    q.q1 = quantile(ratios, 0.25);
    q.q3 = quantile(ratios, 0.75);
    q.low = *std::min_element(ratios.begin(), ratios.end());
    q.high = *std::max_element(ratios.begin(), ratios.end());
    return q;
}

QString Rounds::text(const Ratio& q)
{
    return QStringLiteral("%1 x (quartiles %2-%3, range %4-%5)")
        .arg(q.median, 0, 'f', 2)
        .arg(q.q1, 0, 'f', 2)
        .arg(q.q3, 0, 'f', 2)
        .arg(q.low, 0, 'f', 2)
        .arg(q.high, 0, 'f', 2);
}

Rounds::Result Rounds::compare(QTextStream& out, const QString& title, int rounds, int units, const Side& baseline,
                               const QList<Side>& programs)
{
    return compare(out, title, rounds, units, QList<Side>{baseline}, programs);
}

Rounds::Result Rounds::compare(QTextStream& out, const QString& title, int rounds, int units, const QList<Side>& baselines,
                               const QList<Side>& programs)
{
    // The clamp keeps at least one round and at least one unit, so the scale below is never zero.
    rounds = std::max(1, rounds);
    units = std::max(1, units);
    // One untimed run of every side, so first-use costs such as caches and query plans fall
    // outside the timed rounds.
    for (const Side& b : baselines)
        timeNs(b);
    for (const Side& p : programs)
        timeNs(p);
    QVector<double> base;
    QVector<QVector<double>> each(baselines.size()), prog(programs.size()), ratios(programs.size());
    for (int r = 0; r < rounds; ++r) {
        QVector<double> t(programs.size()), b(baselines.size());
        // Even rounds run the baselines and then the programs in order; odd rounds run the
        // programs in reverse and then the baselines. Each side thus alternately meets the machine
        // early and late.
        const bool baselineFirst = r % 2 == 0;
        auto runBaselines = [&] {
            for (int i = 0; i < baselines.size(); ++i)
                b[i] = timeNs(baselines[i]);
        };
        if (baselineFirst)
            runBaselines();
        for (int i = 0; i < programs.size(); ++i) {
            // On odd rounds k reverses the order, but the time is still stored at t[k], so t stays
            // indexed by program.
            const int k = baselineFirst ? i : int(programs.size()) - 1 - i;
            t[k] = timeNs(programs[k]);
        }
        if (!baselineFirst)
            runBaselines();
        // Each program is divided by the fastest baseline of this same round: baselines of 10 and
        // 12 ms and a program at 15 ms give a ratio of 1.5.
        const double fastest = *std::min_element(b.begin(), b.end());
        base << fastest;
        for (int i = 0; i < baselines.size(); ++i)
            each[i] << b[i];
        for (int i = 0; i < programs.size(); ++i) {
            prog[i] << t[i];
            ratios[i] << t[i] / fastest;
        }
    }
    const bool perUnit = units > 1;
    // With units = 100 the scale is 1e5, so a round of 2,000,000 ns prints as 20 us each; with
    // units = 1 it prints as 2 ms.
    const double scale = perUnit ? 1e3 * units : 1e6; // ns to us per unit, or to ms
    const QString unit = perUnit ? QStringLiteral(" us each") : QStringLiteral(" ms");
    Result res;
    // This is the median of the per-round fastest baselines, not of any single baseline.
    res.baseline = median(base) / scale;
    out << "  " << title << QStringLiteral(" (%1 rounds%2)\n").arg(rounds).arg(perUnit ? QStringLiteral(" of %1").arg(units) : QString());
    for (int i = 0; i < baselines.size(); ++i)
        out << QStringLiteral("    baseline %1: %2%3\n").arg(baselines[i].name).arg(median(each[i]) / scale, 0, 'f', 3).arg(unit);
    if (baselines.size() > 1)
        out << QStringLiteral("    baseline, the fastest of them each round: %1%2\n").arg(res.baseline, 0, 'f', 3).arg(unit);
    for (int i = 0; i < programs.size(); ++i) {
        const Ratio q = summarize(ratios[i]);
        res.program << median(prog[i]) / scale;
        res.ratio << q;
        out << QStringLiteral("    %1: %2%3; ratio %4\n").arg(programs[i].name).arg(res.program.last(), 0, 'f', 3).arg(unit).arg(text(q));
    }
    out.flush();
    return res;
}

Rounds::Costs Rounds::alternate(int rounds, const std::function<double()>& baseline, const std::function<double()>& program)
{
    Costs c;
    for (int i = 0; i < rounds; ++i) {
        double b = 0, p = 0;
        if (i % 2 == 0) {
            b = baseline();
            p = program();
        } else {
            p = program();
            b = baseline();
        }
        c.baseline << b;
        c.program << p;
        // A baseline cost of zero or less records a ratio of 0 instead of dividing.
        c.ratio << (b > 0 ? p / b : 0);
    }
    return c;
}

void Rounds::print(QTextStream& out, const QString& what, const Costs& c, const QString& unit, int decimals)
{
    out << QStringLiteral("  %1: baseline %2 %3, program %4 %3, ratio %5, %6 rounds\n")
               .arg(what)
               .arg(median(c.baseline), 0, 'f', decimals)
               .arg(unit)
               .arg(median(c.program), 0, 'f', decimals)
               .arg(text(summarize(c.ratio)))
               .arg(c.ratio.size());
    out.flush();
}
