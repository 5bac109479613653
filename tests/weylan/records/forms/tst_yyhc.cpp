/*
 * Drives the Tfmyyhc screen as an operator would, over the dict_yysz table of a CoreFixture built
 * anew for each test. Rows are picked with clickRow, the edit fields filled, and toolbar buttons
 * clicked by object name. ScriptedBoxes lists the message boxes each step must raise, and
 * VERIFY_BOXES checks them. Results are checked both on screen and in the table through the
 * fixture's db. storeUnusualRows adds awkward rows where a test needs them, and the speech cases
 * pass a RecordingSpeaker, a SilentSpeaker or no speaker to see what is spoken or shown.
 */
#include "platform/speech/recordingspeaker.h"
#include "platform/ui/datagrid.h"
#include "tests/testkit/storedstate.h"
#include "tests/weylan/core/forms/corefixture.h"
#include "weylan/core/forms/unitfrmlogin.h"
#include "weylan/core/forms/unitfrmmain.h"
#include "weylan/core/mdpublic.h"
#include "weylan/records/forms/settingscommands.h"
#include "weylan/records/forms/yyhc.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

namespace {
// A speaker whose engine has no sound device.
class SilentSpeaker : public RecordingSpeaker {
public:
    // A non-empty problem() is what speechTest expects to find in lbSpeech, after the 语音提示不可用（
    // prefix.
    QString problem() const override { return QStringLiteral("没有声卡"); }
};
}

// The voice-prompt screen: its list, the edit panel's save and delete, the duplicate check, the
// failed store, and 语音测试 with and without a sound device.
class TstYyhc : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup() { fx.reset(); }
    void listOpensAndRowLoadsUnderAnyCaption();
    void editSaveAndDelete();
    void duplicateNumberIsRefused();
    void failedStoreIsNotReportedSaved();
    void speechTest();
    void mainWindowOpensThem();
    void unchangedSaveKeepsEveryRow();
    // QtTest runs editedFieldAloneIsWritten once for each row this slot adds.
    void editedFieldAloneIsWritten_data();
    void editedFieldAloneIsWritten();

private:
    // Rows a station may hold: blanks around a number, an empty 使用点, a number another row has
    // too, texts with quotes, a CR LF line break, a no-break space and a line separator, a row
    // of NULLs.
    void storeUnusualRows()
    {
        // Each entry is the values list of one insert. Number 1 repeats a number the fixture
        // already holds, and ' 6 ' keeps its blanks, so lookups by the shown number cannot tell
        // such rows apart.
        const char* rows[] = {
            "' 6 ', '入口', 'a\"b''c'",
            "'7', '', '只有文本'",
            "'8', '出口', '第一行' || char(13) || char(10) || '第二行'",
            "'9', '地磅', 'x' || char(160) || 'y' || char(8232) || 'z'",
            "null, null, null",
            "'1', '重复', '同号'",
            "'10', ' 点 ', '  尾随空格  ' || char(9)",
        };
        for (const char* r : rows) {
            QString values = QString::fromUtf8(r);
            // The same test runs on SQLite and on Postgres, so char( ) is spelled chr( ) for
            // Postgres.
            if (TestDatabase::backend() == DbKind::Postgres)
                values.replace(QStringLiteral("char("), QStringLiteral("chr("));
            // 流水号 is left out of the column list, so the database assigns it;
            // editedFieldAloneIsWritten later finds these rows by that key.
            QVERIFY(fx->db.exec(QStringLiteral("insert into dict_yysz(语音使用顺序号, 使用点, 语音文本) values (") + values + QLatin1Char(')')));
        }
    }
    // Finds a grid row by the screen's own keyOfRow, which is needed where the shown number is
    // ambiguous, such as the second '1'; -1 when no row has that key.
    int gridRowOfKey(Tfmyyhc& s, const QString& key)
    {
        for (int r = 0; r < s.suiDBGrid1->model()->rowCount(); ++r)
            if (s.keyOfRow(r) == key)
                return r;
        return -1;
    }
    // Compares the shown 语音使用顺序号 text exactly and returns the first matching row, or -1. The
    // column index comes from FieldNames by name, not from a fixed position.
    int gridRowOf(Tfmyyhc& s, const QString& number)
    {
        const int k = int(FieldNames.indexOf(QStringLiteral("语音使用顺序号")));
        for (int r = 0; r < s.suiDBGrid1->model()->rowCount(); ++r)
            if (s.suiDBGrid1->model()->index(r, k).data().toString() == number)
                return r;
        return -1;
    }
    // Counts stored rows with that number, independent of the grid, so saves and deletes are
    // checked in the table itself.
    int rowsOf(const QString& number)
    {
        return fx->db.count(QStringLiteral("dict_yysz"), QStringLiteral("语音使用顺序号='%1'").arg(number));
    }
    // Created in init and reset in cleanup, so each test has its own fixture.
    std::unique_ptr<CoreFixture> fx;
};

void TstYyhc::init()
{
    fx = std::make_unique<CoreFixture>();
    QVERIFY2(fx->ok(), qPrintable(fx->error()));
    // CurOrderSuffix is global state, cleared so each test starts with it empty whatever an
    // earlier test left.
    CurOrderSuffix.clear();
}

void TstYyhc::listOpensAndRowLoadsUnderAnyCaption()
{
    // the key column is found by its name, whatever the dictionary calls it
    QVERIFY(fx->db.exec(QStringLiteral("update dict_sz set jdzwmc='序' where bm='Dict_yysz' and jdywmc='流水号'")));
    Tfmyyhc s(nullptr);
    s.show();
    QCOMPARE(s.windowTitle(), QStringLiteral("语音提示设置"));
    // These counts are the fixture's own rows; storeUnusualRows is not called here, while
    // unchangedSaveKeepsEveryRow expects 12, that is these 5 plus its 7.
    QCOMPARE(s.suiDBGrid1->model()->rowCount(), 5);
    QCOMPARE(s.suiDBGrid1->model()->columnCount(), 4);
    QCOMPARE(s.suiDBGrid1->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("序"));
    const int row = gridRowOf(s, QStringLiteral("3"));
    QVERIFY(row >= 0);
    s.clickRow(row);
    QCOMPARE(s.suiEdit1->text(), QStringLiteral("3"));
    QCOMPARE(s.suiEdit2->text(), QStringLiteral("第一次称重保存"));
    QCOMPARE(s.suiMemo1->toPlainText(), QStringLiteral("毛重#，净重@，皮重*，称重完毕，请下磅"));
    // 流水号 is assigned by the database, so suiEdit3 is checked against the table rather than a
    // fixed value.
    QCOMPARE(s.suiEdit3->text(),
             fx->db.scalar(QStringLiteral("select 流水号 from dict_yysz where 语音使用顺序号='3'")));
    QCOMPARE(s.suiEdit1->maxLength(), 10);
    GrabIfAsked(s, QStringLiteral("fmyyhc"));
}

void TstYyhc::editSaveAndDelete()
{
    Tfmyyhc s(nullptr);
    s.show();
    s.clickRow(gridRowOf(s, QStringLiteral("2")));
    // A single quote and a percent sign in the text check that the save stores such characters
    // exactly as typed.
    s.suiMemo1->setPlainText(QStringLiteral("请'稍候 100%"));
    {
        ScriptedBoxes boxes;
        boxes.expect(QStringLiteral("保存成功!"));
        QTest::mouseClick(s.button("ToolButton8"), Qt::LeftButton);
        // VERIFY_BOXES fails the test unless the expected box came; the braces end each
        // ScriptedBoxes before the next step.
        VERIFY_BOXES(boxes);
    }
    QCOMPARE(fx->db.scalar(QStringLiteral("select 语音文本 from dict_yysz where 语音使用顺序号='2'")), QStringLiteral("请'稍候 100%"));
    // Still 5 rows: saving a selected row updates it and adds none.
    QCOMPARE(fx->db.count(QStringLiteral("dict_yysz")), 5);
    // a new row; a second 保存 updates it instead of adding another
    QTest::mouseClick(s.button("ToolButton4"), Qt::LeftButton);
    // ToolButton4 starts a new row with the key and text fields empty.
    QVERIFY(s.suiEdit3->text().isEmpty() && s.suiMemo1->toPlainText().isEmpty());
    // rowsOf('7') finding one row below shows the number is stored without its blanks, while the
    // delete prompt still quotes ' 7 ' as typed.
    s.suiEdit1->setText(QStringLiteral(" 7 "));
    s.suiEdit2->setText(QStringLiteral("出口"));
    s.suiMemo1->setPlainText(QStringLiteral("再见"));
    // Two saves: the first inserts, and the second must update that same row, so rowsOf stays 1
    // and the grid grows from 5 to 6.
    for (int i = 0; i < 2; ++i) {
        ScriptedBoxes boxes;
        boxes.expect(QStringLiteral("保存成功!"));
        QTest::mouseClick(s.button("ToolButton8"), Qt::LeftButton);
        VERIFY_BOXES(boxes);
    }
    QCOMPARE(rowsOf(QStringLiteral("7")), 1);
    QCOMPARE(s.suiDBGrid1->model()->rowCount(), 6);
    {
        ScriptedBoxes boxes;
        // Answering Msg::Yes lets the delete go ahead.
        boxes.expect(QStringLiteral("您确定要删除“ 7 ”记录吗？"), Msg::Yes);
        QTest::mouseClick(s.button("ToolButton6"), Qt::LeftButton);
        VERIFY_BOXES(boxes);
    }
    QCOMPARE(rowsOf(QStringLiteral("7")), 0);
    // The panel is emptied after the delete, so a second click on ToolButton6 finds nothing
    // selected and shows the refusal instead.
    QVERIFY(s.suiEdit1->text().isEmpty() && s.suiEdit3->text().isEmpty());
    {
        ScriptedBoxes boxes;
        boxes.expect(QStringLiteral("对不起，请您先查找并选中要删除的数据记录，然后点删除按钮进行删除数据！"));
        QTest::mouseClick(s.button("ToolButton6"), Qt::LeftButton);
        VERIFY_BOXES(boxes);
    }
}

void TstYyhc::duplicateNumberIsRefused()
{
    Tfmyyhc s(nullptr);
    s.show();
    QTest::mouseClick(s.button("ToolButton4"), Qt::LeftButton);
    s.suiEdit1->setText(QStringLiteral("1"));
    s.suiEdit2->setText(QStringLiteral("x"));
    s.suiMemo1->setPlainText(QStringLiteral("y"));
    ScriptedBoxes boxes;
    // Number 1 is already stored, so the save must stop at the duplicate check with an Information
    // box, leave a single row numbered 1, and keep what was typed.
    boxes.expect(QStringLiteral("对不起，您新增的记录:1数据库中已经存在，请重新输入！"));
    QTest::mouseClick(s.button("ToolButton8"), Qt::LeftButton);
    VERIFY_BOXES(boxes);
    QCOMPARE(boxes.requests().first().icon, Msg::Icon::Information);
    QCOMPARE(rowsOf(QStringLiteral("1")), 1);
    QCOMPARE(s.suiEdit1->text(), QStringLiteral("1")); // what was typed stays
}

void TstYyhc::failedStoreIsNotReportedSaved()
{
    // A trigger that aborts every update makes the save fail inside the database; Postgres needs a
    // plpgsql function behind the trigger, while SQLite raises the abort in the trigger body.
    const bool pg = TestDatabase::backend() == DbKind::Postgres;
    if (pg) {
        QVERIFY(fx->db.exec(QStringLiteral(
            "create function deny_yysz() returns trigger as $$ begin raise exception 'prompts locked'; end $$ language plpgsql")));
        QVERIFY(fx->db.exec(QStringLiteral(
            "create trigger deny_yysz before update on dict_yysz for each row execute function deny_yysz()")));
    } else {
        QVERIFY(fx->db.exec(QStringLiteral(
            "create trigger deny_yysz before update on dict_yysz begin select raise(abort, 'prompts locked'); end")));
    }
    Tfmyyhc s(nullptr);
    s.show();
    s.clickRow(gridRowOf(s, QStringLiteral("4")));
    s.suiMemo1->setPlainText(QStringLiteral("新的文本"));
    ScriptedBoxes boxes;
    // Only the prefix is fixed; the rest carries the database's message, which must include the
    // trigger's 'prompts locked'.
    boxes.expectPrefix(QStringLiteral("保存失败："));
    QTest::mouseClick(s.button("ToolButton8"), Qt::LeftButton);
    VERIFY_BOXES(boxes);
    QVERIFY2(boxes.shown().first().contains(QStringLiteral("prompts locked")), qPrintable(boxes.shown().first()));
    // The edit stays in the memo, and the stored text is unchanged.
    QCOMPARE(s.suiMemo1->toPlainText(), QStringLiteral("新的文本"));
    QCOMPARE(fx->db.scalar(QStringLiteral("select 语音文本 from dict_yysz where 语音使用顺序号='4'")),
             QStringLiteral("毛重#，净重@，皮重*，称重完毕，请下磅"));
}

void TstYyhc::speechTest()
{
    {
        RecordingSpeaker speaker;
        Tfmyyhc s(&speaker);
        s.show();
        ScriptedBoxes boxes; // no box at all
        // Text of only blanks and a line break speaks nothing.
        s.suiMemo1->setPlainText(QStringLiteral("  \n"));
        QTest::mouseClick(s.suiButton1, Qt::LeftButton);
        QVERIFY(speaker.spoken().isEmpty());
        // The spoken text is trimmed: ' 请上磅 \n' is spoken as 请上磅.
        s.suiMemo1->setPlainText(QStringLiteral(" 请上磅 \n"));
        QTest::mouseClick(s.suiButton1, Qt::LeftButton);
        QCOMPARE(speaker.spoken(), QStringList{QStringLiteral("请上磅")});
        // lbSpeech stays hidden while the speaker works.
        QVERIFY(s.lbSpeech->isHidden());
        VERIFY_BOXES(boxes);
    }
    // With none true no speaker is passed at all, and with none false a SilentSpeaker reports its
    // problem. Both must show lbSpeech with the prefix, and only the SilentSpeaker case has its
    // own problem text to look for.
    for (const bool none : {false, true}) {
        SilentSpeaker silent;
        Tfmyyhc s(none ? nullptr : &silent);
        s.show();
        ScriptedBoxes boxes; // the problem stands on the screen, never in a box
        s.suiMemo1->setPlainText(QStringLiteral("请上磅"));
        QTest::mouseClick(s.suiButton1, Qt::LeftButton);
        VERIFY_BOXES(boxes);
        QVERIFY(s.lbSpeech->isVisible());
        QVERIFY2(s.lbSpeech->text().startsWith(QStringLiteral("语音提示不可用（")), qPrintable(s.lbSpeech->text()));
        if (!none)
            QVERIFY(s.lbSpeech->text().contains(QStringLiteral("没有声卡")));
    }
}

void TstYyhc::mainWindowOpensThem()
{
    RecordingSpeaker speaker;
    ScriptedScreens screens;
    // ScriptedScreens handles the dialogs in the order they open: the login, then the screen D11
    // opens, then the one D4 opens. allUsed at the end checks all three were reached.
    screens.then([](QDialog& d) {
        TypeLogin(*qobject_cast<TFrmLogin*>(&d), QStringLiteral("0000"), QStringLiteral("205713"));
    });
    bool opened = false;
    screens.then([&](QDialog& d) {
        auto* s = qobject_cast<Tfmyyhc*>(&d);
        opened = s != nullptr;
        if (s) {
            s->suiMemo1->setPlainText(QStringLiteral("试听"));
            QTest::mouseClick(s->suiButton1, Qt::LeftButton);
        }
        // Rejecting closes the screen once the speech has been tried.
        d.reject();
    });
    QString parameters;
    screens.then([&](QDialog& d) { parameters = d.windowTitle(); });
    TFrmMain main;
    // The speaker given here is the one the screen opened by D11 speaks through, which is how the
    // 试听 click inside it reaches speaker.spoken().
    ConnectSettingsCommands(main, &speaker);
    ScriptedBoxes boxes;
    QVERIFY(main.runCommand(QStringLiteral("D11")));
    VERIFY_BOXES(boxes);
    QVERIFY(opened);
    QCOMPARE(speaker.spoken(), QStringList{QStringLiteral("试听")});
    // 系统参数设置 opens the parameter screen
    QVERIFY(main.runCommand(QStringLiteral("D4")));
    VERIFY_BOXES(boxes);
    QCOMPARE(parameters, QStringLiteral("系统参数设置"));
    QVERIFY(screens.allUsed());
}

// 保存 on each row as it was loaded, without a change: every row stays as it was, byte for byte.
void TstYyhc::unchangedSaveKeepsEveryRow()
{
    storeUnusualRows();
    const QStringList before = TableRows(fx->db, QStringLiteral("dict_yysz"));
    Tfmyyhc s(nullptr);
    s.show();
    const int rows = s.suiDBGrid1->model()->rowCount();
    // 12 rows: the fixture's 5 plus the 7 from storeUnusualRows.
    QCOMPARE(rows, 12);
    for (int r = 0; r < rows; ++r) {
        s.clickRow(r);
        // Every row, the all-null one included, has a key in suiEdit3, so each save is an update
        // of a stored row.
        QVERIFY(!s.suiEdit3->text().isEmpty());
        ScriptedBoxes boxes;
        boxes.expect(QStringLiteral("保存成功!"));
        QTest::mouseClick(s.button("ToolButton8"), Qt::LeftButton);
        VERIFY_BOXES(boxes);
        // The table is compared after every save, so the first save that rewrites anything fails
        // at its own row.
        QCOMPARE(TableRows(fx->db, QStringLiteral("dict_yysz")), before);
    }
}

// One field edited on an unusual row: that field is written as typed, the others stay as stored.
void TstYyhc::editedFieldAloneIsWritten_data()
{
    QTest::addColumn<QString>("number"); // the row, by its stored number
    QTest::addColumn<QString>("field");  // the field edited: number, point or text
    QTest::addColumn<QString>("typed");
    QTest::newRow("blanks around the number, text edited") << " 6 " << "text" << "欢迎";
    QTest::newRow("CR LF in the text, point edited") << "8" << "point" << "出口2";
    // Editing the number to 19 checks that the rest of the row, line separator included, comes
    // back as stored.
    QTest::newRow("line separator in the text, number edited") << "9" << "number" << "19";
    // Number 1 is held twice, so the test picks its row by key.
    QTest::newRow("a number another row has, text edited") << "1" << "text" << "刷卡成功";
}

void TstYyhc::editedFieldAloneIsWritten()
{
    QFETCH(QString, number);
    QFETCH(QString, field);
    QFETCH(QString, typed);
    storeUnusualRows();
    // max(流水号) picks the newest row with that number; for '1' that is the one storeUnusualRows
    // inserted, not the fixture's.
    const QString key = fx->db.scalar(QStringLiteral("select max(流水号) from dict_yysz where 语音使用顺序号='%1'").arg(number));
    // Picks this key's line from TableRows, or an empty string if none. The trailing tab keeps key
    // 1 from matching 10 or 11.
    const auto row = [&] {
        return TableRows(fx->db, QStringLiteral("dict_yysz")).filter(QStringLiteral("流水号=") + key + QLatin1Char('\t')).value(0);
    };
    const QString before = row();
    QVERIFY(!before.isEmpty());
    Tfmyyhc s(nullptr);
    s.show();
    s.clickRow(gridRowOfKey(s, key));
    if (field == QLatin1String("number"))
        s.suiEdit1->setText(typed);
    else if (field == QLatin1String("point"))
        s.suiEdit2->setText(typed);
    else
        s.suiMemo1->setPlainText(typed);
    ScriptedBoxes boxes;
    boxes.expect(QStringLiteral("保存成功!"));
    QTest::mouseClick(s.button("ToolButton8"), Qt::LeftButton);
    VERIFY_BOXES(boxes);
    // TableRows lines are name=value pairs joined by tabs. The expected line swaps only the edited
    // column's value for what was typed, keeping every other pair and the order.
    const QStringList columns = before.split(QLatin1Char('\t'));
    QStringList expected;
    for (const QString& c : columns) {
        const QString name = c.section(QLatin1Char('='), 0, 0);
        if ((field == QLatin1String("number") && name == QStringLiteral("语音使用顺序号"))
            || (field == QLatin1String("point") && name == QStringLiteral("使用点"))
            || (field == QLatin1String("text") && name == QStringLiteral("语音文本")))
            expected << name + QLatin1Char('=') + typed;
        else
            expected << c;
    }
    QCOMPARE(row(), expected.join(QLatin1Char('\t')));
}

QTEST_MAIN(TstYyhc)
#include "tst_yyhc.moc"
