#pragma once
#include <QString>
#include <stdexcept>

// What a failed database call was doing, as the operator is told.
enum class DbOperation { Other, Connect, Read, Save, Delete };

// Why it failed, where the data layer can tell.
enum class DbFailure {
    Refused,        // the database refused the statement (its text says why)
    NotOpen,        // no connection was ever opened
    Unreachable,    // the server (or file) could not be reached
    ConnectionLost, // the connection broke during the call
    Timeout,        // the server did not answer in time
    DiskFull,       // the disk of the file (or of the server's data) is full
    Busy,           // another program holds the lock
    FileChanged,    // the embedded file was deleted, moved or replaced while open
    ReadOnly,       // the embedded file (or its folder) cannot be written
    ReadOnlyServer, // the server takes reads only (a standby, or a database set read-only)
};

// Errors of the data layer. Two kinds, because callers treat them differently:
// DatasetError is raised by the dataset layer itself (closed dataset, unknown field, no
// connection); ProviderError is reported by the database (bad statement, missing table, lost
// or refused connection).
// message() is the database's own text (what the error log keeps); what() and userMessage()
// give what the operator reads: a sentence saying what failed, then the database's text.
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString& message, DbOperation operation = DbOperation::Other,
                     DbFailure failure = DbFailure::Refused, const QString& target = QString(),
                     const QString& field = QString());
    QString message() const { return m_message; }
    DbOperation operation() const { return m_operation; }
    DbFailure failure() const { return m_failure; }
    // The file or server concerned, when known.
    QString target() const { return m_target; }
    // The field (column) whose value the data layer refused before the statement, when it was one.
    QString field() const { return m_field; }
    QString userMessage() const;

    // The operation a statement performs, from its first word.
    static DbOperation operationOf(const QString& sql);
    // The sentence put before the database's text.
    static QString sentence(DbOperation operation, DbFailure failure, const QString& target);
    // A server's text of a failed statement without the values it quotes: its first line (what
    // failed, naming the table, column or constraint) with quoted values masked, and its closing
    // code line; the lines that quote the row, the key or the statement with its bound values
    // are left out. For statements on a table that holds passwords.
    static QString withoutValues(const QString& text);

private:
    QString m_message;
    DbOperation m_operation;
    DbFailure m_failure;
    QString m_target;
    QString m_field;
};

class DatasetError : public DbError {
public:
    using DbError::DbError;
};

class ProviderError : public DbError {
public:
    using DbError::DbError;
};
