#pragma once
#include <QString>

// Number texts as they are read out in Mandarin, for the speech engine (which reads Arabic
// digits in English).
namespace ChineseNumerals {
// A whole number read out: 32000 -> "三万二千", 105 -> "一百零五", 10 -> "十", 0 -> "零".
// Up to 999999999999.
QString integer(qulonglong value);
// The text with every number in it read out: the whole part as a number, the decimal point as
// "点", the decimals digit by digit, a minus sign before a number as "负" ("32.5" ->
// "三十二点五", "毛重-3" -> "毛重负三"). Digit runs with a leading zero or longer than twelve
// digits (ticket numbers, codes) are read digit by digit. Everything else is kept.
QString spoken(const QString& text);
}
