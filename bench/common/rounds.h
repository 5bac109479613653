#pragma once
#include <QList>
#include <QString>
#include <QVector>
#include <functional>

class QTextStream;

// Times a baseline and the program (or several forms of it) in alternating rounds, so that a
// change of the machine's load weighs on both alike: every round runs each side once, the order
// turning round by round (baseline first, then last), after one untimed warm-up of each. The
// figure that counts is the median of the per-round ratios program / baseline, with its spread.
namespace Rounds {
struct Side {
    QString name;
    std::function<void()> body; // one round's work of this side
    std::function<void()> before = {}; // untimed, before each run of the body (a fresh start)
};

struct Ratio {
    double median = 0, low = 0, high = 0; // median, lowest and highest per-round ratio
    double q1 = 0, q3 = 0;                // quartiles of the per-round ratios
};

struct Result {
    double baseline = 0;     // median time of the baseline's rounds, in the unit
    QVector<double> program; // median time of each program side's rounds, in the unit
    QVector<Ratio> ratio;    // per program side
};

// Runs `rounds` rounds; each side's round does `units` units of work (its times are printed per
// unit: "ms" for one unit, "us" per unit otherwise). Prints under `title`: the baseline, each
// program side with its median time, and the median ratio with its quartiles and range.
Result compare(QTextStream& out, const QString& title, int rounds, int units, const Side& baseline, const QList<Side>& programs);
// The same with several plain forms of the work: in every round each runs, and the fastest of
// them that round is the baseline.
Result compare(QTextStream& out, const QString& title, int rounds, int units, const QList<Side>& baselines,
               const QList<Side>& programs);

// Rounds whose sides measure their own cost (processor time a frame, a share of a core): each
// round runs both, the side that goes first turning round by round; one entry a round.
struct Costs {
    QVector<double> baseline, program, ratio;
};
Costs alternate(int rounds, const std::function<double()>& baseline, const std::function<double()>& program);
// "  <what>: baseline 1.234 ms, program 1.456 ms, ratio 1.18 x (quartiles ..., range ...), 7 rounds"
void print(QTextStream& out, const QString& what, const Costs& c, const QString& unit, int decimals = 3);

// The median of `v` (0 for none); its quantile `q` (0..1, interpolated).
double median(QVector<double> v);
double quantile(QVector<double> v, double q);
// The median, quartiles and range of per-round ratios; "1.23 x (quartiles 1.1-1.3, range 1.0-1.4)".
Ratio summarize(const QVector<double>& ratios);
QString text(const Ratio& r);
}
