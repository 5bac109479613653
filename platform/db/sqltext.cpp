#include "platform/db/sqltext.h"

#include "platform/db/dberror.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

QString SqlText::quote(const QString& text)
{
    QString t = text;
    t.replace('\'', QStringLiteral("''"));
    return '\'' + t + '\'';
}

QString SqlText::identifier(const QString& name)
{
    QString n = name;
    n.replace('"', QStringLiteral("\"\""));
    return '"' + n + '"';
}

QString SqlText::likeEscape(const QString& text)
{
    QString t = text;
    t.replace('\\', QStringLiteral("\\\\"));
    t.replace('%', QStringLiteral("\\%"));
    t.replace('_', QStringLiteral("\\_"));
    return t;
}

QString SqlText::likeContains(const QString& text)
{
    return '%' + likeEscape(text) + '%';
}

QString SqlText::likeEscapeClause()
{
    return QStringLiteral(" escape '\\'");
}

bool SqlText::isNumber(const QString& text)
{
    static const QRegularExpression re(QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)$"));
    return re.match(text.trimmed()).hasMatch();
}

QString SqlText::limit(int n)
{
    return QStringLiteral(" limit ") + QString::number(n);
}

QString SqlText::castText(const QString& expr, DbKind)
{
    return QStringLiteral("cast(") + expr + QStringLiteral(" as text)");
}

QString SqlText::forUpdate(DbKind kind)
{
    return kind == DbKind::Postgres ? QStringLiteral(" for update") : QString();
}

QString SchemaScript::forDialect(const QString& script, DbKind kind)
{
    QString s = script;
    const bool pg = kind == DbKind::Postgres;
    s.replace(QStringLiteral("{AUTOID}"), pg ? QStringLiteral("serial primary key")
                                              : QStringLiteral("integer primary key autoincrement"));
    s.replace(QStringLiteral("{BLOB}"), pg ? QStringLiteral("bytea") : QStringLiteral("blob"));
    s.replace(QStringLiteral("{FLOAT}"), pg ? QStringLiteral("double precision") : QStringLiteral("real"));
    // Money keeps every decimal it is given (a unit price may have more than four).
    s.replace(QStringLiteral("{MONEY}"), QStringLiteral("numeric"));
    return s;
}

QStringList SchemaScript::statements(const QString& script, DbKind kind)
{
    QStringList out;
    QString stmt;
    auto flush = [&]() {
        const QString sql = stmt.trimmed();
        stmt.clear();
        if (!sql.isEmpty())
            out << sql;
    };
    for (QString line : forDialect(script, kind).split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.trimmed().startsWith(QLatin1String("--")))
            continue;
        stmt += line + '\n';
        if (line.trimmed().endsWith(';')) {
            stmt = stmt.trimmed();
            stmt.chop(1);
            flush();
        }
    }
    flush();
    return out;
}

void SchemaScript::exec(DbConnection& c, const QString& sql)
{
    QSqlQuery q(c.db());
    if (!q.exec(sql))
        throw ProviderError(q.lastError().text() + QStringLiteral("\n") + sql);
}

void SchemaScript::run(DbConnection& c, const QString& script)
{
    for (const QString& sql : statements(script, c.kind()))
        exec(c, sql);
}
