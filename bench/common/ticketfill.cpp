/*
 * Fills a ticket table with n synthetic weighing tickets that the database itself generates in an
 * insert...select. PostgreSQL uses generate_series and SQLite a recursive common table expression.
 * Each ticket's times are offset from the start of 2024 by its index times a fixed step. On
 * PostgreSQL the rows go in slices of at most 200,000 per statement, and the table is analysed
 * afterwards.
 */
#include "bench/common/ticketfill.h"

#include "platform/db/dataset.h"
#include "platform/db/dbconnection.h"

#include <QSqlQuery>
#include <algorithm>

namespace {
// The column list shared by both dialects; its order matches the select lists built in fillSql.
const QString kCols = QStringLiteral("磅单号,称重日期,称重时间1,称重时间2,车号,品名,供货单位,司磅员1,毛重,皮重,净重,结算重量,是否完成");

// Tickets first..last of n.
QString fillSql(DbKind kind, const QString& table, int n, int first, int last)
{
    // The step in seconds spreads n tickets over a 365-day year: n = 1,000,000 gives 31; any n
    // above 31,536,000 is held at a step of 1.
    const QString step = QString::number(std::max(1, 31536000 / n));
    if (kind == DbKind::Postgres)
        return QStringLiteral("insert into ") + table + QStringLiteral("(") + kCols
               + QStringLiteral(") select 'T' || i, to_char(t, 'YYYY-MM-DD'), to_char(t, 'YYYY-MM-DD HH24:MI:SS'), "
                                "to_char(t + interval '10 minutes', 'YYYY-MM-DD HH24:MI:SS'), '晋A' || (i % 9973), "
                                "'煤', '供货' || (i % 97), '值班员', 30 + i % 7, 10, 20 + i % 7, 20 + i % 7, '是' "
                                "from (select i, timestamp '2024-01-01' + i * interval '%2 seconds' as t "
                                "from generate_series(%3, %1) i) s")
                     .arg(last)
                     .arg(step)
                     .arg(first);
    // The recursive expression counts i from first to last inclusive. Each row's dates are
    // 2024-01-01 plus i times step seconds, and the second weighing time is 600 seconds later.
    return QStringLiteral("with recursive s(i) as (select %2 union all select i + 1 from s where i < %1) insert into %3(")
               .arg(last)
               .arg(first)
               .arg(table)
           + kCols
           + QStringLiteral(") select 'T' || i, strftime('%Y-%m-%d', '2024-01-01', '+' || (i * STEP) || ' seconds'), "
                            "strftime('%Y-%m-%d %H:%M:%S', '2024-01-01', '+' || (i * STEP) || ' seconds'), "
                            "strftime('%Y-%m-%d %H:%M:%S', '2024-01-01', '+' || (i * STEP + 600) || ' seconds'), "
                            "'晋A' || (i % 9973), '煤', '供货' || (i % 97), '值班员', 30 + i % 7, 10, 20 + i % 7, "
                            "20 + i % 7, '是' from s")
                  .replace(QStringLiteral("STEP"), step);
}
}

void FillTickets(DbConnection& c, const QString& table, int n)
{
    Dataset exec(&c, QStringLiteral("fill"));
    // SQLite takes all n rows in one statement. On PostgreSQL, n = 500,000 runs three statements:
    // rows 0-199999, 200000-399999 and 400000-499999.
    const int slice = c.kind() == DbKind::Postgres ? 200000 : n;
    for (int first = 0; first < n; first += slice) {
        exec.setSql(fillSql(c.kind(), table, n, first, std::min(n, first + slice) - 1));
        exec.execSql();
    }
    // Refreshes PostgreSQL's planner statistics after the bulk load; the result of this statement
    // is not checked.
    if (c.kind() == DbKind::Postgres)
        QSqlQuery(c.db()).exec(QStringLiteral("analyze ") + table);
}
