#pragma once
#include <QDateTime>
#include <QString>

// The one clock of the programs. Tests pin it; nothing changes the machine's own settings.
namespace Clock {
QDateTime now();
QDate today();
// "yyyy-MM-dd"
QString dateText();
// "yyyy-MM-dd HH:mm:ss"
QString dateTimeText();
QString dateText(const QDate& d);
// "yyyyMMdd"
QString dateDigits(const QDate& d);
QString dateTimeText(const QDateTime& t);
// Pins the clock at t (an invalid value releases it). A pinned clock stands still.
void pin(const QDateTime& t);
bool pinned();
}
