/*
 * Parses a 'Key=Value;...' text into a map with lower-case keys. It also builds the two kinds of
 * connection text the programs use, quoting values that need it so parse() reads them back whole.
 */
#include "platform/db/connectionstring.h"

ConnectionString ConnectionString::parse(const QString& text)
{
    ConnectionString cs;
    int i = 0;
    const int n = text.size();
    while (i < n) {
        // Separators and blanks between pairs are skipped; text with no further '=' ends the parse
        // and is ignored.
        while (i < n && (text[i] == ';' || text[i].isSpace()))
            ++i;
        int eq = text.indexOf('=', i);
        if (eq < 0)
            break;
        QString key = text.mid(i, eq - i).trimmed().toLower();
        i = eq + 1;
        QString value;
        if (i < n && (text[i] == '"' || text[i] == '\'')) {
            const QChar q = text[i++];
            while (i < n) {
                if (text[i] == q) {
                    // A doubled quote inside a quoted value stands for one quote, so "a""b" gives
                    // a"b.
                    if (i + 1 < n && text[i + 1] == q) {
                        value += q;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                value += text[i++];
            }
            // Anything after the closing quote up to the next ';' is dropped.
            while (i < n && text[i] != ';')
                ++i;
        } else {
            int semi = text.indexOf(';', i);
            if (semi < 0)
                semi = n;
            // Unquoted values are trimmed, which is why quoteValue() quotes values with blanks at
            // either end.
            value = text.mid(i, semi - i).trimmed();
            i = semi;
        }
        // A pair with an empty key is skipped; a repeated key keeps its last value.
        if (!key.isEmpty())
            cs.m_values.insert(key, value);
    }
    return cs;
}

QString ConnectionString::value(const QString& key, const QString& defaultValue) const
{
    return m_values.value(key.toLower(), defaultValue);
}

bool ConnectionString::has(const QString& key) const
{
    return m_values.contains(key.toLower());
}

namespace {
QString quoteValue(const QString& v)
{
    if (!v.contains(';') && !v.contains('"') && !v.contains('\'') && v.trimmed() == v)
        return v;
    QString q = v;
    // Only the double quote needs doubling, since the value is wrapped in double quotes; a;b, for
    // example, becomes "a;b".
    q.replace('"', QStringLiteral("\"\""));
    return '"' + q + '"';
}
}

QString ConnectionString::sqlite(const QString& file, bool commitsWaitForDisk, int busyTimeoutMs)
{
    return QStringLiteral("Provider=QSQLITE;Data Source=") + quoteValue(file)
        + QStringLiteral(";Mode=Share Deny None;Journal Mode=WAL;Synchronous=")
        + (commitsWaitForDisk ? QStringLiteral("FULL") : QStringLiteral("NORMAL")) + QStringLiteral(";Busy Timeout=")
        + QString::number(busyTimeoutMs);
}

QString ConnectionString::postgres(const QString& server, const QString& catalog,
                                   const QString& user, const QString& password)
{
    return QStringLiteral("Provider=QPSQL;User ID=") + quoteValue(user)
        + QStringLiteral(";Password=") + quoteValue(password)
        + QStringLiteral(";Initial Catalog=") + quoteValue(catalog)
        + QStringLiteral(";Data Source=") + quoteValue(server);
}
