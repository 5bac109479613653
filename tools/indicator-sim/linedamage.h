#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <random>

#include "tools/indicator-sim/indicatorframe.h"

// What a noisy line does to an indicator's frames.
enum class LineDamage {
    DropByte,     // one byte of the frame is lost
    StartInGap,   // a start byte and one to three other bytes arrive before the frame
    StartBefore,  // a start byte arrives right before the frame's own
    StartInside,  // a byte after the frame's start byte turns into, or is joined by, a start byte
    DigitBlank,   // a digit of the weight turns into a blank (ASCII)
    DigitNul,     // ... into a NUL (ASCII)
    DigitPoint,   // ... into a decimal point (ASCII)
    Letters,      // one or two bytes of the weight turn into letters (ASCII)
    SwapDigits,   // two neighbouring digits of the weight change places (ASCII and BCD)
};

namespace LineDamages {
// "drop", "start-gap", "start-before", "start-inside", "blank", "nul", "point", "letters",
// "swap"; false for another name.
bool kindOf(const QString& name, LineDamage* kind);
// `frame` (made with `f`) as the line delivers it with one damage of `kind` at a random place.
// A digit damage of a BCD frame leaves it whole.
QByteArray damaged(const IndicatorFormat& f, const QByteArray& frame, LineDamage kind, std::mt19937& random);
// The frame of an indicator showing `text` instead of a weight ("OL", "------", "OVER"): the
// weight bytes hold the text right-aligned with blanks before it (ASCII).
QByteArray textFrame(const IndicatorFormat& f, const QString& text);
}

// A noisy line: it damages a share of the frames that pass it, and a disturbance may last: a
// damage repeats on the frames after it, the same kind at the same place (`repeat` frames in
// all), as two frames in a row with a byte lost at the same place.
class DamagingLine {
public:
    // `rate`: the share of the frames damaged (0 to 1), counting the repeated ones; `repeat`: 1
    // or more.
    DamagingLine(QList<LineDamage> kinds, double rate, int repeat, unsigned seed);
    // `frame` (made with `f`) as the line delivers it; `damaged` tells whether it was damaged.
    QByteArray pass(const IndicatorFormat& f, const QByteArray& frame, bool* damaged = nullptr);
    // Each damage comes back once, alike (the same kind at the same place, as many frames),
    // after `clean` undamaged frames: two bursts of one disturbance; then as many frames as
    // the damage lasted pass undamaged. 0: it does not come back.
    void setRecurring(int clean);

private:
    QList<LineDamage> m_kinds;
    double m_start = 0;  // chance that a clean frame begins a damage
    double m_rate = 0;   // the share of the frames damaged
    int m_repeat = 1;
    std::mt19937 m_random;
    int m_left = 0;      // frames of the current damage still to come
    LineDamage m_kind = LineDamage::DropByte;
    unsigned m_place = 0; // the seed that puts the damage at the same place again
    int m_recur = 0;      // undamaged frames before a damage comes back (0: never)
    int m_cleanLeft = -1; // undamaged frames still to come before it does (-1: none due,
                          // -2: due after this burst)
    bool m_again = false; // the burst is the damage come back
    int m_quietLeft = 0;  // undamaged frames still to come after it
};
