/*
 * Turns every row of one table into a line of tab-joined "column=value" texts over a connection of
 * its own. It sorts the lines, so two snapshots compare equal whatever order the engine returns
 * rows in. A failed open or query yields one "<cannot read …>" line instead.
 */
#include "tests/testkit/tablerows.h"

#include "platform/db/dbconnection.h"
#include "platform/db/dberror.h"
#include "tests/testkit/testdb.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>

QStringList TableRows(const TestDatabase& db, const QString& table)
{
    // The random 16-hex-digit suffix keeps this connection's name distinct from every other
    // connection the test opens.
    DbConnection c(QStringLiteral("rows_") + QUuid::createUuid().toString(QUuid::Id128).left(16));
    c.setConnectionString(db.connectionString());
    QStringList out;
    try {
        c.open();
        QSqlQuery q(c.db());
        if (!q.exec(QStringLiteral("select * from ") + table))
            return {QStringLiteral("<cannot read ") + table + QStringLiteral(": ") + q.lastError().text() + QLatin1Char('>')};
        while (q.next()) {
            QStringList fields;
            const QSqlRecord r = q.record();
            for (int i = 0; i < r.count(); ++i)
                fields << r.fieldName(i).toLower() + QLatin1Char('=')
                              + (q.value(i).isNull() ? QStringLiteral("<null>") : q.value(i).toString());
            out << fields.join(QLatin1Char('\t'));
        }
    } catch (const DbError& e) {
        return {QStringLiteral("<cannot read ") + table + QStringLiteral(": ") + e.message() + QLatin1Char('>')};
    }
    out.sort();
    return out;
}
