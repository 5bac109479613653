#pragma once
#include <QString>
#include <stdexcept>

// Errors of the data layer. Two kinds, because callers treat them differently:
// DatasetError is raised by the dataset layer itself (closed dataset, unknown field, no
// connection); ProviderError is reported by the database (bad statement, missing table, lost
// or refused connection).
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

class DatasetError : public DbError {
public:
    using DbError::DbError;
};

class ProviderError : public DbError {
public:
    using DbError::DbError;
};
