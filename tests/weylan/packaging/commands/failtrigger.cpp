/*
 * Installs a before-insert trigger that makes each insert into the given table fail with "copy
 * refused", on Postgres through a plpgsql function and otherwise through raise(abort), and returns
 * whether every statement succeeded.
 */
#include "tests/weylan/packaging/commands/failtrigger.h"

#include "tests/testkit/testdb.h"

bool AddFailingInsert(const TestDatabase& db, const QString& table)
{
    if (db.kind() == DbKind::Postgres)
        return db.exec(QStringLiteral("create or replace function refuse_copy() returns trigger language plpgsql as "
                                      "$$ begin raise exception 'copy refused'; end $$"))
            && db.exec(QStringLiteral("create trigger refuse_copy before insert on %1 for each row execute function refuse_copy()")
                           .arg(table));
    return db.exec(QStringLiteral("create trigger refuse_copy_%1 before insert on %1 begin select raise(abort, 'copy refused'); end")
                       .arg(table));
}
