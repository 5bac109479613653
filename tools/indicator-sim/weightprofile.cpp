/*
 * Turns a WeightProfile into the weight at a given time. kindOf maps a case-insensitive name to a
 * kind, and at() computes the base weight for that kind, then adds uniform noise drawn from the
 * caller's generator.
 */
#include "tools/indicator-sim/weightprofile.h"

#include <algorithm>

bool WeightProfile::kindOf(const QString& name, Kind* kind)
{
    const QString n = name.toLower();
    if (n == QLatin1String("constant"))
        *kind = Kind::Constant;
    else if (n == QLatin1String("ramp"))
        *kind = Kind::Ramp;
    else if (n == QLatin1String("steps"))
        *kind = Kind::Steps;
    else if (n == QLatin1String("noise"))
        *kind = Kind::Noise;
    else
        return false;
    return true;
}

double WeightProfile::at(double seconds, std::mt19937& random) const
{
    double w = weight;
    switch (kind) {
    case Kind::Constant:
    case Kind::Noise:
        break;
    case Kind::Ramp: {
        const double s = seconds - rampStart;
        if (rampSeconds <= 0 || s >= rampSeconds)
            w = to;
        else
            w = weight + (to - weight) * std::max(0.0, s) / rampSeconds;
        break;
    }
    case Kind::Steps:
        if (!steps.isEmpty()) {
            // The index is the number of whole hold periods elapsed, capped at the last step. With
            // a 3 s hold, 7.5 s gives index 2. A hold of 0 or less goes straight to the last step.
            const qsizetype i = holdSeconds > 0 ? qsizetype(std::max(0.0, seconds) / holdSeconds) : steps.size();
            w = steps[std::min(i, steps.size() - 1)];
        }
        break;
    }
    if (noise > 0) {
        std::uniform_real_distribution<double> d(-noise, noise);
        w += d(random);
    }
    return w;
}
