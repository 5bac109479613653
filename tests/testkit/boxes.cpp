/*
 * Implements the test helpers. ScriptedBoxes takes over the message-box hook while it lives and
 * answers each box from its queue of expected texts, recording every request and every mismatch.
 * PinnedClock pins the program's clock while it lives. Each constructor sets one global hook or
 * pin, so two live instances of the same helper overwrite each other, and the destructor of either
 * clears it for both.
 */
#include "tests/testkit/boxes.h"

#include "platform/base/clock.h"

ScriptedBoxes::ScriptedBoxes()
{
    Msg::setHook([this](const Msg::Request& r) { return answer(r); });
}

ScriptedBoxes::~ScriptedBoxes()
{
    Msg::setHook({});
}

ScriptedBoxes& ScriptedBoxes::expect(const QString& text, int answer)
{
    m_expected.append({text, false, answer});
    return *this;
}

ScriptedBoxes& ScriptedBoxes::expectPrefix(const QString& prefix, int answer)
{
    m_expected.append({prefix, true, answer});
    return *this;
}

int ScriptedBoxes::answer(const Msg::Request& r)
{
    m_shown.append(r.text);
    m_requests.append(r);
    // A box that is not as scripted gets Cancel if it has one, else No, else Ok.
    auto fallback = [&]() {
        if (r.buttons & Msg::Cancel)
            return int(Msg::Cancel);
        if (r.buttons & Msg::No)
            return int(Msg::No);
        return int(Msg::Ok);
    };
    if (m_expected.isEmpty()) {
        m_failures.append(QStringLiteral("unexpected box: \"") + r.text + '"');
        return fallback();
    }
    // The expectation is consumed even on a mismatch, so one wrong box fails once and later boxes
    // still meet their own expectations.
    const Expected e = m_expected.takeFirst();
    const bool match = e.prefix ? r.text.startsWith(e.text) : r.text == e.text;
    if (!match) {
        m_failures.append(QStringLiteral("expected box \"") + e.text + QStringLiteral("\", shown \"") + r.text + '"');
        return fallback();
    }
    // The scripted answer is returned even when the box lacks that button, but this is recorded as
    // a failure.
    if (!(r.buttons & e.answer))
        m_failures.append(QStringLiteral("box \"") + r.text + QStringLiteral("\" has no such button"));
    return e.answer;
}

QString ScriptedBoxes::report() const
{
    QStringList lines = m_failures;
    for (const auto& e : m_expected)
        lines.append(QStringLiteral("expected but not shown: \"") + e.text + '"');
    return lines.join('\n');
}

PinnedClock::PinnedClock(const QDateTime& t)
{
    Clock::pin(t);
}

PinnedClock::~PinnedClock()
{
    Clock::pin(QDateTime());
}

void PinnedClock::set(const QDateTime& t)
{
    Clock::pin(t);
}
