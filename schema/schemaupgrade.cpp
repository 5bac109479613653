// Bringing an existing database to this release's schema.
#include "schema/schema.h"

#include "platform/db/dataset.h"
#include "platform/db/dbconnection.h"
#include "platform/db/dberror.h"
#include "platform/db/sqltext.h"

#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <optional>

namespace {
using RE = QRegularExpression;

// The statement patterns each anchor at the start of a statement and capture the object name up to
// a blank or "(": "create table Orders(" gives "Orders". Each static QRegularExpression is built
// once and shared.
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
    // Capture 2 is the index name and capture 3 its table; an optional unique is allowed.
    static const RE re(QStringLiteral("^create\\s+(unique\\s+)?index\\s+(\\S+)\\s+on\\s+([^\\s(]+)"), RE::CaseInsensitiveOption);
    return re;
}

const RE& createFunction()
{
    static const RE re(QStringLiteral("^create\\s+function\\s+([^\\s(]+)"), RE::CaseInsensitiveOption);
    return re;
}

const RE& insertInto()
{
    // Captures the table, the column list, and everything between the first "(" after values and
    // the last ")" of the statement. DotMatchesEverything lets the values span lines.
    static const RE re(QStringLiteral("^insert\\s+into\\s+([^\\s(]+)\\s*\\(([^)]*)\\)\\s*values\\s*\\((.*)\\)$"),
                       RE::CaseInsensitiveOption | RE::DotMatchesEverythingOption);
    return re;
}

// The tables a marker comment names with their columns: "-- upgrade key: InforCode(Code)" (the
// upgrade adds the table's seed rows whose key is missing) and "-- upgrade fills: dict_sz(zwm)"
// (a seed row whose key is there gives these columns its value where the station's row has none,
// null or blank; a value the station set is never changed).
QHash<QString, QStringList> markedColumns(const QString& script, const QString& marker)
{
    // Multiline lets ^ match at each line, so markers anywhere in the script are found. Table
    // names are stored in lower case, and a table marked twice keeps its last list.
    const RE re(QStringLiteral("^\\s*--\\s*upgrade ") + marker + QStringLiteral(":\\s*([^\\s(]+)\\s*\\(([^)]*)\\)"),
                RE::CaseInsensitiveOption | RE::MultilineOption);
    QHash<QString, QStringList> marked;
    for (auto it = re.globalMatch(script); it.hasNext();) {
        const auto m = it.next();
        QStringList cols;
        for (const QString& col : m.captured(2).split(QLatin1Char(',')))
            cols << col.trimmed();
        marked.insert(m.captured(1).toLower(), cols);
    }
    return marked;
}

// The literal values of a seed row: quoted texts, numbers and null. Nothing for anything else.
std::optional<QVariantList> literals(const QString& text)
{
    // Walks the text once with i. A value is either a quoted text up to its closing quote, with ''
    // read as one quote, or a token up to the next comma, tried as null, then an integer, then a
    // double. Example: 'O''Brien', 12, null, 1.5 gives O'Brien, 12, null and 1.5.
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
            // Any other token, such as a function call or the empty token of a trailing comma,
            // makes the whole row unreadable.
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
        // After a value only a comma or the end may follow: "'a' b" gives nothing.
        if (text[i] != QLatin1Char(','))
            return std::nullopt;
        ++i;
    }
}

// Runs a statement with bound values like any statement of the programs (under the watch, its
// values checked, a refusal without the values of a password); a refusal names the statement.
// Whether a row came back (select), or the number of rows changed.
int run(DbConnection& c, const QString& sql, const QVariantList& params, bool select)
{
    Dataset d(&c, QStringLiteral("upgrade"));
    d.setSql(sql);
    d.setParams(params);
    try {
        if (!select)
            return d.execSql();
        d.open();
        return d.isEmpty() ? 0 : 1;
    } catch (const ProviderError& e) {
        // The error is rethrown with the statement text appended, keeping its operation, failure
        // and target.
        throw ProviderError(e.message() + QStringLiteral("\n") + sql, e.operation(), e.failure(), e.target());
    }
}

enum class Object { Table, View, Index, Function };

bool exists(DbConnection& c, Object what, const QString& name)
{
    // Names are compared with lower() on both sides, so case does not matter. For PostgreSQL the
    // lookup is in the current schema; for anything else it is in sqlite_master.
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
    case Object::Function: // a server's only
        sql = QStringLiteral("select 1 from pg_proc p join pg_namespace n on n.oid=p.pronamespace "
                             "where n.nspname=current_schema() and lower(p.proname)=lower(?)");
        break;
    }
    return run(c, sql, {name}, true) > 0;
}

// A seed row: its columns (lower case) and values.
struct SeedRow {
    QStringList cols;
    QVariantList vals;
};

SeedRow seedRow(const QString& columns, const QString& values, const QString& sql)
{
    SeedRow row;
    // Column names are lower-cased for lookups by the key and fill columns. A row whose values are
    // not all plain literals, or whose value count differs from its column count, stops the
    // upgrade with an error.
    for (const QString& col : columns.split(QLatin1Char(',')))
        row.cols << col.trimmed().toLower();
    const std::optional<QVariantList> vals = literals(values);
    if (!vals || vals->size() != row.cols.size())
        throw ProviderError(QStringLiteral("seed row whose values cannot be compared:\n") + sql);
    row.vals = *vals;
    return row;
}

// The condition naming the station's row with the seed row's key values.
QString keyCondition(const SeedRow& row, const QStringList& key, const QString& sql, QVariantList& params)
{
    QStringList where;
    for (const QString& k : key) {
        // Key columns are looked up in lower case; a seed row lacking one stops the upgrade.
        const qsizetype at = row.cols.indexOf(k.toLower());
        if (at < 0)
            throw ProviderError(QStringLiteral("seed row without its key column ") + k + QStringLiteral(":\n") + sql);
        // A null key value needs "is null", because =? with a null matches no row. Example: key
        // (Code) with Code 'A1' gives Code=? and appends 'A1' to params.
        if (row.vals.at(at).isNull()) {
            where << k + QStringLiteral(" is null");
        } else {
            where << k + QStringLiteral("=?");
            // Values are appended after whatever the caller already put in params, in key order,
            // to match the ? marks in order.
            params << row.vals.at(at);
        }
    }
    return where.join(QStringLiteral(" and "));
}

// Whether a row with the seed row's key values is there.
bool seedRowExists(DbConnection& c, const QString& table, const SeedRow& row, const QStringList& key, const QString& sql)
{
    QVariantList params;
    const QString where = keyCondition(row, key, sql, params);
    return run(c, QStringLiteral("select 1 from ") + table + QStringLiteral(" where ") + where, params, true) > 0;
}

// Gives the station's row of a seed row the seed's values of `fill` where it has none; the
// number of values filled.
int fillBlanks(DbConnection& c, const QString& table, const SeedRow& row, const QStringList& key, const QStringList& fill,
               const QString& sql)
{
    int filled = 0;
    for (const QString& col : fill) {
        const qsizetype at = row.cols.indexOf(col.toLower());
        // A seed value that is absent, null or blank has nothing to give, so the column is
        // skipped.
        if (at < 0 || row.vals.at(at).isNull() || row.vals.at(at).toString().trimmed().isEmpty())
            continue;
        // The fill value goes first to match "set col=?"; keyCondition then adds the key values
        // for the where clause.
        QVariantList params{row.vals.at(at)};
        const QString where = keyCondition(row, key, sql, params);
        // The update touches the column only when it is null or blank after trim, so a value the
        // station set is never changed. A negative count from execSql is taken as 0.
        filled += std::max(0, run(c, QStringLiteral("update ") + table + QStringLiteral(" set ") + col + QStringLiteral("=? where ")
                                          + where + QStringLiteral(" and (") + col + QStringLiteral(" is null or trim(") + col
                                          + QStringLiteral(")='')"),
                                      params, false));
    }
    return filled;
}

QStringList upgrade(DbConnection& c, const QString& script)
{
    // Markers are read from the whole script text, before it is split into statements.
    const QHash<QString, QStringList> keys = markedColumns(script, QStringLiteral("key"));
    const QHash<QString, QStringList> fills = markedColumns(script, QStringLiteral("fills"));
    QStringList added;
    QSet<QString> newTables;
    QMap<QString, int> seeded, filled;
    // All statements run in this one transaction, committed only after the last. Any throw leaves
    // it uncommitted, and no report is returned.
    Transaction t(c);
    // Statements are taken in script order. Each table, view, index or function is created only
    // when exists finds no object of that name.
    for (const QString& sql : SchemaScript::statements(script, c.kind())) {
        if (const auto m = createTable().match(sql); m.hasMatch()) {
            if (!exists(c, Object::Table, m.captured(1))) {
                SchemaScript::exec(c, sql);
                // Tables created in this run are remembered in lower case, so all their seed rows
                // go in without a key check.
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
        } else if (const auto m = createFunction().match(sql); m.hasMatch()) {
            if (!exists(c, Object::Function, m.captured(1))) {
                SchemaScript::exec(c, sql);
                added << QStringLiteral("function ") + m.captured(1);
            }
        } else if (const auto m = insertInto().match(sql); m.hasMatch()) {
            const QString table = m.captured(1);
            const bool fresh = newTables.contains(table.toLower());
            const auto key = keys.constFind(table.toLower());
            // Seed rows for a table created now are inserted as they are. For an older table, only
            // a keyed table's missing rows are inserted; an insert into an unmarked older table is
            // skipped.
            if (fresh) {
                SchemaScript::exec(c, sql);
                ++seeded[table];
            } else if (key != keys.constEnd()) {
                const SeedRow row = seedRow(m.captured(2), m.captured(3), sql);
                if (!seedRowExists(c, table, row, *key, sql)) {
                    SchemaScript::exec(c, sql);
                    ++seeded[table];
                } else if (const auto fill = fills.constFind(table.toLower()); fill != fills.constEnd()) {
                    if (const int n = fillBlanks(c, table, row, *key, *fill, sql))
                        filled[table] += n;
                }
            }
        } else {
            // Every statement must be one of the five handled kinds; anything else aborts the
            // upgrade before the commit.
            throw ProviderError(QStringLiteral("the upgrade does not know this kind of statement:\n") + sql);
        }
    }
    t.commit();
    // seeded and filled are QMaps, so their report lines come sorted by table name, after the
    // created objects in script order, e.g. "3 seed row(s) of InforCode".
    for (auto it = seeded.constBegin(); it != seeded.constEnd(); ++it)
        added << QStringLiteral("%1 seed row(s) of %2").arg(it.value()).arg(it.key());
    for (auto it = filled.constBegin(); it != filled.constEnd(); ++it)
        added << QStringLiteral("filled %1 blank value(s) of %2").arg(it.value()).arg(it.key());
    return added;
}
}

QStringList Schema::upgradeMain(DbConnection& c)
{
    return upgrade(c, mainScript());
}

// Only reads: it checks each create table statement of the main script and changes nothing.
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
