// The shared database routines: their error contracts, the error log and the audit row.
#include "platform/db/dberror.h"
#include "platform/base/apppaths.h"
#include "tests/testkit/boxes.h"
#include "tests/testkit/station.h"
#include "tests/weylan/kit/weylankit.h"
#include "weylan/core/mdpublic.h"
#include "weylan/core/unitdm.h"

#include <QtTest>

class TstMdPublic : public QObject {
    Q_OBJECT
private slots:
    void connectKeepsAnOpenConnection();
    void neverRaisingRoutinesLogAndReturnFalse();
    void errorLogBlockIsExact();
    void errorLogShowsBoundValues_data();
    void errorLogShowsBoundValues();
    void errorLogNeverShowsPasswords_data();
    void errorLogNeverShowsPasswords();
    void refusedRowIsNotQuotedIntoTheLog();
    void selectInfoReusesOneDataset();
    void openQueryErrorKinds();
    void operateLogBindsValues();
    void getScalar();
    void captionedLists();
    void keyExistsAndPickerColumns();
    void dictionaryRowsNameOnlyRealColumns_data();
    void dictionaryRowsNameOnlyRealColumns();
    void captionsInTheOrderOfTheirPlaces();
};

void TstMdPublic::connectKeepsAnOpenConnection()
{
    TestStation st;
    WeylanFixture fx;
    QVERIFY2(fx.ok(), qPrintable(fx.error()));
    // While the connection is open, ConnectDB returns true even for a bad path and keeps the
    // current target.
    const QString before = DM->mainConnect.target();
    QVERIFY(ConnectDB(QStringLiteral("Provider=QSQLITE;Data Source=/nonexistent/x.db")));
    QCOMPARE(DM->mainConnect.target(), before);
    // Once the connection is closed, the bad path fails, returns false and writes a block naming
    // mdPublic=>ConnectDB.
    DM->mainConnect.close();
    QVERIFY(!ConnectDB(QStringLiteral("Provider=QSQLITE;Data Source=/nonexistent/x.db")));
    QVERIFY(st.readFile(QStringLiteral("ErrorLog.txt")).contains("mdPublic=>ConnectDB"));
    // Giving the fixture's own connection string reconnects.
    QVERIFY(ConnectDB(fx.db().connectionString()));
    QVERIFY(DM->mainConnect.connected());
}

void TstMdPublic::neverRaisingRoutinesLogAndReturnFalse()
{
    TestStation st;
    WeylanFixture fx;
    QVERIFY2(fx.ok(), qPrintable(fx.error()));
    ScriptedBoxes boxes; // none of these routines shows anything
    // Each routine reports failure with false or null and writes an ErrorLog.txt block naming
    // itself.
    QVERIFY(!ExecSQLStr(QStringLiteral("update no_such_table set a=1")));
    QVERIFY(SelectInfo(QStringLiteral("select * from no_such_table")) == nullptr);
    // the hand-off connection is closed here
    QVERIFY(!LocExecSQLStr(QStringLiteral("insert into tab_curbangdan(SN) values ('1')")));
    const QString log = QString::fromUtf8(st.readFile(QStringLiteral("ErrorLog.txt")));
    QVERIFY(log.contains(QStringLiteral("mdPublic=>ExecSQLStr")));
    // The logged analysis is a fixed phrase followed directly by the statement; SelectInfo's
    // phrase ends with a full-width colon.
    QVERIFY(log.contains(QStringLiteral("公用执行非SELECT类SQL语句函数执行异常update no_such_table set a=1")));
    QVERIFY(log.contains(QStringLiteral("mdPublic=>SelectInfo")));
    QVERIFY(log.contains(QStringLiteral("公用选择查询函数执行异常：select * from no_such_table")));
    QVERIFY(log.contains(QStringLiteral("mdPublic=>LocExecSQLStr")));
    // Values given as a list fill the ? marks in order, and a statement that runs returns true.
    QVERIFY(ExecSQLStr(QStringLiteral("update InforCode set Infor=? where Code=?"), {QStringLiteral("x"), QStringLiteral("0000")}));
    VERIFY_BOXES(boxes);
}

void TstMdPublic::errorLogBlockIsExact()
{
    TestStation st;
    // The pinned time becomes the [出错时间] line of each block.
    PinnedClock clock(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)));
    // Each call appends a block: a blank line, then headed lines for time, function and analysis,
    // all ending in CR LF. [异常信息] appears only when an exception text is given, and std::nullopt
    // leaves it out.
    QVERIFY(WriteErrorLog(QStringLiteral("磁盘已满"), QStringLiteral("mdPublic=>ExecSQLStr"), QStringLiteral("分析")));
    QVERIFY(WriteErrorLog(std::nullopt, QStringLiteral("L"), QStringLiteral("A")));
    const QByteArray expected = QStringLiteral("\r\n[出错时间]\r\n2026-03-04 05:06:07\r\n[出错函数]\r\nmdPublic=>ExecSQLStr\r\n"
                                               "[错误分析]\r\n分析\r\n[异常信息]\r\n磁盘已满\r\n"
                                               "\r\n[出错时间]\r\n2026-03-04 05:06:07\r\n[出错函数]\r\nL\r\n[错误分析]\r\nA\r\n")
                                    .toUtf8();
    QCOMPARE(st.readFile(QStringLiteral("ErrorLog.txt")), expected);
    // an unwritable place is reported, not raised
    AppPaths::setProgramDir(QStringLiteral("/proc/no/such/dir"));
    QVERIFY(!WriteErrorLog(std::nullopt, QStringLiteral("L"), QStringLiteral("A")));
}

namespace {
// The analysis lines of the blocks in the error log.
QStringList analysisLines(const QByteArray& log)
{
    const QStringList lines = QString::fromUtf8(log).split(QStringLiteral("\r\n"));
    QStringList found;
    // Stops one line before the end, so a heading on the last line never reads past the list.
    for (int i = 0; i + 1 < lines.size(); ++i)
        if (lines[i] == QStringLiteral("[错误分析]"))
            found << lines[i + 1];
    return found;
}
}

void TstMdPublic::errorLogShowsBoundValues_data()
{
    QTest::addColumn<QVariantList>("params");
    QTest::addColumn<QString>("shown");
    // With no values, nothing is appended after the statement.
    QTest::newRow("none") << QVariantList{} << QString();
    // The values follow two blanks and '[values: '; texts are single-quoted and numbers are bare.
    QTest::newRow("text and number") << QVariantList{QStringLiteral("a"), 12} << QStringLiteral("  [values: 'a', 12]");
    // A quote inside a text is doubled, as in SQL.
    QTest::newRow("quote doubled") << QVariantList{QStringLiteral("O'Brien")} << QStringLiteral("  [values: 'O''Brien']");
    // A null string shows as NULL, and a double and a qlonglong print as plain numbers.
    QTest::newRow("null and decimal")
        << QVariantList{QVariant(QMetaType(QMetaType::QString)), 12.5, qlonglong(-3)}
        << QStringLiteral("  [values: NULL, 12.5, -3]");
    // CR LF inside a text is written as the escapes \r\n, so the block keeps one value line.
    QTest::newRow("line breaks stay on the line")
        << QVariantList{QStringLiteral("a\r\nb")} << QStringLiteral("  [values: 'a\\r\\nb']");
    // A byte array shows only its size, here <3 bytes>.
    QTest::newRow("bytes by size") << QVariantList{QByteArray("\xff\xd8\xff", 3)} << QStringLiteral("  [values: <3 bytes>]");
    QTest::newRow("chinese text") << QVariantList{QStringLiteral("京A12345")}
                                  << QStringLiteral("  [values: '京A12345']");
}

void TstMdPublic::errorLogShowsBoundValues()
{
    QFETCH(QVariantList, params);
    QFETCH(QString, shown);
    TestStation st;
    WeylanFixture fx;
    QVERIFY2(fx.ok(), qPrintable(fx.error()));
    QString marks;
    // One ? for each value, separated by commas, so three values give ?,?,?.
    for (int i = 0; i < params.size(); ++i)
        marks += i ? QStringLiteral(",?") : QStringLiteral("?");
    const QString update = QStringLiteral("update no_such_table set a=1 where b in (") + marks + QLatin1Char(')');
    const QString select = QStringLiteral("select * from no_such_table where b in (") + marks + QLatin1Char(')');
    // Both routines fail on the missing table and log the statement with the same values suffix.
    QVERIFY(!ExecSQLStr(update, params));
    QVERIFY(SelectInfo(select, params) == nullptr);
    // the statement, then its values on the same line of the block
    const QStringList expected{QStringLiteral("公用执行非SELECT类SQL语句函数执行异常") + update + shown,
                               QStringLiteral("公用选择查询函数执行异常：") + select + shown};
    QCOMPARE(analysisLines(st.readFile(QStringLiteral("ErrorLog.txt"))), expected);
}

void TstMdPublic::errorLogNeverShowsPasswords_data()
{
    // the enciphered password "5F3A9C0D" is bound each time; the other values are shown
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QVariantList>("params");
    QTest::addColumn<QString>("shown");
    const QString secret = QStringLiteral("5F3A9C0D");
    // The column a ? binds to is found from the statement: OpPwd in a SET list, the third name in
    // an INSERT column list, or a column in a comparison.
    QTest::newRow("update") << QStringLiteral("update no_such_table set OpName=?, OpPwd=? where OpNo=?")
                            << QVariantList{QStringLiteral("张三"), secret, QStringLiteral("0001")}
                            << QStringLiteral("  [values: '张三', <不记录>, '0001']");
    QTest::newRow("insert") << QStringLiteral("insert into no_such_table(OpNo,OpName,OpPwd,CreateTime) values(?,?,?,?)")
                            << QVariantList{QStringLiteral("0001"), QStringLiteral("张三"), secret, QStringLiteral("2026-01-02")}
                            << QStringLiteral("  [values: '0001', '张三', <不记录>, '2026-01-02']");
    QTest::newRow("compared") << QStringLiteral("select * from no_such_table where OpNo = ? and opPWD=?")
                              << QVariantList{QStringLiteral("0001"), secret}
                              << QStringLiteral("  [values: '0001', <不记录>]");
    // 口令 counts as a password column too.
    QTest::newRow("chinese column") << QStringLiteral("update no_such_table set 口令 = ? where 代码=?")
                                    << QVariantList{secret, QStringLiteral("A1")}
                                    << QStringLiteral("  [values: <不记录>, 'A1']");
    // Password is also recognised when its marker is wrapped in upper().
    QTest::newRow("column not told") << QStringLiteral("insert into no_such_table(OpNo, Password) values(?, upper(?))")
                                     << QVariantList{QStringLiteral("0001"), secret}
                                     << QStringLiteral("  [values: '0001', <不记录>]");
    QTest::newRow("in a list") << QStringLiteral("select * from no_such_table where OpPwd in (?, ?)")
                               << QVariantList{secret, secret} << QStringLiteral("  [values: <不记录>, <不记录>]");
    // The ? inside 'why?' is not a marker, so the secret lines up with OpPwd and 0001 with OpNo.
    QTest::newRow("a '?' inside quotes is no placeholder")
        << QStringLiteral("update no_such_table set note='why?', OpPwd=? where OpNo=?")
        << QVariantList{secret, QStringLiteral("0001")} << QStringLiteral("  [values: <不记录>, '0001']");
}

void TstMdPublic::errorLogNeverShowsPasswords()
{
    QFETCH(QString, sql);
    QFETCH(QVariantList, params);
    QFETCH(QString, shown);
    TestStation st;
    WeylanFixture fx;
    QVERIFY2(fx.ok(), qPrintable(fx.error()));
    // Selects go through SelectInfo and other statements through ExecSQLStr.
    if (sql.startsWith(QLatin1String("select")))
        QVERIFY(SelectInfo(sql, params) == nullptr);
    else
        QVERIFY(!ExecSQLStr(sql, params));
    const QByteArray log = st.readFile(QStringLiteral("ErrorLog.txt"));
    // The secret must appear nowhere in the log, including the exception text.
    QVERIFY2(!log.contains("5F3A9C0D"), log.constData());
    const QStringList lines = analysisLines(log);
    // Exactly one block is written for the failed statement.
    QCOMPARE(lines.size(), 1);
    // endsWith is used because the analysis line begins with the routine's phrase.
    QVERIFY2(lines.first().endsWith(sql + shown), qPrintable(lines.first()));
}

// The server may quote the refused row back ("Failing row contains (...)"): not into the log.
void TstMdPublic::refusedRowIsNotQuotedIntoTheLog()
{
    TestStation st;
    WeylanFixture fx;
    QVERIFY2(fx.ok(), qPrintable(fx.error()));
    // The database refuses this insert, so ExecSQLStr returns false, and the secret is among the
    // refused row's values.
    QVERIFY(!ExecSQLStr(QStringLiteral("insert into Operator(OpNo,OpName,OpPwd) values(?,?,?)"),
                        {QVariant(QMetaType(QMetaType::QString)), QStringLiteral("张三"), QStringLiteral("5F3A9C0D")}));
    const QByteArray log = st.readFile(QStringLiteral("ErrorLog.txt"));
    QVERIFY2(log.contains("[异常信息]"), log.constData()); // the refusal itself is kept
    QVERIFY2(!log.contains("5F3A9C0D"), log.constData());
}

void TstMdPublic::selectInfoReusesOneDataset()
{
    TestStation st;
    WeylanFixture fx;
    QVERIFY2(fx.ok(), qPrintable(fx.error()));
    Dataset* a = SelectInfo(QStringLiteral("select UnitName from Units"));
    QVERIFY(a);
    QCOMPARE(a->fieldByName(QStringLiteral("UnitName")).asString(), QStringLiteral("本单位"));
    Dataset* b = SelectInfo(QStringLiteral("select TypeName from Dictionary"));
    QCOMPARE(a, b); // the second query replaced the first
    // fieldIndex of -1 shows that the first query's UnitName column is gone, so a caller must read
    // a result before the next SelectInfo call.
    QCOMPARE(a->fieldIndex(QStringLiteral("UnitName")), -1);
}

void TstMdPublic::openQueryErrorKinds()
{
    TestStation st;
    WeylanFixture fx;
    QVERIFY2(fx.ok(), qPrintable(fx.error()));
    {
        // an error the database reports passes up to the handler guard, which shows it
        ScriptedBoxes boxes;
        // An empty prefix accepts any single message text.
        boxes.expectPrefix(QString());
        // Msg::guard runs the lambda and returns false when an error escapes it; the box it then
        // shows uses the Error icon.
        const bool completed = Msg::guard([] {
            OpenQuery(DM->adqRead, QStringLiteral("select * from no_such_table"));
            QFAIL("the provider error must escape OpenQuery");
        });
        QVERIFY(!completed);
        QCOMPARE(boxes.requests().value(0).icon, Msg::Icon::Error);
        VERIFY_BOXES(boxes);
    }
    {
        // an error of the dataset layer is shown by OpenQuery itself, which reports failure
        ScriptedBoxes boxes;
        // Each message names its dataset, adqRead first and then adqedit.
        boxes.expect(QStringLiteral("adqRead: 数据库连接未打开"));
        boxes.expect(QStringLiteral("adqedit: 数据库连接未打开"));
        DM->mainConnect.close();
        // With the connection closed, OpenQuery and ExecQuery show the message themselves and
        // return true, which here stands for failure.
        QVERIFY(OpenQuery(DM->adqRead, QStringLiteral("select 1")));
        QVERIFY(ExecQuery(DM->adqedit, QStringLiteral("delete from Units")) == true);
        VERIFY_BOXES(boxes);
        QVERIFY(!DM->adqRead.active());
    }
}

void TstMdPublic::operateLogBindsValues()
{
    TestStation st;
    WeylanFixture fx;
    QVERIFY2(fx.ok(), qPrintable(fx.error()));
    // DealTime is stored as the pinned date alone, with no time.
    PinnedClock clock(QDateTime(QDate(2026, 12, 1), QTime(8, 0)));
    CurOpNo = QStringLiteral("0001");
    ThisSoftNo = QStringLiteral("3");
    // The quotes in the remark are bound rather than pasted into the SQL, so they come back
    // unchanged.
    QVERIFY(WriteOperateLog(QStringLiteral("0410"), QStringLiteral("O'Brien's \"truck\"")));
    QCOMPARE(fx.db().scalar(QStringLiteral("select Remark from OperateLog where TypeNo='0410'")), QStringLiteral("O'Brien's \"truck\""));
    QCOMPARE(fx.db().scalar(QStringLiteral("select DealTime from OperateLog where TypeNo='0410'")), QStringLiteral("2026-12-01"));
    QCOMPARE(fx.db().scalar(QStringLiteral("select SoftNo from OperateLog where TypeNo='0410'")), QStringLiteral("3"));
    QCOMPARE(fx.db().scalar(QStringLiteral("select OpNo from OperateLog where TypeNo='0410'")), QStringLiteral("0001"));
    // no station number: the row is still written, with no station
    ThisSoftNo.clear();
    QVERIFY(WriteOperateLog(QStringLiteral("0414"), QString()));
    QCOMPARE(fx.db().count(QStringLiteral("OperateLog"), QStringLiteral("TypeNo='0414' and SoftNo is null")), 1);
}

void TstMdPublic::getScalar()
{
    TestStation st;
    WeylanFixture fx;
    QVERIFY2(fx.ok(), qPrintable(fx.error()));
    // GetScalar returns the first column of the first row as text.
    QCOMPARE(DM->GetScalar(DM->ADODataSet_pub, QStringLiteral("select count(*) from Units")), QStringLiteral("1"));
    // When no row matches, the result is an empty string.
    QCOMPARE(DM->GetScalar(DM->ADODataSet_pub, QStringLiteral("select UnitName from Units where UnitNo=?"), {99}), QString());
    // The dataset is left closed after the value is read.
    QVERIFY(!DM->ADODataSet_pub.active());
    // A bad column is not swallowed: ProviderError escapes GetScalar.
    QVERIFY_THROWS_EXCEPTION(ProviderError, DM->GetScalar(DM->ADODataSet_pub, QStringLiteral("select nope from Units")));
}

void TstMdPublic::captionedLists()
{
    TestStation st;
    WeylanFixture fx;
    QVERIFY2(fx.ok(), qPrintable(fx.error()));
    auto& db = fx.db();
    QVERIFY(db.exec(QStringLiteral("create table t_cap (code varchar(10), name varchar(20), hidden varchar(5))")));
    QVERIFY(db.exec(QStringLiteral("insert into t_cap values ('B', '乙', 'x')")));
    QVERIFY(db.exec(QStringLiteral("insert into t_cap values ('A', '甲', 'y')")));
    // Padded names, a blank inside a caption and places given as '02' before '01' test trimming
    // and ordering; the row with bz × is hidden.
    QVERIFY(db.exec(QStringLiteral("insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz) values ('t_cap', 'name ', ' 名 称', '02', '√')")));
    QVERIFY(db.exec(QStringLiteral("insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz) values ('t_cap', 'code', 'order', '01', '√')")));
    QVERIFY(db.exec(QStringLiteral("insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz) values ('t_cap', 'hidden', '隐藏', '03', '×')")));
    QVERIFY(LoadFieldCaptions(QStringLiteral("t_cap")));
    // Only shown columns are kept, in order of place: code with 01, then name with 02.
    QCOMPARE(FieldNames, QStringList({QStringLiteral("code"), QStringLiteral("name")}));
    // captions are trimmed, and one with a blank or a reserved word still opens its list
    QCOMPARE(FieldCaptions, QStringList({QStringLiteral("order"), QStringLiteral("名 称")}));
    CurTable = QStringLiteral("t_cap");
    CurOrderField = QStringLiteral("code");
    CurOrderSuffix = QStringLiteral("  DESC");
    CurWhere = QStringLiteral("  where  1=2  ");
    OpenCaptionedTable(DM->qryOpenDs); // ignores CurWhere
    QVERIFY(DM->qryOpenDs.active());
    // Both rows are present, and with code in DESC order B comes first.
    QCOMPARE(DM->qryOpenDs.recordCount(), 2);
    QCOMPARE(DM->qryOpenDs.fieldByName(QStringLiteral("名 称")).asString(), QStringLiteral("乙"));
    // OpenCaptionedTableWhere applies CurWhere '1=2', so the dataset opens with no rows.
    OpenCaptionedTableWhere(DM->qryOpenDs);
    QVERIFY(DM->qryOpenDs.active());
    QCOMPARE(DM->qryOpenDs.recordCount(), 0);
    // a blank caption: the column shows under its own name (a server refuses an empty name)
    QVERIFY(db.exec(QStringLiteral("update dict_sz set jdzwmc='  ' where bm='t_cap' and jdywmc='code'")));
    QVERIFY(LoadFieldCaptions(QStringLiteral("t_cap")));
    QCOMPARE(FieldCaptions, QStringList({QStringLiteral("code"), QStringLiteral("名 称")}));
    OpenCaptionedTable(DM->qryOpenDs);
    QVERIFY(DM->qryOpenDs.active());
    QCOMPARE(DM->qryOpenDs.fieldByName(QStringLiteral("code")).asString(), QStringLiteral("B"));
    // a table without shown columns leaves the list closed, and the operator and the error log
    // are told
    ScriptedBoxes boxes;
    // Only the start of the message is fixed; the rest carries the error text.
    boxes.expectPrefix(QStringLiteral("列表“no_table”未能打开：\n"));
    LoadFieldCaptions(QStringLiteral("no_table"));
    QVERIFY(FieldNames.isEmpty());
    CurTable = QStringLiteral("no_table");
    OpenCaptionedTable(DM->qryOpenDs);
    QVERIFY(!DM->qryOpenDs.active());
    VERIFY_BOXES(boxes);
    // With no shown columns the select list is empty, so the log holds 'select  from no_table'.
    QVERIFY(QString::fromUtf8(st.readFile(QStringLiteral("ErrorLog.txt"))).contains(QStringLiteral("列表未能打开：select  from no_table")));
}

void TstMdPublic::keyExistsAndPickerColumns()
{
    TestStation st;
    WeylanFixture fx;
    QVERIFY2(fx.ok(), qPrintable(fx.error()));
    auto& db = fx.db();
    QVERIFY(db.exec(QStringLiteral("create table t_key (code varchar(10), name varchar(20))")));
    QVERIFY(db.exec(QStringLiteral("insert into t_key values ('O''K', 'x')")));
    CurTable = QStringLiteral("t_key");
    CurOrderField = QStringLiteral("code");
    // KeyExists looks up CurOrderField in CurTable, and a quote in the key still matches.
    QVERIFY(KeyExists(QStringLiteral("O'K")));
    QVERIFY(!KeyExists(QStringLiteral("OK")));
    CurTable = QStringLiteral("no_such_table");
    // A missing table yields false rather than an error.
    QVERIFY(!KeyExists(QStringLiteral("x")));

    QVERIFY(db.exec(QStringLiteral("insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz) values ('t_key', 'code', ' 编码 ', '01', '√')")));
    PickTable = QStringLiteral("t_key");
    PickCodeField = QStringLiteral("code");
    PickNameField = QStringLiteral("name");
    PickMnemonicField = QStringLiteral("zjm");
    // Only code has a dict_sz row for t_key, so PickCodeField becomes its trimmed caption 编码 and
    // the other two keep their names.
    TranslatePickerColumns();
    QCOMPARE(PickCodeField, QStringLiteral("编码"));
    QCOMPARE(PickNameField, QStringLiteral("name"));
    QCOMPARE(PickMnemonicField, QStringLiteral("zjm"));
}

void TstMdPublic::dictionaryRowsNameOnlyRealColumns_data()
{
    QTest::addColumn<QString>("column");
    // Each row is a name that is not a bare column of t_dict: a sub-select, a list, an expression,
    // a trailing comment, or an unknown name.
    QTest::newRow("sub-select") << "(select OpPwd from Operator where OpNo='0000')";
    QTest::newRow("two columns") << "code, hidden";
    QTest::newRow("expression") << "code||hidden";
    QTest::newRow("comment") << "code --";
    QTest::newRow("no such column") << "nosuch";
}

// The dictionary is data a site edits: a row whose column name is not a column of its table
// stays out of the list (and is logged); it can never make the list read another table.
void TstMdPublic::dictionaryRowsNameOnlyRealColumns()
{
    QFETCH(QString, column);
    TestStation st;
    WeylanFixture fx;
    QVERIFY2(fx.ok(), qPrintable(fx.error()));
    auto& db = fx.db();
    QVERIFY(db.exec(QStringLiteral("create table t_dict (code varchar(10), name varchar(20), hidden varchar(5))")));
    QVERIFY(db.exec(QStringLiteral("insert into t_dict values ('A', '甲', 'x')")));
    // row() doubles the quotes in the name and caption and inserts a shown dict_sz row for t_dict.
    auto row = [&](const QString& name, const QString& caption, const QString& xh) {
        QString n = name, c = caption;
        return db.exec(QStringLiteral("insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz) values ('t_dict', '%1', '%2', '%3', '√')")
                           .arg(n.replace('\'', QStringLiteral("''")), c.replace('\'', QStringLiteral("''")), xh));
    };
    QVERIFY(row(QStringLiteral("code"), QStringLiteral("编码"), QStringLiteral("01")));
    QVERIFY(row(column, QStringLiteral("密码"), QStringLiteral("02")));
    // ' NAME ' has to be trimmed and matched ignoring case, and its caption contains a double
    // quote.
    QVERIFY(row(QStringLiteral(" NAME "), QStringLiteral("名\"称"), QStringLiteral("03")));

    QVERIFY(LoadFieldCaptions(QStringLiteral("t_dict")));
    // Only code and NAME pass; the bad row is left out and its text is written to the error log.
    QCOMPARE(FieldNames.size(), 2);
    QCOMPARE(FieldNames[0].toLower(), QStringLiteral("code"));
    QCOMPARE(FieldNames[1].toLower(), QStringLiteral("name"));
    QCOMPARE(FieldCaptions, QStringList({QStringLiteral("编码"), QStringLiteral("名\"称")}));
    // Operator, the table named in the sub-select, never reaches CaptionedSelectList.
    QVERIFY(!CaptionedSelectList().contains(QLatin1String("Operator"), Qt::CaseInsensitive));
    QVERIFY(st.readFile(QStringLiteral("ErrorLog.txt")).contains(column.toUtf8()));

    CurTable = QStringLiteral("t_dict");
    CurOrderField = QStringLiteral("code");
    CurOrderSuffix = QStringLiteral("  ");
    OpenCaptionedTable(DM->qryOpenDs);
    QVERIFY(DM->qryOpenDs.active());
    // the caption with a double quote stays one alias (the embedded-file driver drops the
    // quote from the name it reports)
    QCOMPARE(DM->qryOpenDs.fieldCount(), 2);
    QCOMPARE(DM->qryOpenDs.fieldNames().value(0), QStringLiteral("编码"));
    QCOMPARE(DM->qryOpenDs.fieldNames().value(1).remove('"'), QStringLiteral("名称"));
    QCOMPARE(DM->qryOpenDs.field(1).asString(), QStringLiteral("甲"));
}

void TstMdPublic::captionsInTheOrderOfTheirPlaces()
{
    // places are numbers ("9" before "10"), and the dictionary may name the table in any case
    TestStation st;
    WeylanFixture fx;
    QVERIFY2(fx.ok(), qPrintable(fx.error()));
    // Each column's place is its number, the rows are inserted out of order, and bm is spelled
    // T_Order.
    QVERIFY(fx.db().exec(QStringLiteral("create table t_order (c1 integer, c2 integer, c9 integer, c10 integer, c11 integer)")));
    for (const char* c : {"c10", "c2", "c11", "c1", "c9"})
        QVERIFY(fx.db().exec(QStringLiteral("insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz) values ('T_Order','%1','%1','%2','√')")
                                 .arg(QString::fromLatin1(c), QString::fromLatin1(c).mid(1))));
    // Loading t_order still finds the T_Order rows, and sorting by numeric place puts 9 before 10.
    QVERIFY(LoadFieldCaptions(QStringLiteral("t_order")));
    QCOMPARE(FieldCaptions, QStringList({"c1", "c2", "c9", "c10", "c11"}));
}

QTEST_MAIN(TstMdPublic)
#include "tst_mdpublic.moc"
