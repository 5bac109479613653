// The packaging line's importers: every kind of bad line refuses the whole file wherever it
// stands; good files arrive whole, in either encoding, with the delivery notes' derived values.
#include "platform/base/textcodec.h"
#include "platform/db/dataset.h"
#include "platform/db/dbconnection.h"
#include "platform/ini/inifile.h"
#include "tests/testkit/station.h"
#include "tests/testkit/testdb.h"
#include "weylan/packaging/textimport.h"

#include <QtTest>

using PackImport::Member;

namespace {
// Every row of a table as "value|value…", in a fixed order.
QStringList rows(DbConnection& c, const QString& table)
{
    Dataset q(&c, QStringLiteral("rows"));
    q.setSql(QStringLiteral("select * from ") + table);
    q.open();
    QStringList out;
    for (; !q.eof(); q.next()) {
        QStringList v;
        for (int i = 0; i < q.fieldCount(); ++i)
            v << q.field(i).asString();
        out << v.join(QLatin1Char('|'));
    }
    out.sort();
    return out;
}

// Good lines of each kind of file; line i differs from the others in its key.
QByteArray goodLine(Member m, int i)
{
    const QByteArray n = QByteArray::number(i);
    switch (m) {
    case Member::DeliveryNotes: return "DN" + n + "-01,P" + n + ",2,A01,10,,账户" + n;
    case Member::Products: return "P" + n + ",北京产品" + n + ",690" + n + ",件";
    case Member::SpecialProducts: return "P" + n + ",2024-01-01,2024-12-31";
    case Member::Pickers: return "A0" + n + ",000" + n + ",啊" + n + ",2024-01-01,2024-12-31";
    case Member::Blacklist: return "AC" + n + ",2024-01-01,2024-12-31";
    case Member::ReturnableBoxes: return "B" + n + ",1.5";
    case Member::PickerNotes: return "DN" + n + ",张" + n;
    }
    return {};
}
}

class TstTextImport : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void badLineRefusesTheFile_data();
    void badLineRefusesTheFile();
    void goodFiles_data();
    void goodFiles();
    void fileReadBothWays_data();
    void fileReadBothWays();
    void emptyFileImportsNothing(); // and files that cannot be read
    void repeatedKeyNamesItsFirstLine();
    void deliveryNoteValues();
    void productsUpdateAndReturnableBoxesAudit();
    void recordOnlyAfterACommit();

private:
    // The station of these files says its files are UTF-8: the UTF-8 files here (张三, 北京…)
    // also read as GB18030; fileReadBothWays checks how that is decided.
    PackImport::Context context() const
    {
        return {QDate(2024, 3, 15), QStringLiteral("0001"), QVariant(3), QStringLiteral("2024-03-15 08:00:00"),
                station->path(QStringLiteral("LocPara.ini")), TextCodec::Encoding::Utf8};
    }
    PackImport::Outcome import(Member m, const QByteArray& bytes)
    {
        station->writeFile(QStringLiteral("in.csv"), bytes);
        PackImport::Importer imp(*conn, m, context());
        return imp.run(station->path(QStringLiteral("in.csv")));
    }
    TestDatabase* db = nullptr;
    DbConnection* conn = nullptr;
    TestStation* station = nullptr;
};

void TstTextImport::init()
{
    db = new TestDatabase;
    QVERIFY2(db->ok(), qPrintable(db->error()));
    conn = new DbConnection(QStringLiteral("import"));
    conn->setConnectionString(db->connectionString());
    conn->open();
    station = new TestStation;
    // box type K1 is known; 5002 asks for box weights
    QVERIFY(db->exec(QStringLiteral("insert into t_standard_set_t(空箱型号, 重量, 整箱重量增加) values ('K1', 0.5, 0.1)")));
    QVERIFY(db->exec(QStringLiteral("insert into t_boxreturn_t(周转箱编号, 重量) values ('BOLD', 2)")));
    QVERIFY(db->exec(QStringLiteral("insert into t_pd_packing_check_t(发货单号, 产品编号, 产品数量) values ('DNOLD-01', 'P1', 1)")));
}

void TstTextImport::cleanup()
{
    delete conn;
    delete db;
    delete station;
    conn = nullptr;
    db = nullptr;
    station = nullptr;
}

// A bad line at the first, a middle or the last of five lines (the others good): nothing is
// written, and the finding names the file, the line and the field.
void TstTextImport::badLineRefusesTheFile_data()
{
    QTest::addColumn<int>("member");
    QTest::addColumn<QByteArray>("bad");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("what");
    struct Kind {
        const char* name;
        Member member;
        QByteArray bad;
        const char* field;
        const char* what;
    };
    const Kind kinds[] = {
        {"too few fields", Member::Pickers, "A09,0009,啊,2024-01-01", "", "有4个字段，应为5个"},
        {"too many fields", Member::ReturnableBoxes, "B9,1.5,x", "", "有3个字段，应为2个"},
        {"field longer than its column", Member::Blacklist, "AC" + QByteArray(19, '9') + ",2024-01-01,2024-12-31", "帐号",
         "超过20个字符"},
        {"Chinese longer than its column", Member::PickerNotes, "DN9," + QString(21, QChar(0x5F20)).toUtf8(), "捡货人员",
         "超过20个字符"},
        {"weight no number", Member::ReturnableBoxes, "B9,1.5.1", "重量", "“1.5.1”不是数字"},
        {"weight empty", Member::ReturnableBoxes, "B9,", "重量", "不能为空"},
        {"quantity zero", Member::DeliveryNotes, "DN9-01,P9,0,A01,10,,x", "产品数量", "“0”不是不小于1的整数"},
        {"quantity a fraction", Member::DeliveryNotes, "DN9-01,P9,1.5,A01,10,,x", "产品数量", "“1.5”不是不小于1的整数"},
        {"total weight no number", Member::DeliveryNotes, "DN9-01,P9,2,A01,ten,,x", "合计重量", "“ten”不是数字"},
        {"date no date", Member::SpecialProducts, "P9,2024-02-30,2024-12-31", "开始时间", "“2024-02-30”不是日期（yyyy-mm-dd）"},
        {"date empty", Member::Blacklist, "AC9,2024-01-01,", "结束时间", "不能为空"},
        {"date in another form", Member::Pickers, "A09,0009,啊,2024/01/01,2024-12-31", "起始时间",
         "“2024/01/01”不是日期（yyyy-mm-dd）"},
        {"control character", Member::Products, "P9,name\x01,1,2", "产品名称", "含有控制字符"},
        {"tab", Member::PickerNotes, "DN9,张\t三", "捡货人员", "含有控制字符"},
        // invisible: the embedded database drops a leading byte-order mark and finds two keys
        // equal (one mark at the start of a line is taken for the text's own and dropped)
        {"byte-order marks inside the text", Member::ReturnableBoxes, "\xEF\xBB\xBF\xEF\xBB\xBF\xEF\xBB\xBF" "B9,1.5",
         "周转箱编号", "含有不可见的格式字符（如字节顺序标记）"},
        {"zero-width space", Member::Products, "P9,na\xE2\x80\x8Bme,1,2", "产品名称", "含有不可见的格式字符（如字节顺序标记）"},
        {"bytes that do not decode", Member::Products, "P9,\xff\xfe,1,2", "产品名称", "含有无法按GB18030解码的字节"},
        {"product code empty", Member::Products, ",name,1,2", "产品编号", "不能为空"},
        {"duplicate against the table", Member::ReturnableBoxes, "BOLD,1", "周转箱编号", "“BOLD”已在表中"},
        {"duplicate line against the table", Member::DeliveryNotes, "DNOLD-01,P1,2,A01,10,,x", "发货单号+产品编号",
         "“DNOLD-01,P1”已在表中"},
        {"unknown box type", Member::DeliveryNotes, "DN9-01,P9,2,A01,10,K9,x", "箱子型号", "没有这种箱子型号“K9”"},
    };
    for (const Kind& k : kinds)
        for (const char* at : {"first", "middle", "last"})
            QTest::addRow("%s, %s line", k.name, at) << int(k.member) << k.bad << QString::fromUtf8(k.field)
                                                    << QString::fromUtf8(k.what) + QLatin1Char('@') + QLatin1String(at);
    // a line repeating the key of an earlier line of the file: the later one is named
    for (const char* at : {"first", "middle", "last"}) {
        QTest::addRow("duplicate within the file, %s line", at)
            << int(Member::ReturnableBoxes) << QByteArray("B1,9") << QStringLiteral("周转箱编号")
            << QStringLiteral("与第%1行重复@") + QLatin1String(at);
    }
}

void TstTextImport::badLineRefusesTheFile()
{
    QFETCH(int, member);
    QFETCH(QByteArray, bad);
    QFETCH(QString, field);
    QFETCH(QString, what);
    const Member m = Member(member);
    const QString at = what.section(QLatin1Char('@'), 1);
    what = what.section(QLatin1Char('@'), 0, 0);
    const int position = at == QLatin1String("first") ? 0 : at == QLatin1String("middle") ? 2 : 4;
    QList<QByteArray> lines{goodLine(m, 1), goodLine(m, 2), goodLine(m, 3), goodLine(m, 4)};
    lines.insert(position, bad);
    if (bad.contains('\xff')) // a GB18030 file: the good lines in GB18030 too
        for (QByteArray& l : lines)
            if (l != bad)
                l = TextCodec::toGb18030(QString::fromUtf8(l));
    // the duplicate is found at the later of the two lines with key B1
    int reported = position + 1;
    if (what.contains(QLatin1String("%1"))) {
        reported = position == 0 ? 2 : position + 1;
        what = what.arg(1);
    }
    const QString table = PackImport::description(m).table;
    const QStringList before = rows(*conn, table);
    const int audits = db->count(QStringLiteral("OperateLog"));
    const PackImport::Outcome out = import(m, lines.join("\r\n") + "\r\n");
    QVERIFY(!out.ok);
    QCOMPARE(rows(*conn, table), before);
    QCOMPARE(db->count(QStringLiteral("OperateLog")), audits);
    QVERIFY(!QFileInfo::exists(station->path(QStringLiteral("LocPara.ini"))));
    const QString expected = field.isEmpty() ? QStringLiteral("in.csv 第%1行：%2").arg(reported).arg(what)
                                             : QStringLiteral("in.csv 第%1行 %2：%3").arg(reported).arg(field, what);
    QCOMPARE(out.findings, QStringList{expected});
    QCOMPARE(out.message, PackImport::description(m).countLine.arg(1));
}

// Files that arrive whole: each line's values as the table then holds them.
void TstTextImport::goodFiles_data()
{
    QTest::addColumn<int>("member");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("no final line break") << int(Member::PickerNotes) << QByteArray("DN1,张三\nDN2,李四") << "UTF-8"
                                         << QStringList{"1|DN1|张三", "2|DN2|李四"};
    QTest::newRow("CR LF, blank lines, blanks around fields") << int(Member::PickerNotes)
                                                             << QByteArray("\r\n DN1 , 张三 \r\n\r\n  \r\nDN2,\r\n")
                                                             << "UTF-8" << QStringList{"1|DN1|张三", "2|DN2|  "};
    QTest::newRow("UTF-8 with BOM") << int(Member::PickerNotes) << QByteArray("\xEF\xBB\xBF" "DN1,北京\n") << "UTF-8"
                                    << QStringList{"1|DN1|北京"};
    QTest::newRow("GB18030 keeps 北, 啊 and the full-width blank")
        << int(Member::Pickers) << TextCodec::toGb18030(QStringLiteral("北1,0001,啊　北,2024-01-01,2024-12-31\n")) << "GB18030"
        << QStringList{"1|北1|0001|啊　北|2024-01-01|2024-12-31"};
    QTest::newRow("quotes of the product file are dropped, blanks for empty fields")
        << int(Member::Products) << QByteArray("\"P1\",\"北京's\",,\n") << "UTF-8" << QStringList{"P1|北京's|  |  "};
    QTest::newRow("special products") << int(Member::SpecialProducts) << QByteArray("P1,2024-01-01,2024-12-31") << "UTF-8"
                                      << QStringList{"1|P1|2024-01-01|2024-12-31"};
    QTest::newRow("blacklist, old Mac line ends") << int(Member::Blacklist) << QByteArray("AC1,2024-01-01,2024-12-31\rAC2,2024-02-01,2024-02-28\r")
                                                  << "UTF-8" << QStringList{"1|AC1|2024-01-01|2024-12-31", "2|AC2|2024-02-01|2024-02-28"};
}

void TstTextImport::goodFiles()
{
    QFETCH(int, member);
    QFETCH(QByteArray, file);
    QFETCH(QString, encoding);
    QFETCH(QStringList, expected);
    const Member m = Member(member);
    const PackImport::Outcome out = import(m, file);
    QVERIFY2(out.ok, qPrintable(out.message + QLatin1Char('\n') + out.findings.join(QLatin1Char('\n'))));
    QCOMPARE(out.encoding, encoding);
    QCOMPARE(out.message, QStringLiteral("导入成功！"));
    QCOMPARE(out.written, int(expected.size()));
    QCOMPARE(rows(*conn, PackImport::description(m).table), expected);
}

// A file valid both as UTF-8 and as GB18030 that reads differently in each is read as the
// station's setting or the operator's answer says, and waits for one when neither does; a file
// that reads one way only, or carries a byte-order mark, is read that way whatever the setting.
void TstTextImport::fileReadBothWays_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("setting"); // LocPara.ini [pdfile] FileEncoding
    QTest::addColumn<QString>("answer");  // the operator's
    QTest::addColumn<QString>("stored");  // 产品名称, or "?" when the operator is to be asked
    QTest::addColumn<QString>("encoding");
    const QByteArray zhenA = TextCodec::toGb18030(QStringLiteral("Y1,稹啊,690,A\n")); // F0 A1 B0 A1: 𡰡 in UTF-8
    QTest::newRow("稹啊, nothing said") << zhenA << "" << "" << "?" << "";
    QTest::newRow("稹啊, the station says GB18030") << zhenA << "GB18030" << "" << "稹啊" << "GB18030";
    QTest::newRow("稹啊, the station says UTF-8") << zhenA << "UTF-8" << "" << QStringLiteral("\U00021C21") << "UTF-8";
    QTest::newRow("稹啊, the operator says GB18030") << zhenA << "" << "GB18030" << "稹啊" << "GB18030";
    QTest::newRow("鲁 in GB18030 (³ in UTF-8), nothing said") << TextCodec::toGb18030(QStringLiteral("Y1,鲁A,690,A\n")) << ""
                                                          << "" << "?" << "";
    QTest::newRow("UTF-8 张三 (also GB18030), nothing said") << QByteArray("Y1,张三,690,A\n") << "" << "" << "?" << "";
    QTest::newRow("UTF-8 that is no GB18030") << QByteArray("Y1,张,690,A\n") << "GB18030" << "" << "张" << "UTF-8";
    QTest::newRow("GB18030 that is no UTF-8") << TextCodec::toGb18030(QStringLiteral("Y1,北京,690,A\n")) << "UTF-8" << ""
                                              << "北京" << "GB18030";
    QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF" "Y1,张三,690,A\n") << "GB18030" << "" << "张三" << "UTF-8";
    QTest::newRow("ASCII") << QByteArray("Y1,abc,690,A\n") << "" << "" << "abc" << "UTF-8";
}

void TstTextImport::fileReadBothWays()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, setting);
    QFETCH(QString, answer);
    QFETCH(QString, stored);
    station->writeFile(QStringLiteral("in.csv"), file);
    PackImport::Context c = context();
    c.fileEncoding = TextCodec::encodingNamed(setting);
    PackImport::Importer imp(*conn, Member::Products, c);
    if (!answer.isEmpty())
        imp.setEncoding(*TextCodec::encodingNamed(answer));
    const PackImport::Outcome out = imp.run(station->path(QStringLiteral("in.csv")));
    if (stored == QLatin1String("?")) {
        QVERIFY(!out.ok);
        QVERIFY(out.ambiguous);
        QCOMPARE(out.message, QStringLiteral("文件 in.csv 按GB18030和按UTF-8都能读取，读出的文字不同，没有导入。"));
        QCOMPARE(out.gb18030Reading.size(), 1);
        QCOMPARE(out.gb18030Reading, QStringList{QStringLiteral("第1行：") + TextCodec::fromGb18030(file).trimmed()});
        QCOMPARE(out.utf8Reading, QStringList{QStringLiteral("第1行：") + QString::fromUtf8(file).trimmed()});
        QCOMPARE(db->count(QStringLiteral("t_base_pd_t")), 0);
        QVERIFY(!QFileInfo::exists(station->path(QStringLiteral("LocPara.ini"))));
        return;
    }
    QVERIFY2(out.ok, qPrintable(out.message + out.findings.join(QLatin1Char('\n'))));
    QVERIFY(!out.ambiguous);
    QTEST(out.encoding, "encoding");
    QCOMPARE(db->scalar(QStringLiteral("select 产品名称 from t_base_pd_t where 产品编号='Y1'")), stored);
}

void TstTextImport::emptyFileImportsNothing()
{
    for (const QByteArray& file : {QByteArray(), QByteArray("\r\n  \n"), QByteArray("\xEF\xBB\xBF")}) {
        const PackImport::Outcome out = import(Member::Blacklist, file);
        QVERIFY(!out.ok);
        QCOMPARE(out.message, QStringLiteral("文件 in.csv 中没有数据，没有导入。"));
        QCOMPARE(db->count(QStringLiteral("t_black_list_product_t")), 0);
    }
    // a file that says it is UTF-8 is held to it
    const PackImport::Outcome bom = import(Member::PickerNotes, "\xEF\xBB\xBF" "DN1,张三\nDN2,\xd5\xc5\n");
    QVERIFY(!bom.ok);
    QCOMPARE(bom.encoding, QStringLiteral("UTF-8"));
    QCOMPARE(bom.findings, QStringList{QStringLiteral("in.csv 第2行 捡货人员：含有无法按UTF-8解码的字节")});
    QCOMPARE(db->count(QStringLiteral("t_jhry_chd_t")), 0);
    PackImport::Importer imp(*conn, Member::Blacklist, context());
    QCOMPARE(imp.run(QStringLiteral("  ")).message, QStringLiteral("请先选择要导入的文件！"));
    QVERIFY(imp.run(station->path(QStringLiteral("missing.csv"))).message.startsWith(QStringLiteral("无法读取文件 ")));
}

// The delivery note's derived values with the switches on: box weights, fixed additions and the
// special product's tolerance.
// A key that comes back more than once: each repetition names the line where it first stood.
void TstTextImport::repeatedKeyNamesItsFirstLine()
{
    const PackImport::Outcome out = import(Member::DeliveryNotes, "DN1-01,P1,2,A01,10,,x\r\nDN2-01,P2,2,A01,10,,x\r\n"
                                                                  "DN1-01,P1,3,A01,10,,x\r\nDN1-01,P1,4,A01,10,,x\r\n");
    QVERIFY(!out.ok);
    QCOMPARE(out.findings, (QStringList{QStringLiteral("in.csv 第3行 发货单号+产品编号：与第1行重复"),
                                        QStringLiteral("in.csv 第4行 发货单号+产品编号：与第1行重复")}));
    QCOMPARE(rows(*conn, QStringLiteral("t_pd_packing_check_t")).size(), 1);
}

void TstTextImport::deliveryNoteValues()
{
    for (const char* sql : {"update InforCode set Infor='1' where Code in ('5001','5002','5009')",
                            "insert into t_dict_tscpwc_t(特殊产品编号, 准许误差, 误差类型) values ('SP', 5, 'P')",
                            "insert into t_dict_tscpwc_t(特殊产品编号, 准许误差, 误差类型) values ('SW', 3, 'w')",
                            "insert into t_other_product_set_t(是非, 箱号, 附加重量) values ('是', '0099', 1)",
                            "insert into t_other_product_set_t(是非, 箱号, 附加重量) values ('非', '0077', 0.25)"})
        QVERIFY2(db->exec(QString::fromUtf8(sql)), sql);
    const QByteArray file = "DN000123-0012,P1,4,A01,10,K1,acc\n"   // box K1 (0.5 + 0.1), unlisted box (+0.25)
                            "DN000124,SP,1,A01,200,,acc\n"          // 5 % of 200; no "-": order empty
                            "DN000125-0099,SW,3,A01,9,,acc\n"       // listed box (+1), absolute tolerance 3
                            "DN000126-0077,P2,2,A01,4,,acc\n";      // named by the 非 row: nothing added
    const PackImport::Outcome out = import(Member::DeliveryNotes, file);
    QVERIFY2(out.ok, qPrintable(out.findings.join(QLatin1Char('\n'))));
    Dataset q(conn, QStringLiteral("q"));
    q.setSql(QStringLiteral("select 合计重量, 单件重量, 订单号, 箱号, 导入时间, 特殊产品重量上限, 特殊产品重量下限 from t_pd_packing_check_t "
                            "where 发货单号<>'DNOLD-01' order by 发货单号"));
    q.open();
    QStringList got;
    for (; !q.eof(); q.next())
        got << QStringLiteral("%1 %2 [%3] [%4] %5 %6 %7")
                   .arg(q.field(0).asFloat())
                   .arg(q.field(1).asFloat())
                   .arg(q.field(2).asString(), q.field(3).asString(), q.field(4).asString(), q.field(5).asString(),
                        q.field(6).asString());
    QCOMPARE(got, (QStringList{"10.85 2.7125 [DN000123] [0012] 2024-03-15 0 0", "200.25 200.25 [] [DN000124] 2024-03-15 10 -10",
                               "10.25 3.41667 [DN000125] [0099] 2024-03-15 3 -3", "4 2 [DN000126] [0077] 2024-03-15 0 0"}));
}

void TstTextImport::productsUpdateAndReturnableBoxesAudit()
{
    QVERIFY(db->exec(QStringLiteral("insert into t_base_pd_t(产品编号, 产品名称, 条形码, 属性) values ('P1', '旧', 'b', 'a')")));
    QVERIFY(import(Member::Products, "P1,新名,690,箱\nP2,北,,\n").ok);
    QCOMPARE(rows(*conn, QStringLiteral("t_base_pd_t")), (QStringList{"P1|新名|690|箱", "P2|北|  |  "}));
    QVERIFY(import(Member::ReturnableBoxes, "B1,1.25\nB2,3\n").ok);
    QCOMPARE(rows(*conn, QStringLiteral("t_boxreturn_t")), (QStringList{"B1|1.25", "B2|3", "BOLD|2"}));
    QCOMPARE(db->count(QStringLiteral("OperateLog"), QStringLiteral("TypeNo='0409' and Remark='8 ' and OpNo='0001' and SoftNo=3")), 2);
}

// LocPara.ini [pdfile] is written once, after the rows are in: the path as given and the file's size.
void TstTextImport::recordOnlyAfterACommit()
{
    const QByteArray file = "B1,1\nB2,2";
    QVERIFY(import(Member::ReturnableBoxes, file).ok);
    TIniFile ini(station->path(QStringLiteral("LocPara.ini")));
    QCOMPARE(ini.ReadString(QStringLiteral("pdfile"), QStringLiteral("currfilename"), QString()), station->path(QStringLiteral("in.csv")));
    QCOMPARE(ini.ReadString(QStringLiteral("pdfile"), QStringLiteral("maxfilesize"), QString()), QString::number(file.size()));
    // a file refused at the run (another station took a number after the check) writes nothing
    QVERIFY(db->exec(QStringLiteral("delete from t_boxreturn_t")));
    station->writeFile(QStringLiteral("in.csv"), "B3,1\nB4,2\n");
    PackImport::Importer imp(*conn, Member::ReturnableBoxes, context());
    QVERIFY(imp.check(station->path(QStringLiteral("in.csv"))).ok);
    QVERIFY(db->exec(QStringLiteral("insert into t_boxreturn_t(周转箱编号, 重量) values ('B4', 9)")));
    QFile::remove(station->path(QStringLiteral("LocPara.ini")));
    QCOMPARE(imp.run(station->path(QStringLiteral("in.csv"))).ok, false);
    QCOMPARE(rows(*conn, QStringLiteral("t_boxreturn_t")), QStringList{"B4|9"});
    QVERIFY(!QFileInfo::exists(station->path(QStringLiteral("LocPara.ini"))));
}

QTEST_GUILESS_MAIN(TstTextImport)
#include "tst_textimport.moc"
