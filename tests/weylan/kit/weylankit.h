#pragma once
#include "tests/testkit/testdb.h"

#include <memory>

// The weighing program's process-wide objects for one test: a fresh data module whose main
// connection is open on a fresh database (and, when asked, the hand-off connection on a fresh
// hand-off file), with the shared values reset. Destroyed again at the end of the test.
class WeylanFixture {
public:
    explicit WeylanFixture(bool connectMain = true, bool connectHandoff = false);
    ~WeylanFixture();
    TestDatabase& db() { return *m_db; }
    TestDatabase* handoff() { return m_handoff.get(); }
    bool ok() const { return m_ok; }
    QString error() const { return m_error; }

private:
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<TestDatabase> m_handoff;
    bool m_ok = false;
    QString m_error;
};

// Resets every shared value of the program to its start-up state.
void ResetSharedValues();
