/*
 * Runs the Tfmunitfhdxxbf record screens the way an operator would, against a CoreFixture
 * database, with the clock pinned to 2024-05-01 18:00 and a second connection named setup that
 * inserts tickets through InsertTicket. Each test seeds DICT_CZJL or dict_czjl_first, opens a
 * screen through open(), which answers the Tfmzhacx query dialog, then triggers commands by
 * caption and checks the model, the grid, the boxes shown and the stored rows. ScriptedBoxes and
 * ScriptedScreens state the message boxes and dialogs a step must raise. Modal::setHook answers
 * file dialogs directly and is always reset to empty afterwards.
 */
#include "platform/db/dataset.h"
#include "platform/report/forms/previewwindow.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/modal.h"
#include "tests/testkit/scriptedprogress.h"
#include "tests/testkit/xlsxread.h"
#include "platform/db/sqltext.h"
#include "tests/weylan/core/forms/corefixture.h"
#include "tests/weylan/records/ticketrows.h"
#include "weylan/core/forms/zhacx.h"
#include "weylan/core/mdpublic.h"
#include "weylan/core/unitdm.h"
#include "weylan/records/forms/unitfhdxxbf.h"
#include "weylan/records/lazyticketlistmodel.h"
#include "weylan/records/listexportmodel.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTemporaryDir>
#include <QtTest>

// The record screens driven as an operator does: the query on opening, corrections, deletes,
// exports, photos, the grid report and the move of finished tickets.
class TstRecordScreen : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void opensEmptyThenQueriesOnce();
    void columnsShowTheirWholeValues_data();
    void columnsShowTheirWholeValues();
    void numbersShowAsStored_data();
    void numbersShowAsStored();
    void correctionRecomputesUnderRight105();
    void oneEnterInTheCellStoresAndRecomputes();
    void unsavedCorrectionsAreAskedFor_data();
    void unsavedCorrectionsAreAskedFor();
    void right106AloneKeepsTheWeights();
    void deletesTheSelectedRows();
    void longListReadsAsTheGridScrolls();
    void queriedListReadsInTimeOrder();
    void exportsXlsxCsvAndHtm();
    void photosShowJpegElseBitmap();
    void gridReportPreviewsOrAsks();
    void moveOfFinishedTickets();
    void moveThatFailsChangesNothing_data();
    void moveThatFailsChangesNothing();
    void moveRunsAsLongWorkAndCanBeCancelled();

private:
    // Returns the new row's key, or 0 after printing the error, so callers that need the row wrap
    // it in QVERIFY.
    qlonglong add(const QString& table, const QVariantMap& values);
    // Shows the screen and answers the query dialog that comes up (today's tickets when the
    // handler leaves the conditions as they are).
    void open(Tfmunitfhdxxbf& s, std::function<void(Tfmzhacx&)> conditions = {});
    // Scans only the rows the model has read so far; returns -1 when the ticket number is not
    // among them.
    int rowOf(Tfmunitfhdxxbf& s, const QString& number);
    // 删除 of the list's first row, answering its success box; false when the box differs.
    static bool deleteFirstRow(Tfmunitfhdxxbf& s);
    // 修改 on the first row; the gross of that row, current.
    static QModelIndex startCorrection(Tfmunitfhdxxbf& s);
    // Types `text` into the cell's editor as an operator does, then Enter when asked.
    static bool typeIntoCell(Tfmunitfhdxxbf& s, const QModelIndex& cell, const QString& text, bool enter);
    std::unique_ptr<CoreFixture> fx;
    // Keeps the time pinned for the whole test, so the query dialog's default range covers only
    // tickets dated 2024-05-01.
    std::unique_ptr<PinnedClock> clock;
    // A separate connection for seeding, so the screen's own connection sees rows as if another
    // station had written them.
    std::unique_ptr<DbConnection> conn;
};

void TstRecordScreen::init()
{
    fx = std::make_unique<CoreFixture>();
    QVERIFY2(fx->ok(), qPrintable(fx->error()));
    // At 18:00 on 1 May, tickets dated 30 April (T3, F0) or 1 April (D4) fall outside the default
    // query, while 17:00 tickets such as L300 fall inside it.
    clock = std::make_unique<PinnedClock>(QDateTime(QDate(2024, 5, 1), QTime(18, 0, 0)));
    conn = std::make_unique<DbConnection>(QStringLiteral("setup"));
    conn->setConnectionString(fx->db.connectionString());
    conn->open();
    CurOpNo = QStringLiteral("0000"); // every function right
    // LastQuerySql and QueryActive are set by the screen; clearing them lets a test tell the first
    // query (QueryActive "1") from a later 刷新 ("2").
    LastQuerySql.clear();
    QueryActive.clear();
}

void TstRecordScreen::cleanup()
{
    // Teardown runs in the reverse order of init, so the setup connection, opened with the
    // fixture's connection string, is closed before the fixture goes.
    conn.reset();
    clock.reset();
    fx.reset();
}

qlonglong TstRecordScreen::add(const QString& table, const QVariantMap& values)
{
    QString error;
    const qlonglong k = InsertTicket(*conn, table, values, &error);
    if (!k)
        qWarning() << error;
    return k;
}

void TstRecordScreen::open(Tfmunitfhdxxbf& s, std::function<void(Tfmzhacx&)> conditions)
{
    // Expects exactly one dialog; the then() handler runs when it comes up.
    ScriptedScreens screens;
    screens.then([conditions](QDialog& d) {
        auto* q = qobject_cast<Tfmzhacx*>(&d);
        QVERIFY(q);
        // Without a handler the dialog's default conditions stand, which give today's tickets.
        if (conditions)
            conditions(*q);
        // Clicking BitBtn2 closes the dialog so the list is queried with the conditions as set.
        QTest::mouseClick(q->BitBtn2, Qt::LeftButton);
    });
    s.show();
    // The query dialog comes up after show() returns, so the wait polls for up to 10 s.
    QTRY_COMPARE_WITH_TIMEOUT(screens.shown(), 1, 10000);
    // Any other dialog that came up is recorded as unexpected and fails here.
    QVERIFY(screens.unexpected().isEmpty());
}

bool TstRecordScreen::deleteFirstRow(Tfmunitfhdxxbf& s)
{
    s.grid->setCurrentIndex(s.model()->index(0, 1));
    // 删除 works on the selected rows, so row 0 is both made current and selected.
    s.grid->selectRow(0);
    ScriptedBoxes boxes;
    // Exactly one row must be removed; any other count changes the text and fails the scripted
    // box.
    boxes.expect(QStringLiteral("数据删除成功！共删除1条记录。"), Msg::Ok);
    s.command(QStringLiteral("删除"))->trigger();
    // Callers only see the bool, so the box report is printed here for diagnosis.
    if (!boxes.ok())
        qWarning("%s", qPrintable(boxes.report()));
    return boxes.ok();
}

int TstRecordScreen::rowOf(Tfmunitfhdxxbf& s, const QString& number)
{
    for (int r = 0; r < s.model()->rowCount(); ++r)
        if (s.model()->value(r, QStringLiteral("磅单号")).toString() == number)
            return r;
    return -1;
}

QModelIndex TstRecordScreen::startCorrection(Tfmunitfhdxxbf& s)
{
    // 修改 needs a current row, so the first row is made current before it is triggered.
    s.grid->setCurrentIndex(s.model()->index(0, 0));
    s.command(QStringLiteral("修改"))->trigger();
    const QModelIndex gross = s.model()->index(0, s.model()->columnOf(QStringLiteral("毛重")));
    // Making the gross cell current lets callers open its editor or press Enter on it.
    s.grid->setCurrentIndex(gross);
    return gross;
}

bool TstRecordScreen::typeIntoCell(Tfmunitfhdxxbf& s, const QModelIndex& cell, const QString& text, bool enter)
{
    s.grid->edit(cell);
    auto* editor = qobject_cast<QLineEdit*>(s.grid->indexWidget(cell));
    // No QLineEdit means no editor opened, for example on a cell that is not editable.
    if (!editor)
        return false;
    // Selecting all first makes the typed text replace the value rather than extend it.
    editor->selectAll();
    QTest::keyClicks(editor, text);
    // Without Enter the text stays uncommitted in the editor; the inEditor rows of
    // unsavedCorrectionsAreAskedFor rely on this.
    if (enter)
        QTest::keyClick(editor, Qt::Key_Return);
    return true;
}

void TstRecordScreen::opensEmptyThenQueriesOnce()
{
    // T1 and T3 share a plate that holds a quote, and T3 is dated the day before; with T2
    // differing only by the quote, the plate query must return T1 alone.
    add("DICT_CZJL", Ticket("T1", "晋A'01", "2024-05-01 08:00:00", 30, 10));
    add("DICT_CZJL", Ticket("T2", "晋A01", "2024-05-01 09:00:00", 30, 10));
    add("DICT_CZJL", Ticket("T3", "晋A'01", "2024-04-30 09:00:00", 30, 10));
    Tfmunitfhdxxbf s(Tfmunitfhdxxbf::Kind::Finished);
    QCOMPARE(s.windowTitle(), QStringLiteral("称重记录已经完成数据查询"));
    // Building the screen runs no query; the list stays empty until it is shown.
    QCOMPARE(s.model()->rowCount(), 0);
    QVERIFY(s.command(QStringLiteral("提取已完成的数据")));
    {
        ScriptedBoxes boxes;
        // 删除 on an empty list asks the operator to select a record instead of deleting.
        boxes.expect(QStringLiteral("请选择称重数据记录！"), Msg::Yes);
        s.command(QStringLiteral("删除"))->trigger();
        VERIFY_BOXES(boxes);
    }
    // Only the first condition row is set; the date range keeps its default.
    open(s, [](Tfmzhacx& q) { q.rows()[0].list->setEditText(QStringLiteral("晋A'01")); });
    QCOMPARE(s.model()->rowCount(), 1);
    QCOMPARE(s.model()->value(0, QStringLiteral("磅单号")).toString(), QStringLiteral("T1"));
    QCOMPARE(QueryActive, QStringLiteral("1"));
    QVERIFY(s.command(QStringLiteral("删除"))->isVisible());
    // the query comes up once only
    ScriptedScreens later;
    // Waits well past the first query to show that no second query dialog comes up on its own.
    QTest::qWait(1300);
    QCOMPARE(later.shown(), 0);
    // 刷新: the whole table, newest first
    s.command(QStringLiteral("刷新"))->trigger();
    QCOMPARE(QueryActive, QStringLiteral("2"));
    QCOMPARE(s.model()->rowCount(), 3);
    // 刷新 drops the filter, so all three rows appear and T3, inserted last with the highest key,
    // comes first.
    QCOMPARE(s.model()->value(0, QStringLiteral("磅单号")).toString(), QStringLiteral("T3"));

    // The local named open hides the member open() for the rest of this test.
    Tfmunitfhdxxbf open(Tfmunitfhdxxbf::Kind::Open);
    QCOMPARE(open.windowTitle(), QStringLiteral("称重记录完成一次称重数据查询"));
    QVERIFY(!open.command(QStringLiteral("提取已完成的数据")));
    // Building an Open screen switches CurTable to the first-weighing table, in whatever letter
    // case.
    QCOMPARE(CurTable.toLower(), QStringLiteral("dict_czjl_first"));
}

void TstRecordScreen::columnsShowTheirWholeValues_data()
{
    // The kind is carried as an int in the data table and cast back to the enum.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("table");
    QTest::newRow("finished") << int(Tfmunitfhdxxbf::Kind::Finished) << "DICT_CZJL";
    QTest::newRow("open") << int(Tfmunitfhdxxbf::Kind::Open) << "DICT_CZJL_first";
}

void TstRecordScreen::columnsShowTheirWholeValues()
{
    QFETCH(int, kind);
    QFETCH(QString, table);
    // Set application-wide before the screen is built, so column widths are measured in this font.
    QApplication::setFont(QFont(QStringLiteral("WenQuanYi Micro Hei"), 10)); // the program's own
    // A 15-digit ticket number, the widest value checked here.
    const QString number = QStringLiteral("202405010000123");
    QVERIFY(add(table, Ticket(number, "晋A01", "2024-05-01 08:00:00", 30, 10)));
    Tfmunitfhdxxbf s{static_cast<Tfmunitfhdxxbf::Kind>(kind)};
    open(s);
    const int row = rowOf(s, number);
    QVERIFY(row >= 0);
    int column = -1;
    // The column is looked up by its header caption; if captions repeat, the last match wins.
    for (int c = 0; c < s.model()->columnCount(); ++c)
        if (s.model()->headerData(c, Qt::Horizontal).toString() == QStringLiteral("磅单号"))
            column = c;
    QVERIFY(column >= 0);
    const QFontMetrics fm = s.grid->fontMetrics();
    // The width must exceed the text's advance, so the whole number fits with no eliding.
    QVERIFY2(s.grid->columnWidth(column) > fm.horizontalAdvance(number),
             qPrintable(QStringLiteral("%1 px for %2 px").arg(s.grid->columnWidth(column)).arg(fm.horizontalAdvance(number))));
    QCOMPARE(s.model()->data(s.model()->index(row, column)).toString(), number);
}

void TstRecordScreen::numbersShowAsStored_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("table");
    QTest::newRow("finished") << int(Tfmunitfhdxxbf::Kind::Finished) << "DICT_CZJL";
    QTest::newRow("open") << int(Tfmunitfhdxxbf::Kind::Open) << "DICT_CZJL_first";
}

// Weights and amounts as stored: on screen, in the cell editor (left as it is, nothing
// changes) and in the export.
void TstRecordScreen::numbersShowAsStored()
{
    QFETCH(int, kind);
    QFETCH(QString, table);
    // Gross 12390.23 and tare 16520.05, with net and amount both set to 1234567.89 below: values
    // that expose rounding and group separators.
    QVariantMap t = Ticket(QStringLiteral("N1"), "晋N1", "2024-05-01 08:00:00", 12390.23, 16520.05);
    t.insert(QStringLiteral("金额"), 1234567.89);
    t.insert(QStringLiteral("净重"), 1234567.89);
    QVERIFY(add(table, t));
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China)); // no group separators either
    // The guard puts the C locale back even when a check returns early.
    const auto restore = qScopeGuard([] { QLocale::setDefault(QLocale::c()); });
    Tfmunitfhdxxbf s{static_cast<Tfmunitfhdxxbf::Kind>(kind)};
    open(s);
    QCOMPARE(s.model()->rowCount(), 1);
    // Formats through the cell's delegate with the grid's locale, the same path painting uses;
    // "<no delegate>" makes a missing delegate fail the comparison visibly.
    auto shown = [&s](const QString& column) {
        const QModelIndex i = s.model()->index(0, s.model()->columnOf(column));
        auto* d = qobject_cast<QStyledItemDelegate*>(s.grid->itemDelegateForIndex(i));
        return d ? d->displayText(i.data(), s.grid->locale()) : QStringLiteral("<no delegate>");
    };
    QCOMPARE(shown(QStringLiteral("毛重")), QStringLiteral("12390.23"));
    QCOMPARE(shown(QStringLiteral("皮重")), QStringLiteral("16520.05"));
    QCOMPARE(shown(QStringLiteral("净重")), QStringLiteral("1234567.89"));
    QCOMPARE(shown(QStringLiteral("金额")), QStringLiteral("1234567.89"));
    // the editor shows the same text; left untouched, the row has nothing to write
    const QModelIndex gross = startCorrection(s);
    s.grid->edit(gross);
    auto* editor = qobject_cast<QLineEdit*>(s.grid->indexWidget(gross));
    QVERIFY(editor);
    QCOMPARE(editor->text(), QStringLiteral("12390.23"));
    // Committing the untouched editor must leave the gross out of pending(0), so leaving a cell
    // unchanged never marks the row for writing.
    s.grid->commitOpenEditor();
    QVERIFY(!s.model()->pending(0).contains(QStringLiteral("毛重")));
    QCOMPARE(s.model()->value(0, QStringLiteral("毛重")).toDouble(), 12390.23);
    // the exports hold the stored values
    QTemporaryDir dir;
    // Each of the four export formats numbered 2 to 5 must contain the stored values literally;
    // 1234567.89 covers both net and amount.
    for (int format : {2, 3, 4, 5}) {
        const QString file = s.grid->exportTo(dir.filePath(QStringLiteral("list")), format);
        QVERIFY(!file.isEmpty());
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray text = f.readAll();
        for (const char* v : {"12390.23", "16520.05", "1234567.89"})
            QVERIFY2(text.contains(v), qPrintable(file + QStringLiteral(": ") + QString::fromLatin1(v)));
    }
}

void TstRecordScreen::correctionRecomputesUnderRight105()
{
    // Gross 30 and tare 10, with a package weight of 1.0 and an extra deduction of 0.5, to check
    // the settlement arithmetic after the gross changes.
    QVariantMap t = Ticket("C1", "晋C1", "2024-05-01 08:00:00", 30, 10);
    t.insert("包装物重量", 1.0);
    t.insert("另扣量", 0.5);
    t.insert("重量单位", "吨");
    t.insert("备用字段7", "壹拾捌点伍吨");
    const qlonglong key = add("DICT_CZJL", t);
    // the dictionary renames the gross and hides the net: corrections still reach them
    QVERIFY(fx->db.exec("update dict_sz set jdzwmc='毛重(kg)' where bm='DICT_CZJL' and jdywmc='毛重'"));
    QVERIFY(fx->db.exec("update dict_sz set bz='√' where bm='DICT_CZJL' and jdywmc='备用字段7'"));
    QVERIFY(fx->db.exec("update dict_sz set bz='×' where bm='DICT_CZJL' and jdywmc='净重'"));
    Tfmunitfhdxxbf s(Tfmunitfhdxxbf::Kind::Finished);
    open(s);
    QCOMPARE(s.model()->rowCount(), 1);
    QVERIFY(s.command(QStringLiteral("修改"))->isVisible());
    s.grid->setCurrentIndex(s.model()->index(0, 0));
    s.command(QStringLiteral("修改"))->trigger();
    const int gross = s.model()->columnOf(QStringLiteral("毛重"));
    QVERIFY(gross >= 0);
    QVERIFY(s.model()->flags(s.model()->index(0, gross)) & Qt::ItemIsEditable);
    QVERIFY(!(s.model()->flags(s.model()->index(0, s.model()->columnOf(QStringLiteral("磅单号")))) & Qt::ItemIsEditable));
    // "4O" holds a letter O, not a zero, and is refused without changing the cell.
    QVERIFY(!s.model()->setData(s.model()->index(0, gross), QStringLiteral("4O")));
    // Accepted into the model only; nothing reaches the table until Return is pressed on the grid
    // below.
    QVERIFY(s.model()->setData(s.model()->index(0, gross), QStringLiteral("40.0004")));
    s.grid->setCurrentIndex(s.model()->index(0, gross));
    s.grid->setFocus();
    QTest::keyClick(s.grid, Qt::Key_Return);
    QCOMPARE(fx->db.scalar(QStringLiteral("select 毛重 from DICT_CZJL where 流水号=%1").arg(key)).toDouble(), 40.0004);
    // The net is stored as 30, not 30.0004, and the settlement is 30 − 1.0 package − 0.5 deduction
    // = 28.5.
    QCOMPARE(fx->db.scalar(QStringLiteral("select 净重 from DICT_CZJL where 流水号=%1").arg(key)).toDouble(), 30.0);
    QCOMPARE(fx->db.scalar(QStringLiteral("select 结算重量 from DICT_CZJL where 流水号=%1").arg(key)).toDouble(), 28.5);
    // 备用字段9 records that the row was corrected.
    QCOMPARE(fx->db.scalar(QStringLiteral("select 备用字段9 from DICT_CZJL where 流水号=%1").arg(key)), QStringLiteral("修改"));
    QCOMPARE(s.model()->value(0, QStringLiteral("结算重量")).toString(), QStringLiteral("28.5"));
    // the settlement in capitals follows it, in the ticket's unit
    QCOMPARE(fx->db.scalar(QStringLiteral("select 备用字段7 from DICT_CZJL where 流水号=%1").arg(key)), QStringLiteral("贰拾捌点伍吨"));
    QCOMPARE(s.model()->value(0, QStringLiteral("备用字段7")).toString(), QStringLiteral("贰拾捌点伍吨"));
    // 保存 leaves cell editing; the edit mode ends with the screen
    s.command(QStringLiteral("保存"))->trigger();
    QVERIFY(!(s.model()->flags(s.model()->index(0, gross)) & Qt::ItemIsEditable));
    QVERIFY(s.editing());
    Tfmunitfhdxxbf next(Tfmunitfhdxxbf::Kind::Finished);
    QVERIFY(!next.editing());
}

// The operator types the gross into its cell and presses Enter once: the row is stored and its
// net and settlement recomputed.
void TstRecordScreen::oneEnterInTheCellStoresAndRecomputes()
{
    const qlonglong key = add("DICT_CZJL", Ticket("E1", "晋E1", "2024-05-01 08:00:00", 30, 10));
    Tfmunitfhdxxbf s(Tfmunitfhdxxbf::Kind::Finished);
    open(s);
    const QModelIndex gross = startCorrection(s);
    {
        // a text that is not a number is refused with a word and stores nothing
        ScriptedBoxes boxes;
        // The refusal text is built from the column's header caption, the fixed words and the text
        // typed.
        boxes.expect(s.model()->headerData(gross.column(), Qt::Horizontal).toString() + QStringLiteral("必须是数字：4O"));
        QVERIFY(typeIntoCell(s, gross, QStringLiteral("4O"), true));
        // The box may come up after keyClick returns, so the check polls for it.
        QTRY_COMPARE(boxes.shown().size(), 1);
        VERIFY_BOXES(boxes);
    }
    QVERIFY(typeIntoCell(s, gross, QStringLiteral("40.0004"), true));
    const QString net = QStringLiteral("select 净重 from DICT_CZJL where 流水号=%1").arg(key);
    // The store can finish after the key event has been handled, so the net is polled.
    QTRY_COMPARE(fx->db.scalar(net).toDouble(), 30.0);
    QCOMPARE(fx->db.scalar(QStringLiteral("select 毛重 from DICT_CZJL where 流水号=%1").arg(key)).toDouble(), 40.0004);
    // The model shows the recomputed net as 30, without trailing decimals.
    QCOMPARE(s.model()->value(0, QStringLiteral("净重")).toString(), QStringLiteral("30"));
    // Nothing is left pending once the row has been stored.
    QVERIFY(s.model()->pendingRows().isEmpty());
}

// A correction not yet stored is not dropped without a word when the operator leaves the list:
// the screen asks, and saves, drops or stays as answered. The mark 修改 alone asks nothing.
void TstRecordScreen::unsavedCorrectionsAreAskedFor_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("answer"); // 0: no question expected
    QTest::addColumn<bool>("inEditor"); // the value is still in the cell's editor
    QTest::addColumn<double>("stored"); // the gross stored afterwards
    QTest::addColumn<bool>("left");
    // Each row gives the command, the answer to the save question, whether 35 is still uncommitted
    // in the editor, the gross expected in the table afterwards (35 saved, 30 untouched), and
    // whether the screen should be gone.
    QTest::newRow("退出, save") << "退出" << int(Msg::Yes) << false << 35.0 << true;
    QTest::newRow("退出, drop") << "退出" << int(Msg::No) << false << 30.0 << true;
    QTest::newRow("退出, stay") << "退出" << int(Msg::Cancel) << false << 30.0 << false;
    QTest::newRow("退出, typed without Enter") << "退出" << int(Msg::Yes) << true << 35.0 << true;
    QTest::newRow("刷新, save") << "刷新" << int(Msg::Yes) << false << 35.0 << true;
    QTest::newRow("刷新, drop") << "刷新" << int(Msg::No) << true << 30.0 << true;
    QTest::newRow("刷新, stay") << "刷新" << int(Msg::Cancel) << false << 30.0 << false;
    QTest::newRow("退出 after 修改 alone") << "退出" << 0 << false << 30.0 << true;
}

void TstRecordScreen::unsavedCorrectionsAreAskedFor()
{
    QFETCH(QString, command);
    QFETCH(int, answer);
    QFETCH(bool, inEditor);
    QFETCH(double, stored);
    QFETCH(bool, left);
    const qlonglong key = add("DICT_CZJL", Ticket("U1", "晋U1", "2024-05-01 08:00:00", 30, 10));
    Tfmunitfhdxxbf s(Tfmunitfhdxxbf::Kind::Finished);
    open(s);
    const QModelIndex gross = startCorrection(s);
    // Rows that expect a question leave 35 either typed in the editor without Enter or set
    // straight through the model; the last row only starts 修改.
    if (answer != 0 && inEditor)
        QVERIFY(typeIntoCell(s, gross, QStringLiteral("35"), false));
    else if (answer != 0)
        QVERIFY(s.model()->setData(gross, QStringLiteral("35")));
    ScriptedBoxes boxes;
    // The question is scripted only when a change is pending; with answer 0 no box may appear at
    // all.
    if (answer != 0)
        boxes.expect(QStringLiteral("修改的数据还没有保存，是否保存？"), answer);
    s.command(command)->trigger();
    VERIFY_BOXES(boxes);
    QCOMPARE(fx->db.scalar(QStringLiteral("select 毛重 from DICT_CZJL where 流水号=%1").arg(key)).toDouble(), stored);
    if (command == QStringLiteral("退出"))
        QCOMPARE(!s.isVisible(), left);
    if (answer == int(Msg::Cancel)) {
        // staying keeps the correction on the screen, waiting to be saved
        QCOMPARE(s.model()->value(0, QStringLiteral("毛重")).toDouble(), 35.0);
        QVERIFY(!s.model()->pendingRows().isEmpty());
    } else if (command == QStringLiteral("刷新")) {
        // the list shows what is stored
        QCOMPARE(s.model()->value(0, QStringLiteral("毛重")).toDouble(), stored);
        QVERIFY(s.model()->pendingRows().isEmpty());
    }
}

void TstRecordScreen::right106AloneKeepsTheWeights()
{
    add("DICT_CZJL", Ticket("W1", "晋W1", "2024-05-01 08:00:00", 30, 10));
    // 0001 holds right 106 but not 105 or 107, so 修改 is offered and 删除 is not.
    CurOpNo = QStringLiteral("0001"); // 105 ×, 106 √, 107 ×
    Tfmunitfhdxxbf s(Tfmunitfhdxxbf::Kind::Finished);
    open(s);
    QVERIFY(s.command(QStringLiteral("修改"))->isVisible());
    QVERIFY(!s.command(QStringLiteral("删除"))->isVisible());
    s.grid->setCurrentIndex(s.model()->index(0, 0));
    s.command(QStringLiteral("修改"))->trigger();
    auto editable = [&s](const QString& column) {
        return bool(s.model()->flags(s.model()->index(0, s.model()->columnOf(column))) & Qt::ItemIsEditable);
    };
    // Under 106 alone the plate stays editable while the weights, settlement and weighing time do
    // not.
    QVERIFY(editable(QStringLiteral("车号")));
    QVERIFY(!editable(QStringLiteral("毛重")));
    QVERIFY(!editable(QStringLiteral("结算重量")));
    QVERIFY(!editable(QStringLiteral("称重时间1")));
}

void TstRecordScreen::deletesTheSelectedRows()
{
    add("DICT_CZJL", Ticket("D1", "晋D1", "2024-05-01 08:00:00", 30, 10));
    add("DICT_CZJL", Ticket("D2", "晋D2", "2024-05-01 09:00:00", 30, 10));
    add("DICT_CZJL", Ticket("D3", "晋D3", "2024-05-01 10:00:00", 30, 10));
    // Stored but outside today's default range, so it is never listed or selected.
    add("DICT_CZJL", Ticket("D4", "晋D4", "2024-04-01 10:00:00", 30, 10)); // outside the query
    Tfmunitfhdxxbf s(Tfmunitfhdxxbf::Kind::Finished);
    open(s);
    QCOMPARE(s.model()->rowCount(), 3);
    const QRect first = s.grid->visualRect(s.model()->index(rowOf(s, "D1"), 1));
    const QRect third = s.grid->visualRect(s.model()->index(rowOf(s, "D3"), 1));
    // A plain click selects D1 and a Ctrl-click adds D3, which is two rows, as the next check
    // shows.
    QTest::mouseClick(s.grid->viewport(), Qt::LeftButton, Qt::NoModifier, first.center());
    QTest::mouseClick(s.grid->viewport(), Qt::LeftButton, Qt::ControlModifier, third.center());
    QCOMPARE(s.grid->selectedRowNumbers().size(), 2);
    ScriptedBoxes boxes;
    boxes.expect(QStringLiteral("数据删除成功！共删除2条记录。"));
    s.command(QStringLiteral("删除"))->trigger();
    VERIFY_BOXES(boxes);
    // D1 and D3 are gone; D2 and D4 remain, D4 because it was never in the list.
    QCOMPARE(fx->db.count("DICT_CZJL"), 2);
    QCOMPARE(fx->db.count("DICT_CZJL", "磅单号 in ('D2','D4')"), 2);
    // the filtered list again
    QCOMPARE(s.model()->rowCount(), 1);
    QCOMPARE(s.model()->value(0, QStringLiteral("磅单号")).toString(), QStringLiteral("D2"));
}

void TstRecordScreen::longListReadsAsTheGridScrolls()
{
    // 300 tickets one second apart from 08:00, so key order and time order agree and L0 is the
    // oldest.
    for (int i = 0; i < 300; ++i)
        add("DICT_CZJL", Ticket(QStringLiteral("L%1").arg(i), "晋L1",
                                QDateTime(QDate(2024, 5, 1), QTime(8, 0)).addSecs(i).toString("yyyy-MM-dd HH:mm:ss"), 30, 10));
    Tfmunitfhdxxbf s(Tfmunitfhdxxbf::Kind::Finished);
    open(s);
    // the first page is shown; the rest waits for the grid to get there
    QCOMPARE(s.model()->rowCount(), LazyTicketListModel::kPageSize);
    QVERIFY(s.model()->canFetchMore(QModelIndex()));
    // 末项 reads the list's last page from its end, not every row before it
    const int page = LazyTicketListModel::kPageSize;
    s.command(QStringLiteral("末项"))->trigger();
    // 末项 replaces the rows held with the last page alone, so the first row held is L(300 −
    // kPageSize) and the current row is the last.
    QCOMPARE(s.model()->rowCount(), page);
    QCOMPARE(s.grid->currentIndex().row(), page - 1);
    QCOMPARE(s.model()->value(page - 1, QStringLiteral("磅单号")).toString(), QStringLiteral("L299"));
    QCOMPARE(s.model()->value(0, QStringLiteral("磅单号")).toString(), QStringLiteral("L%1").arg(300 - page));
    // 前项 on the first row shown reads the rows before it
    s.grid->setCurrentIndex(s.model()->index(0, 0));
    s.command(QStringLiteral("前项"))->trigger();
    // 前项 from the first row held reads all earlier rows, so the model then holds all 300, and the
    // current row is the one just above the earlier first row.
    QCOMPARE(s.model()->rowCount(), 300);
    QCOMPARE(s.grid->currentIndex().row(), 300 - page - 1);
    QCOMPARE(s.model()->value(s.grid->currentIndex().row(), QStringLiteral("磅单号")).toString(), QStringLiteral("L%1").arg(300 - page - 1));
    QCOMPARE(s.model()->value(0, QStringLiteral("磅单号")).toString(), QStringLiteral("L0"));
    // another station weighs meanwhile; a delete reads the list again from its first page
    QVERIFY(add("DICT_CZJL", Ticket("L300", "晋L2", "2024-05-01 17:00:00", 30, 10)));
    QVERIFY(deleteFirstRow(s));
    QCOMPARE(s.model()->rowCount(), LazyTicketListModel::kPageSize);
    // The delete removed L0 and read the list again from its first page, which now starts at L1.
    QCOMPARE(s.model()->value(0, QStringLiteral("磅单号")).toString(), QStringLiteral("L1"));
    // scrolled to its end, the grid asks for the next page
    s.grid->verticalScrollBar()->setValue(s.grid->verticalScrollBar()->maximum());
    // The list now holds L1 to L300, 300 rows, all fetched as the grid reaches its end.
    QTRY_COMPARE(s.model()->rowCount(), 300);
    // the export and the grid report take every row of the list
    QTemporaryDir dir;
    // Format 3 writes CSV: one header line plus one line per ticket.
    QVERIFY(!s.grid->exportTo(dir.filePath("all.csv"), 3).isEmpty());
    QFile csv(dir.filePath("all.csv"));
    QVERIFY(csv.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(csv.readAll()).trimmed().split('\n');
    QCOMPARE(lines.size(), 1 + 300);
    QVERIFY(lines.last().contains(QStringLiteral("L300")));
    // The report files must be present or the preview asks to recreate them, as
    // gridReportPreviewsOrAsks shows.
    fx->station.copyFromRepo(QStringLiteral("Report"));
    ScriptedScreens screens;
    s.command(QStringLiteral("打印预览"))->trigger();
    QCOMPARE(screens.shown(), 1);
    // The report's dataset holds every row of the list, not only those shown.
    QCOMPARE(DM->qryOpenDs.recordCount(), 300);
}

// A list bounded by the dialog's time range comes in the order of that time (ties by key), page
// after page and again after a write; 刷新 shows the whole table newest key first.
void TstRecordScreen::queriedListReadsInTimeOrder()
{
    // weighed in the reverse order of their keys, two by two in the same second
    for (int i = 0; i < 300; ++i)
        add("DICT_CZJL", Ticket(QStringLiteral("R%1").arg(i), "晋R1",
                                QDateTime(QDate(2024, 5, 1), QTime(17, 0)).addSecs(-(i / 2)).toString("yyyy-MM-dd HH:mm:ss"), 30, 10));
    Tfmunitfhdxxbf s(Tfmunitfhdxxbf::Kind::Finished);
    open(s);
    QCOMPARE(s.model()->rowCount(), LazyTicketListModel::kPageSize);
    // Earliest time first, and ties by ascending key: R298 comes before R299.
    QCOMPARE(s.model()->value(0, QStringLiteral("磅单号")).toString(), QStringLiteral("R298"));
    QCOMPARE(s.model()->value(1, QStringLiteral("磅单号")).toString(), QStringLiteral("R299"));
    // the export writes the whole list in its order without reading it into the grid
    {
        QTemporaryDir dir;
        // ListExportModel reads the list through the main connection itself, so the grid's model
        // stays at one page.
        const ListExportModel rows(&DM->mainConnect, *s.model());
        QVERIFY(!s.grid->exportTo(dir.filePath("all.csv"), 3, &rows).isEmpty());
        QFile csv(dir.filePath("all.csv"));
        QVERIFY(csv.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(csv.readAll()).trimmed().split('\n');
        QCOMPARE(lines.size(), 1 + 300);
        QVERIFY(lines[1].contains(QStringLiteral("R298")));
        // R1, the later key of the two 17:00 tickets, ends the file, either in the middle of the
        // last line or at its end before \r.
        QVERIFY(lines.last().contains(QStringLiteral(",R1,")) || lines.last().contains(QStringLiteral("R1\r")));
        QCOMPARE(s.model()->rowCount(), LazyTicketListModel::kPageSize);
    }
    s.command(QStringLiteral("末项"))->trigger();
    QCOMPARE(s.model()->rowCount(), LazyTicketListModel::kPageSize);
    QCOMPARE(s.model()->value(LazyTicketListModel::kPageSize - 1, QStringLiteral("磅单号")).toString(), QStringLiteral("R1"));
    // The last page ends with the 17:00 pair in key order, R0 and then R1.
    QCOMPARE(s.model()->value(LazyTicketListModel::kPageSize - 2, QStringLiteral("磅单号")).toString(), QStringLiteral("R0"));
    // 首项 reads the first page again
    s.command(QStringLiteral("首项"))->trigger();
    QCOMPARE(s.grid->currentIndex().row(), 0);
    QCOMPARE(s.model()->value(0, QStringLiteral("磅单号")).toString(), QStringLiteral("R298"));
    // a delete reads the same list again, in the same order
    QVERIFY(deleteFirstRow(s));
    // R298 is deleted; R299 comes first, then R296, the earlier key of the 16:57:32 pair.
    QCOMPARE(s.model()->value(0, QStringLiteral("磅单号")).toString(), QStringLiteral("R299"));
    QCOMPARE(s.model()->value(1, QStringLiteral("磅单号")).toString(), QStringLiteral("R296"));
    s.command(QStringLiteral("刷新"))->trigger();
    QCOMPARE(s.model()->value(0, QStringLiteral("磅单号")).toString(), QStringLiteral("R299"));
    // 刷新 orders by key, newest first: R299 is the highest key, and R298 is gone, so R297 follows
    // it.
    QCOMPARE(s.model()->value(1, QStringLiteral("磅单号")).toString(), QStringLiteral("R297"));
}

void TstRecordScreen::exportsXlsxCsvAndHtm()
{
    // A comma in the plate checks CSV quoting.
    add("DICT_CZJL", Ticket("X1", "晋X,1", "2024-05-01 08:00:00", 30.5, 10));
    add("DICT_CZJL", Ticket("X2", "晋X2", "2024-05-01 09:00:00", 30, 10));
    // A ticket number with a leading zero and a remark that starts with '=' check that the exports
    // keep both as text.
    QVariantMap numbered = Ticket("020240501000003", "晋X3", "2024-05-01 10:00:00", 30, 10);
    numbered.insert("备注", "=1+2");
    add("DICT_CZJL", numbered);
    Tfmunitfhdxxbf s(Tfmunitfhdxxbf::Kind::Finished);
    open(s);
    QTemporaryDir dir;
    // Answers the file dialog with the 1-based name filter and file name, and rejects any other
    // dialog; exactly one dialog may come up.
    auto exportAs = [&](int filter, const QString& name) {
        int shown = 0;
        Modal::setHook([&](QDialog& d) {
            ++shown;
            auto* f = qobject_cast<QFileDialog*>(&d);
            if (!f)
                return int(QDialog::Rejected);
            f->selectNameFilter(f->nameFilters().at(filter - 1));
            f->selectFile(dir.filePath(name));
            return int(QDialog::Accepted);
        });
        s.command(QStringLiteral("导出"))->trigger();
        Modal::setHook({});
        QCOMPARE(shown, 1);
    };
    // Filter 1 writes xlsx, and the extension is added to the bare name.
    exportAs(1, QStringLiteral("tickets"));
    QString error;
    const QVector<QStringList> sheet = ReadXlsxSheet(dir.filePath("tickets.xlsx"), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // A header row plus the three tickets.
    QCOMPARE(sheet.size(), 4);
    const int plate = int(sheet[0].indexOf(QStringLiteral("车号")));
    const int gross = int(sheet[0].indexOf(QStringLiteral("毛重")));
    QVERIFY(plate >= 0 && gross >= 0);
    QStringList plates{sheet[1].value(plate), sheet[2].value(plate), sheet[3].value(plate)};
    // Only the contents are checked, not the row order, so the plates are sorted first.
    plates.sort();
    QCOMPARE(plates, QStringList({QStringLiteral("晋X,1"), QStringLiteral("晋X2"), QStringLiteral("晋X3")}));
    exportAs(3, QStringLiteral("tickets.CSV"));
    QFile csv(dir.filePath("tickets.CSV"));
    QVERIFY(csv.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(csv.readAll());
    QVERIFY(text.contains(QStringLiteral("\"晋X,1\"")));
    QCOMPARE(text.trimmed().split('\n').size(), 4);
    // a ticket number with a leading zero and a remark like a formula open as they are; empty
    // 件数, 单价 and 金额 stay empty (a server hands them over as typed empty numbers)
    QVERIFY2(text.contains(QStringLiteral("\"=\"\"020240501000003\"\"\"")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("\"=\"\"=1+2\"\"\"")), qPrintable(text));
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    // mid(1) skips the byte-order mark before the first header.
    const QStringList head = lines[0].mid(1).split(','); // after the byte-order mark
    QStringList third;
    for (const QString& l : lines)
        if (l.contains(QStringLiteral("晋X3")))
            third = l.split(',');
    // Splitting on plain commas works here because the 晋X3 row has no quoted comma.
    QCOMPARE(third.size(), head.size());
    for (const char* column : {"件数", "单价", "金额"}) {
        const int at = int(head.indexOf(QString::fromUtf8(column)));
        QVERIFY2(at >= 0, column);
        QCOMPARE(third[at], QString());
    }
    // Filter 4 writes .htm, where a text number format on the cell keeps the leading zero.
    exportAs(4, QStringLiteral("tickets"));
    QFile htm(dir.filePath("tickets.htm"));
    QVERIFY(htm.open(QIODevice::ReadOnly));
    QVERIFY(QString::fromUtf8(htm.readAll())
                .contains(QStringLiteral("<td style=\"mso-number-format:'\\@'\" sdnum=\"2052;0;@\">020240501000003</td>")));
}

void TstRecordScreen::photosShowJpegElseBitmap()
{
    // One 64×48 picture is stored twice, as JPEG in 图片1 and as BMP in 图片6.
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QByteArray jpeg, bmp;
    QBuffer jb(&jpeg), bb(&bmp);
    QVERIFY(picture.save(&jb, "JPEG"));
    QVERIFY(picture.save(&bb, "BMP"));
    QVariantMap t = Ticket("P1", "晋P1", "2024-05-01 08:00:00", 30, 10);
    t.insert("图片1", jpeg);
    t.insert("图片6", bmp);
    add("DICT_CZJL", t);
    Tfmunitfhdxxbf s(Tfmunitfhdxxbf::Kind::Finished);
    open(s);
    s.command(QStringLiteral("图像浏览"))->trigger();
    // 图像浏览 shows both photo panels, with the first at 201 pixels wide.
    QVERIFY(s.photoPanel1->isVisible() && s.photoPanel2->isVisible());
    QCOMPARE(s.photoPanel1->width(), 201);
    // Clicking the row loads its photos: images[0] and images[5] take 图片1 and 图片6, while images[1]
    // stays empty because 图片2 is not set.
    QTest::mouseClick(s.grid->viewport(), Qt::LeftButton, Qt::NoModifier, s.grid->visualRect(s.model()->index(0, 1)).center());
    QCOMPARE(s.images[0]->pixmap().size(), QSize(64, 48));
    QCOMPARE(s.images[5]->pixmap().size(), QSize(64, 48));
    QVERIFY(s.images[1]->pixmap().isNull());
    // A second 图像浏览 hides both panels again.
    s.command(QStringLiteral("图像浏览"))->trigger();
    QVERIFY(!s.photoPanel1->isVisible() && !s.photoPanel2->isVisible());
}

void TstRecordScreen::gridReportPreviewsOrAsks()
{
    add("DICT_CZJL", Ticket("R1", "晋R1", "2024-05-01 08:00:00", 30, 10));
    Tfmunitfhdxxbf s(Tfmunitfhdxxbf::Kind::Finished);
    open(s);
    {
        ScriptedBoxes boxes;
        // Without report files the screen asks whether to recreate them; Cancel means no preview
        // dialog is shown.
        boxes.expect(QStringLiteral("磅单格式文件未找到或已被损坏 ！\r是否重新创建?"), Msg::Cancel);
        ScriptedScreens screens;
        s.command(QStringLiteral("打印预览"))->trigger();
        VERIFY_BOXES(boxes);
        QCOMPARE(screens.shown(), 0);
    }
    fx->station.copyFromRepo(QStringLiteral("Report"));
    ScriptedScreens screens;
    int pages = 0;
    QStringList texts;
    // Collects the page count and the texts on the first page while the preview is up.
    screens.then([&](QDialog& d) {
        auto* p = qobject_cast<PreviewWindow*>(&d);
        QVERIFY(p);
        pages = p->pageCount();
        for (const Report::Primitive& item : p->report().pages.value(0).items)
            texts << item.text;
    });
    s.command(QStringLiteral("打印预览"))->trigger();
    QCOMPARE(pages, 1);
    QVERIFY(texts.contains(QStringLiteral("晋R1")));
    // The net of 30 − 10 is printed with three decimals.
    QVERIFY(texts.contains(QStringLiteral("20.000")));
}

void TstRecordScreen::moveOfFinishedTickets()
{
    // M2 has a tare of 0 and stays behind; M1 and M3 are moved, so the first run reports 2 and the
    // second reports 0.
    add("dict_czjl_first", Ticket("M1", "晋M1", "2024-05-01 08:00:00", 30, 10));
    add("dict_czjl_first", Ticket("M2", "晋M2", "2024-05-01 09:00:00", 30, 0));
    add("dict_czjl_first", Ticket("M3", "晋M3", "2024-05-01 10:00:00", 30, 12));
    Tfmunitfhdxxbf s(Tfmunitfhdxxbf::Kind::Finished);
    open(s);
    ScriptedBoxes boxes;
    boxes.expect(QStringLiteral("处理完成!共提取2条已完成的记录。"), Msg::Yes);
    boxes.expect(QStringLiteral("处理完成!共提取0条已完成的记录。"), Msg::Yes);
    s.command(QStringLiteral("提取已完成的数据"))->trigger();
    s.command(QStringLiteral("提取已完成的数据"))->trigger();
    VERIFY_BOXES(boxes);
    // a success is no warning
    for (const Msg::Request& r : boxes.requests())
        QCOMPARE(int(r.icon), int(Msg::Icon::Information));
    QCOMPARE(fx->db.count("DICT_CZJL"), 2);
    QCOMPARE(fx->db.count("dict_czjl_first"), 1);
}

// The copy is refused, or the copy succeeds and the delete after it is refused: either way the
// operator is told and both tables stay as they were.
void TstRecordScreen::moveThatFailsChangesNothing_data()
{
    QTest::addColumn<bool>("copyRefused");
    QTest::newRow("copy refused") << true;
    QTest::newRow("delete refused after the copy") << false;
}

void TstRecordScreen::moveThatFailsChangesNothing()
{
    QFETCH(bool, copyRefused);
    add("dict_czjl_first", Ticket("F1", "晋F1", "2024-05-01 08:00:00", 30, 10));
    add("dict_czjl_first", Ticket("F2", "晋F2", "2024-05-01 09:00:00", 30, 10));
    if (copyRefused) {
        // With F2 already in DICT_CZJL, the unique index makes the copy of F2 fail.
        QVERIFY(fx->db.exec("create unique index ux_test_ticket on DICT_CZJL(磅单号)"));
        add("DICT_CZJL", Ticket("F2", "晋F2", "2024-05-01 09:00:00", 30, 10));
    } else {
        // F0 keeps DICT_CZJL at one row in this branch too, so both branches end with the same
        // counts; RefuseDeletingTicket makes the delete of F2 fail after the copy.
        add("DICT_CZJL", Ticket("F0", "晋F0", "2024-04-30 09:00:00", 30, 10));
        QVERIFY(RefuseDeletingTicket(fx->db, "dict_czjl_first", "F2"));
    }
    Tfmunitfhdxxbf s(Tfmunitfhdxxbf::Kind::Finished);
    open(s);
    ScriptedBoxes boxes;
    // Only the start of the message is fixed; the rest is checked by prefix alone.
    boxes.expectPrefix(QStringLiteral("提取失败，数据没有改变："));
    s.command(QStringLiteral("提取已完成的数据"))->trigger();
    VERIFY_BOXES(boxes);
    QCOMPARE(fx->db.count("dict_czjl_first"), 2);
    // DICT_CZJL still holds only its one earlier row (F2 or F0), so any copied rows were undone.
    QCOMPARE(fx->db.count("DICT_CZJL"), 1);
}

void TstRecordScreen::moveRunsAsLongWorkAndCanBeCancelled()
{
    add("dict_czjl_first", Ticket("C1", "晋C1", "2024-05-01 08:00:00", 30, 10));
    add("dict_czjl_first", Ticket("C2", "晋C2", "2024-05-01 09:00:00", 30, 10));
    // another station holds the ticket table: the move waits, and the operator cancels it
    DbConnection other(QStringLiteral("otherStation"));
    other.setConnectionString(fx->db.connectionString());
    other.open();
    // The other connection holds an open transaction; on Postgres it also takes an exclusive lock
    // on dict_czjl_first, and on other kinds only the transaction is held.
    auto lock = std::make_unique<Transaction>(other);
    if (other.kind() == DbKind::Postgres)
        other.execText(QStringLiteral("lock table dict_czjl_first in exclusive mode"));
    Tfmunitfhdxxbf s(Tfmunitfhdxxbf::Kind::Finished);
    open(s);
    ScriptedBoxes boxes;
    boxes.expect(QStringLiteral("提取已取消，数据没有改变。"));
    {
        // The scripted progress lasts for this block, and it records each title that the long work
        // shows.
        ScriptedProgress progress(2);
        s.command(QStringLiteral("提取已完成的数据"))->trigger();
        QCOMPARE(progress.titles, QStringList{QStringLiteral("正在提取已完成的数据")});
    }
    // The other station lets go only after the cancelled move; the boxes are checked after that.
    lock.reset();
    VERIFY_BOXES(boxes);
    QCOMPARE(fx->db.count("dict_czjl_first"), 2);
    QCOMPARE(fx->db.count("DICT_CZJL"), 0);
    // once the other station lets go, the move goes through
    boxes.expect(QStringLiteral("处理完成!共提取2条已完成的记录。"), Msg::Yes);
    s.command(QStringLiteral("提取已完成的数据"))->trigger();
    VERIFY_BOXES(boxes);
    QCOMPARE(fx->db.count("DICT_CZJL"), 2);
}

QTEST_MAIN(TstRecordScreen)
#include "tst_recordscreen.moc"
