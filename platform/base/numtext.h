#pragma once
#include <QString>

// Number texts. The decimal separator is always ".".
namespace NumText {
// Like "%.Nf", but halves are rounded away from zero on the decimal value that the number
// shows when written shortest (12.125 -> "12.13", -0.5 -> "-1" with 0 decimals).
QString fixed(double value, int decimals);
// Like "%W.Nf": fixed() padded with blanks on the left to at least `width` characters.
QString fixed(double value, int width, int decimals);
// The shortest text of up to 15 significant digits ("12.5", "100", "0.1").
QString shortest(double value);
}
