#pragma once
#include <QString>

#include "platform/db/dbconnection.h"

// A fresh main database made from the schema for one test: an embedded file, or a new catalog
// on the throwaway PostgreSQL server when the test runs on that backend
// (WEYLAN_TEST_BACKEND=pg; the server from WEYLAN_TEST_PG, its port from the file named by
// WEYLAN_TEST_PG_PORT_FILE when that exists). Dropped again at the end.
class TestDatabase {
public:
    enum class Kind { Main, Handoff, Empty };
    // The backend this test run uses.
    static DbKind backend();
    static QString backendName();

    // Creates the database; on SQLite the file is `file` (absolute), by default in a temporary
    // folder. Check ok() (and error()) before use.
    explicit TestDatabase(Kind kind = Kind::Main, DbKind backend = TestDatabase::backend(),
                          const QString& file = QString());
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    bool ok() const { return m_ok; }
    QString error() const { return m_error; }
    DbKind kind() const { return m_backend; }
    // The connection string the programs use for this database.
    QString connectionString() const;
    // For PostgreSQL: the host ("127.0.0.1:port"), catalog, user and password.
    QString server() const { return m_server; }
    QString catalog() const { return m_catalog; }
    QString user() const { return m_user; }
    QString password() const { return m_password; }
    QString file() const { return m_file; }

    // Runs a statement on a private connection (setting up rows, reading results back).
    bool exec(const QString& sql, QString* error = nullptr) const;
    // First column of the first row, as text ("" when no row).
    QString scalar(const QString& sql) const;
    int count(const QString& table, const QString& where = QString()) const;

private:
    DbConnection& adminConnection() const;
    DbKind m_backend;
    bool m_ok = false;
    QString m_error;
    QString m_file;
    QString m_tmpDir;
    QString m_server, m_catalog, m_user, m_password;
    mutable DbConnection* m_conn = nullptr;
};
