// The combined query dialog: today's finished tickets by default, rows added and changed on
// screen, the date picker, refusals, and what it hands back (and leaves alone).
#include "platform/base/msg.h"
#include "platform/db/dataset.h"
#include "tests/weylan/core/forms/corefixture.h"
#include "weylan/core/mdpublic.h"
#include "weylan/core/unitdm.h"
#include "weylan/packaging/commands/forms/zhcx.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QTableWidget>
#include <QToolButton>
#include <QtTest>

using CombinedQuery::Condition;

namespace {
const QString kAnd = QStringLiteral("并且");
const QString kOr = QStringLiteral("或者");
}

class TstZhcx : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void opensOnTodaysFinishedTickets();
    void rowsOnScreenMakeTheStatement();
    void refusedRowsKeepTheDialogOpen_data();
    void refusedRowsKeepTheDialogOpen();
    void datePickerFillsTheValue();
    void doneValueOffersYesAndNo();
    void exitAndRunLeaveTheCallersListAlone();
    void refreshShowsTheStoredRows();

private:
    void addTicket(const QString& number, const QString& plate, const QString& time, const QString& done);
    QStringList tickets(const QString& sql);
    std::unique_ptr<CoreFixture> fx;
    std::unique_ptr<PinnedClock> clock;
};

void TstZhcx::init()
{
    fx = std::make_unique<CoreFixture>();
    QVERIFY2(fx->ok(), qPrintable(fx->error()));
    clock = std::make_unique<PinnedClock>(QDateTime(QDate(2024, 5, 1), QTime(10, 30, 15)));
    LastQuerySql.clear();
    QueryActive.clear();
    addTicket("T1", "京A123", "2024-05-01 08:00:00", "是");
    addTicket("T2", "沪B456", "2024-05-01 09:00:00", "否");
    addTicket("T3", "苏C123", "2024-04-30 23:59:59", "是");
    addTicket("T4", "京A789", "2024-05-01 23:59:59", "是");
    addTicket("T5", "O'12", "2024-05-02 00:00:00", "是");
}

void TstZhcx::cleanup()
{
    clock.reset();
    fx.reset();
}

void TstZhcx::addTicket(const QString& number, const QString& plate, const QString& time, const QString& done)
{
    QVERIFY(fx->db.exec(QStringLiteral("insert into DICT_CZJL(磅单号,车号,毛重,称重日期,称重时间1,是否完成) values ('%1','%2',%3,'%4','%5','%6')")
                            .arg(number, QString(plate).replace("'", "''"))
                            .arg(number.mid(1).toInt() * 10)
                            .arg(time.left(10), time, done)));
}

QStringList TstZhcx::tickets(const QString& sql)
{
    Dataset q(&DM->mainConnect, QStringLiteral("result"));
    q.setSql(sql);
    q.open();
    const int col = q.fieldIndex(QStringLiteral("磅单号"));
    QStringList out;
    for (; !q.eof(); q.next())
        out << q.field(col).asString();
    return out;
}

// Opened and run at once: the finished tickets of today, 00:00:00 to 23:59:59, by 流水号.
void TstZhcx::opensOnTodaysFinishedTickets()
{
    ScriptedBoxes boxes;
    Tfmzhcx d(DM->mainConnect);
    QCOMPARE(d.windowTitle(), QStringLiteral("组合查询"));
    const QList<Condition> expected{{kAnd, "称重时间1", ">=", "2024-05-01 00:00:00"},
                                    {kAnd, "称重时间1", "<=", "2024-05-01 23:59:59"},
                                    {kAnd, "是否完成", "=", "是"}};
    QCOMPARE(d.conditions().size(), 3);
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(d.conditions()[i].caption, expected[i].caption);
        QCOMPARE(d.conditions()[i].comparison, expected[i].comparison);
        QCOMPARE(d.conditions()[i].value, expected[i].value);
    }
    QVERIFY(d.fieldCaptions().contains(QStringLiteral("车号")));
    QVERIFY(d.button("tbSave")->isHidden() && d.button("tbLoad")->isHidden());
    d.button("tbRun")->click();
    VERIFY_BOXES(boxes);
    QCOMPARE(d.result(), int(QDialog::Accepted));
    QVERIFY(d.statement().has_value());
    QCOMPARE(tickets(*d.statement()), (QStringList{"T1", "T4"}));
    QCOMPARE(LastQuerySql, *d.statement());
    QCOMPARE(QueryActive, QStringLiteral("1"));
    QCOMPARE(fx->db.count("t_zhcx_t"), 3);
}

// Rows added and changed on screen are the statement; the stored set becomes exactly those rows,
// whatever another station stored before.
void TstZhcx::rowsOnScreenMakeTheStatement()
{
    QVERIFY(fx->db.exec("insert into t_zhcx_t(关系,检索项目,检索项目1,条件,取值,lb) values ('并且','车号','车号','=','京A123','')"));
    ScriptedBoxes boxes;
    Tfmzhcx d(DM->mainConnect);
    d.button("tbDelete")->click(); // the first default row (the current one)
    QCOMPARE(d.conditions().size(), 2);
    d.button("tbAdd")->click();
    const int r = d.DBGrid1->rowCount() - 1;
    QCOMPARE(d.conditions()[r].relation, kAnd);
    QCOMPARE(d.conditions()[r].comparison, QStringLiteral("包含"));
    QCOMPARE(d.conditions()[r].caption, d.fieldCaptions().first());
    d.DBGrid1->item(r, Tfmzhcx::Field)->setText(QStringLiteral("车号"));
    d.DBGrid1->item(r, Tfmzhcx::Value)->setText(QStringLiteral("123"));
    d.button("tbRun")->click();
    VERIFY_BOXES(boxes);
    QVERIFY(d.statement().has_value());
    // <= today's end, finished, plate contains 123: T1 and T3 (T3 is from yesterday, still <= today)
    QCOMPARE(tickets(*d.statement()), (QStringList{"T1", "T3"}));
    QCOMPARE(fx->db.count("t_zhcx_t"), 3);
    QCOMPARE(fx->db.count("t_zhcx_t", "取值='京A123'"), 0);
    QCOMPARE(fx->db.scalar("select 检索项目1 from t_zhcx_t where 检索项目='车号'"), QStringLiteral("车号"));
}

void TstZhcx::refusedRowsKeepTheDialogOpen_data()
{
    QTest::addColumn<QList<Condition>>("rows");
    QTest::addColumn<QString>("warning");
    QTest::newRow("no complete row") << QList<Condition>{{kAnd, "车号", "=", " "}, {kAnd, "", "=", "x"}}
                                     << "查询条件设置不对,请查核!";
    QTest::newRow("包含 on a number") << QList<Condition>{{kAnd, "毛重", "包含", "3"}} << "条件输入不对，请重新输入!";
    QTest::newRow("a number that is not one") << QList<Condition>{{kOr, "毛重", ">", "1 or 1=1"}}
                                              << "条件输入不对，请重新输入!";
    QTest::newRow("an unknown caption") << QList<Condition>{{kAnd, "没有此列", "=", "1"}} << "条件输入不对，请重新输入!";
}

// A refused run shows its warning, stays open, hands nothing back and stores nothing.
void TstZhcx::refusedRowsKeepTheDialogOpen()
{
    QFETCH(QList<Condition>, rows);
    QFETCH(QString, warning);
    QVERIFY(fx->db.exec("insert into t_zhcx_t(关系,检索项目,条件,取值) values ('并且','车号','=','earlier')"));
    ScriptedBoxes boxes;
    boxes.expect(warning);
    Tfmzhcx d(DM->mainConnect);
    d.show();
    d.setConditions(rows);
    d.button("tbRun")->click();
    VERIFY_BOXES(boxes);
    QVERIFY(d.isVisible());
    QVERIFY(!d.statement().has_value());
    QVERIFY(LastQuerySql.isEmpty());
    QCOMPARE(fx->db.scalar("select 取值 from t_zhcx_t"), QStringLiteral("earlier"));
}

// Over the value cell of a date or time row the picker stands; ">=" takes the start of the
// picked day, "<=" the date and time shown. Elsewhere it is hidden.
void TstZhcx::datePickerFillsTheValue()
{
    ScriptedBoxes boxes;
    Tfmzhcx d(DM->mainConnect);
    d.show();
    d.DBGrid1->setCurrentCell(0, Tfmzhcx::Value);
    QVERIFY(d.DateTimePicker1->isVisible());
    QCOMPARE(d.DateTimePicker1->dateTime(), QDateTime(QDate(2024, 5, 1), QTime(0, 0, 0)));
    d.DateTimePicker1->setDateTime(QDateTime(QDate(2024, 4, 30), QTime(14, 5, 6)));
    QCOMPARE(d.conditions()[0].value, QStringLiteral("2024-04-30 00:00:00"));
    d.DBGrid1->setCurrentCell(1, Tfmzhcx::Value);
    d.DateTimePicker1->setDateTime(QDateTime(QDate(2024, 5, 1), QTime(8, 0, 0)));
    QCOMPARE(d.conditions()[1].value, QStringLiteral("2024-05-01 08:00:00"));
    QCOMPARE(d.conditions()[0].value, QStringLiteral("2024-04-30 00:00:00"));
    d.DBGrid1->setCurrentCell(2, Tfmzhcx::Value); // 是否完成
    QVERIFY(!d.DateTimePicker1->isVisible());
    d.DBGrid1->setCurrentCell(1, Tfmzhcx::Comparison);
    QVERIFY(!d.DateTimePicker1->isVisible());
    d.button("tbRun")->click();
    VERIFY_BOXES(boxes);
    QCOMPARE(tickets(*d.statement()), (QStringList{"T1", "T3"}));
}

// The value of a 完成 row is picked from 是 and 否 through the cell's editor.
void TstZhcx::doneValueOffersYesAndNo()
{
    ScriptedBoxes boxes;
    Tfmzhcx d(DM->mainConnect);
    d.show();
    d.DBGrid1->setCurrentCell(2, Tfmzhcx::Value);
    d.DBGrid1->editItem(d.DBGrid1->item(2, Tfmzhcx::Value));
    auto* editor = qobject_cast<QComboBox*>(d.DBGrid1->indexWidget(d.DBGrid1->currentIndex()));
    QVERIFY(editor);
    QCOMPARE(editor->count(), 2);
    QCOMPARE(editor->itemText(1), QStringLiteral("否"));
    editor->setCurrentIndex(1);
    d.button("tbRun")->click(); // the open editor hands its value over first
    VERIFY_BOXES(boxes);
    QCOMPARE(d.conditions()[2].value, QStringLiteral("否"));
    QCOMPARE(tickets(*d.statement()), (QStringList{"T2"}));
}

// The caller's list context stays its own, whether the operator runs or leaves with 退出; 退出
// hands nothing back and keeps the earlier query state.
void TstZhcx::exitAndRunLeaveTheCallersListAlone()
{
    CurTable = QStringLiteral("t_base_pd_t");
    CurOrderField = QStringLiteral("产品编号");
    QVERIFY(LoadFieldCaptions(CurTable));
    const QStringList names = FieldNames, captions = FieldCaptions;
    LastQuerySql = QStringLiteral("select * from t_base_pd_t");
    QueryActive = QStringLiteral("2");
    {
        ScriptedBoxes boxes;
        Tfmzhcx d(DM->mainConnect);
        d.button("tbExit")->click();
        VERIFY_BOXES(boxes);
        QCOMPARE(d.result(), int(QDialog::Rejected));
        QVERIFY(!d.statement().has_value());
        QCOMPARE(LastQuerySql, QStringLiteral("select * from t_base_pd_t"));
        QCOMPARE(QueryActive, QStringLiteral("2"));
    }
    {
        ScriptedBoxes boxes;
        Tfmzhcx d(DM->mainConnect);
        d.button("tbRun")->click();
        VERIFY_BOXES(boxes);
        QVERIFY(d.statement().has_value());
    }
    QCOMPARE(CurTable, QStringLiteral("t_base_pd_t"));
    QCOMPARE(CurOrderField, QStringLiteral("产品编号"));
    QCOMPARE(FieldNames, names);
    QCOMPARE(FieldCaptions, captions);
}

// 刷新 shows the stored rows (those not yet run are dropped); they run as shown.
void TstZhcx::refreshShowsTheStoredRows()
{
    QVERIFY(fx->db.exec("insert into t_zhcx_t(关系,检索项目,检索项目1,条件,取值,lb) values ('或者','车号','车号','=','O''12','')"));
    QVERIFY(fx->db.exec("insert into t_zhcx_t(关系,检索项目,检索项目1,条件,取值,lb) values ('并且','磅单号','磅单号','=','T2','')"));
    ScriptedBoxes boxes;
    Tfmzhcx d(DM->mainConnect);
    d.button("tbRefresh")->click();
    QCOMPARE(d.conditions().size(), 2);
    QCOMPARE(d.conditions()[0].value, QStringLiteral("O'12"));
    d.button("tbLast")->click();
    QCOMPARE(d.DBGrid1->currentRow(), 1);
    d.button("tbFirst")->click();
    QCOMPARE(d.DBGrid1->currentRow(), 0);
    d.button("tbRun")->click();
    VERIFY_BOXES(boxes);
    QCOMPARE(tickets(*d.statement()), (QStringList{"T2", "T5"}));
}

QTEST_MAIN(TstZhcx)
#include "tst_zhcx.moc"
