#include "platform/db/dataset.h"
#include "platform/db/recenttexts.h"

#include "platform/base/numtext.h"
#include "platform/db/dbconnection.h"
#include "platform/db/dberror.h"
#include "platform/db/sqltext.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <memory>
#include <optional>

QString Field::asString() const
{
    if (m_value.isNull())
        return {};
    switch (m_value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return NumText::shortest(m_value.toDouble());
    default:
        return m_value.toString();
    }
}

double Field::asFloat() const
{
    if (m_value.isNull())
        return 0.0;
    bool ok = false;
    double d = m_value.toDouble(&ok);
    if (!ok) {
        const QString s = m_value.toString().trimmed();
        if (s.isEmpty())
            return 0.0;
        d = s.toDouble(&ok);
        if (!ok)
            throw DatasetError(QStringLiteral("“%1”不是有效的数字").arg(s));
    }
    return d;
}

qlonglong Field::asInteger() const
{
    if (m_value.isNull())
        return 0;
    // the kinds a database gives for an integer column, taken as they are
    switch (m_value.typeId()) {
    case QMetaType::Int: return *static_cast<const int*>(m_value.constData());
    case QMetaType::LongLong: return *static_cast<const qlonglong*>(m_value.constData());
    // (a server's bigint as the driver reads it: unsigned unless negative)
    case QMetaType::ULongLong: return qlonglong(*static_cast<const qulonglong*>(m_value.constData()));
    default: break;
    }
    bool ok = false;
    qlonglong v = m_value.toLongLong(&ok);
    if (!ok) {
        const QString s = m_value.toString().trimmed();
        v = s.toLongLong(&ok);
        if (!ok) {
            double d = s.toDouble(&ok);
            if (!ok)
                throw DatasetError(QStringLiteral("“%1”不是有效的整数").arg(s));
            v = qlonglong(d);
        }
    }
    return v;
}

Dataset::Dataset(DbConnection* connection, const QString& name)
    : m_connection(connection), m_name(name)
{
}

void Dataset::setSql(const QString& sql)
{
    m_sql = sql;
    clearParams();
}

void Dataset::clearParams()
{
    m_positional.clear();
    m_named.clear();
}

void Dataset::addParam(const QVariant& value)
{
    m_positional.append(value);
}

void Dataset::setParam(const QString& name, const QVariant& value)
{
    const QString key = name.startsWith(':') ? name : ':' + name;
    for (auto& p : m_named) {
        if (p.first == key) {
            p.second = value;
            return;
        }
    }
    m_named.append({key, value});
}

void Dataset::setParams(const QVariantList& values)
{
    m_positional = values;
}

void Dataset::close()
{
    m_active = false;
    m_fields.clear();
    m_rows.clear();
    m_cur = 0;
}

void Dataset::adopt(Dataset& from)
{
    close();
    m_sql = from.m_sql;
    m_positional = from.m_positional;
    m_named = from.m_named;
    m_fields = std::move(from.m_fields);
    m_rows = std::move(from.m_rows);
    m_active = from.m_active;
    m_cur = 0;
    from.close();
}

QVector<QVector<QVariant>> Dataset::takeRows()
{
    QVector<QVector<QVariant>> rows = std::move(m_rows);
    close();
    return rows;
}

namespace {
// Whether `sql` may hold a placeholder ("?", or ":" before a name) outside its quoted texts.
bool hasPlaceholder(const QString& sql)
{
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // to the closing quote (a doubled quote closes and opens again)
            for (++i; i < sql.size() && sql[i] != c; ++i) {
            }
            continue;
        }
        if (c == QLatin1Char('?'))
            return true;
        if (c == QLatin1Char(':') && i + 1 < sql.size() && (sql[i + 1].isLetterOrNumber() || sql[i + 1] == QLatin1Char('_')
                                                            || sql[i + 1] == QLatin1Char(':')))
            return true;
    }
    return false;
}
}

void Dataset::runStatement(bool select)
{
    close();
    const DbOperation op = DbError::operationOf(m_sql);
    if (!m_connection || !m_connection->configured())
        throw DatasetError(m_name + QStringLiteral(": 数据库连接未打开"), op, DbFailure::NotOpen);
    if (std::all_of(m_sql.cbegin(), m_sql.cend(), [](QChar ch) { return ch.isSpace(); }))
        throw DatasetError(m_name + QStringLiteral(": 没有SQL语句"), op);
    // A statement that may write is checked against the open file first.
    m_connection->ready(op);
    checkValues(*m_connection, op, m_sql, m_positional, m_named);
    m_connection->lockWaitFor(op);
    // A statement run once with no values and no placeholder is sent as it is: on a server one
    // round trip instead of three (prepare, run, drop).
    const bool direct = !m_keepPrepared && m_positional.isEmpty() && m_named.isEmpty() && !hasPlaceholder(m_sql);
    // The watch outlives the query: ending a query talks to the server too.
    DbConnection::Watch watch(*m_connection);
    if (m_keepPrepared && m_named.isEmpty()) {
        DbConnection::KeptRows r;
        if (m_connection->runKeptByLibrary(m_sql, m_positional, op, &r)) {
            if (!select) {
                m_lastAffected = r.affected;
                return;
            }
            if (!r.hasRows)
                throw DatasetError(m_name + QStringLiteral(": 语句没有返回结果集"), op);
            m_fields = std::move(r.fields);
            m_rows = std::move(r.rows);
            m_active = true;
            m_cur = 0;
            return;
        }
    }
    std::optional<QSqlQuery> own;
    if (!m_keepPrepared) {
        own.emplace(m_connection->db());
        own->setForwardOnly(true);
        if (!direct && !own->prepare(m_sql))
            m_connection->fail(own->lastError(), op, m_sql);
    }
    QSqlQuery& q = own ? *own : m_connection->keptStatement(m_sql, op);
    // a kept statement is reset however this ends, so it holds no lock or cursor between runs
    const std::unique_ptr<QSqlQuery, void (*)(QSqlQuery*)> reset(own ? nullptr : &q, [](QSqlQuery* k) { k->finish(); });
    for (int i = 0; i < m_positional.size(); ++i)
        q.bindValue(i, m_positional[i]);
    for (const auto& p : m_named)
        q.bindValue(p.first, p.second);
    if (!(direct ? q.exec(m_sql) : q.exec()))
        m_connection->fail(q.lastError(), op, m_sql);
    if (select) {
        if (!q.isSelect())
            throw DatasetError(m_name + QStringLiteral(": 语句没有返回结果集"), op);
        const QSqlRecord rec = q.record();
        QStringList fields;
        QVector<QVector<QVariant>> rows;
        for (int i = 0; i < rec.count(); ++i)
            fields.append(rec.fieldName(i));
        while (q.next()) {
            QVector<QVariant> row;
            row.reserve(rec.count());
            for (int i = 0; i < rec.count(); ++i)
                row.append(q.value(i));
            rows.append(std::move(row));
        }
        if (q.lastError().isValid())
            m_connection->fail(q.lastError(), op, m_sql);
        m_fields = std::move(fields);
        m_rows = std::move(rows);
        m_active = true;
        m_cur = 0;
    } else {
        m_lastAffected = q.numRowsAffected();
    }
}

namespace {
// The first character of `text` no database takes in a text value (PostgreSQL ends a text at a
// NUL; half of a surrogate pair has no UTF-8 form and would be stored as something else): its
// position (from 1, in characters) and what it is; 0 when there is none.
std::pair<qsizetype, QString> refusedCharacter(const QString& text)
{
    // nearly every text has neither: looked for in one quick pass first
    const char16_t* const units = reinterpret_cast<const char16_t*>(text.constData());
    bool suspect = false;
    for (qsizetype i = 0; i < text.size(); ++i)
        suspect |= units[i] == 0 || (units[i] & 0xF800) == 0xD800;
    if (!suspect)
        return {0, QString()};
    qsizetype position = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        ++position;
        const QChar ch = text[i];
        if (ch.unicode() == 0)
            return {position, QStringLiteral("空字符（NUL，代码 0）")};
        if (ch.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ++i;
            continue;
        }
        if (ch.isSurrogate())
            return {position, QStringLiteral("不成对的代理码（U+%1）").arg(ch.unicode(), 4, 16, QLatin1Char('0')).toUpper()};
    }
    return {0, QString()};
}

QString notDone(DbOperation op)
{
    switch (op) {
    case DbOperation::Read: return QStringLiteral("未查询。");
    case DbOperation::Save: return QStringLiteral("未保存。");
    case DbOperation::Delete: return QStringLiteral("未删除。");
    default: return QStringLiteral("未执行。");
    }
}
}

void Dataset::checkValues(DbConnection& c, DbOperation op, const QString& sql, const QVariantList& positional,
                          const QVector<QPair<QString, QVariant>>& named)
{
    // `label` names the value in the refusal: asked for only then
    auto refuse = [op](const QString& text, const QString& field, const auto& label) {
        const auto [position, what] = refusedCharacter(text);
        if (position > 0)
            throw DatasetError(QStringLiteral("%1中有数据库不能接受的字符：%2，在第 %3 个字符处，")
                                   .arg(label(), what)
                                   .arg(position)
                                   + notDone(op),
                               op, DbFailure::Refused, QString(), field);
    };
    // the statement's own text, unless it is one of the texts that passed lately (the same few
    // statements run save after save, row after row)
    thread_local RecentTexts<bool> passed;
    if (!passed.find(sql)) {
        refuse(sql, QString(), [] { return QStringLiteral("语句"); });
        passed.add(sql, true);
    }
    for (int i = 0; i < positional.size(); ++i) {
        const QString* const text = DbConnection::boundText(positional[i]);
        if (!text || refusedCharacter(*text).first == 0)
            continue;
        const QString column = SqlText::boundColumns(sql).value(i);
        refuse(*text, column, [&] {
            return column.isEmpty() ? QStringLiteral("第 %1 个值").arg(i + 1) : QStringLiteral("“%1”").arg(column);
        });
    }
    for (const auto& p : named) {
        const QString* const text = DbConnection::boundText(p.second);
        if (!text)
            continue;
        const QString name = p.first.startsWith(QLatin1Char(':')) ? p.first.mid(1) : p.first;
        refuse(*text, name, [&] { return QStringLiteral("“%1”").arg(name); });
    }
    // A text longer than its column is refused before the statement, naming the column.
    if (op == DbOperation::Save)
        c.checkWidths(sql, positional);
}

void Dataset::open()
{
    runStatement(true);
}

int Dataset::execSql()
{
    m_lastAffected = 0;
    runStatement(false);
    return m_lastAffected;
}

void Dataset::requireActive() const
{
    if (!m_active)
        throw DatasetError(m_name + QStringLiteral(": Cannot perform this operation on a closed dataset"));
}

int Dataset::recordCount() const
{
    return m_active ? int(m_rows.size()) : 0;
}

bool Dataset::eof() const
{
    return !m_active || m_rows.isEmpty() || m_cur >= m_rows.size();
}

bool Dataset::bof() const
{
    return !m_active || m_rows.isEmpty() || m_cur <= 0;
}

void Dataset::first()
{
    requireActive();
    m_cur = 0;
}

void Dataset::next()
{
    requireActive();
    if (m_cur < m_rows.size())
        ++m_cur;
}

void Dataset::prior()
{
    requireActive();
    if (m_cur > 0)
        --m_cur;
}

void Dataset::last()
{
    requireActive();
    m_cur = m_rows.isEmpty() ? 0 : int(m_rows.size()) - 1;
}

void Dataset::moveTo(int row)
{
    requireActive();
    m_cur = qBound(0, row, int(m_rows.size()));
}

int Dataset::fieldIndex(const QString& name) const
{
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

Field Dataset::fieldByName(const QString& name) const
{
    requireActive();
    const int idx = fieldIndex(name);
    if (idx < 0)
        throw DatasetError(m_name + QStringLiteral(": Field '") + name + QStringLiteral("' not found"));
    return field(idx);
}

Field Dataset::field(int index) const
{
    requireActive();
    if (index < 0 || index >= m_fields.size())
        throw DatasetError(m_name + QStringLiteral(": Field index out of range"));
    if (m_cur < 0 || m_cur >= m_rows.size())
        return Field(m_fields[index], QVariant());
    return Field(m_fields[index], m_rows[m_cur][index]);
}

QVariant Dataset::value(int row, int column) const
{
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_fields.size())
        return {};
    return m_rows[row][column];
}
