// Cost of a report over a 10,000-row list: prepared into pages, and prepared and written to
// PDF, against reading the same rows from an SQLite database (a statement prepared once and
// kept), timed in alternating rounds.
//   bench-report [rows]
#include "bench/common/rounds.h"
#include "platform/db/connectionstring.h"
#include "platform/db/dataset.h"
#include "platform/db/dbconnection.h"
#include "platform/report/datasetcursor.h"
#include "platform/report/reportengine.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>

using namespace Report;

namespace {
// Builds one bordered text cell at the top of its band, with x and w in the same units as the
// band's width of 1900. Decimals defaults to -1 and alignment to left and vertically centred.
// Every cell gets all four borders, so callers that want none must clear them afterwards, as the
// title and page number do.
Object cell(const QString& text, int x, int w, int h, int decimals = -1, int align = Qt::AlignLeft | Qt::AlignVCenter)
{
    Object o;
    o.text = text;
    o.rect = QRect(x, 0, w, h);
    o.decimals = decimals;
    o.align = align;
    o.borders = AllBorders;
    return o;
}

// The group expression stays empty unless given. Only the group header and group footer here pass
// "[货名]", which ties both to the 货名 column.
Band band(BandType type, int height, const QVector<Object>& objects, const QString& group = QString())
{
    Band b;
    b.type = type;
    b.height = height;
    b.objects = objects;
    b.groupExpression = group;
    return b;
}

// The detail columns start at x 0, 200, 600, 900, 1200 and 1500, and their widths add up to 1900,
// the full width of the title and footer rows. The rows are grouped on 货名, so the data must arrive
// sorted by 货名, which the select's order by provides. The group footer gives each group's count
// and sum of 净重, and the summary gives the totals and the average.
Template listTemplate()
{
    Template t;
    const int r = Qt::AlignRight | Qt::AlignVCenter;
    Object title = cell(QStringLiteral("称重记录明细报表"), 0, 1900, 120, -1, Qt::AlignCenter);
    title.borders = NoBorder;
    title.font.pointSize = 14;
    Object pageNo = cell(QStringLiteral("第[PAGE#]页 共[TOTALPAGES]页"), 0, 1900, 80, -1, Qt::AlignCenter);
    pageNo.borders = NoBorder;
    t.bands = {
        band(BandType::PageHeader, 120, {title}),
        band(BandType::ColumnHeader, 70, {cell("序号", 0, 200, 70), cell("车号", 200, 400, 70), cell("货名", 600, 300, 70),
                                          cell("毛重", 900, 300, 70), cell("皮重", 1200, 300, 70), cell("净重", 1500, 400, 70)}),
        band(BandType::GroupHeader, 70, {cell("货名：[货名]", 0, 1900, 70)}, QStringLiteral("[货名]")),
        band(BandType::Detail, 60, {cell("[LINE#]", 0, 200, 60), cell("[车号]", 200, 400, 60), cell("[货名]", 600, 300, 60),
                                    cell("[毛重]", 900, 300, 60, 2, r), cell("[皮重]", 1200, 300, 60, 2, r),
                                    cell("[净重]", 1500, 400, 60, 2, r)}),
        band(BandType::GroupFooter, 70, {cell("小计：[COUNT()] 车 [SUM([净重])]", 0, 1900, 70, 2, r)}, QStringLiteral("[货名]")),
        band(BandType::Summary, 70, {cell("合计：[COUNT()] 车 [SUM([净重])] 平均 [AVG([净重])]", 0, 1900, 70, 2, r)}),
        band(BandType::PageFooter, 80, {pageNo}),
    };
    return t;
}

// The number of alternating rounds handed to Rounds::compare.
constexpr int kRounds = 9;
}

int main(int argc, char** argv)
{
    // Selects the offscreen platform unless one is already set, so that QGuiApplication can start
    // without a display. This has to happen before the application object is built.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int n = argc > 1 ? QString::fromLatin1(argv[1]).toInt() : 10000;
    QTextStream out(stdout);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("bench.db"));
    {
        // The table is filled through its own named connection. That connection is removed only
        // after the scope closes, once its QSqlDatabase and QSqlQuery no longer exist.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fill"));
        db.setDatabaseName(file);
        db.open();
        QSqlQuery q(db);
        q.exec(QStringLiteral("create table t(车号 varchar(20), 货名 varchar(20), 毛重 double precision, "
                              "皮重 double precision, 净重 double precision)"));
        // One transaction around all n inserts, instead of one commit per row.
        db.transaction();
        q.prepare(QStringLiteral("insert into t values(?,?,?,?,?)"));
        const QString goods[] = {QStringLiteral("煤"), QStringLiteral("沙"), QStringLiteral("石子"), QStringLiteral("钢材")};
        for (int i = 0; i < n; ++i) {
            // Gross runs from 30 to 54 in steps of 0.25 and tare from 12 to 18 in steps of 0.5, so
            // net is always positive. For i = 100: gross 30.75, tare 16.5, net 14.25.
            const double gross = 30 + (i % 97) * 0.25, tare = 12 + (i % 13) * 0.5;
            q.addBindValue(QStringLiteral("苏A%1").arg(10000 + i % 5000));
            // (i*4)/n splits the rows into four equal consecutive blocks of goods. With n = 10000,
            // i = 2500 gives index 1 (沙) and i = 9999 gives 3. If n is 0 the loop never runs, so
            // this division is never reached.
            q.addBindValue(goods[(i * 4) / n]);
            q.addBindValue(gross);
            q.addBindValue(tare);
            q.addBindValue(gross - tare);
            q.exec();
        }
        db.commit();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("fill"));

    DbConnection conn(QStringLiteral("bench"));
    conn.setConnectionString(ConnectionString::sqlite(file));
    conn.open();
    Dataset ds(&conn, QStringLiteral("adqreport"));
    ds.setSql(QStringLiteral("select * from t order by 货名, 车号"));
    ds.open();
    const Template t = listTemplate();
    DatasetCursor cursor(ds);
    PreparedReport report;
    QString error;
    const QString pdf = dir.filePath(QStringLiteral("bench.pdf"));
    // the baseline: the rows read from SQLite by a statement prepared once and kept
    QSqlQuery read(conn.db());
    read.setForwardOnly(true);
    read.prepare(QStringLiteral("select * from t order by 货名, 车号"));
    // The baseline touches all five columns of every row, the same work the report does. finish()
    // ends the result set so the next round can run exec again.
    const Rounds::Side readRows{QStringLiteral("rows read from SQLite"), [&] {
                                    read.exec();
                                    while (read.next())
                                        for (int c = 0; c < 5; ++c)
                                            (void)read.value(c);
                                    read.finish();
                                }};
    out << "rows: " << n << "\n";
    Rounds::compare(out, QStringLiteral("report"), kRounds, 1, readRows,
                    {{QStringLiteral("dataset opened"), [&] { ds.open(); }},
                     {QStringLiteral("prepared into pages"), [&] { report = ReportEngine::prepare(t, cursor); }},
                     {QStringLiteral("prepared and written to PDF"), [&] {
                          report = ReportEngine::prepare(t, cursor);
                          if (!ReportEngine::writePdf(report, pdf, &error))
                              out << "PDF failed: " << error << "\n";
                      }}});
    // Reports the result of the last round that ran prepare and wrote the PDF. The size is in
    // whole KiB.
    out << "pages: " << report.pages.size() << ", PDF: " << QFileInfo(pdf).size() / 1024 << " KiB\n";
    return 0;
}
