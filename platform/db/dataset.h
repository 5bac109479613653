#pragma once
#include <QPair>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include "platform/db/dberror.h"

class DbConnection;

// One field of the current row of a dataset (a copy: it stays valid after the dataset moves).
class Field {
public:
    Field() = default;
    Field(const QString& name, const QVariant& value)
        : m_name(name), m_value(value) {}
    QString name() const { return m_name; }
    QVariant value() const { return m_value; }
    bool isNull() const { return m_value.isNull(); }
    QString asString() const;
    double asFloat() const;
    qlonglong asInteger() const;
    QByteArray asBytes() const { return m_value.toByteArray(); }

private:
    QString m_name;
    QVariant m_value;
};

// A statement on a connection and, once opened, its rows held in memory with a current row:
// the shared query objects of the programs. Values reach the statement as bound parameters
// (`?` in order, or `:name` with an ASCII name).
class Dataset {
public:
    Dataset(DbConnection* connection, const QString& name);

    QString name() const { return m_name; }
    DbConnection* connection() const { return m_connection; }

    // A new statement; the parameters of the previous one are dropped.
    void setSql(const QString& sql);
    QString sql() const { return m_sql; }
    void clearParams();
    // Positional value for the next `?`.
    void addParam(const QVariant& value);
    // Value for `:name`.
    void setParam(const QString& name, const QVariant& value);
    void setParams(const QVariantList& values);
    // Refuses, before a statement doing `op` runs, what a database cannot take: a bound text (or
    // the statement's own text) holding a NUL character or half of a surrogate pair, naming the
    // field it was meant for; for a write, a text longer than its column. Raises DatasetError
    // (its field() names the column). Every statement of a dataset is checked so.
    static void checkValues(DbConnection& c, DbOperation op, const QString& sql, const QVariantList& positional,
                            const QVector<QPair<QString, QVariant>>& named = {});
    // The statements of this dataset are prepared once per connection and kept (see
    // DbConnection::runKeptByLibrary and keptStatement): for the fixed statements run on every
    // weighing.
    void setKeepPrepared(bool on) { m_keepPrepared = on; }

    // Runs the statement and keeps its rows; the current row is the first.
    // DatasetError: no open connection or no statement. ProviderError: the database refused it.
    void open();
    // Runs a statement that returns no rows; the number of rows it changed.
    int execSql();
    void close();
    bool active() const { return m_active; }
    // Takes the statement and the rows `from` holds (read on another connection: long work),
    // as if this dataset had opened them; `from` is left closed.
    void adopt(Dataset& from);
    // The rows read, taken out for a caller that keeps them; the dataset is closed then.
    QVector<QVector<QVariant>> takeRows();

    int recordCount() const;
    bool isEmpty() const { return recordCount() == 0; }
    bool eof() const;
    bool bof() const;
    void first();
    void next();
    void prior();
    void last();
    // 0-based index of the current row (-1 when empty).
    int recNo() const { return m_active && !m_rows.isEmpty() ? m_cur : -1; }
    void moveTo(int row);

    QStringList fieldNames() const { return m_fields; }
    int fieldCount() const { return int(m_fields.size()); }
    // Field index by name ignoring case, -1 when absent.
    int fieldIndex(const QString& name) const;
    // DatasetError when the dataset is closed, empty at the current position or lacks the field.
    Field fieldByName(const QString& name) const;
    Field field(int index) const;
    QVariant value(int row, int column) const;

private:
    void requireActive() const;
    void runStatement(bool select);

    DbConnection* m_connection;
    QString m_name;
    QString m_sql;
    QVariantList m_positional;
    QVector<QPair<QString, QVariant>> m_named;
    bool m_active = false;
    QStringList m_fields;
    QVector<QVector<QVariant>> m_rows;
    int m_cur = 0;
    int m_lastAffected = 0;
    bool m_keepPrepared = false;
};
