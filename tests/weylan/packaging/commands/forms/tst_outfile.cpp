// The importer form: the questions, the preview, what a bad file or a failing database leaves
// (nothing written), the file dialog, and the [pdfile] record after a good import.
#include "platform/base/msg.h"
#include "platform/ini/inifile.h"
#include "tests/weylan/core/forms/corefixture.h"
#include "tests/weylan/packaging/commands/failtrigger.h"
#include "weylan/core/unitdm.h"
#include "weylan/packaging/commands/forms/outfile.h"

#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>

using PackImport::Member;
Q_DECLARE_METATYPE(PackImport::Member)

class TstOutfile : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void formFollowsItsDescription_data();
    void formFollowsItsDescription();
    void emptyPathIsRefused();
    void goodFileIsImportedAfterOneQuestion();
    void deliveryNotesAskTwice();
    void badFileWritesNothingAndAsksNothing();
    void fileThatReadsBothWaysIsDecidedByTheOperatorOrTheStation();
    void failingDatabaseWritesNothing();
    void fileDialogFillsOrEmptiesThePath();

private:
    QString write(const QString& name, const QByteArray& bytes);
    // The operator opens the import screen of `member`, types `path` and presses 确定 (the
    // answers scripted by the caller); the memo shown afterwards.
    static QString import(Member member, const QString& path);
    std::unique_ptr<CoreFixture> fx;
    std::unique_ptr<PinnedClock> clock;
};

void TstOutfile::init()
{
    fx = std::make_unique<CoreFixture>();
    QVERIFY2(fx->ok(), qPrintable(fx->error()));
    clock = std::make_unique<PinnedClock>(QDateTime(QDate(2024, 3, 15), QTime(9, 0)));
}

void TstOutfile::cleanup()
{
    clock.reset();
    fx.reset();
}

QString TstOutfile::write(const QString& name, const QByteArray& bytes)
{
    fx->station.writeFile(name, bytes);
    return fx->station.path(name);
}

QString TstOutfile::import(Member member, const QString& path)
{
    TFmoutfile f(DM->mainConnect, member);
    f.Edit1->setText(path);
    f.BitBtn1->click();
    return f.Memo1->toPlainText();
}

void TstOutfile::formFollowsItsDescription_data()
{
    QTest::addColumn<Member>("member");
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("caption");
    QTest::newRow("delivery notes") << Member::DeliveryNotes << "TFmoutfile" << "加载出货信息文件";
    QTest::newRow("products") << Member::Products << "TFmoutfile_product" << "加载产品信息文件";
    QTest::newRow("special products") << Member::SpecialProducts << "TFmunitinputfilecscp" << "加载特殊产品文件";
    QTest::newRow("pickers") << Member::Pickers << "TFmunitinputfile" << "加载拣货人员文件";
    QTest::newRow("blacklist") << Member::Blacklist << "TFmunitinputfile_hmd" << "加载黑名单信息文件";
    QTest::newRow("returnable boxes") << Member::ReturnableBoxes << "TFmunitboxreturnfile" << "加载周转箱文件";
    QTest::newRow("pickers of notes") << Member::PickerNotes << "TFmunitinputfile_jhry_fhd"
                                      << "加载捡货人员与发货单的关系信息文件";
}

void TstOutfile::formFollowsItsDescription()
{
    QFETCH(Member, member);
    QFETCH(QString, form);
    QFETCH(QString, caption);
    TFmoutfile f(DM->mainConnect, member);
    QCOMPARE(f.objectName(), form);
    QCOMPARE(f.windowTitle(), caption);
    QCOMPARE(f.Label1->text(), QStringLiteral("请输入路径和文件名："));
}

void TstOutfile::emptyPathIsRefused()
{
    ScriptedBoxes boxes;
    boxes.expect(QStringLiteral("请先选择要导入的文件！"), Msg::Yes);
    import(Member::Products, QStringLiteral("   "));
    VERIFY_BOXES(boxes);
}

// Products from a GB18030 file, one already stored (updated), the last line without a line
// break: one question, the lines in the memo, "导入成功！", and the [pdfile] record.
void TstOutfile::goodFileIsImportedAfterOneQuestion()
{
    QVERIFY(fx->db.exec("insert into t_base_pd_t(产品编号,产品名称,条形码,属性) values ('P2','旧名','0','0')"));
    // 北京烤鸭 and 啊　箱 in GB18030: the bytes B0h, A1h and B1h stay
    const QString path = write(QStringLiteral("products.csv"),
                               QByteArray("P1,\xB1\xB1\xBE\xA9\xBF\xBE\xD1\xBC,\"690\",A\r\nP2,\xB0\xA1\xA1\xA1\xCF\xE4,691,B"));
    ScriptedBoxes boxes;
    boxes.expect(QStringLiteral("您确定导入 %1 文件吗 ？").arg(path), Msg::Yes);
    boxes.expect(QStringLiteral("导入成功！"));
    TFmoutfile f(DM->mainConnect, Member::Products);
    f.Edit1->setText(path);
    f.BitBtn1->click();
    VERIFY_BOXES(boxes);
    const QString memo = f.Memo1->toPlainText();
    QCOMPARE(fx->db.scalar("select 产品名称 from t_base_pd_t where 产品编号='P1'"), QStringLiteral("北京烤鸭"));
    QCOMPARE(fx->db.scalar("select 条形码 from t_base_pd_t where 产品编号='P1'"), QStringLiteral("690"));
    QCOMPARE(fx->db.scalar("select 产品名称 from t_base_pd_t where 产品编号='P2'"), QStringLiteral("啊　箱"));
    QCOMPARE(fx->db.count("t_base_pd_t"), 2);
    QVERIFY(memo.contains(QStringLiteral("P2,啊　箱,691,B")));
    QVERIFY(memo.contains(QStringLiteral("GB18030")));
    QCOMPARE(f.ProgressBar1->value(), f.ProgressBar1->maximum());
    TIniFile ini(fx->station.path(QStringLiteral("LocPara.ini")));
    QCOMPARE(ini.ReadString(QStringLiteral("pdfile"), QStringLiteral("currfilename"), QString()), path);
}

// The delivery-note importer asks before and after its preview; No to the second leaves only the
// preview in the memo and writes nothing.
void TstOutfile::deliveryNotesAskTwice()
{
    QVERIFY(fx->db.exec("insert into t_standard_set_t(空箱型号,重量,整箱重量增加) values ('K1',0.5,0.1)"));
    const QString path = write(QStringLiteral("notes.txt"), QByteArray("DN000123-0012,P1,4,A01,10,K1,AC1\n"));
    const QString question = QStringLiteral("您确定导入 %1 文件吗 ？").arg(path);
    {
        ScriptedBoxes boxes;
        boxes.expect(question, Msg::Yes).expect(question, Msg::No);
        const QString memo = import(Member::DeliveryNotes, path);
        VERIFY_BOXES(boxes);
        QCOMPARE(memo, QStringLiteral("DN000123-0012,P1,4,A01,10,K1,AC1"));
        QCOMPARE(fx->db.count("t_pd_packing_check_t"), 0);
    }
    {
        ScriptedBoxes boxes;
        boxes.expect(question, Msg::Yes).expect(question, Msg::Yes).expect(QStringLiteral("导入成功！"));
        import(Member::DeliveryNotes, path);
        VERIFY_BOXES(boxes);
        QCOMPARE(fx->db.scalar("select 箱号 from t_pd_packing_check_t"), QStringLiteral("0012"));
        QCOMPARE(fx->db.scalar("select 导入时间 from t_pd_packing_check_t"), QStringLiteral("2024-03-15"));
    }
}

// A returnable-box file with a bad last line: the memo names it, the count line closes it, no
// question is asked and no row is written.
void TstOutfile::badFileWritesNothingAndAsksNothing()
{
    const QString path = write(QStringLiteral("boxes.csv"), QByteArray("R1,1.5\nR2,2.5\nR3,2.51.5\n"));
    ScriptedBoxes boxes;
    boxes.expect(QStringLiteral("共有1条周转箱信息有问题，请查对!"));
    const QString memo = import(Member::ReturnableBoxes, path);
    VERIFY_BOXES(boxes);
    QVERIFY2(memo.contains(QStringLiteral("第3行")), qPrintable(memo));
    QVERIFY(memo.endsWith(QStringLiteral("共有1条周转箱信息有问题，请查对!")));
    QCOMPARE(fx->db.count("t_boxreturn_t"), 0);
    QCOMPARE(fx->db.count("OperateLog", "TypeNo='0409'"), 0);
}

// A products file whose bytes read as GB18030 (稹啊) and as UTF-8 (𡰡): the operator is shown both
// readings; Cancel imports nothing, "是" imports it as GB18030. A station whose setting says
// UTF-8 is not asked.
void TstOutfile::fileThatReadsBothWaysIsDecidedByTheOperatorOrTheStation()
{
    const QString path = write(QStringLiteral("products.csv"), QByteArray("Y1,\xF0\xA1\xB0\xA1,690,A\n"));
    const QString question = QStringLiteral(
        "文件 products.csv 按GB18030和按UTF-8都能读取，读出的文字不同：\n\n按GB18030读取：\n第1行：Y1,稹啊,690,A\n\n"
        "按UTF-8读取：\n第1行：Y1,\U00021C21,690,A\n\n按GB18030导入请选“是”，按UTF-8导入请选“否”，不导入请选“取消”。\n"
        "（本站导入文件的编码可在 LocPara.ini 的 [pdfile] FileEncoding 中设定。）");
    {
        ScriptedBoxes boxes;
        boxes.expect(question, Msg::Cancel);
        const QString memo = import(Member::Products, path);
        VERIFY_BOXES(boxes);
        QCOMPARE(memo, QStringLiteral("文件 products.csv 按GB18030和按UTF-8都能读取，读出的文字不同，没有导入。"));
        QCOMPARE(fx->db.count("t_base_pd_t"), 0);
    }
    {
        ScriptedBoxes boxes;
        boxes.expect(question, Msg::Yes);
        boxes.expect(QStringLiteral("您确定导入 %1 文件吗 ？").arg(path), Msg::Yes);
        boxes.expect(QStringLiteral("导入成功！"));
        const QString memo = import(Member::Products, path);
        VERIFY_BOXES(boxes);
        QCOMPARE(fx->db.scalar("select 产品名称 from t_base_pd_t where 产品编号='Y1'"), QStringLiteral("稹啊"));
        QVERIFY(memo.contains(QStringLiteral("文件编码：GB18030")));
    }
    fx->station.writeFile(QStringLiteral("LocPara.ini"), "[pdfile]\nFileEncoding=UTF-8\n");
    {
        ScriptedBoxes boxes;
        boxes.expect(QStringLiteral("您确定导入 %1 文件吗 ？").arg(path), Msg::Yes);
        boxes.expect(QStringLiteral("导入成功！"));
        const QString memo = import(Member::Products, path);
        VERIFY_BOXES(boxes);
        QCOMPARE(fx->db.scalar("select 产品名称 from t_base_pd_t where 产品编号='Y1'"), QStringLiteral("\U00021C21"));
        QVERIFY(memo.contains(QStringLiteral("文件编码：UTF-8")));
    }
}

// The database refuses the last row: the operator reads the failure, nothing is written and the
// [pdfile] record is not touched.
void TstOutfile::failingDatabaseWritesNothing()
{
    QVERIFY(AddFailingInsert(fx->db, QStringLiteral("t_jhry_chd_t")));
    const QString path = write(QStringLiteral("pickers.txt"), QByteArray("DN1,张三\nDN2,李四\n"));
    ScriptedBoxes boxes;
    // 张三 and 李四 in UTF-8 read as GB18030 too: the operator says UTF-8
    boxes.expectPrefix(QStringLiteral("文件 pickers.txt 按GB18030和按UTF-8都能读取"), Msg::No);
    boxes.expect(QStringLiteral("您确定导入 %1 文件吗 ？").arg(path), Msg::Yes);
    boxes.expectPrefix(QStringLiteral("导入失败，没有导入任何数据。\n"));
    import(Member::PickerNotes, path);
    VERIFY_BOXES(boxes);
    QVERIFY(boxes.shown().last().contains(QStringLiteral("copy refused")));
    QCOMPARE(fx->db.count("t_jhry_chd_t"), 0);
    QVERIFY(!fx->station.exists(QStringLiteral("LocPara.ini"))
            || !fx->station.readFile(QStringLiteral("LocPara.ini")).contains("pdfile"));
}

// 查找文件 fills the path with the chosen file; a cancelled dialog empties it.
void TstOutfile::fileDialogFillsOrEmptiesThePath()
{
    const QString path = write(QStringLiteral("special.txt"), QByteArray("P1,2024-01-01,2024-12-31\n"));
    ScriptedScreens screens;
    QStringList filters;
    screens
        .then([&](QDialog& d) {
            auto& fd = static_cast<QFileDialog&>(d);
            filters = fd.nameFilters();
            // the operator types the file's name and presses Open
            auto* name = fd.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            QVERIFY(name);
            name->setText(path);
            static_cast<QDialog&>(fd).accept();
        })
        .then([](QDialog& d) { d.reject(); });
    TFmoutfile f(DM->mainConnect, Member::SpecialProducts);
    f.BitBtn3->click();
    QCOMPARE(QFileInfo(f.Edit1->text()).canonicalFilePath(), QFileInfo(path).canonicalFilePath());
    QCOMPARE(filters, (QStringList{"出货文件 (*.txt)", "出货文件 (*.csv)", "全部文件 (*.*)"}));
    f.BitBtn3->click();
    QVERIFY(f.Edit1->text().isEmpty());
    QVERIFY(screens.allUsed());
}

QTEST_MAIN(TstOutfile)
#include "tst_outfile.moc"
