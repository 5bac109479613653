#pragma once
#include <QString>

// Number texts. The decimal separator is always ".".
namespace NumText {
// Like "%.Nf", but halves are rounded away from zero on the decimal value that the number
// shows when written shortest (12.125 -> "12.13", -0.5 -> "-1" with 0 decimals).
QString fixed(double value, int decimals);
// The number fixed() writes, read back (fixed(12390.234, 2) -> 12390.23), without making the
// text: a number that is no number (nan, inf) comes back as it is.
double fixedValue(double value, int decimals);
// Like "%W.Nf": fixed() padded with blanks on the left to at least `width` characters.
QString fixed(double value, int width, int decimals);
// The shortest text of up to 15 significant digits ("12.5", "100", "0.1").
QString shortest(double value);
// The number shortest() writes, read back as toFloat() reads it (0.1 + 0.2 -> 0.3; 0 for what
// is no number), without making the text.
double shortestValue(double value);

// A number typed or received as text: optional blanks, an optional sign, digits with at most
// one decimal point "." (at least one digit), an optional exponent ("1.5E3"), optional blanks.
// Anything else (thousands separators, blanks or other characters inside, an empty text)
// is no number: *ok is set to false and 0 returned.
double toFloat(const QString& text, bool* ok = nullptr);
// toFloat(), held as a 32-bit float; a value beyond the float range is no number either.
float toSingle(const QString& text, bool* ok = nullptr);
// The decimal value a 32-bit float shows when written shortest (12.34f -> 12.34, not
// 12.340000152587890625), so that fixed() rounds what the float holds as a person reads it.
double decimalValue(float value);
}
