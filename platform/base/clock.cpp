#include "platform/base/clock.h"

namespace {
QDateTime g_pinned;
}

QDateTime Clock::now()
{
    return g_pinned.isValid() ? g_pinned : QDateTime::currentDateTime();
}

QDate Clock::today()
{
    return now().date();
}

namespace {
// Writes `v` as `digits` decimal digits at `p` and moves `p` past them.
void put(QChar*& p, int v, int digits)
{
    for (int i = digits - 1; i >= 0; --i, v /= 10)
        p[i] = QChar(u'0' + v % 10);
    p += digits;
}

// The texts are made on every save: written digit by digit where the year has four digits
// (else as the date's own formatting writes it).
bool fourDigitYear(const QDate& d)
{
    return d.isValid() && d.year() >= 1000 && d.year() <= 9999;
}

// "yyyy-MM-dd" (or "yyyyMMdd" with no `separator`) of a date with a four-digit year, at `p`.
void putDate(QChar*& p, const QDate& d, QChar separator = u'-')
{
    int year = 0, month = 0, day = 0;
    d.getDate(&year, &month, &day);
    put(p, year, 4);
    if (!separator.isNull())
        *p++ = separator;
    put(p, month, 2);
    if (!separator.isNull())
        *p++ = separator;
    put(p, day, 2);
}
}

QString Clock::dateText(const QDate& d)
{
    if (!fourDigitYear(d))
        return d.toString(QStringLiteral("yyyy-MM-dd"));
    QString s(10, Qt::Uninitialized);
    QChar* p = s.data();
    putDate(p, d);
    return s;
}

QString Clock::dateDigits(const QDate& d)
{
    if (!fourDigitYear(d))
        return d.toString(QStringLiteral("yyyyMMdd"));
    QString s(8, Qt::Uninitialized);
    QChar* p = s.data();
    putDate(p, d, QChar());
    return s;
}

QString Clock::dateTimeText(const QDateTime& t)
{
    const QDate d = t.date();
    const QTime time = t.time();
    if (!fourDigitYear(d) || !time.isValid())
        return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    QString s(19, Qt::Uninitialized);
    QChar* p = s.data();
    putDate(p, d);
    *p++ = u' ';
    put(p, time.hour(), 2);
    *p++ = u':';
    put(p, time.minute(), 2);
    *p++ = u':';
    put(p, time.second(), 2);
    return s;
}

QString Clock::dateText()
{
    return dateText(today());
}

QString Clock::dateTimeText()
{
    return dateTimeText(now());
}

void Clock::pin(const QDateTime& t)
{
    g_pinned = t;
}

bool Clock::pinned()
{
    return g_pinned.isValid();
}
