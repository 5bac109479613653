#pragma once
#include <QSqlDatabase>
#include <QString>

// The databases the programs reach.
enum class DbKind { None, Sqlite, Postgres };

// One named database connection, opened from a connection string
// (see ConnectionString): Provider=QSQLITE with Data Source = the file, or Provider=QPSQL with
// Data Source = host or host:port, Initial Catalog, User ID and Password.
// An embedded file is never created by opening it: a missing file is refused.
class DbConnection {
public:
    explicit DbConnection(const QString& name);
    ~DbConnection();
    DbConnection(const DbConnection&) = delete;
    DbConnection& operator=(const DbConnection&) = delete;

    QString name() const { return m_name; }
    QString connectionString() const { return m_connectionString; }
    void setConnectionString(const QString& s) { m_connectionString = s; }

    // Opens with the current connection string; raises ProviderError when the database cannot be
    // reached, DatasetError when the string names no known provider. Does nothing when open.
    void open();
    void close();
    bool connected() const;

    DbKind kind() const { return m_kind; }
    // What is open: the file path, or "host:port/catalog".
    QString target() const { return m_target; }
    QSqlDatabase db() const;

private:
    QString m_name;
    QString m_connectionString;
    DbKind m_kind = DbKind::None;
    QString m_target;
};
