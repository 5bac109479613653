#pragma once
#include <QString>

// An amount of money in Chinese capital numerals as written on receipts:
// 1234.56 -> "壹仟贰佰叁拾肆元伍角陆分", 100 -> "壹佰元整", 1.05 -> "壹元零伍分",
// 0.5 -> "伍角整", 0 -> "零元整", -3 -> "负叁元整". The amount is first rounded to fen
// (halves away from zero). Empty for a value that is no finite number or has more than
// sixteen digits before the point.
QString MoneyToChineseCapitals(double amount);
