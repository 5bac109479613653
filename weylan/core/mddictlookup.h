#pragma once
#include <QString>

// Name look-ups of the station tables. Empty when there is no row (a failed statement is logged).
QString GetTypeName(const QString& typeNo);
// `unitNo` holds a number; anything else gives an empty name.
QString GetUnitName(const QString& unitNo);
