// The packaging line's archive, delete-marked and clear commands on the database: what moves,
// what a failure leaves, the questions and the counts the operator is told.
#include "platform/base/msg.h"
#include "platform/db/dataset.h"
#include "platform/db/dbconnection.h"
#include "tests/testkit/boxes.h"
#include "tests/testkit/testdb.h"
#include "tests/weylan/packaging/commands/failtrigger.h"
#include "weylan/packaging/commands/archive.h"

#include <QtTest>

using PackArchive::Deletion;
using PackArchive::Table;
// Registers both enums with Qt's meta-type system. QTest::addColumn<Deletion> and QFETCH need this
// for Deletion below.
Q_DECLARE_METATYPE(PackArchive::Table)
Q_DECLARE_METATYPE(PackArchive::Deletion)

namespace {
// Two rows of each working table; `column` tells them apart.
struct Seed {
    Table table;
    // This column has a different value in each of the two rows. Source and history lists are read
    // and ordered by it, so they can be compared.
    const char* column;
    // These two inserts are run in order by seed(); any failed exec fails the test.
    const char* rows[2];
};
// Each entry stands for one archived table, and the move tests address them by index. In the
// product rows, the doubled quote must reach the history table as 北京'烤鸭, and one name holds a
// full-width space.
const Seed kSeeds[] = {
    {Table::DeliveryNotes, "发货单号",
     {"insert into t_pd_packing_check_t(发货单号,产品编号,产品数量,合计重量,标志) values ('DN1-01','P1',2,10.5,'1')",
      "insert into t_pd_packing_check_t(发货单号,产品编号,产品数量,合计重量,标志) values ('DN2-01','P2',3,7.25,'0')"}},
    {Table::Products, "产品编号",
     {"insert into t_base_pd_t(产品编号,产品名称,条形码,属性) values ('P1','北京''烤鸭','690','A')",
      "insert into t_base_pd_t(产品编号,产品名称,条形码,属性) values ('P2','啊　箱','691','B')"}},
    {Table::Boxes, "箱号",
     {"insert into t_box_fbzx_t(箱号,发货单号,产品编号,数量) values ('B1','DN1','P1',4)",
      "insert into t_box_fbzx_t(箱号,发货单号,产品编号,数量) values ('B2','DN2','P2',5)"}},
    {Table::BoxScans, "周转箱箱号",
     {"insert into t_boxsweep_t(周转箱箱号,标准箱箱号,扫描人员,扫描时间) values ('R1','DN1-01','0001','2024-03-15')",
      "insert into t_boxsweep_t(周转箱箱号,标准箱箱号,扫描人员,扫描时间) values ('R2','DN2-01','0001','2024-03-15')"}},
};
}

class TstArchive : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void moveCopiesThenDeletes_data();
    void moveCopiesThenDeletes();
    void failedCopyLeavesBothTables_data();
    void failedCopyLeavesBothTables();
    void rowAppearingBeforeTheDeleteMovesNothing();
    void emptyTableMovesNothing();
    void deletionsAskAndCount_data();
    void deletionsAskAndCount();

private:
    void seed(const Seed& s);
    QStringList column(const QString& table, const QString& column) const;
    // Both objects are made fresh in init and deleted in cleanup, so every test function and data
    // row starts on a new database.
    TestDatabase* db = nullptr;
    DbConnection* conn = nullptr;
};

void TstArchive::init()
{
    db = new TestDatabase;
    QVERIFY2(db->ok(), qPrintable(db->error()));
    conn = new DbConnection(QStringLiteral("archive"));
    conn->setConnectionString(db->connectionString());
    conn->open();
}

void TstArchive::cleanup()
{
    // The connection is deleted before the database whose connection string it used, the reverse
    // of creation order.
    delete conn;
    delete db;
    conn = nullptr;
    db = nullptr;
}

void TstArchive::seed(const Seed& s)
{
    for (const char* r : s.rows)
        QVERIFY(db->exec(QString::fromUtf8(r)));
}

// Reads one column, sorted by that column, so a table's contents compare as a list whatever order
// the rows were inserted in. For example, the product seeds give {"P1","P2"}. Both names are put
// into the SQL as they are.
QStringList TstArchive::column(const QString& table, const QString& column) const
{
    Dataset q(conn, QStringLiteral("read"));
    q.setSql(QStringLiteral("select %1 from %2 order by %1").arg(column, table));
    q.open();
    QStringList out;
    for (; !q.eof(); q.next())
        out << q.field(0).asString();
    return out;
}

void TstArchive::moveCopiesThenDeletes_data()
{
    QTest::addColumn<int>("index");
    // One data row per seed, named after the archive's source table and carrying the index into
    // kSeeds.
    for (int i = 0; i < int(std::size(kSeeds)); ++i)
        QTest::newRow(qPrintable(PackArchive::archive(kSeeds[i].table).source)) << i;
}

// Whole rows reach the twin (texts with quotes and Chinese, numbers, the numbered tables' 序号),
// the working table is empty, and the operator is told how many moved.
void TstArchive::moveCopiesThenDeletes()
{
    QFETCH(int, index);
    const Seed& s = kSeeds[index];
    const PackArchive::Archive& a = PackArchive::archive(s.table);
    seed(s);
    const QString col = QString::fromUtf8(s.column);
    const QStringList before = column(a.source, col);
    // Only the box and box-scan tables are checked for 序号. For the others the list stays empty,
    // and the check further down is skipped.
    const QStringList numbers = s.table == Table::Boxes || s.table == Table::BoxScans ? column(a.source, QStringLiteral("序号"))
                                                                                        : QStringList();
    ScriptedBoxes boxes;
    boxes.expect(QStringLiteral("已将2条%1转存到历史表。").arg(a.what));
    // RunMove returns the number of rows moved. These tests also show -1 for a failed move and 0
    // for an empty table.
    QCOMPARE(PackArchive::RunMove(*conn, s.table), 2);
    VERIFY_BOXES(boxes);
    QCOMPARE(db->count(a.source), 0);
    QCOMPARE(column(a.history, col), before);
    if (!numbers.isEmpty())
        QCOMPARE(column(a.history, QStringLiteral("序号")), numbers);
    if (s.table == Table::Products)
        QCOMPARE(db->scalar("select 产品名称 from t_base_pd_t_his where 产品编号='P1'"), QStringLiteral("北京'烤鸭"));
    if (s.table == Table::DeliveryNotes)
        QCOMPARE(db->scalar("select 合计重量 from t_pd_packing_check_t_his where 发货单号='DN2-01'").toDouble(), 7.25);
}

void TstArchive::failedCopyLeavesBothTables_data()
{
    // The failure test runs over the same rows as the move test.
    moveCopiesThenDeletes_data();
}

// The copy fails (a trigger refuses the twin's inserts): nothing is deleted, the twin keeps what
// it held, and the operator reads the failure, not a success.
void TstArchive::failedCopyLeavesBothTables()
{
    QFETCH(int, index);
    const Seed& s = kSeeds[index];
    const PackArchive::Archive& a = PackArchive::archive(s.table);
    seed(s);
    // an earlier archive's row in the twin
    QVERIFY(db->exec(QStringLiteral("insert into %1(%2) values ('earlier')").arg(a.history, QString::fromUtf8(s.column))));
    // From here on, inserts into the history table fail. The box the operator reads carries the
    // text "copy refused".
    QVERIFY(AddFailingInsert(*db, a.history));
    const QString col = QString::fromUtf8(s.column);
    const QStringList source = column(a.source, col);
    ScriptedBoxes boxes;
    boxes.expectPrefix(QStringLiteral("转存%1失败，没有删除任何数据。\n").arg(a.what));
    QCOMPARE(PackArchive::RunMove(*conn, s.table), -1);
    VERIFY_BOXES(boxes);
    QVERIFY(boxes.shown().first().contains(QStringLiteral("copy refused")));
    QCOMPARE(column(a.source, col), source);
    QCOMPARE(column(a.history, col), QStringList{QStringLiteral("earlier")});
}

// A row that reaches the working table after the copy (here the twin's own trigger adds one)
// is not deleted with the copied rows: the move is undone as a whole.
void TstArchive::rowAppearingBeforeTheDeleteMovesNothing()
{
    seed(kSeeds[1]);
    // The trigger is written per backend. Postgres needs a plpgsql function, while the other form
    // puts the insert straight in the trigger body.
    if (db->kind() == DbKind::Postgres) {
        // Each row copied to history adds a LATE-prefixed row to the working table; copying P1
        // adds LATEP1. The working table then holds a row that was never copied, so the move
        // fails. The LATE rows vanish with it, leaving only P1 and P2.
        QVERIFY(db->exec("create function late_row() returns trigger language plpgsql as $$ begin "
                         "insert into t_base_pd_t(产品编号,产品名称) values ('LATE' || new.产品编号, '迟到'); return new; end $$"));
        QVERIFY(db->exec("create trigger late_row after insert on t_base_pd_t_his for each row execute function late_row()"));
    } else {
        QVERIFY(db->exec("create trigger late_row after insert on t_base_pd_t_his begin "
                         "insert into t_base_pd_t(产品编号,产品名称) values ('LATE' || new.产品编号, '迟到'); end"));
    }
    ScriptedBoxes boxes;
    boxes.expectPrefix(QStringLiteral("转存产品信息失败，没有删除任何数据。\n"));
    QCOMPARE(PackArchive::RunMove(*conn, Table::Products), -1);
    VERIFY_BOXES(boxes);
    QCOMPARE(column("t_base_pd_t", "产品编号"), (QStringList{"P1", "P2"}));
    QCOMPARE(db->count("t_base_pd_t_his"), 0);
}

void TstArchive::emptyTableMovesNothing()
{
    ScriptedBoxes boxes;
    // Nothing is seeded, so RunMove reports the empty table and returns 0.
    boxes.expect(QStringLiteral("周转箱扫描信息中没有数据，没有转存。"));
    QCOMPARE(PackArchive::RunMove(*conn, Table::BoxScans), 0);
    VERIFY_BOXES(boxes);
}

void TstArchive::deletionsAskAndCount_data()
{
    QTest::addColumn<Deletion>("deletion");
    QTest::addColumn<bool>("marks");    // seed two marked lines beside the unmarked one
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QStringList>("left");
    // These are all three lines, left when nothing is deleted.
    const QStringList all{"DN1", "DN2", "DN3"};
    // DN1 and DN3 carry '1' and DN2 a null flag. Two lines are counted and deleted, leaving DN2,
    // so a null flag is not a mark.
    QTest::newRow("marked, yes") << Deletion::Marked << true << int(Msg::Yes)
                                 << QStringList{"您确定删除2条已标记删除的出货信息吗？删除后不能恢复。", "已删除2条出货信息。"}
                                 << QStringList{"DN2"};
    QTest::newRow("marked, no") << Deletion::Marked << true << int(Msg::No)
                                << QStringList{"您确定删除2条已标记删除的出货信息吗？删除后不能恢复。"} << all;
    // With the flags at '0' nothing is marked. Only an informational box appears, answered with
    // Ok, and no question is asked.
    QTest::newRow("none marked") << Deletion::Marked << false << int(Msg::Ok)
                                 << QStringList{"没有已标记删除的出货信息。"} << all;
    // Clearing counts and deletes all three lines whatever their flags.
    QTest::newRow("clear, yes") << Deletion::All << true << int(Msg::Yes)
                                << QStringList{"您确定清空全部出货信息（3条）吗？清空后不能恢复。", "已删除3条出货信息。"}
                                << QStringList{};
    QTest::newRow("clear, no") << Deletion::All << true << int(Msg::No)
                               << QStringList{"您确定清空全部出货信息（3条）吗？清空后不能恢复。"} << all;
}

void TstArchive::deletionsAskAndCount()
{
    QFETCH(Deletion, deletion);
    QFETCH(bool, marks);
    QFETCH(int, answer);
    QFETCH(QStringList, texts);
    QFETCH(QStringList, left);
    const QString mark = marks ? QStringLiteral("1") : QStringLiteral("0");
    QVERIFY(db->exec(QStringLiteral("insert into t_pd_packing_check_t(发货单号,产品编号,标志) values ('DN1','P1','%1')").arg(mark)));
    // DN2 always has a null flag, whatever the row's marks value.
    QVERIFY(db->exec("insert into t_pd_packing_check_t(发货单号,产品编号,标志) values ('DN2','P1',null)"));
    QVERIFY(db->exec(QStringLiteral("insert into t_pd_packing_check_t(发货单号,产品编号,标志) values ('DN3','P1','%1')").arg(mark)));
    ScriptedBoxes boxes;
    // Only the first box gets the row's answer; a following count box is answered with Ok.
    for (int i = 0; i < texts.size(); ++i)
        boxes.expect(texts[i], i == 0 ? answer : Msg::Ok);
    // The return value isn't checked; the outcome is read from the lines left in the table.
    PackArchive::RunDelete(*conn, deletion);
    VERIFY_BOXES(boxes);
    QCOMPARE(column("t_pd_packing_check_t", "发货单号"), left);
}

// Runs with a QCoreApplication instead of a QApplication.
QTEST_GUILESS_MAIN(TstArchive)
#include "tst_archive.moc"
