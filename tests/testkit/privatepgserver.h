#pragma once
#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <memory>

#include "tests/testkit/testdb.h"

// A PostgreSQL server of one test's own: a new cluster in a temporary folder on a free port,
// made and started with the commands of scripts/pg-test-server. The test may stop it, start it
// again, freeze and thaw it without touching the shared test server. Removed at the end.
class PrivatePgServer {
public:
    PrivatePgServer();
    ~PrivatePgServer();
    PrivatePgServer(const PrivatePgServer&) = delete;
    PrivatePgServer& operator=(const PrivatePgServer&) = delete;

    bool ok() const { return m_ok; }
    QString error() const { return m_error; }
    int port() const { return m_port; }
    // "127.0.0.1:port", as a station names its server.
    QString server() const;
    // A connection string for catalog `catalog` as user postgres.
    QString connectionString(const QString& catalog = QStringLiteral("postgres")) const;
    // A fresh database made from the schema on this server.
    std::unique_ptr<TestDatabase> createDatabase(TestDatabase::Kind kind = TestDatabase::Kind::Main);

    // Fast shutdown (connected sessions are ended) and a new start on the same folder and port.
    bool stop();
    bool start();
    // Stops (SIGSTOP) and resumes (SIGCONT) every process of the server.
    void freeze();
    void thaw();
    // Ends the server at once without waiting (the test is dying).
    void abandon();

private:
    bool run(const QStringList& command, QString* output = nullptr);
    QList<int> processes() const;

    QTemporaryDir m_tmp;
    QString m_data;
    QString m_bin;
    int m_port = 0;
    bool m_ok = false;
    bool m_running = false;
    bool m_frozen = false;
    QString m_error;
};
