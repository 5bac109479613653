/*
 * Installs a before-update trigger on InforCode named after the code. On PostgreSQL this is a
 * plpgsql function that raises 'option locked' plus a trigger calling it, and both statements must
 * succeed. Otherwise it is one trigger whose WHEN clause and raise(abort, ...) do the same. The
 * code is pasted into the SQL text as it is.
 */
#include "tests/testkit/refusedoption.h"

#include "tests/testkit/testdb.h"

bool RefuseOptionUpdate(const TestDatabase& db, const QString& code)
{
    if (db.kind() == DbKind::Postgres)
        return db.exec(QStringLiteral("create function deny_%1() returns trigger as $$ begin if new.Code = '%1' then raise "
                                      "exception 'option locked'; end if; return new; end $$ language plpgsql")
                           .arg(code))
            && db.exec(QStringLiteral("create trigger deny_%1 before update on InforCode for each row execute function deny_%1()")
                           .arg(code));
    return db.exec(QStringLiteral("create trigger deny_%1 before update on InforCode when new.Code = '%1' "
                                  "begin select raise(abort, 'option locked'); end")
                       .arg(code));
}
