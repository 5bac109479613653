#pragma once
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include "platform/base/msg.h"

// Scripted answers for message boxes. Each expected box names its exact text and the button
// to press; boxes are matched in order. A box that was not expected, or shows another text,
// is recorded as a failure (and answered with Cancel/No/OK so nothing hangs).
class ScriptedBoxes {
public:
    ScriptedBoxes();
    ~ScriptedBoxes();
    ScriptedBoxes(const ScriptedBoxes&) = delete;
    ScriptedBoxes& operator=(const ScriptedBoxes&) = delete;

    // Expect a box with exactly `text`, answer with `answer`.
    ScriptedBoxes& expect(const QString& text, int answer = Msg::Ok);
    // Expect a box whose text starts with `prefix` (for texts carrying a database message).
    ScriptedBoxes& expectPrefix(const QString& prefix, int answer = Msg::Ok);

    // Every box shown so far (texts) and their captions.
    QStringList shown() const { return m_shown; }
    QList<Msg::Request> requests() const { return m_requests; }
    // Mismatches and unexpected boxes; empty when all went as scripted.
    QStringList failures() const { return m_failures; }
    // True when nothing went wrong and every expected box was shown.
    bool allShown() const { return m_expected.isEmpty(); }
    // A readable account for QVERIFY2: failures and boxes still expected.
    QString report() const;
    bool ok() const { return m_failures.isEmpty() && m_expected.isEmpty(); }

private:
    struct Expected {
        QString text;
        bool prefix = false;
        int answer = Msg::Ok;
    };
    int answer(const Msg::Request& r);
    QList<Expected> m_expected;
    QStringList m_shown;
    QList<Msg::Request> m_requests;
    QStringList m_failures;
};

// Verifies that the scripted boxes went exactly as expected.
#define VERIFY_BOXES(boxes) QVERIFY2((boxes).ok(), qPrintable((boxes).report()))

// Pins the programs' clock while it lives.
class PinnedClock {
public:
    explicit PinnedClock(const QDateTime& t);
    ~PinnedClock();
    void set(const QDateTime& t);
};
