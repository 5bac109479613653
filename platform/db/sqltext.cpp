/*
 * Builds and reads SQL text. Helpers quote values and names, escape LIKE patterns and write the
 * pieces that differ by dialect. A tokenizer cuts a statement into words, quoted values and signs;
 * from these, boundColumns names the column behind each ? placeholder, and writtenColumns says
 * which placeholders an insert or update writes, both remembered per thread by statement text. The
 * password helpers spot statements that name a password-like column, so their literals can be
 * masked in error text. SchemaScript fits a script to a dialect, splits it into statements and
 * runs them in order.
 */
#include "platform/db/sqltext.h"

#include "platform/db/dberror.h"

#include <QHash>
#include <QPair>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

QString SqlText::quote(const QString& text)
{
    QString t = text;
    // Each single quote is doubled: it's becomes 'it''s'.
    t.replace('\'', QStringLiteral("''"));
    return '\'' + t + '\'';
}

QString SqlText::identifier(const QString& name)
{
    QString n = name;
    // A"b becomes "A""b".
    n.replace('"', QStringLiteral("\"\""));
    return '"' + n + '"';
}

QString SqlText::likeEscape(const QString& text)
{
    QString t = text;
    // Backslashes are escaped first, so those added for % and _ are not doubled again: 50%_a\b
    // becomes 50\%\_a\\b, to be used with likeEscapeClause.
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
    // After trimming, " +3 ", "1." and ".5" match, while "1e3" and "." do not.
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
    // SQLite gets no row-lock clause.
    return kind == DbKind::Postgres ? QStringLiteral(" for update") : QString();
}

namespace {
// The statement cut into words, quoted texts and single signs; quoted texts and comments are
// not words (a `?` inside them is no placeholder).
QStringList tokens(const QString& sql)
{
    QStringList out;
    int i = 0;
    const int n = int(sql.size());
    while (i < n) {
        const QChar c = sql[i];
        if (c.isSpace()) {
            ++i;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // The scan stops at a quote that is not followed by another; a doubled quote is
            // stepped over as a pair. An unclosed quote runs to the end of the text.
            int j = i + 1;
            while (j < n && !(sql[j] == c && (j + 1 >= n || sql[j + 1] != c)))
                j += sql[j] == c ? 2 : 1;
            // a quoted name stays a name; a quoted text is a value
            out << (c == QLatin1Char('"') ? sql.mid(i + 1, j - i - 1) : QStringLiteral("'"));
            // 'it''s' gives the token ', and "a b" gives a b, with inner doubled quotes kept as
            // written.
            i = j + 1;
        } else if (c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('.')) {
            // The dot belongs to words, so t.id stays one token.
            int j = i;
            while (j < n && (sql[j].isLetterOrNumber() || sql[j] == QLatin1Char('_') || sql[j] == QLatin1Char('.')))
                ++j;
            out << sql.mid(i, j - i);
            i = j;
        } else if ((c == QLatin1Char('<') || c == QLatin1Char('>') || c == QLatin1Char('!')) && i + 1 < n
                   && (sql[i + 1] == QLatin1Char('=') || sql[i + 1] == QLatin1Char('>'))) {
            // <=, >= and <> come as single tokens, so isComparison sees them whole.
            out << sql.mid(i, 2);
            i += 2;
        } else {
            out << QString(c);
            ++i;
        }
    }
    return out;
}

bool isComparison(const QString& t)
{
    static const QStringList ops{QStringLiteral("="), QStringLiteral("<>"), QStringLiteral("!="), QStringLiteral("<"),
                                 QStringLiteral(">"), QStringLiteral("<="), QStringLiteral(">="), QStringLiteral("like")};
    return ops.contains(t.toLower());
}

bool isName(const QString& t)
{
    return !t.isEmpty() && (t[0].isLetter() || t[0] == QLatin1Char('_'));
}
}

namespace {
// What a statement's text tells, remembered per text: the same statements run again and again
// (a save's, an importer's), some long. Per thread; forgotten wholesale when many texts were seen.
template <typename V>
class TextMemo {
public:
    // Strings are compared by pointer and length, not text: m_lastText holds the string, so its
    // data cannot be freed and reused for another. At 512 known texts, all of them are forgotten
    // at once. The reference returned stays valid until the next get on this thread.
    template <typename F>
    const V& get(const QString& sql, F&& make)
    {
        // the same text as last time (the same statement row after row): no look-up by its text
        if (!m_lastText.isNull() && sql.size() == m_lastText.size() && sql.constData() == m_lastText.constData())
            return m_last;
        auto it = m_known.constFind(sql);
        if (it == m_known.cend()) {
            if (m_known.size() >= 512)
                m_known.clear();
            it = m_known.insert(sql, make());
        }
        m_lastText = sql;
        m_last = *it;
        return m_last;
    }

private:
    QHash<QString, V> m_known;
    QString m_lastText;
    V m_last;
};

QStringList boundColumnsOf(const QString& sql);
QPair<QString, QStringList> writtenColumnsOf(const QString& sql);
}

QStringList SqlText::boundColumns(const QString& sql)
{
    thread_local TextMemo<QStringList> memo;
    return memo.get(sql, [&] { return boundColumnsOf(sql); });
}

QStringList SqlText::writtenColumns(const QString& sql, QString* table)
{
    thread_local TextMemo<QPair<QString, QStringList>> memo;
    // table must not be null.
    const QPair<QString, QStringList>& w = memo.get(sql, [&] { return writtenColumnsOf(sql); });
    *table = w.first;
    return w.second;
}

namespace {
QStringList boundColumnsOf(const QString& sql)
{
    const QStringList t = tokens(sql);
    QStringList out;
    // the column list of an insert, and where its values list begins
    QStringList insertColumns;
    int valuesAt = -1;
    // Only the first insert is read: its names between the next ( and ), then where values stands.
    for (int i = 0; i + 1 < t.size(); ++i) {
        if (t[i].compare(QLatin1String("insert"), Qt::CaseInsensitive) != 0)
            continue;
        int j = i + 1;
        while (j < t.size() && t[j] != QLatin1String("("))
            ++j;
        for (++j; j < t.size() && t[j] != QLatin1String(")"); ++j)
            if (t[j] != QLatin1String(","))
                insertColumns << t[j];
        for (; j < t.size(); ++j)
            if (t[j].compare(QLatin1String("values"), Qt::CaseInsensitive) == 0) {
                valuesAt = j;
                break;
            }
        break;
    }
    int valueIndex = 0; // position in the values list: counted by its commas at depth 1
    int depth = 0;
    for (int i = 0; i < t.size(); ++i) {
        // Depth counts brackets after values, so a comma inside a function call within a value
        // does not move valueIndex.
        if (valuesAt >= 0 && i > valuesAt) {
            if (t[i] == QLatin1String("("))
                ++depth;
            else if (t[i] == QLatin1String(")"))
                --depth;
            else if (t[i] == QLatin1String(",") && depth == 1)
                ++valueIndex;
        }
        if (t[i] != QLatin1String("?"))
            continue;
        QString column;
        // A name before a comparison comes first: where t.id = ? gives id. Otherwise an insert
        // value at depth 1 takes the column at its position, so insert into t (a, b) values (?, ?)
        // gives a, b. No match gives an empty entry, keeping one entry per placeholder.
        if (i >= 2 && isComparison(t[i - 1]) && isName(t[i - 2]))
            column = t[i - 2];
        else if (valuesAt >= 0 && i > valuesAt && depth == 1 && valueIndex < insertColumns.size())
            column = insertColumns[valueIndex];
        const int dot = column.lastIndexOf(QLatin1Char('.'));
        out << (dot >= 0 ? column.mid(dot + 1) : column);
    }
    return out;
}

QPair<QString, QStringList> writtenColumnsOf(const QString& sql)
{
    QString name;
    QString* table = &name;
    // name is filled through table.
    const QStringList t = tokens(sql);
    if (t.isEmpty())
        return {};
    const QString verb = t[0].toLower();
    QStringList out;
    if (verb == QLatin1String("insert")) {
        if (t.size() < 3 || t[1].compare(QLatin1String("into"), Qt::CaseInsensitive) != 0)
            return {};
        *table = t[2];
        const QStringList bound = boundColumnsOf(sql);
        // an insert's values are all written; one compared in a sub-select is not
        for (const QString& c : bound)
            out << c;
        // i counts placeholders over the same tokens boundColumnsOf counted, so out[i] belongs to
        // this one. A value compared, as in a sub-select, is cleared.
        int i = 0;
        for (int k = 0; k < t.size(); ++k)
            if (t[k] == QLatin1String("?")) {
                if (k >= 1 && isComparison(t[k - 1]))
                    out[i].clear();
                ++i;
            }
        return {name, out};
    }
    if (verb == QLatin1String("update")) {
        if (t.size() < 2)
            return {};
        *table = t[1];
        bool inWhere = false;
        for (int k = 0; k < t.size(); ++k) {
            if (t[k].compare(QLatin1String("where"), Qt::CaseInsensitive) == 0)
                inWhere = true;
            if (t[k] != QLatin1String("?"))
                continue;
            // Only name = ? before where is written: update t set a = ?, b = ? where id = ? gives
            // a, b and an empty entry, with table t.
            const bool assigned = !inWhere && k >= 2 && t[k - 1] == QLatin1String("=") && isName(t[k - 2]);
            QString c = assigned ? t[k - 2] : QString();
            const int dot = c.lastIndexOf(QLatin1Char('.'));
            out << (dot >= 0 ? c.mid(dot + 1) : c);
        }
        return {name, out};
    }
    return {};
}
}

QStringList SqlText::passwordMarks()
{
    return {QStringLiteral("pwd"), QStringLiteral("password"), QStringLiteral("passwd"), QStringLiteral("口令"),
            QStringLiteral("密码")};
}

bool SqlText::isPasswordColumn(const QString& column)
{
    // Case is ignored and a mark anywhere in the name counts: UserPwd matches pwd.
    static const QStringList marks = passwordMarks();
    const QString c = column.toLower();
    for (const QString& m : marks)
        if (c.contains(m))
            return true;
    return false;
}

namespace {
// A quoted literal ('it''s'), or the rest of the text after an opening quote never closed.
const QRegularExpression& literal()
{
    // The closing quote is optional, so an unclosed literal takes the rest of the text.
    static const QRegularExpression re(QStringLiteral("'(?:[^']|'')*'?"));
    return re;
}
}

QStringList SqlText::words(const QString& sql)
{
    // Chinese names are words too
    static const QRegularExpression nonWord(QStringLiteral("[^\\w]+"), QRegularExpression::UseUnicodePropertiesOption);
    // Literals are removed first, so a value in quotes never becomes a word.
    return QString(sql).replace(literal(), QStringLiteral(" ")).toLower().split(nonWord, Qt::SkipEmptyParts);
}

bool SqlText::namesPasswordColumn(const QString& sql)
{
    for (const QString& word : words(sql))
        if (isPasswordColumn(word))
            return true;
    return false;
}

QString SqlText::withoutLiterals(const QString& sql)
{
    // Each literal, closed or not, becomes '…'.
    return QString(sql).replace(literal(), QStringLiteral("'…'"));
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
    bool inBody = false; // within a $$-quoted function body, whose lines end with ";" too
    // A trailing CR is dropped, so CRLF scripts split the same way.
    for (QString line : forDialect(script, kind).split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        // Only whole-line "--" comments are skipped, and only outside a $$ body; a comment after
        // code stays in the statement.
        if (!inBody && line.trimmed().startsWith(QLatin1String("--")))
            continue;
        stmt += line + '\n';
        // A line with an odd count of $$ opens or closes a body. After "as $$", the ";" inside
        // "begin return 1; end;" is ignored, and "$$ language plpgsql;" closes the body and ends
        // the statement.
        if (line.count(QLatin1String("$$")) % 2 == 1)
            inBody = !inBody;
        if (!inBody && line.trimmed().endsWith(';')) {
            stmt = stmt.trimmed();
            // The final ";" is not sent.
            stmt.chop(1);
            flush();
        }
    }
    // Text after the last ";" becomes a statement too.
    flush();
    // a statement marked {POSTGRES} is for the server alone
    const QString server = QStringLiteral("{POSTGRES}");
    QStringList kept;
    // {POSTGRES} statements are dropped for SQLite and lose the mark for PostgreSQL.
    for (const QString& sql : std::as_const(out)) {
        if (!sql.startsWith(server))
            kept << sql;
        else if (kind == DbKind::Postgres)
            kept << sql.mid(server.size()).trimmed();
    }
    return kept;
}

void SchemaScript::exec(DbConnection& c, const QString& sql)
{
    // under the connection's watch, like every statement
    try {
        // Only a ProviderError is raised again with the statement added; its operation, failure
        // and target are kept, and other errors pass unchanged.
        c.execText(sql, DbError::operationOf(sql));
    } catch (const ProviderError& e) {
        // the statement as it failed; its literals left out where they may hold a password
        throw ProviderError(e.message() + QStringLiteral("\n") + (c.touchesSecrets(sql) ? SqlText::withoutLiterals(sql) : sql),
                            e.operation(), e.failure(), e.target());
    }
}

void SchemaScript::run(DbConnection& c, const QString& script)
{
    // Statements run in script order; the first failure raises, and the rest do not run.
    for (const QString& sql : statements(script, c.kind()))
        exec(c, sql);
}
