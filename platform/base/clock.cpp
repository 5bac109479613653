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

QString Clock::dateText(const QDate& d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

QString Clock::dateTimeText(const QDateTime& t)
{
    return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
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
