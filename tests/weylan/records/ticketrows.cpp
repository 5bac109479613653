/*
 * Test helpers for ticket tables. InsertTicket writes a column-to-value map as one insert with
 * bound values and returns the largest 流水号. Ticket builds such a map for one weighing.
 * RefuseDeletingTicket installs a trigger, in the backend's own dialect, that makes deleting one
 * ticket fail.
 */
#include "tests/weylan/records/ticketrows.h"

#include "platform/db/dataset.h"
#include "platform/db/dbconnection.h"
#include "platform/db/dberror.h"
#include "tests/testkit/testdb.h"

qlonglong InsertTicket(DbConnection& c, const QString& table, const QVariantMap& values, QString* error)
{
    // One ? per value. A QVariantMap gives keys() and values() in the same key order, so columns,
    // marks and bound values line up.
    QStringList marks;
    for (int i = 0; i < values.size(); ++i)
        marks << QStringLiteral("?");
    try {
        Dataset d(&c, QStringLiteral("insert_ticket"));
        d.setSql(QStringLiteral("insert into ") + table + QStringLiteral("(") + values.keys().join(',')
                 + QStringLiteral(") values (") + marks.join(',') + QStringLiteral(")"));
        d.setParams(values.values());
        d.execSql();
        // The returned key is the newest row's, taken as the largest 流水号 once the insert has run.
        d.setSql(QStringLiteral("select max(流水号) from ") + table);
        d.open();
        return d.field(0).asInteger();
    } catch (const DbError& e) {
        if (error)
            *error = e.message();
        return 0;
    }
}

QVariantMap Ticket(const QString& number, const QString& plate, const QString& time, double gross, double tare)
{
    // Both weights must be above zero: gross 30 and tare 10 give 是 and a net of 20, while gross 30
    // and tare 0 give 否 and a net of 30.
    const bool done = gross > 0 && tare > 0;
    return {{QStringLiteral("磅单号"), number},
            {QStringLiteral("车号"), plate},
            {QStringLiteral("称重日期"), time.left(10)},
            {QStringLiteral("称重时间1"), time},
            {QStringLiteral("称重时间2"), time},
            {QStringLiteral("毛重"), gross},
            {QStringLiteral("皮重"), tare},
            {QStringLiteral("净重"), gross - tare},
            {QStringLiteral("包装物重量"), 0.0},
            {QStringLiteral("另扣量"), 0.0},
            {QStringLiteral("结算重量"), gross - tare},
            {QStringLiteral("是否完成"), done ? QStringLiteral("是") : QStringLiteral("否")}};
}

bool RefuseDeletingTicket(TestDatabase& db, const QString& table, const QString& number)
{
    // The number is written into the trigger text as an SQL literal with inner quotes doubled, so
    // A'1 becomes 'A''1'.
    const QString quoted = QStringLiteral("'") + QString(number).replace('\'', QStringLiteral("''")) + '\'';
    // Postgres needs a plpgsql function, which returns old so other deletes go ahead, plus the
    // trigger. With &&, the trigger is not created when the function fails. SQLite puts the
    // condition in the trigger's when clause and aborts with raise.
    if (db.kind() == DbKind::Postgres)
        return db.exec(QStringLiteral("create function test_refuse_delete() returns trigger language plpgsql as "
                                      "$body$ begin if old.磅单号=%1 then raise exception 'deleting refused'; end if; "
                                      "return old; end $body$")
                           .arg(quoted))
               && db.exec(QStringLiteral("create trigger test_refuse_delete before delete on %1 for each row "
                                         "execute function test_refuse_delete()")
                              .arg(table));
    return db.exec(QStringLiteral("create trigger test_refuse_delete before delete on %1 when old.磅单号=%2 "
                                  "begin select raise(abort, 'deleting refused'); end")
                       .arg(table, quoted));
}
