#pragma once
#include <QByteArray>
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
};

namespace LineDamages {
// "drop", "start-gap", "start-before", "start-inside", "blank", "nul", "point", "letters";
// false for another name.
bool kindOf(const QString& name, LineDamage* kind);
// `frame` (made with `f`) as the line delivers it with one damage of `kind` at a random place.
// A digit damage of a BCD frame leaves it whole.
QByteArray damaged(const IndicatorFormat& f, const QByteArray& frame, LineDamage kind, std::mt19937& random);
// The frame of an indicator showing `text` instead of a weight ("OL", "------", "OVER"): the
// weight bytes hold the text right-aligned with blanks before it (ASCII).
QByteArray textFrame(const IndicatorFormat& f, const QString& text);
}
