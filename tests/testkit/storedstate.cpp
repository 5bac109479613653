/*
 * Takes a snapshot of a test's stored data: every table's rows as sorted text, and every
 * non-database file of the station folder as bytes. It then reports the first changed line of each
 * table or file between two snapshots. rowsOf renders each row as lower-cased column=value cells
 * joined by tabs and sorts the rows, so row order does not matter. TableRows gives one table's
 * rows for assertions and turns errors into a single marker row.
 */
#include "tests/testkit/storedstate.h"

#include "platform/base/textcodec.h"
#include "platform/db/dataset.h"
#include "platform/db/dberror.h"
#include "platform/db/dbconnection.h"
#include "tests/testkit/station.h"
#include "tests/testkit/testdb.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QStringList>
#include <QUuid>
#include <algorithm>

namespace {
QString valueText(const QVariant& v)
{
    if (v.isNull())
        return QStringLiteral("<null>");
    // Doubles print with 17 significant digits, so values that differ only in their last bits
    // still print differently; byte arrays print as hex.
    if (v.typeId() == QMetaType::Double)
        return QString::number(v.toDouble(), 'g', 17);
    if (v.typeId() == QMetaType::QByteArray)
        return QString::fromLatin1(v.toByteArray().toHex());
    return v.toString();
}

// A line as a person reads it: its text in the file's encoding, a carriage return as \r.
QString readable(const QByteArray& line)
{
    return TextCodec::decodeLegacy(line).replace(QLatin1Char('\r'), QStringLiteral("\\r"));
}

QString firstDifference(const QByteArray& a, const QByteArray& b)
{
    const QList<QByteArray> la = a.split('\n'), lb = b.split('\n');
    for (qsizetype i = 0; i < std::max(la.size(), lb.size()); ++i)
        if (la.value(i) != lb.value(i)) {
            const QString was = readable(la.value(i)), now = readable(lb.value(i));
            return QStringLiteral("line %1: \"%2\" became \"%3\"").arg(i + 1).arg(was, now)
                   + (was == now ? QStringLiteral(" (the same text in other bytes)") : QString());
        }
    return QStringLiteral("same lines, other bytes");
}

QStringList rowsOf(DbConnection& c, const QString& table)
{
    Dataset q(&c, QStringLiteral("storedState"));
    // PostgreSQL table names are quoted so the name is used exactly as given; other engines get it
    // bare.
    q.setSql(QStringLiteral("select * from ") + (c.kind() == DbKind::Postgres ? QLatin1Char('"') + table + QLatin1Char('"') : table));
    q.open();
    QStringList rows;
    for (int r = 0; r < q.recordCount(); ++r) {
        QStringList cells;
        for (int col = 0; col < q.fieldNames().size(); ++col)
            cells << q.fieldNames()[col].toLower() + QLatin1Char('=') + valueText(q.value(r, col));
        rows << cells.join(QLatin1Char('\t'));
    }
    // Sorted so that a change of row order alone is no difference.
    rows.sort();
    return rows;
}
}

QStringList TableRows(const TestDatabase& db, const QString& table)
{
    // A connection name unique to each call, so the call never reuses a connection that another
    // caller holds open.
    DbConnection c(QStringLiteral("rows_") + QUuid::createUuid().toString(QUuid::Id128).left(16));
    c.setConnectionString(db.connectionString());
    try {
        c.open();
        // a name as the statement gives it: the engine folds it as it would there
        const QStringList tables = c.db().tables(QSql::Tables);
        // The catalog's own spelling is used when it matches case-insensitively, which the quoted
        // PostgreSQL name needs; an unknown name is used as given.
        const auto it = std::find_if(tables.begin(), tables.end(), [&](const QString& t) { return t.compare(table, Qt::CaseInsensitive) == 0; });
        return rowsOf(c, it == tables.end() ? table : *it);
    } catch (const DbError& e) {
        // A failure becomes one row naming the table and the error, so a comparison of rows fails
        // visibly instead of throwing.
        return {QStringLiteral("<cannot read ") + table + QStringLiteral(": ") + e.message() + QLatin1Char('>')};
    }
}

StoredState StoredState::of(const TestDatabase& db, const TestStation& folder)
{
    StoredState s;
    // Unlike TableRows, no DbError is caught here.
    DbConnection c(QStringLiteral("storedState"));
    c.setConnectionString(db.connectionString());
    c.open();
    for (const QString& table : c.db().tables(QSql::Tables))
        s.tables.insert(table.toLower(), rowsOf(c, table).join(QLatin1Char('\n')));
    c.close();
    // Hidden files are included; paths are keyed relative to the station folder.
    QDirIterator it(folder.dir(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    const QDir root(folder.dir());
    while (it.hasNext()) {
        const QString path = it.next();
        // database files change by being opened; their rows are what is compared
        static const QStringList kDatabaseFiles{QStringLiteral(".db"), QStringLiteral("-wal"), QStringLiteral("-shm"),
                                                QStringLiteral("-journal")};
        // Skips by suffix, e.g. data.db and data.db-wal; a file that cannot be opened is left out
        // of the snapshot and shows as new or gone against one that read it.
        if (std::any_of(kDatabaseFiles.begin(), kDatabaseFiles.end(), [&path](const QString& e) { return path.endsWith(e); }))
            continue;
        QFile f(path);
        if (f.open(QIODevice::ReadOnly))
            s.files.insert(root.relativeFilePath(path), f.readAll());
    }
    return s;
}

QString StoredState::differencesFrom(const StoredState& before) const
{
    QStringList out;
    // Names from both snapshots, once each, so a table missing on one side is compared against
    // empty text.
    QStringList tableNames = before.tables.keys() + tables.keys();
    tableNames.removeDuplicates();
    for (const QString& t : tableNames)
        if (before.tables.value(t) != tables.value(t))
            out << QStringLiteral("table ") + t + QStringLiteral(": ")
                       + firstDifference(before.tables.value(t).toUtf8(), tables.value(t).toUtf8());
    QStringList fileNames = before.files.keys() + files.keys();
    fileNames.removeDuplicates();
    for (const QString& f : fileNames) {
        if (!before.files.contains(f))
            out << QStringLiteral("file ") + f + QStringLiteral(": new");
        else if (!files.contains(f))
            out << QStringLiteral("file ") + f + QStringLiteral(": gone");
        else if (before.files.value(f) != files.value(f))
            out << QStringLiteral("file ") + f + QStringLiteral(": ") + firstDifference(before.files.value(f), files.value(f));
    }
    // Empty when nothing differs; otherwise one line for each changed table, then one for each
    // changed file.
    return out.join(QLatin1Char('\n'));
}
