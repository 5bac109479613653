// Bringing an existing database to this release's schema.
#include "schema/schema.h"

#include "platform/db/dbconnection.h"
#include "platform/db/dberror.h"
#include "platform/db/sqltext.h"

#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <optional>

namespace {
using RE = QRegularExpression;

const RE& createTable()
{
    static const RE re(QStringLiteral("^create\\s+table\\s+([^\\s(]+)"), RE::CaseInsensitiveOption);
    return re;
}

const RE& createView()
{
    static const RE re(QStringLiteral("^create\\s+view\\s+(\\S+)"), RE::CaseInsensitiveOption);
    return re;
}

const RE& createIndex()
{
    static const RE re(QStringLiteral("^create\\s+(unique\\s+)?index\\s+(\\S+)\\s+on\\s+([^\\s(]+)"), RE::CaseInsensitiveOption);
    return re;
}

const RE& insertInto()
{
    static const RE re(QStringLiteral("^insert\\s+into\\s+([^\\s(]+)\\s*\\(([^)]*)\\)\\s*values\\s*\\((.*)\\)$"),
                       RE::CaseInsensitiveOption | RE::DotMatchesEverythingOption);
    return re;
}

// "update t set col='v' where … and coalesce(col,'')=''": a value the release brings for rows that
// have none. It never overwrites what a station has set, so running it again changes nothing.
const RE& fillEmpty()
{
    static const RE re(QStringLiteral("^update\\s+(\\S+)\\s+set\\s+(\\S+)\\s*=\\s*'[^']*'\\s+where\\s+.+\\s+and\\s+"
                                      "coalesce\\(\\s*\\2\\s*,\\s*''\\s*\\)\\s*=\\s*''$"),
                       RE::CaseInsensitiveOption | RE::DotMatchesEverythingOption);
    return re;
}

// "-- upgrade key: InforCode(Code)": the upgrade adds the table's seed rows whose key is missing.
QHash<QString, QStringList> upgradeKeys(const QString& script)
{
    static const RE re(QStringLiteral("^\\s*--\\s*upgrade key:\\s*([^\\s(]+)\\s*\\(([^)]*)\\)"),
                       RE::CaseInsensitiveOption | RE::MultilineOption);
    QHash<QString, QStringList> keys;
    for (auto it = re.globalMatch(script); it.hasNext();) {
        const auto m = it.next();
        QStringList cols;
        for (const QString& col : m.captured(2).split(QLatin1Char(',')))
            cols << col.trimmed();
        keys.insert(m.captured(1).toLower(), cols);
    }
    return keys;
}

// The literal values of a seed row: quoted texts, numbers and null. Nothing for anything else.
std::optional<QVariantList> literals(const QString& text)
{
    QVariantList out;
    qsizetype i = 0;
    const qsizetype n = text.size();
    auto skipBlanks = [&] {
        while (i < n && text[i].isSpace())
            ++i;
    };
    for (;;) {
        skipBlanks();
        if (i < n && text[i] == QLatin1Char('\'')) {
            QString v;
            for (++i;; ++i) {
                if (i >= n)
                    return std::nullopt;
                if (text[i] == QLatin1Char('\'')) {
                    if (i + 1 < n && text[i + 1] == QLatin1Char('\'')) {
                        v += QLatin1Char('\'');
                        ++i;
                        continue;
                    }
                    ++i;
                    break;
                }
                v += text[i];
            }
            out << v;
        } else {
            const qsizetype start = i;
            while (i < n && text[i] != QLatin1Char(','))
                ++i;
            const QString token = text.mid(start, i - start).trimmed();
            bool ok = false;
            if (token.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0)
                out << QVariant();
            else if (const qlonglong v = token.toLongLong(&ok); ok)
                out << v;
            else if (const double d = token.toDouble(&ok); ok)
                out << d;
            else
                return std::nullopt;
        }
        skipBlanks();
        if (i >= n)
            return out;
        if (text[i] != QLatin1Char(','))
            return std::nullopt;
        ++i;
    }
}

QSqlQuery prepared(DbConnection& c, const QString& sql, const QVariantList& params)
{
    QSqlQuery q(c.db());
    if (!q.prepare(sql))
        throw ProviderError(q.lastError().text() + QStringLiteral("\n") + sql);
    for (const QVariant& v : params)
        q.addBindValue(v);
    if (!q.exec())
        throw ProviderError(q.lastError().text() + QStringLiteral("\n") + sql);
    return q;
}

enum class Object { Table, View, Index };

bool exists(DbConnection& c, Object what, const QString& name)
{
    const bool pg = c.kind() == DbKind::Postgres;
    QString sql;
    switch (what) {
    case Object::Table:
        sql = pg ? QStringLiteral("select 1 from information_schema.tables where table_schema=current_schema() and lower(table_name)=lower(?)")
                 : QStringLiteral("select 1 from sqlite_master where type='table' and lower(name)=lower(?)");
        break;
    case Object::View:
        sql = pg ? QStringLiteral("select 1 from information_schema.views where table_schema=current_schema() and lower(table_name)=lower(?)")
                 : QStringLiteral("select 1 from sqlite_master where type='view' and lower(name)=lower(?)");
        break;
    case Object::Index:
        sql = pg ? QStringLiteral("select 1 from pg_indexes where schemaname=current_schema() and lower(indexname)=lower(?)")
                 : QStringLiteral("select 1 from sqlite_master where type='index' and lower(name)=lower(?)");
        break;
    }
    return prepared(c, sql, {name}).next();
}

// Whether a row with the seed row's key values is there.
bool seedRowExists(DbConnection& c, const QString& table, const QString& columns, const QString& values,
                   const QStringList& key, const QString& sql)
{
    QStringList cols;
    for (const QString& col : columns.split(QLatin1Char(',')))
        cols << col.trimmed().toLower();
    const std::optional<QVariantList> vals = literals(values);
    if (!vals || vals->size() != cols.size())
        throw ProviderError(QStringLiteral("seed row whose values cannot be compared:\n") + sql);
    QStringList where;
    QVariantList params;
    for (const QString& k : key) {
        const qsizetype at = cols.indexOf(k.toLower());
        if (at < 0)
            throw ProviderError(QStringLiteral("seed row without its key column ") + k + QStringLiteral(":\n") + sql);
        if (vals->at(at).isNull()) {
            where << k + QStringLiteral(" is null");
        } else {
            where << k + QStringLiteral("=?");
            params << vals->at(at);
        }
    }
    return prepared(c, QStringLiteral("select 1 from ") + table + QStringLiteral(" where ") + where.join(QStringLiteral(" and ")), params)
        .next();
}

QStringList upgrade(DbConnection& c, const QString& script)
{
    const QHash<QString, QStringList> keys = upgradeKeys(script);
    QStringList added;
    QSet<QString> newTables;
    QMap<QString, int> seeded;
    QMap<QString, int> filled;
    Transaction t(c);
    for (const QString& sql : SchemaScript::statements(script, c.kind())) {
        if (const auto m = createTable().match(sql); m.hasMatch()) {
            if (!exists(c, Object::Table, m.captured(1))) {
                SchemaScript::exec(c, sql);
                newTables.insert(m.captured(1).toLower());
                added << QStringLiteral("table ") + m.captured(1);
            }
        } else if (const auto m = createView().match(sql); m.hasMatch()) {
            if (!exists(c, Object::View, m.captured(1))) {
                SchemaScript::exec(c, sql);
                added << QStringLiteral("view ") + m.captured(1);
            }
        } else if (const auto m = createIndex().match(sql); m.hasMatch()) {
            if (!exists(c, Object::Index, m.captured(2))) {
                SchemaScript::exec(c, sql);
                added << QStringLiteral("index ") + m.captured(2);
            }
        } else if (const auto m = insertInto().match(sql); m.hasMatch()) {
            const QString table = m.captured(1);
            const bool fresh = newTables.contains(table.toLower());
            const auto key = keys.constFind(table.toLower());
            if (fresh || (key != keys.constEnd() && !seedRowExists(c, table, m.captured(2), m.captured(3), *key, sql))) {
                SchemaScript::exec(c, sql);
                ++seeded[table];
            }
        } else if (const auto m = fillEmpty().match(sql); m.hasMatch()) {
            if (const int rows = prepared(c, sql, {}).numRowsAffected(); rows > 0)
                filled[m.captured(1) + QLatin1Char('.') + m.captured(2)] += rows;
        } else {
            throw ProviderError(QStringLiteral("the upgrade does not know this kind of statement:\n") + sql);
        }
    }
    t.commit();
    for (auto it = seeded.constBegin(); it != seeded.constEnd(); ++it)
        added << QStringLiteral("%1 seed row(s) of %2").arg(it.value()).arg(it.key());
    for (auto it = filled.constBegin(); it != filled.constEnd(); ++it)
        added << QStringLiteral("%1 value(s) to empty %2").arg(it.value()).arg(it.key());
    return added;
}
}

QStringList Schema::upgradeMain(DbConnection& c)
{
    return upgrade(c, mainScript());
}

QStringList Schema::missingMainTables(DbConnection& c)
{
    QStringList missing;
    for (const QString& sql : SchemaScript::statements(mainScript(), c.kind()))
        if (const auto m = createTable().match(sql); m.hasMatch() && !exists(c, Object::Table, m.captured(1)))
            missing << m.captured(1);
    return missing;
}

QStringList Schema::upgradeHandoff(DbConnection& c)
{
    return upgrade(c, handoffScript());
}
