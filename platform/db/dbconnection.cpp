#include "platform/db/dbconnection.h"

#include "platform/db/answerwatchdog.h"
#include "platform/db/connectionstring.h"
#include "platform/db/sqlitefile.h"
#include "platform/db/sqltext.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlField>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringEncoder>
#include <QThread>
#include <QVarLengthArray>
#include <libpq-fe.h>
#include <poll.h>

#include <QtNumeric>
#include <array>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <sqlite3.h>

namespace {
PGconn* pgHandle(const QSqlDatabase& db)
{
    if (!db.isOpen() || !db.driver())
        return nullptr;
    const QVariant v = db.driver()->handle();
    // the driver names the type by its structure
    if (!v.isValid() || (qstrcmp(v.typeName(), "PGconn*") != 0 && qstrcmp(v.typeName(), "pg_conn*") != 0))
        return nullptr;
    return *static_cast<PGconn* const*>(v.constData());
}

void execOrThrow(QSqlDatabase& d, const QString& sql)
{
    QSqlQuery q(d);
    if (!q.exec(sql)) {
        const QString msg = q.lastError().text();
        throw ProviderError(msg.isEmpty() ? QStringLiteral("数据库打开失败") : msg, DbOperation::Connect,
                            DbFailure::Refused, d.databaseName());
    }
}

// Asks the server of `params` for an answer on a connection of its own: true when it was
// reached and answered a trivial statement within `budget`.
bool serverAnswers(const std::vector<std::pair<std::string, std::string>>& params, std::chrono::milliseconds budget,
                   const std::atomic<bool>& stop)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + budget;
    std::vector<const char*> keys, values;
    for (const auto& p : params) {
        keys.push_back(p.first.c_str());
        values.push_back(p.second.c_str());
    }
    keys.push_back(nullptr);
    values.push_back(nullptr);
    PGconn* c = PQconnectStartParams(keys.data(), values.data(), 0);
    if (!c)
        return false;
    // Waits until the socket is ready for `events`; false at the deadline or when unwanted.
    auto waitFor = [&](short events) {
        while (!stop.load()) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0)
                return false;
            pollfd p{PQsocket(c), events, 0};
            const int r = ::poll(&p, 1, int(std::min<long long>(left, 100)));
            if (r > 0)
                return true;
            if (r < 0 && errno != EINTR)
                return false;
        }
        return false;
    };
    bool ok = false;
    if (PQstatus(c) != CONNECTION_BAD) {
        PostgresPollingStatusType st = PGRES_POLLING_WRITING;
        bool silent = false;
        while (st != PGRES_POLLING_OK && st != PGRES_POLLING_FAILED) {
            if (!waitFor(st == PGRES_POLLING_READING ? POLLIN : POLLOUT)) {
                st = PGRES_POLLING_FAILED;
                silent = true;
                break;
            }
            st = PQconnectPoll(c);
        }
        // a server that refuses the probe in its own words ("too many clients") is working
        if (st == PGRES_POLLING_FAILED && !silent && std::strstr(PQerrorMessage(c), "FATAL")) {
            PQfinish(c);
            return true;
        }
        if (st == PGRES_POLLING_OK && PQsendQuery(c, "select 1")) {
            bool done = false;
            while (!done && waitFor(POLLIN)) {
                if (!PQconsumeInput(c))
                    break;
                while (!PQisBusy(c)) {
                    PGresult* r = PQgetResult(c);
                    if (!r) {
                        done = true;
                        break;
                    }
                    ok = ok || PQresultStatus(r) == PGRES_TUPLES_OK;
                    PQclear(r);
                }
            }
            ok = ok && done;
        }
    }
    PQfinish(c);
    return ok;
}
}

DbConnection::DbConnection(const QString& name)
    : m_name(name)
{
}

DbConnection::~DbConnection()
{
    close();
}

QSqlDatabase DbConnection::db() const
{
    // on another thread the registry refuses the handle, as it always did
    if (m_dbThread == QThread::currentThread())
        return m_db;
    return QSqlDatabase::database(m_name, false);
}

void DbConnection::keepHandle()
{
    m_db = QSqlDatabase::database(m_name, false);
    m_dbThread = QThread::currentThread();
}

bool DbConnection::connected() const
{
    // a name that is not there gives a database that is not open
    return db().isOpen();
}

QSqlQuery& DbConnection::keptStatement(const QString& sql, DbOperation op)
{
    if (const auto it = m_kept.constFind(sql); it != m_kept.constEnd())
        return **it;
    auto q = std::make_shared<QSqlQuery>(db());
    q->setForwardOnly(true);
    bool prepared = false;
    {
        Watch w(*this); // preparing asks the server
        prepared = q->prepare(sql);
    }
    if (!prepared)
        fail(q->lastError(), op, sql);
    return *m_kept.insert(sql, std::move(q)).value();
}

namespace {
// The server's type numbers of the types the kept statements of the server carry themselves.
enum PgType : unsigned {
    Bool = 16, Int8 = 20, Int2 = 21, Int4 = 23, Text = 25, Oid = 26, Float4 = 700, Float8 = 701,
    Bpchar = 1042, Varchar = 1043, Numeric = 1700
};

bool textType(unsigned t)
{
    return t == Text || t == Bpchar || t == Varchar;
}

bool numberType(unsigned t)
{
    return t == Int8 || t == Int2 || t == Int4 || t == Oid || t == Float4 || t == Float8 || t == Numeric;
}

// How the driver reads a result column of type `t` (QMetaType id), 0 for a type it reads into
// something else than these (a date, bytes, ...).
int columnMetaType(unsigned t)
{
    switch (t) {
    case Bool: return QMetaType::Bool;
    case Int8: return QMetaType::LongLong;
    case Int2:
    case Int4: return QMetaType::Int;
    case Oid: return QMetaType::UInt;
    case Float4:
    case Float8:
    case Numeric: return QMetaType::Double;
    case Text:
    case Bpchar:
    case Varchar: return QMetaType::QString;
    default: return 0;
    }
}

// `sql` with its `?` placeholders (outside quotes) numbered $1, $2, ... as the server takes them;
// the count in *count. Empty for a text that uses `$` itself outside quotes.
QByteArray numberedPlaceholders(const QString& sql, int* count)
{
    *count = 0;
    QString out;
    out.reserve(sql.size() + 64);
    QChar quote;
    for (const QChar ch : sql) {
        if (!quote.isNull()) {
            if (ch == quote)
                quote = QChar();
        } else if (ch == QLatin1Char('\'') || ch == QLatin1Char('"')) {
            quote = ch;
        } else if (ch == QLatin1Char('$')) {
            return {};
        } else if (ch == QLatin1Char('?')) {
            out += QLatin1Char('$') + QString::number(++*count);
            continue;
        }
        out += ch;
    }
    return out.toUtf8();
}

// The shortest text that reads back as `d`, as the driver writes it. The few numbers written
// lately are remembered: a save writes the same weights and many zeros more than once.
QByteArray doubleText(double d)
{
    struct Known {
        quint64 bits = 0;
        QByteArray text; // null: no number yet
    };
    thread_local std::array<Known, 8> known;
    thread_local std::size_t next = 0;
    quint64 bits = 0;
    std::memcpy(&bits, &d, sizeof bits);
    for (const Known& k : known)
        if (k.bits == bits && !k.text.isNull())
            return k.text;
    const QByteArray text = QVariant(d).toString().toLatin1();
    known[next] = {bits, text};
    next = (next + 1) % known.size();
    return text;
}

// The text the server is sent for `v` bound to a parameter of type `param`: what the driver
// would have written into the statement means the same there. False when it would not (the
// statement is then run through the driver); *null for an SQL null.
bool parameterText(const QVariant& v, unsigned param, QByteArray* text, bool* null)
{
    *null = false;
    switch (v.typeId()) {
    case QMetaType::QString: {
        const QString& s = *static_cast<const QString*>(v.constData());
        *null = s.isNull(); // the driver binds a null text as null
        *text = s.toUtf8();
        return true;
    }
    case QMetaType::Bool:
        *null = v.isNull();
        *text = v.toBool() ? QByteArrayLiteral("t") : QByteArrayLiteral("f");
        return param == Bool;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
        *null = v.isNull();
        *text = QByteArray::number(v.toLongLong());
        return numberType(param) || textType(param);
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
        *null = v.isNull();
        *text = QByteArray::number(v.toULongLong());
        return numberType(param) || textType(param);
    case QMetaType::Double:
    case QMetaType::Float: {
        *null = v.isNull();
        const double d = v.toDouble();
        if (!qIsFinite(d))
            return false;
        // the shortest text that reads back as the same number
        *text = v.typeId() == QMetaType::Double ? doubleText(d) : v.toString().toLatin1();
        if (param == Float4 || param == Float8 || param == Numeric)
            return true;
        // written into a text: the server writes a number back as plain digits
        return textType(param) && !text->contains('e') && !text->contains('E');
    }
    default:
        if (v.isNull() && !v.metaType().isValid()) {
            *null = true;
            return true;
        }
        return false;
    }
}

QVariant columnValue(const PGresult* r, int row, int column, QMetaType type)
{
    if (PQgetisnull(r, row, column))
        return QVariant(type);
    const char* v = PQgetvalue(r, row, column);
    switch (type.id()) {
    case QMetaType::Bool: return QVariant(v[0] == 't');
    case QMetaType::LongLong: // as the driver reads it: unsigned unless negative
        if (v[0] == '-')
            return QVariant(qlonglong(std::strtoll(v, nullptr, 10)));
        return QVariant(qulonglong(std::strtoull(v, nullptr, 10)));
    case QMetaType::Int: return QVariant(int(std::strtol(v, nullptr, 10)));
    case QMetaType::UInt: return QVariant(uint(std::strtoul(v, nullptr, 10)));
    case QMetaType::Double: {
        bool ok = false;
        const double d = QByteArray::fromRawData(v, qsizetype(std::strlen(v))).toDouble(&ok);
        if (ok)
            return d;
        if (qstricmp(v, "NaN") == 0)
            return qQNaN();
        if (qstricmp(v, "Infinity") == 0)
            return qInf();
        if (qstricmp(v, "-Infinity") == 0)
            return -qInf();
        return QVariant();
    }
    default: return QString::fromUtf8(v, PQgetlength(r, row, column));
    }
}

// The server's refusal as the driver reports it.
QSqlError serverError(PGconn* pg, const PGresult* r)
{
    QString message = QString::fromUtf8(r ? PQresultErrorMessage(r) : PQerrorMessage(pg));
    if (message.isEmpty())
        message = QString::fromUtf8(PQerrorMessage(pg));
    const QString code = r ? QString::fromLatin1(PQresultErrorField(r, PG_DIAG_SQLSTATE)) : QString();
    if (!code.isEmpty())
        message += QLatin1Char('(') + code + QLatin1Char(')');
    return QSqlError(QStringLiteral("QPSQL: Unable to create query"), message, QSqlError::StatementError, code);
}
}

bool DbConnection::runKeptByLibrary(const QString& sql, const QVariantList& values, DbOperation op, KeptRows* out)
{
    if (m_kind == DbKind::Postgres)
        return runServerKept(sql, values, op, out);
    if (m_kind == DbKind::Sqlite)
        return runFileKept(sql, values, op, out);
    return false;
}

void DbConnection::finalizeFileKept()
{
    for (sqlite3_stmt* st : std::as_const(m_fileKept))
        if (st)
            sqlite3_finalize(st);
    m_fileKept.clear();
    m_recentFileKept.clear();
}

namespace {
// A value the driver binds as null: no value, or a null text or byte array.
bool boundAsNull(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::QString: return static_cast<const QString*>(v.constData())->isNull();
    case QMetaType::QByteArray: return static_cast<const QByteArray*>(v.constData())->isNull();
    case QMetaType::Int:
    case QMetaType::Bool:
    case QMetaType::Double:
    case QMetaType::UInt:
    case QMetaType::LongLong: return v.data_ptr().is_null; // what isNull() says of these
    default: return v.isNull();
    }
}

// The driver's refusal of an embedded statement, as the driver words it.
QSqlError fileError(sqlite3* h, const QString& what, int code)
{
    return QSqlError(what, QString::fromUtf8(sqlite3_errmsg(h)), QSqlError::StatementError, QString::number(code));
}
}

bool DbConnection::runFileKept(const QString& sql, const QVariantList& values, DbOperation op, KeptRows* out)
{
    // a statement run lately again (row after row, or the few of a save taking turns): found
    // without hashing its text, on the file it was compiled for
    if (sqlite3_stmt* const* recent = m_recentFileKept.find(sql))
        return *recent && runFileStatement(*recent, sql, values, op, out);
    sqlite3* h = SqliteFile::handleOf(db());
    if (!h)
        return false;
    auto it = m_fileKept.find(sql);
    if (it == m_fileKept.end()) {
        sqlite3_stmt* st = nullptr;
        const QByteArray text = sql.toUtf8();
        const char* tail = nullptr;
        const int rc = sqlite3_prepare_v3(h, text.constData(), int(text.size()), SQLITE_PREPARE_PERSISTENT, &st, &tail);
        if (rc != SQLITE_OK) {
            sqlite3_finalize(st);
            fail(fileError(h, QStringLiteral("Unable to execute statement"), sqlite3_extended_errcode(h)), op, sql);
        }
        // one statement, its values all bound: anything else is the driver's to refuse
        const bool more = tail && !QByteArray(tail).trimmed().isEmpty();
        if (st && (more || sqlite3_bind_parameter_count(st) != values.size())) {
            sqlite3_finalize(st);
            st = nullptr;
        }
        it = m_fileKept.insert(sql, st);
    }
    sqlite3_stmt* const st = m_recentFileKept.add(sql, *it);
    return st && runFileStatement(st, sql, values, op, out);
}

bool DbConnection::runFileStatement(sqlite3_stmt* st, const QString& sql, const QVariantList& values, DbOperation op,
                                    KeptRows* out)
{
    sqlite3* h = sqlite3_db_handle(st);
    for (const QVariant& v : values) {
        if (boundAsNull(v))
            continue;
        switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::Bool:
        case QMetaType::Double:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::QString:
            break;
        default:
            return false;
        }
    }
    // texts are bound in UTF-8, the file's own encoding (so the engine need not convert them
    // one by one), from one buffer that lives until the statement has been reset
    qsizetype room = 1;
    for (const QVariant& v : values)
        if (v.typeId() == QMetaType::QString)
            room += static_cast<const QString*>(v.constData())->size() * 3;
    QVarLengthArray<char, 2048> texts(room);
    char* nextText = texts.data();
    QStringEncoder utf8(QStringEncoder::Utf8, QStringConverter::Flag::Stateless);
    // left as the driver leaves its statements: reset, holding no lock, whatever happens
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> reset(st, sqlite3_reset);
    // a value for every parameter replaces all those of the last run: nothing to clear then
    if (values.size() != sqlite3_bind_parameter_count(st))
        sqlite3_clear_bindings(st);
    int rc = SQLITE_OK;
    for (int i = 0; i < values.size() && rc == SQLITE_OK; ++i) {
        const QVariant& v = values[i];
        if (boundAsNull(v)) {
            rc = sqlite3_bind_null(st, i + 1);
            continue;
        }
        switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::Bool: rc = sqlite3_bind_int(st, i + 1, v.toInt()); break;
        case QMetaType::Double: rc = sqlite3_bind_double(st, i + 1, v.toDouble()); break;
        case QMetaType::UInt:
        case QMetaType::LongLong: rc = sqlite3_bind_int64(st, i + 1, v.toLongLong()); break;
        default: {
            const QString* t = static_cast<const QString*>(v.constData());
            char* const begin = nextText;
            nextText = utf8.appendToBuffer(begin, *t);
            rc = sqlite3_bind_text(st, i + 1, begin, int(nextText - begin), SQLITE_STATIC);
        }
        }
    }
    if (rc != SQLITE_OK)
        fail(fileError(h, QStringLiteral("Unable to bind parameters"), sqlite3_extended_errcode(h)), op, sql);
    const int columns = sqlite3_column_count(st);
    out->hasRows = columns > 0;
    out->fields.clear();
    out->rows.clear();
    for (int c = 0; c < columns; ++c)
        out->fields << QString(reinterpret_cast<const QChar*>(sqlite3_column_name16(st, c))).remove(QLatin1Char('"'));
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        QVector<QVariant> row(columns);
        for (int c = 0; c < columns; ++c) {
            switch (sqlite3_column_type(st, c)) {
            case SQLITE_INTEGER: row[c] = qlonglong(sqlite3_column_int64(st, c)); break;
            case SQLITE_FLOAT: row[c] = sqlite3_column_double(st, c); break;
            case SQLITE_NULL: row[c] = QVariant(QMetaType::fromType<QString>()); break;
            case SQLITE_BLOB:
                row[c] = QByteArray(static_cast<const char*>(sqlite3_column_blob(st, c)), sqlite3_column_bytes(st, c));
                break;
            default:
                row[c] = QString(reinterpret_cast<const QChar*>(sqlite3_column_text16(st, c)),
                                 sqlite3_column_bytes16(st, c) / int(sizeof(QChar)));
            }
        }
        out->rows << std::move(row);
    }
    if (rc != SQLITE_DONE)
        fail(fileError(h, QStringLiteral("Unable to fetch row"), sqlite3_extended_errcode(h)), op, sql);
    out->affected = sqlite3_changes(h);
    return true;
}

bool DbConnection::runServerKept(const QString& sql, const QVariantList& values, DbOperation op, KeptRows* out)
{
    PGconn* pg = m_kind == DbKind::Postgres ? pgHandle(db()) : nullptr;
    // another statement still being answered on the connection is the driver's to finish
    if (!pg || PQstatus(pg) != CONNECTION_OK || PQtransactionStatus(pg) == PQTRANS_ACTIVE || PQisBusy(pg))
        return false;
    using Result = std::unique_ptr<PGresult, void (*)(PGresult*)>;
    auto it = m_serverKept.find(sql);
    if (it == m_serverKept.end()) {
        ServerKept k;
        int count = 0;
        const QByteArray text = numberedPlaceholders(sql, &count);
        if (!text.isEmpty() && count == values.size()) {
            const QByteArray name = "weylan_kept_" + QByteArray::number(m_serverKept.size() + 1);
            const Result prepared(PQprepare(pg, name.constData(), text.constData(), 0, nullptr), PQclear);
            if (!prepared || PQresultStatus(prepared.get()) != PGRES_COMMAND_OK)
                fail(serverError(pg, prepared.get()), op, sql);
            const Result described(PQdescribePrepared(pg, name.constData()), PQclear);
            if (!described || PQresultStatus(described.get()) != PGRES_COMMAND_OK)
                fail(serverError(pg, described.get()), op, sql);
            bool carried = true;
            for (int i = 0; i < PQnfields(described.get()); ++i) {
                const int type = columnMetaType(PQftype(described.get(), i));
                carried = carried && type != 0;
                k.columns << type;
            }
            for (int i = 0; i < PQnparams(described.get()); ++i)
                k.params << PQparamtype(described.get(), i);
            if (carried) {
                k.name = name;
            } else { // read as the driver reads it: the driver keeps its own statement
                const Result dropped(PQexec(pg, ("DEALLOCATE " + name).constData()), PQclear);
                if (!dropped || PQresultStatus(dropped.get()) != PGRES_COMMAND_OK)
                    fail(serverError(pg, dropped.get()), op, sql);
            }
        }
        it = m_serverKept.insert(sql, k);
    }
    const ServerKept& k = *it;
    if (k.name.isEmpty() || k.params.size() != values.size())
        return false;
    QVector<QByteArray> texts(values.size());
    QVector<const char*> pointers(values.size());
    for (int i = 0; i < values.size(); ++i) {
        bool null = false;
        if (!parameterText(values[i], k.params[i], &texts[i], &null))
            return false;
        pointers[i] = null ? nullptr : texts[i].constData();
    }
    const Result r(PQexecPrepared(pg, k.name.constData(), int(values.size()), pointers.constData(), nullptr, nullptr, 0), PQclear);
    const ExecStatusType status = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK)
        fail(serverError(pg, r.get()), op, sql);
    out->hasRows = status == PGRES_TUPLES_OK;
    out->affected = std::atoi(PQcmdTuples(r.get()));
    out->fields.clear();
    out->rows.clear();
    if (out->hasRows) {
        const int columns = PQnfields(r.get());
        for (int c = 0; c < columns; ++c)
            out->fields << QString::fromUtf8(PQfname(r.get(), c));
        // each column's type looked up once, not per row
        QVarLengthArray<QMetaType, 16> types(columns);
        for (int c = 0; c < columns; ++c)
            types[c] = QMetaType(k.columns.value(c, QMetaType::QString));
        const int rows = PQntuples(r.get());
        out->rows.reserve(rows);
        for (int row = 0; row < rows; ++row) {
            QVector<QVariant> values(columns);
            for (int c = 0; c < columns; ++c)
                values[c] = columnValue(r.get(), row, c, types[c]);
            out->rows << std::move(values);
        }
    }
    return true;
}

void DbConnection::closeHandle()
{
    m_widths.clear();
    m_writtenWidths.clear();
    m_recentWidths.clear();
    m_secretTables.clear();
    m_secretsKnown = false;
    m_lockBounded = false;
    m_severalServers = false;
    // kept statements belong to the handle that goes away
    m_kept.clear();
    m_serverKept.clear();
    finalizeFileKept(); // before the file closes
    m_probeParams.reset();
    if (m_watchdog)
        m_watchdog->disarm();
    m_broken = false;
    m_lookAgain = false;
    m_kind = DbKind::None;
    m_target.clear();
    m_db = QSqlDatabase(); // no copy may outlive the removal below
    m_dbThread = nullptr;
    if (!QSqlDatabase::contains(m_name))
        return;
    {
        QSqlDatabase d = QSqlDatabase::database(m_name, false);
        if (d.isOpen())
            d.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}

void DbConnection::close()
{
    closeHandle();
    m_configured = false;
    m_inTransaction = false;
}

void DbConnection::open()
{
    if (connected() && !m_broken && !m_lookAgain)
        return;
    closeHandle();
    const ConnectionString cs = ConnectionString::parse(m_connectionString);
    const QString provider = cs.value(QStringLiteral("Provider")).toUpper();
    if (provider == QLatin1String("QSQLITE")) {
        m_configured = true;
        openSqlite(cs.value(QStringLiteral("Data Source")), cs);
        return;
    }
    if (provider == QLatin1String("QPSQL")) {
        m_configured = true;
        openPostgres(cs);
        return;
    }
    throw DatasetError(QStringLiteral("未知的数据库类型：") + cs.value(QStringLiteral("Provider")),
                       DbOperation::Connect);
}

void DbConnection::openSqlite(const QString& file, const ConnectionString& cs)
{
    if (file.isEmpty() || !QFileInfo(file).isFile())
        throw ProviderError(QStringLiteral("找不到数据库文件：") + file, DbOperation::Connect,
                            DbFailure::Unreachable, file);
    SqliteFile::checkWritable(file);
    {
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        d.setDatabaseName(file);
        const QString busy = cs.value(QStringLiteral("Busy Timeout"), QStringLiteral("5000"));
        d.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=") + busy);
        try {
            if (!d.open())
                throw ProviderError(d.lastError().text(), DbOperation::Connect, DbFailure::Unreachable, file);
            if (SqliteFile::openedReadOnly(d))
                throw ProviderError(QStringLiteral("文件只能以只读方式打开"), DbOperation::Connect,
                                    DbFailure::ReadOnly, file);
            // A file that is not a database opens without complaint: read its catalogue.
            execOrThrow(d, QStringLiteral("select count(*) from sqlite_master"));
            const QString journal = cs.value(QStringLiteral("Journal Mode"), QStringLiteral("WAL"));
            const QString sync = cs.value(QStringLiteral("Synchronous"), QStringLiteral("FULL"));
            execOrThrow(d, QStringLiteral("PRAGMA journal_mode=") + journal);
            execOrThrow(d, QStringLiteral("PRAGMA synchronous=") + sync);
        } catch (...) {
            d.close();
            d = QSqlDatabase();
            QSqlDatabase::removeDatabase(m_name);
            throw;
        }
    }
    keepHandle();
    m_kind = DbKind::Sqlite;
    m_target = file;
    loadSecretTables();
}

void DbConnection::openPostgres(const ConnectionString& cs)
{
    // "host", "host:port", or several of them separated by commas, tried in that order
    struct Server {
        QString host;
        int port = 5432;
    };
    QList<Server> servers;
    for (const QString& item : cs.value(QStringLiteral("Data Source")).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        Server sv;
        sv.host = item.trimmed();
        const int colon = sv.host.lastIndexOf(':');
        if (colon > 0) {
            bool ok = false;
            const int p = sv.host.mid(colon + 1).toInt(&ok);
            if (ok) {
                sv.port = p;
                sv.host = sv.host.left(colon);
            }
        }
        servers.append(sv);
    }
    if (servers.isEmpty())
        servers.append(Server{});
    const QString catalog = cs.value(QStringLiteral("Initial Catalog"));
    QStringList names;
    for (const Server& sv : servers)
        names << sv.host + ':' + QString::number(sv.port);
    const QString target = names.join(QLatin1Char(',')) + '/' + catalog;
    bool lockOk = false;
    const int lockWait = cs.value(QStringLiteral("Lock Timeout")).toInt(&lockOk);
    m_lockWaitMs = lockOk && lockWait > 0 ? lockWait : LockWaitMs;

    // Opens `sv`; the reason when it cannot be reached.
    auto tryServer = [&](const Server& sv) -> QString {
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_name);
        d.setHostName(sv.host);
        d.setPort(sv.port);
        d.setDatabaseName(catalog);
        d.setUserName(cs.value(QStringLiteral("User ID")));
        d.setPassword(cs.value(QStringLiteral("Password")));
        // Keep-alives find a dead peer while idle; the user time-out ends a send nobody
        // acknowledges; the connect time-out bounds reaching a server that does not answer.
        // No statement waits for another session's lock unless it asks to (lockWaitFor).
        d.setConnectOptions(QStringLiteral("connect_timeout=%1;keepalives=1;keepalives_idle=5;keepalives_interval=2;"
                                           "keepalives_count=3;tcp_user_timeout=%2;options='-c lock_timeout=0'")
                                .arg(ConnectTimeoutSeconds)
                                .arg(AnswerTimeoutMs - 4000));
        if (d.open())
            return {};
        const QString msg = d.lastError().text();
        d = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
        return msg.isEmpty() ? QStringLiteral("无法连接服务器") : msg;
    };
    // The server opened takes reads only (a standby in recovery, or read-only by its settings).
    auto readOnly = [this]() {
        PGconn* pg = pgHandle(db());
        const char* standby = pg ? PQparameterStatus(pg, "in_hot_standby") : nullptr;
        const char* readOnlyDefault = pg ? PQparameterStatus(pg, "default_transaction_read_only") : nullptr;
        if (standby || readOnlyDefault)
            return (standby && qstrcmp(standby, "on") == 0) || (readOnlyDefault && qstrcmp(readOnlyDefault, "on") == 0);
        QSqlQuery q(db()); // a server that does not report them
        return q.exec(QStringLiteral("select pg_is_in_recovery() or current_setting('transaction_read_only') = 'on'"))
            && q.next() && q.value(0).toBool();
    };
    QStringList reasons;
    int readOnlyAt = -1;
    bool opened = false;
    for (int i = 0; i < servers.size() && !opened; ++i) {
        const QString reason = tryServer(servers[i]);
        if (!reason.isEmpty()) {
            reasons << reason;
            continue;
        }
        // one server: it is what there is; several: the first that takes writes
        if (servers.size() == 1 || !readOnly()) {
            opened = true;
        } else {
            if (readOnlyAt < 0)
                readOnlyAt = i;
            reasons << names[i] + QStringLiteral("：服务器只读");
            closeHandle();
        }
    }
    if (!opened && readOnlyAt >= 0) {
        const QString reason = tryServer(servers[readOnlyAt]);
        if (reason.isEmpty())
            opened = true;
        else
            reasons << reason;
    }
    if (!opened)
        throw ProviderError(reasons.join(QLatin1Char('\n')), DbOperation::Connect, DbFailure::Unreachable, target);
    keepHandle();
    m_kind = DbKind::Postgres;
    m_target = target;
    m_severalServers = servers.size() > 1;
    // No statement time-out on the server: a long statement of a busy server is not cut; the
    // watch tells a frozen server from a busy one instead.
    loadSecretTables();
}

void DbConnection::ready(DbOperation op)
{
    if (!m_configured)
        throw DatasetError(m_name + QStringLiteral(": 数据库连接未打开"), op, DbFailure::NotOpen);
    if (m_broken || !connected() || (m_lookAgain && !m_inTransaction)) {
        if (m_inTransaction)
            throw ProviderError(QStringLiteral("事务进行中与数据库的连接已中断"), op, DbFailure::ConnectionLost,
                                m_target);
        using Clock = std::chrono::steady_clock;
        const Clock::time_point started = Clock::now();
        if (started < m_holdUntil)
            throw ProviderError(m_holdError, DbOperation::Connect, DbFailure::Unreachable, m_target);
        try {
            open();
        } catch (const ProviderError& e) {
            if (Clock::now() - started > std::chrono::seconds(2)) {
                m_holdUntil = Clock::now() + std::chrono::milliseconds(ReconnectHoldMs);
                m_holdError = e.message();
            }
            throw;
        }
    }
    if (op != DbOperation::Read && !m_inTransaction)
        checkFile(op);
}

void DbConnection::checkFile(DbOperation op)
{
    if (m_kind != DbKind::Sqlite)
        return;
    if (SqliteFile::hasMoved(db()))
        throw ProviderError(QStringLiteral("数据库文件已被删除、移动或替换：") + m_target, op,
                            DbFailure::FileChanged, m_target);
}

void DbConnection::fail(const QSqlError& error, DbOperation op, const QString& sql)
{
    const bool cut = endWatch();
    const QString code = error.nativeErrorCode();
    QString text = error.text().trimmed();
    // The end of a transaction may fail for any row it wrote (a deferred check).
    static const QRegularExpression ends(QStringLiteral("^\\s*(commit|end)\\b"), QRegularExpression::CaseInsensitiveOption);
    if (touchesSecrets(sql) || ends.match(sql).hasMatch())
        text = DbError::withoutValues(text);
    if (text.isEmpty())
        text = QStringLiteral("数据库没有说明原因");
    DbFailure failure = DbFailure::Refused;
    if (m_kind == DbKind::Postgres) {
        PGconn* pg = pgHandle(db());
        if (cut) {
            m_broken = true;
            failure = DbFailure::Timeout;
        } else if (!pg || PQstatus(pg) == CONNECTION_BAD || code.startsWith(QLatin1String("08"))
                   || code.startsWith(QLatin1String("57P"))) {
            m_broken = true;
            failure = DbFailure::ConnectionLost;
        } else if (code == QLatin1String("53100")) {
            failure = DbFailure::DiskFull;
        } else if (code == QLatin1String("57014")) {
            failure = DbFailure::Timeout;
        } else if (code == QLatin1String("55P03") || code == QLatin1String("40P01")) {
            failure = DbFailure::Busy;
        } else if (code == QLatin1String("25006")) {
            failure = DbFailure::ReadOnlyServer;
            // a writable server of those named may be back: looked for at the next access
            // outside a transaction (this session stays as it is until then)
            if (m_severalServers)
                m_lookAgain = true;
        }
    } else if (m_kind == DbKind::Sqlite) {
        const int primary = code.toInt() & 0xff;
        if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
            failure = DbFailure::Busy;
        else if (primary == SQLITE_READONLY)
            failure = DbFailure::ReadOnly;
        else if (primary == SQLITE_FULL)
            failure = DbFailure::DiskFull;
    }
    throw ProviderError(text, op, failure, m_target);
}

QSqlRecord DbConnection::record(const QString& table)
{
    ready(DbOperation::Read);
    QSqlRecord r;
    {
        Watch w(*this);
        r = db().record(table);
    }
    if (m_broken) // the watch cut a server that stopped answering
        throw ProviderError(QStringLiteral("读取表结构时服务器没有响应：") + table, DbOperation::Read, DbFailure::Timeout,
                            m_target);
    if (r.isEmpty() && m_kind == DbKind::Postgres) {
        // an empty answer may be a connection that went away, not a missing table
        PGconn* pg = pgHandle(db());
        if (!pg || PQstatus(pg) == CONNECTION_BAD) {
            m_broken = true;
            throw ProviderError(QStringLiteral("读取表结构时与数据库的连接中断：") + table, DbOperation::Read,
                                DbFailure::ConnectionLost, m_target);
        }
    }
    return r;
}

QHash<QString, int> DbConnection::columnWidths(const QString& table)
{
    const QString key = table.trimmed().toLower();
    // what this opening of the connection read (a connection opened again forgets it)
    if (m_configured && !m_broken) {
        if (const auto known = m_widths.constFind(key); known != m_widths.constEnd())
            return *known;
    }
    ready(DbOperation::Read);
    const auto known = m_widths.constFind(key);
    if (known != m_widths.constEnd())
        return *known;
    QHash<QString, int> widths;
    if (m_kind == DbKind::Sqlite) {
        // the declared type ("varchar(50)") is the width; the file itself keeps any length
        QSqlQuery q(db());
        const QString sql = QStringLiteral("PRAGMA table_info(") + SqlText::quote(table.trimmed()) + QLatin1Char(')');
        if (!q.exec(sql))
            fail(q.lastError(), DbOperation::Read, sql);
        static const QRegularExpression declared(QStringLiteral("char\\s*\\(\\s*(\\d+)\\s*\\)"),
                                                 QRegularExpression::CaseInsensitiveOption);
        while (q.next()) {
            const QRegularExpressionMatch m = declared.match(q.value(2).toString());
            if (m.hasMatch())
                widths.insert(q.value(1).toString().toLower(), m.captured(1).toInt());
        }
    } else {
        QSqlRecord r = record(table.trimmed());
        if (r.isEmpty() && m_kind == DbKind::Postgres && table.trimmed() != key)
            r = record(key); // unquoted names fold to lower case there
        for (int i = 0; i < r.count(); ++i) {
            const QSqlField f = r.field(i);
            if (f.metaType().id() == QMetaType::QString && f.length() > 0)
                widths.insert(f.name().toLower(), f.length());
        }
    }
    m_widths.insert(key, widths);
    return widths;
}

void DbConnection::checkWidths(const QString& sql, const QVariantList& values)
{
    const QVector<int>* widths = nullptr;
    for (int i = 0; i < values.size(); ++i) {
        const QString* const text = boundText(values[i]);
        if (!text)
            continue;
        if (!widths) {
            // a statement seen lately is found without a look-up by its whole text
            widths = m_recentWidths.find(sql);
            if (!widths) {
                auto known = m_writtenWidths.constFind(sql);
                if (known == m_writtenWidths.constEnd()) {
                    QString table;
                    const QStringList columns = SqlText::writtenColumns(sql, &table);
                    QVector<int> byPosition(columns.size());
                    if (!table.isEmpty()) {
                        const QHash<QString, int> widthOf = columnWidths(table);
                        for (qsizetype c = 0; c < columns.size(); ++c)
                            if (!columns[c].isEmpty())
                                byPosition[c] = widthOf.value(columns[c].toLower(), 0);
                    }
                    if (m_writtenWidths.size() >= 512) // forgotten wholesale when many texts were seen
                        m_writtenWidths.clear();
                    known = m_writtenWidths.insert(sql, byPosition);
                }
                widths = &m_recentWidths.add(sql, *known);
            }
        }
        const int width = i < widths->size() ? (*widths)[i] : 0;
        if (width <= 0 || text->size() <= width) // never more characters than UTF-16 units
            continue;
        const int length = int(text->toUcs4().size());
        if (length > width) {
            QString table;
            const QString column = SqlText::writtenColumns(sql, &table).value(i);
            throw DatasetError(QStringLiteral("“%1”的内容太长：最多 %2 个字符，现有 %3 个字符，未保存。")
                                   .arg(column)
                                   .arg(width)
                                   .arg(length),
                               DbOperation::Save, DbFailure::Refused, QString(), column);
        }
    }
}

std::function<void()> DbConnection::interrupter() const
{
    const QSqlDatabase d = db();
    if (!d.isOpen() || !d.driver())
        return {};
    if (m_kind == DbKind::Postgres) {
        PGconn* pg = pgHandle(d);
        PGcancel* raw = pg ? PQgetCancel(pg) : nullptr;
        if (!raw)
            return {};
        std::shared_ptr<PGcancel> cancel(raw, PQfreeCancel);
        // The request goes on a connection of its own and waits for the server: never on the
        // caller's thread (a frozen server would hold it); the request object lives with it.
        return [cancel] {
            std::thread([cancel] {
                char why[256];
                PQcancel(cancel.get(), why, int(sizeof why));
            }).detach();
        };
    }
    if (m_kind == DbKind::Sqlite) {
        const QVariant v = d.driver()->handle();
        if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
            return {};
        sqlite3* handle = *static_cast<sqlite3* const*>(v.constData());
        return [handle] { sqlite3_interrupt(handle); };
    }
    return {};
}

void DbConnection::execText(const QString& sql, DbOperation op)
{
    ready(op);
    lockWaitFor(op);
    Watch w(*this);
    QSqlQuery q(db());
    if (!q.exec(sql))
        fail(q.lastError(), op, sql);
    noteSecretTable(sql);
}

void DbConnection::lockWaitFor(DbOperation op)
{
    const bool bounded = op != DbOperation::Read;
    if (m_kind != DbKind::Postgres || m_inTransaction || bounded == m_lockBounded)
        return;
    const QString sql = QStringLiteral("set lock_timeout = %1").arg(bounded ? m_lockWaitMs : 0);
    Watch w(*this);
    QSqlQuery q(db());
    if (!q.exec(sql))
        fail(q.lastError(), op, sql);
    m_lockBounded = bounded;
}

bool DbConnection::touchesSecrets(const QString& sql) const
{
    if (!m_secretsKnown)
        return true;
    for (const QString& word : SqlText::words(sql))
        if (SqlText::isPasswordColumn(word) || m_secretTables.contains(word))
            return true;
    return false;
}

void DbConnection::loadSecretTables()
{
    m_secretTables.clear();
    m_secretsKnown = false;
    // the column names a password column has (as SqlText::isPasswordColumn tells)
    auto passwordColumn = [](const QString& column) {
        QStringList like;
        for (const QString& mark : SqlText::passwordMarks())
            like << QStringLiteral("lower(") + column + QStringLiteral(") like ")
                    + SqlText::quote(QLatin1Char('%') + mark + QLatin1Char('%'));
        return QLatin1Char('(') + like.join(QStringLiteral(" or ")) + QLatin1Char(')');
    };
    const QString sql = m_kind == DbKind::Sqlite
        ? QStringLiteral("select distinct m.name from sqlite_master m join pragma_table_info(m.name) p "
                         "where m.type = 'table' and ")
            + passwordColumn(QStringLiteral("p.name"))
        : QStringLiteral("select distinct c.relname from pg_catalog.pg_attribute a "
                         "join pg_catalog.pg_class c on c.oid = a.attrelid "
                         "join pg_catalog.pg_namespace n on n.oid = c.relnamespace "
                         "where n.nspname = any (current_schemas(false)) and c.relkind in ('r', 'v', 'm', 'p', 'f') "
                         "and a.attnum > 0 and not a.attisdropped and ")
            + passwordColumn(QStringLiteral("a.attname"))
            // and the views that read a password column without showing it: a refusal while
            // reading them may quote it
            + QStringLiteral(" union select distinct v.relname from pg_catalog.pg_depend d "
                             "join pg_catalog.pg_rewrite r on r.oid = d.objid "
                             "join pg_catalog.pg_class v on v.oid = r.ev_class "
                             "join pg_catalog.pg_attribute a on a.attrelid = d.refobjid and a.attnum = d.refobjsubid "
                             "where d.classid = 'pg_catalog.pg_rewrite'::regclass "
                             "and d.refclassid = 'pg_catalog.pg_class'::regclass and ")
            + passwordColumn(QStringLiteral("a.attname"));
    // until they are known, every statement counts as touching a password
    Watch w(*this);
    QSqlQuery q(db());
    if (!q.exec(sql))
        return;
    while (q.next())
        m_secretTables.insert(q.value(0).toString().toLower());
    m_secretsKnown = !q.lastError().isValid();
}

void DbConnection::noteSecretTable(const QString& sql)
{
    static const QRegularExpression created(
        QStringLiteral("^\\s*create\\s+(?:temp\\w*\\s+)?(?:table|view)\\s+(?:if\\s+not\\s+exists\\s+)?\"?([^\\s(\"]+)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = created.match(sql);
    if (m.hasMatch() && SqlText::namesPasswordColumn(sql)) {
        const QString name = m.captured(1).toLower();
        m_secretTables.insert(name.mid(name.lastIndexOf(QLatin1Char('.')) + 1));
    }
}

bool DbConnection::endWatch()
{
    return m_watchdog && m_watchdog->disarm();
}

DbConnection::Watch::Watch(DbConnection& c)
    : m_conn(c)
{
    if (c.m_kind != DbKind::Postgres)
        return;
    PGconn* pg = pgHandle(c.db());
    if (!pg)
        return;
    if (!c.m_watchdog)
        c.m_watchdog = std::make_unique<AnswerWatchdog>();
    if (!c.m_probeParams) {
        // the probe reaches the same server as the same user, on a connection of its own
        auto params = std::make_shared<std::vector<std::pair<std::string, std::string>>>();
        auto add = [&params](const char* key, const char* value) {
            if (value && *value)
                params->emplace_back(key, value);
        };
        add("host", PQhost(pg));
        add("port", PQport(pg));
        add("dbname", PQdb(pg));
        add("user", PQuser(pg));
        add("password", PQpass(pg));
        params->emplace_back("connect_timeout", std::to_string(ProbeAnswerMs / 1000));
        params->emplace_back("application_name", "weylan-probe");
        c.m_probeParams = std::move(params);
    }
    std::shared_ptr<const std::vector<std::pair<std::string, std::string>>> params = c.m_probeParams;
    c.m_watchdog->arm(
        PQsocket(pg), std::chrono::milliseconds(SilenceBeforeProbeMs),
        [params](std::chrono::milliseconds budget, const std::atomic<bool>& stop) {
            return serverAnswers(*params, budget, stop);
        },
        std::chrono::milliseconds(ProbeAnswerMs));
}

DbConnection::Watch::~Watch()
{
    if (m_conn.endWatch())
        m_conn.m_broken = true;
}
