// A month report (the default month definition: scratch table filled through its statement,
// read back, prepared with its template and written as PDF) over a large ticket table, against
// the bare aggregate over the month's date range on the date index, measured in the same run on
// the same database, timed in alternating rounds: after (the month as a date range) and before
// (the month selected by its first seven characters, which no index serves).
//   bench_reports [tickets] [rounds]
// SQLite always; PostgreSQL too when WEYLAN_TEST_PG names a running server
// ("host=127.0.0.1;port=N;user=postgres", as the test server prints).
#include "bench/common/benchtiming.h"
#include "bench/common/rounds.h"
#include "platform/db/dataset.h"
#include "platform/report/datasetcursor.h"
#include "platform/report/reportengine.h"
#include "tests/testkit/station.h"
#include "tests/testkit/testdb.h"
#include "weylan/records/reportdefinition.h"
#include "weylan/records/reportrun.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>
#include <QUuid>
#include <algorithm>
#include <functional>

namespace {
QTextStream out(stdout);


// Tickets over the days of 2024 in date order (as a station writes them), five goods, made by
// the database itself (on a server in slices, each ending within the connection's answer time).
void generate(DbConnection& c, int n)
{
    const bool pg = c.kind() == DbKind::Postgres;
    const int slice = pg ? 200000 : n;
    for (int first = 1; first <= n; first += slice) {
        const int last = std::min(n, first + slice - 1);
        const QString series = pg ? QStringLiteral("select i from generate_series(%1,%2) as s(i)").arg(first).arg(last)
                                  : QStringLiteral("with recursive s(i) as (select %1 union all select i+1 from s where i<%2) "
                                                   "select i from s").arg(first).arg(last);
        // in date order, as a station writes them
        const QString day = pg ? QStringLiteral("to_char(date '2024-01-01' + cast((i - 1) * 366 / %1 AS integer), 'YYYY-MM-DD')").arg(n)
                               : QStringLiteral("date('2024-01-01', '+' || ((i - 1) * 366 / %1) || ' days')").arg(n);
        execOrThrow(c, QStringLiteral("insert into DICT_CZJL(磅单号,称重日期,称重时间1,车号,品名,毛重,皮重,净重,是否完成) "
                               "select 'B' || i, d, d || ' 08:00:00', '车' || (i % 500), "
                               "case i % 5 when 0 then '煤' when 1 then '砂' when 2 then '石' when 3 then '灰' else '铁' end, "
                               "20000 + (i % 997) * 10.5, 8000 + (i % 89) * 3.25, 12000 + (i % 997) * 10.5 - (i % 89) * 3.25, '是' "
                               "from (select i, %1 as d from (%2) as g) as t")
                    .arg(day, series));
    }
    if (pg)
        execOrThrow(c, QStringLiteral("analyze DICT_CZJL"));
}

void run(DbKind kind, int n, int repeats)
{
    TestDatabase db(TestDatabase::Kind::Main, kind);
    if (!db.ok()) {
        out << "  cannot create the database: " << db.error() << "\n";
        return;
    }
    DbConnection c(QStringLiteral("bench-") + QUuid::createUuid().toString(QUuid::WithoutBraces));
    c.setConnectionString(db.connectionString());
    c.open();
    QElapsedTimer g;
    g.start();
    generate(c, n);
    out << "  " << n << " tickets generated in " << g.elapsed() / 1000.0 << " s\n";

    Dataset def(&c, QStringLiteral("def"));
    def.setSql(QStringLiteral("select bbsql,jdm from JL_BBGL where bbmc='称重月报表'"));
    def.open();
    const QString sql = def.fieldByName(QStringLiteral("bbsql")).asString().trimmed().toUpper();
    const QString fields = def.fieldByName(QStringLiteral("jdm")).asString();
    Report::Template t;
    QString error;
    if (!ReportEngine::loadTemplate(repoPath(QStringLiteral("station/Report/称重月报表.rls")), &t, &error)) {
        out << "  " << error << "\n";
        return;
    }
    QTemporaryDir tmp;
    int reportRows = 0;
    // before: the month as it was selected (its first seven characters); after: MonthCondition
    const QString before = QStringLiteral("substr(称重日期,1,7)='2024-05'");
    const QString after = MonthCondition(2024, 5);
    auto report = [&](const QString& condition) {
        return [&, condition] {
            FillReportScratch(c, fields, PeriodReportStatement(sql, condition));
            Dataset rows(&c, QStringLiteral("rows"));
            rows.setSql(ReportScratchSelect(fields));
            rows.open();
            reportRows = rows.recordCount();
            Report::DatasetCursor cursor(rows);
            const Report::PreparedReport r = ReportEngine::prepare(t, cursor);
            if (!ReportEngine::writePdf(r, tmp.filePath(QStringLiteral("month.pdf")), &error))
                throw std::runtime_error(error.toStdString());
        };
    };
    // baseline: the bare aggregate over the month's date range on the date index, prepared once
    QSqlQuery bareQuery(c.db());
    bareQuery.setForwardOnly(true);
    if (!bareQuery.prepare(QStringLiteral("select count(车号),sum(毛重),sum(皮重),sum(净重),品名 from DICT_CZJL "
                                          "where 称重日期 >= ? and 称重日期 < ? group by 品名")))
        throw std::runtime_error(bareQuery.lastError().text().toStdString());
    const auto bare = [&] {
        bareQuery.addBindValue(QStringLiteral("2024-05-01"));
        bareQuery.addBindValue(QStringLiteral("2024-06-01"));
        if (!bareQuery.exec())
            throw std::runtime_error(bareQuery.lastError().text().toStdString());
        while (bareQuery.next())
            for (int i = 0; i < 5; ++i)
                (void)bareQuery.value(i);
        bareQuery.finish();
    };
    // the steps of the report alone, each against the same baseline: where the time goes
    Report::PreparedReport prepared;
    const auto fill = [&] { FillReportScratch(c, fields, PeriodReportStatement(sql, after)); };
    const auto readBack = [&] {
        Dataset rows(&c, QStringLiteral("rows"));
        rows.setSql(ReportScratchSelect(fields));
        rows.open();
        Report::DatasetCursor cursor(rows);
        prepared = ReportEngine::prepare(t, cursor);
    };
    const auto pdf = [&] {
        if (!ReportEngine::writePdf(prepared, tmp.filePath(QStringLiteral("steps.pdf")), &error))
            throw std::runtime_error(error.toStdString());
    };
    fill();
    readBack();
    Rounds::compare(out, QStringLiteral("month report (fill, read, prepare, PDF)"), repeats, 1,
                    {QStringLiteral("bare aggregate over the month's date range"), bare},
                    {{QStringLiteral("after, month as a date range"), report(after)},
                     {QStringLiteral("before, month test substr(称重日期,1,7)"), report(before)},
                     {QStringLiteral("of which the scratch table filled"), fill},
                     {QStringLiteral("of which read back and prepared into pages"), readBack},
                     {QStringLiteral("of which the pages written as PDF"), pdf}});
    out << "    report rows: " << reportRows << "\n";
    c.close();
}
}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int n = argc > 1 ? QString::fromLatin1(argv[1]).toInt() : 1000000;
    const int repeats = argc > 2 ? QString::fromLatin1(argv[2]).toInt() : 9;
    return runOnBothDatabases(out, [&](DbKind kind) { run(kind, n, repeats); });
}
