#pragma once
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QHash>
#include <QPair>
#include <QSet>
#include <QStringList>
#include <QVector>
#include <QVariant>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/db/dberror.h"
#include "platform/db/recenttexts.h"

class AnswerWatchdog;
class QSqlError;
class QSqlQuery;
class QThread;
struct sqlite3_stmt;

// The databases the programs reach.
enum class DbKind { None, Sqlite, Postgres };

// One named database connection, opened from a connection string
// (see ConnectionString): Provider=QSQLITE with Data Source = the file, or Provider=QPSQL with
// Data Source = host or host:port, Initial Catalog, User ID and Password.
// An embedded file is never created by opening it: a missing file is refused.
// Data Source may name several servers ("host1:port1,host2:port2"): the first of them, in that
// order, that takes writes is chosen; when all that answer take reads only, the first of those
// (and each write then fails saying the server is read-only, and looks for a writable one again).
//
// The connection looks after its own health. A server connection uses keep-alives, a socket
// user time-out and a connect time-out, and every statement runs under a watch that tells a
// frozen server from a busy one: once a statement has been silent for SilenceBeforeProbeMs, the
// server is asked on a second connection; a server that answers is working and the statement
// goes on (a long report is never cut for its length); one that does not answer within
// ProbeAnswerMs is cut off, so a frozen server is given up within FrozenBoundMs. A connection
// found broken is opened again at the next access (never inside a transaction: its work went
// with the old connection, and the caller gets the failure). Before each write outside a
// transaction an embedded file is checked to still be the file that was opened.
class DbConnection {
public:
    // Reaching the server (per address of its name); the silence after which the server is
    // asked; how long the probe waits for its answer; the longest wait on a frozen server.
    static constexpr int ConnectTimeoutSeconds = 6;
    static constexpr int SilenceBeforeProbeMs = 5000;
    static constexpr int ProbeAnswerMs = 8000;
    static constexpr int FrozenBoundMs = SilenceBeforeProbeMs + ProbeAnswerMs;
    static constexpr int AnswerTimeoutMs = 14000; // the socket's user time-out is derived from it
    // The longest wait of a write, and of every statement of a transaction, for a lock another
    // session holds (server): then the statement fails "busy" (another station may hold the row
    // for ever). A read outside a transaction is not cut for waiting: it waits while the server
    // works, like any long statement. A connection string may set it ("Lock Timeout", ms).
    static constexpr int LockWaitMs = 12000;
    // After reaching the server took long and failed, the next accesses within this time fail at
    // once with the same error instead of waiting again (a refused connection is tried at once).
    static constexpr int ReconnectHoldMs = 5000;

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
    // Closes; later accesses are refused until open() is called again.
    void close();
    // The connection is open (it may since have broken: the next access finds out).
    bool connected() const;
    // open() was called and close() not since: an access tries to (re)open the connection.
    bool configured() const { return m_configured; }

    DbKind kind() const { return m_kind; }
    // What is open: the file path, or "host:port/catalog".
    QString target() const { return m_target; }
    QSqlDatabase db() const;

    // The columns of `table` as the database reports them (empty when there is no such table),
    // asked under the watch like any statement. Raises ProviderError when the connection broke
    // or the server stopped answering (never an empty answer for a table that exists).
    QSqlRecord record(const QString& table);
    // The widths in characters of the text columns of `table` that have one (varchar(n),
    // char(n)), by lower-case column name; asked once per table while the connection stays open.
    // Unquoted table names are found on PostgreSQL too. Raises as record() does.
    QHash<QString, int> columnWidths(const QString& table);
    // Raises DatasetError naming the column when a text of `values`, bound in order to the insert
    // or update `sql`, is longer than the column it is written to; before the statement, on both
    // engines (an embedded database would store it whole). The widths by bound position are
    // worked out once per statement text while the connection stays open.
    void checkWidths(const QString& sql, const QVariantList& values);
    // The text a bound value holds; null for a value that is no text or is null. Asked of every
    // value of every statement: without a call into the library.
    static const QString* boundText(const QVariant& v)
    {
        return v.typeId() == QMetaType::QString && !v.data_ptr().is_null ? static_cast<const QString*>(v.constData())
                                                                          : nullptr;
    }
    // A function that stops the statement running on this connection, callable from any thread
    // while the connection stays open (the statement then fails); it returns at once. Empty when
    // nothing is open.
    std::function<void()> interrupter() const;
    // Runs one statement given as plain text (not prepared: table definitions, statements on
    // catalogs), under the watch. Raises ProviderError as fail() does.
    void execText(const QString& sql, DbOperation op = DbOperation::Other);

    // ---- for the statements of the data layer
    // Makes the connection ready for a statement doing `op`: opens it again when it broke or
    // could not be opened before; checks the embedded file before a write outside a transaction.
    // Raises DatasetError when the connection was never opened or was closed.
    void ready(DbOperation op);
    // Before a statement doing `op` outside a transaction: a write waits for another session's
    // lock at most lockWaitMs(), a read as long as the server works (server; a statement when the
    // session's setting has to change). Raises like fail().
    void lockWaitFor(DbOperation op);
    int lockWaitMs() const { return m_lockWaitMs; }
    // Raises the failure of the statement `sql` as a ProviderError saying what failed; a
    // connection found broken is marked to be opened again at the next access. When the
    // statement may touch a password (touchesSecrets, or the end of a transaction), the server's
    // text is kept without the values it quotes (DbError::withoutValues).
    [[noreturn]] void fail(const QSqlError& error, DbOperation op, const QString& sql);
    // True when `sql` names a password column, or a table or view of this database that has one
    // (by the names of its columns; read when the connection opens): a refusal of it may quote a
    // password. True for every statement when the tables could not be read.
    bool touchesSecrets(const QString& sql) const;
    bool inTransaction() const { return m_inTransaction; }
    // A statement found the connection broken; the next access outside a transaction reopens it.
    bool broken() const { return m_broken; }
    void setInTransaction(bool on) { m_inTransaction = on; }
    // The statement `sql` prepared once for this connection and kept: running the same text
    // again skips preparing it (on a server, a round trip each way). Kept statements are dropped
    // when the connection closes or is opened again. Only for statements of fixed text (values
    // bound), so the kept set stays small. Raises like fail() when the statement is refused.
    QSqlQuery& keptStatement(const QString& sql, DbOperation op);
    // What a statement run by runKeptByLibrary() gave: its columns and rows (a select), or the
    // number of rows it changed.
    struct KeptRows {
        bool hasRows = false; // the statement returned a result set
        QStringList fields;
        QVector<QVector<QVariant>> rows;
        int affected = 0;
    };
    // Runs `sql` (values bound to `?` in order) as a statement kept for this connection by the
    // database's client library itself, its values bound as they are: on a server the statement
    // is prepared there once and its values are sent beside it (one round trip, no statement text
    // to parse again); an embedded file keeps the compiled statement. Values and rows come and go
    // as through the driver. False (nothing run) when the statement or a value is of a kind this
    // way does not carry exactly as the driver would (a value of another type than its parameter,
    // a column the driver reads into a date, ...): then run it through keptStatement(). Raises
    // like fail() when the statement is refused. Call under a Watch.
    bool runKeptByLibrary(const QString& sql, const QVariantList& values, DbOperation op, KeptRows* out);

    // Watches one statement on a server database while it lives (hold it across prepare,
    // execution, fetching and the end of the query).
    class Watch {
    public:
        explicit Watch(DbConnection& c);
        ~Watch();
        Watch(const Watch&) = delete;
        Watch& operator=(const Watch&) = delete;

    private:
        DbConnection& m_conn;
    };

private:
    void closeHandle();
    void openSqlite(const QString& file, const class ConnectionString& cs);
    void openPostgres(const class ConnectionString& cs);
    void loadSecretTables();
    void noteSecretTable(const QString& sql);
    void checkFile(DbOperation op);
    // True when the watch cut the socket off since it was armed.
    bool endWatch();

    QString m_name;
    QString m_connectionString;
    // the open handle, on the thread that opened it (found without the global registry's lock
    // and look-up on every statement); invalid while nothing is open
    QSqlDatabase m_db;
    const QThread* m_dbThread = nullptr;
    void keepHandle();
    DbKind m_kind = DbKind::None;
    QString m_target;
    bool m_configured = false; // open() was called and close() not since
    bool m_broken = false;
    bool m_inTransaction = false;
    std::unique_ptr<AnswerWatchdog> m_watchdog;
    // how the watch's probe reaches the server of the open handle
    std::shared_ptr<const std::vector<std::pair<std::string, std::string>>> m_probeParams;
    QHash<QString, QHash<QString, int>> m_widths; // by lower-case table name
    // the widths of the columns a statement writes, by bound position (0: none), by statement
    // text; the few asked for lately beside (the same statements run save after save)
    QHash<QString, QVector<int>> m_writtenWidths;
    RecentTexts<QVector<int>> m_recentWidths;
    std::chrono::steady_clock::time_point m_holdUntil;
    QString m_holdError;
    QHash<QString, std::shared_ptr<QSqlQuery>> m_kept;
    struct ServerKept {
        QByteArray name;         // "" when the statement is run through the driver instead
        QVector<unsigned> params;  // the parameter types the server gave
        QVector<int> columns;      // the result column types, as the driver reads them
    };
    QHash<QString, ServerKept> m_serverKept;
    // compiled statements of an embedded file (null: run through the driver instead)
    QHash<QString, sqlite3_stmt*> m_fileKept;
    // the few of them run lately
    RecentTexts<sqlite3_stmt*> m_recentFileKept;
    bool runServerKept(const QString& sql, const QVariantList& values, DbOperation op, KeptRows* out);
    bool runFileKept(const QString& sql, const QVariantList& values, DbOperation op, KeptRows* out);
    bool runFileStatement(sqlite3_stmt* st, const QString& sql, const QVariantList& values, DbOperation op, KeptRows* out);
    void finalizeFileKept();
    QSet<QString> m_secretTables; // lower-case names of tables and views with a password column
    bool m_secretsKnown = false;
    int m_lockWaitMs = LockWaitMs;
    bool m_lockBounded = false; // the session's lock_timeout is m_lockWaitMs (else none)
    bool m_severalServers = false;
    bool m_lookAgain = false; // a write was refused as read-only: look for a writable server
};
