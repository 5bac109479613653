#pragma once
#include <QList>
#include <QString>
#include <random>

// The weight an indicator shows over time.
//   constant: `weight` all the time
//   ramp:     `weight` for `rampStart` seconds, then to `to` over `rampSeconds`, then `to`
//   steps:    each of `steps` held for `holdSeconds`, the last one for ever
//   noise:    `weight`
// `noise` (0 for none) adds a uniform deviation of up to that much to any profile.
struct WeightProfile {
    enum class Kind { Constant, Ramp, Steps, Noise };
    Kind kind = Kind::Constant;
    double weight = 0;
    double to = 0;
    double rampSeconds = 10;
    double rampStart = 0;
    QList<double> steps;
    double holdSeconds = 2;
    double noise = 0;

    // The weight at `seconds` after the start.
    double at(double seconds, std::mt19937& random) const;
    // "constant", "ramp", "steps", "noise"; false for another name.
    static bool kindOf(const QString& name, Kind* kind);
};
