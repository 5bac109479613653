// A whole weighing on the weighing screen: the plate typed, the scale read through its port, the
// weight taken, the ticket saved; the truck back empty for its second weighing; the save's
// failures; texts that must reach the database unchanged; photos; a scale that is not read.
#include "tests/weylan/weighing/forms/screenstation.h"

#include "platform/base/clock.h"
#include "platform/ui/modal.h"
#include "weylan/weighing/photoimport.h"
#include "tools/indicator-sim/linedamage.h"
#include "weylan/core/forms/unitcx.h"
#include "weylan/weighing/forms/scaledisplays.h"
#include "weylan/weighing/forms/ticketprintcommands.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
#include <QToolButton>

using screentest::gridValue;
using screentest::Station;

namespace {
// The operator types the plate into 车号 and presses Enter.
void typePlate(Tfmweight_check_bf& s, const QString& plate)
{
    auto* box = s.control<QComboBox>(QStringLiteral("db_biahao"));
    box->setFocus();
    box->lineEdit()->clear();
    // Each character is sent as a key event carrying its text with Key_unknown, so Chinese
    // characters reach the line edit as if typed; Return then submits the plate.
    for (const QChar c : plate)
        QTest::sendKeyEvent(QTest::Click, box->lineEdit(), Qt::Key_unknown, QString(c), Qt::NoModifier);
    QTest::keyClick(box->lineEdit(), Qt::Key_Return);
}

void click(Tfmweight_check_bf& s, const char* name)
{
    // Finding a QAbstractButton covers the tool, radio and push buttons alike, by object name.
    s.control<QAbstractButton>(QString::fromLatin1(name))->click();
}

QString field(const Tfmweight_check_bf& s, const char* name)
{
    // Trimmed, so padded field text compares as its value; where spaces matter, the tests call
    // fieldText directly.
    return s.fieldText(QString::fromLatin1(name)).trimmed();
}

// A station weighing two-weighing tickets with whole kilograms, the scale read through a port.
struct WeighingStation : Station {
    WeighingStation()
    {
        // If the base station failed, the options and fake ports are skipped, and each test's ok()
        // check reports the error.
        if (!ok())
            return;
        option(QStringLiteral("0406"), QStringLiteral("2"));
        option(QStringLiteral("0404"), QStringLiteral("0"));
        // With fake ports, the scale readings come from indicatorShows and fake[n].
        useFakePorts();
    }
    // Counts tab_curbangdan rows in the handoff database: all of them here, and only those with
    // one SN in the overload below.
    int handoffRows() const { return handoff.count(QStringLiteral("tab_curbangdan")); }
    // One plan, RW'7 / JH001, picked through the plan picker (its columns captioned).
    void addPlan(int planned, int done) const
    {
        int xh = 1;
        // Captions the five plan columns for the picker, numbered 01 to 05 by the zero-padded
        // width of 2.
        for (const char* column : {"任务号", "计划单号", "货物名称", "货主名称", "是否完成"})
            QVERIFY(db.exec(QStringLiteral("insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) "
                                           "values ('Dict_jhgl', '%1', '%1', '%2', '√', '', '', '')")
                                .arg(QString::fromUtf8(column))
                                .arg(xh++, 2, 10, QLatin1Char('0'))));
        // The 任务号 RW'7 is written with its quote doubled for the SQL literal; planned and done
        // become 计划数量 and 完成数量.
        QVERIFY(db.exec(QStringLiteral("insert into dict_jhgl(计划单号, 任务号, 是否完成, 业务类别, 计划数量, 完成数量, 货物名称, 货主名称, 规格, 供货单位, 收货单位) "
                                       "values ('JH001', 'RW''7', '否', '销售', %1, %2, '水泥', '东方建材', 'P.O42.5', '东方水泥厂', '城建公司')")
                            .arg(planned)
                            .arg(done)));
    }
    int handoffRows(const QString& sn) const { return handoff.count(QStringLiteral("tab_curbangdan"), QStringLiteral("SN='%1'").arg(sn)); }
};
}

class TstWeighingTicket : public QObject {
    Q_OBJECT
private slots:
    void twoWeighingsOfOneTruck();
    void failedSaveKeepsTheTicket_data();
    void failedSaveKeepsTheTicket();
    void textsReachTheDatabaseUnchanged_data();
    void textsReachTheDatabaseUnchanged();
    void photoImportFillsThePictureBoxes();
    void photoFolderThatCannotBeWrittenIsShownWithoutABox();
    void scaleNotReadRefusesTheTake_data();
    void scaleNotReadRefusesTheTake();
    void devicesThatThrowRefuseTheTake_data();
    void devicesThatThrowRefuseTheTake();
    void oldReadingIsNotTaken_data();
    void oldReadingIsNotTaken();
    void storedTare_data();
    void storedTare();
    void planPickAndClear();
    void planStaysWithItsOwnTicket();
    void emptyTicketIsNotSaved();
    void piecesAndPlanNumberAreComputedAsTyped();
    void typedWeightsAreNumbers();
    void startsTheCompanionInTheStationFolder();
    void fitsA1366x768Screen();
    void printFollowsTheSave();
    void deleteUnderRight108();
};

void TstWeighingTicket::twoWeighingsOfOneTruck()
{
    WeighingStation st;
    QVERIFY2(st.ok(), qPrintable(st.error()));
    ScriptedBoxes boxes;
    Tfmweight_check_bf s(st.devices());
    s.show();
    QVERIFY(QTest::qWaitForWindowExposed(&s));
    QCOMPARE(s.Edit14()->text(), QString()); // nothing read yet

    // first weighing: the loaded truck
    typePlate(s, QStringLiteral("京A12345"));
    // A plate with no open ticket starts a first weighing and takes the day's first number,
    // 20240315000001.
    QCOMPARE(s.state().WeighingPhase, WeighPhase::First);
    QCOMPARE(field(s, "db_by10"), QStringLiteral("20240315000001"));
    st.indicatorShows(1, 32040);
    // The indicator reading shows in Edit14 before anything is taken.
    QCOMPARE(s.Edit14()->text(), QStringLiteral("32040"));
    // rb_qzl takes the shown reading as the gross; the tare of a first weighing is 0.
    click(s, "rb_qzl");
    QCOMPARE(field(s, "db_maozhong"), QStringLiteral("32040"));
    QCOMPARE(field(s, "db_pizhong"), QStringLiteral("0"));
    s.setFieldText(QStringLiteral("db_beizu"), QStringLiteral("第一车"));
    click(s, "ToolButton8");
    VERIFY_BOXES(boxes);
    // today's list shows the ticket with the day's first number
    const DatasetModel* m = s.gridModel();
    QCOMPARE(m->rowCount(), 1);
    QCOMPARE(gridValue(m, 0, QStringLiteral("磅单号")), QStringLiteral("20240315000001"));
    QCOMPARE(gridValue(m, 0, QStringLiteral("车号")), QStringLiteral("京A12345"));
    QCOMPARE(gridValue(m, 0, QStringLiteral("是否完成")), QStringLiteral("否"));
    // After the save, the announcement gives scale 1 with gross 32040, net 32040 and tare 0.
    QCOMPARE(st.speaker.spoken(), QStringList{QStringLiteral("1号秤毛重32040，净重   32040，皮重0，称重完毕，请下磅")});
    // The handoff SN is the ticket number followed by 1 for the first weighing; the second
    // weighing below uses 2.
    QCOMPARE(st.handoffRows(QStringLiteral("202403150000011")), 1);
    // the screen is ready for the next vehicle; the ticket number stays for printing
    QCOMPARE(field(s, "db_biahao"), QString());
    QCOMPARE(field(s, "db_maozhong"), QString());
    QCOMPARE(field(s, "db_by10"), QStringLiteral("20240315000001"));
    QCOMPARE(s.state().LastTicketNo, QStringLiteral("20240315000001"));
    QCOMPARE(s.state().TakeState, TakeStep::Saved);

    // second weighing: the truck comes back empty
    st.clock.set(QDateTime(screentest::kToday, QTime(10, 5, 0)));
    typePlate(s, QStringLiteral("京A12345"));
    QCOMPARE(s.state().WeighingPhase, WeighPhase::Second);
    // The open ticket is found by its plate: Edit42 holds its number, and its gross and note come
    // back.
    QCOMPARE(s.fieldText(QStringLiteral("Edit42")), QStringLiteral("20240315000001"));
    QCOMPARE(field(s, "db_maozhong"), QStringLiteral("32040"));
    QCOMPARE(field(s, "db_beizu"), QStringLiteral("第一车"));
    st.indicatorShows(1, 15520);
    click(s, "rb_qzl");
    QCOMPARE(field(s, "db_pizhong"), QStringLiteral("15520"));
    // Net = 32040 - 15520 = 16520.
    QCOMPARE(field(s, "db_jinzhong"), QStringLiteral("16520"));
    click(s, "ToolButton8");
    VERIFY_BOXES(boxes);
    // The second weighing updates the same row, so the list still shows one ticket, now finished.
    QCOMPARE(m->rowCount(), 1);
    QCOMPARE(gridValue(m, 0, QStringLiteral("是否完成")), QStringLiteral("是"));
    QCOMPARE(st.db.scalar(QStringLiteral("select 皮重 from DICT_CZJL_first")).toDouble(), 15520.0);
    QCOMPARE(st.db.scalar(QStringLiteral("select 净重 from DICT_CZJL_first")).toDouble(), 16520.0);
    QCOMPARE(st.db.scalar(QStringLiteral("select 称重时间2 from DICT_CZJL_first")), QStringLiteral("2024-03-15 10:05:00"));
    // a kilogram station: the settlement in capitals is in kilograms, not "…吨"
    QCOMPARE(st.db.scalar(QStringLiteral("select 重量单位 from DICT_CZJL_first")), QStringLiteral("kg"));
    // 16520 written in capitals with the unit 千克.
    QCOMPARE(st.db.scalar(QStringLiteral("select 备用字段7 from DICT_CZJL_first")), QStringLiteral("壹万陆千伍佰贰拾千克"));
    QCOMPARE(st.speaker.spoken().value(1), QStringLiteral("1号秤毛重32040，净重   16520，皮重15520，称重完毕，请下磅"));
    QCOMPARE(st.handoffRows(QStringLiteral("202403150000012")), 1);
    QCOMPARE(st.handoffRows(), 3); // the sentinel row and the two weighings

    // the same truck again: its ticket is finished, a new one starts
    typePlate(s, QStringLiteral("京A12345"));
    // The finished ticket is not reopened: a new first weighing takes the next number,
    // 20240315000002, and the old ticket's fields stay empty.
    QCOMPARE(s.state().WeighingPhase, WeighPhase::First);
    QCOMPARE(field(s, "db_by10"), QStringLiteral("20240315000002"));
    QCOMPARE(field(s, "db_maozhong"), QString());
    QCOMPARE(s.fieldText(QStringLiteral("Edit42")), QString());
    VERIFY_BOXES(boxes);
}

void TstWeighingTicket::failedSaveKeepsTheTicket_data()
{
    QTest::addColumn<bool>("second");
    QTest::newRow("the insert of a first weighing fails") << false;
    QTest::newRow("the update of a second weighing fails") << true;
}

void TstWeighingTicket::failedSaveKeepsTheTicket()
{
    QFETCH(bool, second);
    WeighingStation st;
    QVERIFY2(st.ok(), qPrintable(st.error()));
    ScriptedBoxes boxes;
    Tfmweight_check_bf s(st.devices());
    s.show();
    // In the second row, a first weighing of 苏E66666 at 28000 is saved first, so typing the plate
    // again finds it open.
    if (second) {
        typePlate(s, QStringLiteral("苏E66666"));
        st.indicatorShows(1, 28000);
        click(s, "rb_qzl");
        click(s, "ToolButton8");
        VERIFY_BOXES(boxes);
    }
    typePlate(s, QStringLiteral("苏E66666"));
    QCOMPARE(s.state().WeighingPhase, second ? WeighPhase::Second : WeighPhase::First);
    st.indicatorShows(1, 12000);
    click(s, "rb_qzl");
    s.setFieldText(QStringLiteral("db_beizu"), QStringLiteral("磅房'备注%--"));
    s.setFieldText(QStringLiteral("db_pinming"), QStringLiteral("黄砂"));
    // Everything the save could change is recorded beforehand, for the comparison after the
    // failure.
    const QString key = s.fieldText(QStringLiteral("Edit41"));
    const QString open = s.fieldText(QStringLiteral("Edit42"));
    const QString number = field(s, "db_by10");
    const QString gross = field(s, "db_maozhong"), tare = field(s, "db_pizhong"), net = field(s, "db_jinzhong");
    const int rows = st.db.count(QStringLiteral("DICT_CZJL_first"));
    const int handoffRows = st.handoffRows();
    const QString finished = st.db.scalar(QStringLiteral("select 是否完成 from DICT_CZJL_first"));
    // the database refuses the statement
    QVERIFY(st.db.exec(QStringLiteral("alter table DICT_CZJL_first drop column 备用字段9")));

    // Both the insert and the update write 备用字段9, so either one fails once the column is gone; the
    // box's text must name that column.
    boxes.expectPrefix(QStringLiteral("磅单保存失败："));
    click(s, "ToolButton8");
    VERIFY_BOXES(boxes);
    QVERIFY2(boxes.shown().constLast().contains(QStringLiteral("备用字段9")), qPrintable(boxes.shown().constLast()));
    // the ticket stays as the operator had it, nothing was written and the screen was not reset
    QCOMPARE(field(s, "db_biahao"), QStringLiteral("苏E66666"));
    QCOMPARE(field(s, "db_maozhong"), gross);
    QCOMPARE(field(s, "db_pizhong"), tare);
    QCOMPARE(field(s, "db_jinzhong"), net);
    QCOMPARE(s.fieldText(QStringLiteral("db_beizu")), QStringLiteral("磅房'备注%--"));
    QCOMPARE(s.fieldText(QStringLiteral("db_pinming")), QStringLiteral("黄砂"));
    QCOMPARE(s.fieldText(QStringLiteral("Edit41")), key);
    QCOMPARE(s.fieldText(QStringLiteral("Edit42")), open);
    QCOMPARE(field(s, "db_by10"), number);
    // The take stays Taken, not Saved, so the operator can save again.
    QCOMPARE(s.state().TakeState, TakeStep::Taken);
    QCOMPARE(st.db.count(QStringLiteral("DICT_CZJL_first")), rows);
    QCOMPARE(st.db.scalar(QStringLiteral("select 是否完成 from DICT_CZJL_first")), finished);
    QCOMPARE(st.handoffRows(), handoffRows);
    // The grid shows as many rows as the table still holds.
    QCOMPARE(s.gridModel()->rowCount(), rows);
}

void TstWeighingTicket::textsReachTheDatabaseUnchanged_data()
{
    QTest::addColumn<QString>("text");
    // Each text holds characters that SQL gives meaning to; it goes into the plate and four other
    // fields and must come back exactly as typed.
    QTest::newRow("quote") << "O'Neil's";
    QTest::newRow("percent and underscore") << "50%_off";
    QTest::newRow("comment dashes") << "x' -- y";
    QTest::newRow("statement") << "'); delete from x; --";
    QTest::newRow("Chinese") << "河北省唐山市（东）·钢铁";
}

void TstWeighingTicket::textsReachTheDatabaseUnchanged()
{
    QFETCH(QString, text);
    WeighingStation st;
    QVERIFY2(st.ok(), qPrintable(st.error()));
    const QString plate = QStringLiteral("冀B") + text;
    ScriptedBoxes boxes;
    Tfmweight_check_bf s(st.devices());
    s.show();
    typePlate(s, plate);
    s.setFieldText(QStringLiteral("db_beizu"), text);
    s.setFieldText(QStringLiteral("db_pinming"), text);
    s.setFieldText(QStringLiteral("db_ghdw"), text);
    s.setFieldText(QStringLiteral("db_by1"), text);
    st.indicatorShows(1, 41000);
    click(s, "rb_qzl");
    click(s, "ToolButton8");
    VERIFY_BOXES(boxes);
    QCOMPARE(st.db.count(QStringLiteral("DICT_CZJL_first")), 1);
    // The plate is 冀B followed by the text, and each of the four columns holds the text unchanged.
    QCOMPARE(st.db.scalar(QStringLiteral("select 车号 from DICT_CZJL_first")), plate);
    for (const char* column : {"备注", "品名", "供货单位", "备用字段1"})
        QCOMPARE(st.db.scalar(QStringLiteral("select %1 from DICT_CZJL_first").arg(QString::fromUtf8(column))), text);
    // back for the second weighing: the open ticket is found by the same plate and shows the texts
    typePlate(s, plate);
    QCOMPARE(s.state().WeighingPhase, WeighPhase::Second);
    QCOMPARE(s.fieldText(QStringLiteral("db_beizu")), text);
    QCOMPARE(s.fieldText(QStringLiteral("db_pinming")), text);
    QCOMPARE(s.fieldText(QStringLiteral("db_by1")), text);

    // 提取 finds the plate's earlier tares in the finished tickets
    QString quoted = plate;
    // Doubling the quotes only builds this test's own SQL literal for the plate.
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    QVERIFY(st.db.exec(QStringLiteral("insert into DICT_CZJL(磅单号, 称重日期, 车号, 毛重, 皮重, 是否完成) "
                                      "values ('20240301000001', '2024-03-01', '%1', 40000, 14980, '是')").arg(quoted)));
    // A finished ticket with another plate, 冀B0000, which the picker must not list.
    QVERIFY(st.db.exec(QStringLiteral("insert into DICT_CZJL(磅单号, 称重日期, 车号, 毛重, 皮重, 是否完成) "
                                      "values ('20240301000002', '2024-03-01', '冀B0000', 40000, 9999, '是')")));
    int pickerRows = -1;
    // Acts only on the picker: it records how many rows are offered, chooses the current one and
    // returns the picker's result.
    Modal::setHook([&](QDialog& d) {
        auto* picker = qobject_cast<Tfmunitcx*>(&d);
        if (!picker)
            return 0;
        pickerRows = picker->suiDBGrid1->model()->rowCount();
        picker->choose();
        return picker->result();
    });
    click(s, "rb_tq");
    Modal::setHook({});
    VERIFY_BOXES(boxes);
    // Only the row with the same plate is offered, and its tare 14980 fills db_pizhong.
    QCOMPARE(pickerRows, 1);
    QCOMPARE(field(s, "db_pizhong"), QStringLiteral("14980"));
    // After the pick, the shared PickExtraClause is back to empty.
    QCOMPARE(PickExtraClause, QString());
}

void TstWeighingTicket::photoImportFillsThePictureBoxes()
{
    WeighingStation st;
    QVERIFY2(st.ok(), qPrintable(st.error()));
    // The import moves pictures from Photo to photobf, so both folders exist first.
    QVERIFY(QDir(st.folder.dir()).mkpath(QStringLiteral("Photo")));
    QVERIFY(QDir(st.folder.dir()).mkpath(QStringLiteral("photobf")));
    ScriptedBoxes boxes;
    Tfmweight_check_bf s(st.devices());
    s.show();
    typePlate(s, QStringLiteral("鲁C12345"));
    st.indicatorShows(1, 30000);
    click(s, "rb_qzl");
    click(s, "ToolButton8");
    VERIFY_BOXES(boxes);
    // the companion photographs the first weighing with cameras 0 and 2
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    for (int camera : {0, 2}) {
        // Each name is the handoff SN, a time and the camera number; 202403150000011 is the first
        // weighing of ticket 20240315000001.
        const QString name = QStringLiteral("Photo/202403150000011_20240315093001_%1.jpg").arg(camera);
        QVERIFY(picture.save(st.folder.path(name), "JPG"));
    }
    auto image = [&](int n) { return s.control<QLabel>(QStringLiteral("Image%1").arg(n)); };
    // The import runs on its own, so QTRY polls for up to 10 seconds until Image8 has a picture.
    QTRY_VERIFY_WITH_TIMEOUT(!image(8)->pixmap().isNull(), 10000);
    QVERIFY(!image(6)->pixmap().isNull());
    // Image6 and Image8 receive pictures, while Image7 and Image10 stay empty.
    QVERIFY(image(7)->pixmap().isNull());
    QVERIFY(image(10)->pixmap().isNull());
    QCOMPARE(image(6)->pixmap().size(), QSize(64, 48));
    // The imported file has moved from Photo to photobf.
    QVERIFY(st.folder.exists(QStringLiteral("photobf/202403150000011_20240315093001_0.jpg")));
    QVERIFY(!st.folder.exists(QStringLiteral("Photo/202403150000011_20240315093001_0.jpg")));
    // a click on another ticket of the list shows its pictures (none)
    st.ticket(QStringLiteral("20240315000009"), QStringLiteral("2024-03-15"), QStringLiteral("鲁C99999"), QStringLiteral("否"));
    click(s, "rb_all");
    auto* grid = s.control<QTableView>(QStringLiteral("suiDBGrid2"));
    // The test does not assume the order of the two tickets in the grid; it looks up the row that
    // holds 20240315000009.
    const int row = gridValue(s.gridModel(), 0, QStringLiteral("磅单号")) == QLatin1String("20240315000009") ? 0 : 1;
    // Emits clicked directly, as a click on that row would.
    grid->clicked(s.gridModel()->index(row, 0));
    QVERIFY(image(6)->pixmap().isNull());
    // The clicked ticket becomes the last ticket, and its pictures (none) are shown.
    QCOMPARE(s.state().LastTicketNo, QStringLiteral("20240315000009"));
    VERIFY_BOXES(boxes);
}

// photobf cannot be written: the operator is told once, the ticket's photo waits in Photo.
// photobf cannot be written: the import says why on the status line and opens no box (a box
// would hold the import until someone closed it); the line stays while the import waits and
// clears once the picture has moved.
void TstWeighingTicket::photoFolderThatCannotBeWrittenIsShownWithoutABox()
{
    WeighingStation st;
    QVERIFY2(st.ok(), qPrintable(st.error()));
    QVERIFY(QDir(st.folder.dir()).mkpath(QStringLiteral("Photo")));
    // A file named photobf stands where the folder should be, so the move cannot succeed.
    st.folder.writeFile(QStringLiteral("photobf"), "a file where the folder should be");
    st.ticket(QStringLiteral("20240315000001"), QStringLiteral("2024-03-15"), QStringLiteral("鲁C12345"), QStringLiteral("否"));
    ScriptedBoxes boxes;
    Tfmweight_check_bf s(st.devices());
    s.show();
    const QString name = QStringLiteral("Photo/202403150000011_20240315093001_0.jpg");
    // A small file named for the ticket's first weighing waits in Photo.
    st.folder.writeFile(name, QByteArray("\xFF\xD8\xFF\xE0 snapshot \xFF\xD9", 16));
    const QDateTime start = Clock::now();
    // Four imports one second apart each leave the status line explaining the pause.
    for (int i = 0; i < 4; ++i) {
        st.clock.set(start.addSecs(i));
        s.ImportPhotos();
        auto* line = s.findChild<QLabel*>(QStringLiteral("lb_photostatus"));
        QVERIFY(line);
        QVERIFY2(line->text().startsWith(QStringLiteral("抓拍图片无法从")) && line->text().contains(QStringLiteral("图片导入暂停")),
                 qPrintable(line->text()));
    }
    VERIFY_BOXES(boxes);
    // The picture stays in Photo until it can move.
    QVERIFY(st.folder.exists(name));
    // the picture reached its ticket once
    QVERIFY(!st.db.scalar(QStringLiteral("select 图片1 from DICT_CZJL_first")).isEmpty());

    // the folder is made: within the longest wait between retries the picture moves, the line clears
    QVERIFY(QFile::remove(st.folder.path(QStringLiteral("photobf"))));
    QVERIFY(QDir(st.folder.dir()).mkpath(QStringLiteral("photobf")));
    // Twice the longest retry wait past the start, so any pending wait is over when ImportPhotos
    // runs.
    st.clock.set(start.addSecs(PhotoImport::kLongestRetrySeconds * 2));
    s.ImportPhotos();
    QCOMPARE(s.findChild<QLabel*>(QStringLiteral("lb_photostatus"))->text(), QString());
    QVERIFY(!st.folder.exists(name));
    QVERIFY(st.folder.exists(QStringLiteral("photobf/202403150000011_20240315093001_0.jpg")));
    VERIFY_BOXES(boxes);
}

void TstWeighingTicket::scaleNotReadRefusesTheTake_data()
{
    QTest::addColumn<bool>("opens");
    QTest::addColumn<QString>("message");
    QTest::newRow("port did not open") << false << "1#秤没有读数：串口COM1没有打开，不能取重量!";
    QTest::newRow("port lost") << true << "1#秤没有读数：串口COM1已断开：设备已拔出，不能取重量!";
}

void TstWeighingTicket::scaleNotReadRefusesTheTake()
{
    QFETCH(bool, opens);
    QFETCH(QString, message);
    WeighingStation st;
    QVERIFY2(st.ok(), qPrintable(st.error()));
    const QString cannotOpen = QStringLiteral("打开串口出错\r\n此串口不存在或被占用");
    ScaleFrame1.Reading = QStringLiteral("32040"); // left from an earlier opening
    // With opens false, the fake ports fail with cannotOpen, which appears in a box while the
    // screen opens.
    if (!opens)
        st.useFakePorts(cannotOpen);
    ScriptedBoxes boxes;
    if (!opens)
        boxes.expect(cannotOpen);
    Tfmweight_check_bf s(st.devices());
    s.show();
    if (opens) {
        st.indicatorShows(1, 32040);
        QCOMPARE(s.Edit14()->text(), QStringLiteral("32040"));
        // The port reports its loss with a reason, and that reason ends up in the refusal message.
        emit st.fake[1]->lost(QStringLiteral("设备已拔出"));
    }
    QCOMPARE(s.Edit14()->text(), QString());
    // The screen clears both its display and ScaleFrame1.Reading, so the leftover 32040 cannot be
    // taken.
    QCOMPARE(ScaleFrame1.Reading, QString());
    typePlate(s, QStringLiteral("京A12345"));
    boxes.expect(message);
    click(s, "rb_qzl");
    VERIFY_BOXES(boxes);
    QCOMPARE(field(s, "db_maozhong"), QString());
    // The take is refused: no gross is set, and the take step stays Created.
    QCOMPARE(s.state().TakeState, TakeStep::Created);
}

void TstWeighingTicket::devicesThatThrowRefuseTheTake_data()
{
    QTest::addColumn<QString>("throwing"); // the device call that throws
    QTest::newRow("asked why the scale is not read") << "scaleProblem";
    QTest::newRow("asked for the reading") << "scaleReading";
}

// A device that throws while a take asks it refuses that take with its message: the take (also
// one the lane runs outside any handler) returns false and lets nothing escape.
void TstWeighingTicket::devicesThatThrowRefuseTheTake()
{
    // Devices whose port calls do nothing; throwing names the one call that throws, and otherwise
    // scaleReading returns 32040.
    struct ThrowingDevices final : WeighingDevices {
        QString throwing;
        void openScalePorts(Display) override {}
        void openDevicePorts() override {}
        void stopPorts() override {}
        QString scaleProblem(int) const override
        {
            if (throwing == QLatin1String("scaleProblem"))
                throw std::runtime_error("串口COM1已被关闭");
            return {};
        }
        std::optional<double> scaleReading(int) const override
        {
            if (throwing == QLatin1String("scaleReading"))
                throw std::runtime_error("串口COM1已被关闭");
            return 32040.0;
        }
        Speaker* speaker() const override { return nullptr; }
    } devices;
    QFETCH(QString, throwing);
    devices.throwing = throwing;
    WeighingStation st;
    QVERIFY2(st.ok(), qPrintable(st.error()));
    ScriptedBoxes boxes;
    Tfmweight_check_bf s(devices);
    s.show();
    typePlate(s, QStringLiteral("京A12345"));
    // The exception's text becomes the reason in the refusal message.
    boxes.expect(QStringLiteral("1#秤没有读数：串口COM1已被关闭，不能取重量!"));
    // TakeWeight is called directly, outside any button handler, and must return false rather than
    // let the exception escape.
    QVERIFY(!s.TakeWeight(ScaleNo::One));
    VERIFY_BOXES(boxes);
    QCOMPARE(field(s, "db_maozhong"), QString());
    QCOMPARE(s.state().TakeState, TakeStep::Created);
}

void TstWeighingTicket::oldReadingIsNotTaken_data()
{
    QTest::addColumn<QString>("after");    // what the indicator does after showing 32040
    QTest::addColumn<QString>("display");  // the scale's display then
    QTest::addColumn<QString>("message");
    const QString old = QStringLiteral("1#秤没有当前读数：仪表数据中断或有误，不能取重量!");
    // OL and dashes both count as overload: the display empties and the message says so.
    QTest::newRow("overload") << "OL" << "" << "1#秤没有读数：串口COM1的仪表显示超载，不能取重量!";
    QTest::newRow("overload dashes") << "------" << "" << "1#秤没有读数：串口COM1的仪表显示超载，不能取重量!";
    // "no number" and "silent" leave 32040 on the display, yet the take is refused because that
    // reading is not current.
    QTest::newRow("two windows without a weight") << "no number" << "32040" << old;
    QTest::newRow("the line is silent") << "silent" << "32040" << old;
    // the display empties and says why
    QTest::newRow("the load moves") << "moving" << "" << "1#秤上的重量正在变化，不能取重量!";
}

void TstWeighingTicket::oldReadingIsNotTaken()
{
    QFETCH(QString, after);
    QFETCH(QString, display);
    QFETCH(QString, message);
    WeighingStation st;
    QVERIFY2(st.ok(), qPrintable(st.error()));
    ScriptedBoxes boxes;
    Tfmweight_check_bf s(st.devices());
    s.show();
    typePlate(s, QStringLiteral("京A12345"));
    st.indicatorShows(1, 32040);
    QCOMPARE(s.Edit14()->text(), QStringLiteral("32040"));
    IndicatorFormat f;
    // The frames are built with no decimals, as whole kilograms.
    f.decimals = 0;
    if (after == QLatin1String("silent")) {
        // Silent: no frames arrive, and the clock moves a minute on, to 09:31.
        st.clock.set(QDateTime(screentest::kToday, QTime(9, 31, 0)));
    } else if (after == QLatin1String("moving")) {
        // a truck driving off: every frame another weight, for a second
        for (int window = 1; window <= 4; ++window) {
            // Four windows 250 ms apart, from 09:30:00.250 to 09:30:01.
            st.clock.set(QDateTime(screentest::kToday, QTime(9, 30, 0)).addMSecs(250 * window));
            QByteArray frames;
            for (int k = 0; k < 3; ++k)
                frames += IndicatorFrames::frame(f, 32040 - 700 * (3 * window + k));
            st.fake[1]->deliverStream(frames);
        }
    } else {
        // The "no number" frame is fixed bytes; the other rows use the text frame that LineDamages
        // builds from the row's text.
        const QByteArray frame = after == QLatin1String("no number") ? QByteArray("\x02+0A1.C.\r") : LineDamages::textFrame(f, after);
        // Two windows of three identical frames each.
        for (int window = 0; window < 2; ++window)
            st.fake[1]->deliverStream(frame.repeated(3));
    }
    QCOMPARE(s.Edit14()->text(), display);
    // Only the moving load sets the kMoving placeholder.
    QCOMPARE(s.Edit14()->placeholderText(), after == QLatin1String("moving") ? ScaleDisplays::kMoving : QString());
    boxes.expect(message);
    click(s, "rb_qzl");
    VERIFY_BOXES(boxes);
    QCOMPARE(field(s, "db_maozhong"), QString());
    // the indicator reads again: the take uses the new reading
    st.indicatorShows(1, 32060);
    click(s, "rb_qzl");
    VERIFY_BOXES(boxes);
    QCOMPARE(field(s, "db_maozhong"), QStringLiteral("32060"));
}

void TstWeighingTicket::storedTare_data()
{
    QTest::addColumn<QStringList>("rights");
    QTest::addColumn<QString>("stored");   // tare on file before ("" none)
    QTest::addColumn<QString>("message");  // box shown ("" none)
    QTest::addColumn<QString>("after");    // tare on file after ("" none)
    // The rows show that right 102 stores a new plate's tare and right 103 changes a stored one;
    // without the needed right, the box says so and the stored tare is unchanged.
    QTest::newRow("new plate, right 102") << QStringList{"102"} << "" << "" << "15000";
    QTest::newRow("new plate, no right") << QStringList{"103"} << "" << "您没有存皮的权限，皮重未保存!" << "";
    QTest::newRow("change, right 103") << QStringList{"103"} << "14000" << "" << "15000";
    QTest::newRow("change, no right") << QStringList{"102"} << "14000" << "您没有修改存皮的权限，皮重未保存!" << "14000";
}

void TstWeighingTicket::storedTare()
{
    QFETCH(QStringList, rights);
    QFETCH(QString, stored);
    QFETCH(QString, message);
    QFETCH(QString, after);
    WeighingStation st;
    QVERIFY2(st.ok(), qPrintable(st.error()));
    for (const QString& r : rights)
        st.grant(r);
    if (!stored.isEmpty())
        QVERIFY(st.db.exec(QStringLiteral("insert into dict_pz(编号, 皮重, 记录时间) values ('晋K8888', '%1', '2024-03-01')").arg(stored)));
    ScriptedBoxes boxes;
    Tfmweight_check_bf s(st.devices());
    s.show();
    typePlate(s, QStringLiteral("晋K8888"));
    s.setFieldText(QStringLiteral("db_pizhong"), QStringLiteral("15000"));
    if (!message.isEmpty())
        boxes.expect(message);
    // ToolButton3 stores the typed tare 15000 for the plate.
    click(s, "ToolButton3");
    VERIFY_BOXES(boxes);
    QCOMPARE(st.db.scalar(QStringLiteral("select 皮重 from dict_pz where 编号='晋K8888'")), after);
    // stored: the screen starts the next vehicle; refused: the plate and tare stay
    QCOMPARE(field(s, "db_biahao"), message.isEmpty() ? QString() : QStringLiteral("晋K8888"));
    if (message.isEmpty()) {
        // The stored time is the station clock's time, 09:30 on the 15th.
        QCOMPARE(st.db.scalar(QStringLiteral("select 记录时间 from dict_pz where 编号='晋K8888'")), QStringLiteral("2024-03-15 09:30:00"));
        // a vehicle with a stored tare, weighed without taking its tare every time
        s.control<QCheckBox>(QStringLiteral("CheckBox1"))->click();
        // Ticking CheckBox1 sets weighing mode 1.
        QCOMPARE(stateText(s.state().WeighingMode), QStringLiteral("1"));
        s.control<QCheckBox>(QStringLiteral("CheckBox1"))->click();
        s.control<QCheckBox>(QStringLiteral("CheckBox1"))->setChecked(false);
        // With a stored tare on file, typing the plate fills in 15000 as the tare and still starts
        // a first weighing.
        typePlate(s, QStringLiteral("晋K8888"));
        QCOMPARE(field(s, "db_pizhong"), QStringLiteral("15000"));
        QCOMPARE(s.state().WeighingPhase, WeighPhase::First);
    }
}

namespace {
// 计划单号's "---": the picker opens and the operator chooses its first row.
void pickPlan(Tfmweight_check_bf& s)
{
    // Acts only on the picker and chooses its current row; it is cleared after the click, so later
    // dialogs are not answered by it.
    Modal::setHook([](QDialog& d) {
        auto* picker = qobject_cast<Tfmunitcx*>(&d);
        if (!picker)
            return 0;
        picker->choose();
        return picker->result();
    });
    click(s, "bt_jhdh");
    Modal::setHook({});
}

// The six plan panel fields, which are empty whenever the ticket has no plan.
const char* const kPlanPanel[] = {"ed_jhdh", "ed_rwh", "ed_jhsl", "ed_ywc", "ed_jwc", "ed_sy"};

// A truck with its plate typed, its gross taken from the scale and its tare typed in.
void weighTruck(const WeighingStation& st, Tfmweight_check_bf& s, const QString& plate, int gross, const QString& tare)
{
    typePlate(s, plate);
    st.indicatorShows(1, gross);
    click(s, "rb_qzl");
    s.setFieldText(QStringLiteral("db_pizhong"), tare);
}
}

void TstWeighingTicket::planPickAndClear()
{
    WeighingStation st;
    QVERIFY2(st.ok(), qPrintable(st.error()));
    st.addPlan(50000, 45000);
    ScriptedBoxes boxes;
    Tfmweight_check_bf s(st.devices());
    s.show();
    weighTruck(st, s, QStringLiteral("京A12345"), 22000, QStringLiteral("16000"));
    // the settlement weight 6000 brings the plan past its quantity
    boxes.expect(QStringLiteral("注意：此单计划任务号即将完成或超额完成！"));
    pickPlan(s);
    VERIFY_BOXES(boxes);
    QCOMPARE(field(s, "db_ranwuhao"), QStringLiteral("RW'7"));
    QCOMPARE(field(s, "ed_rwh"), QStringLiteral("RW'7"));
    QCOMPARE(field(s, "db_jhdh"), QStringLiteral("JH001"));
    QCOMPARE(field(s, "db_pinming"), QStringLiteral("水泥"));
    QCOMPARE(field(s, "db_thdw"), QStringLiteral("城建公司"));
    QCOMPARE(field(s, "ed_jhsl"), QStringLiteral("50000"));
    QCOMPARE(field(s, "ed_ywc"), QStringLiteral("45000"));
    // 45000 done plus this ticket's 22000 - 16000 = 6000 gives 51000 on completion, which leaves
    // 50000 - 51000 = -1000.
    QCOMPARE(field(s, "ed_jwc"), QStringLiteral("51000"));
    QCOMPARE(field(s, "ed_sy"), QStringLiteral("-1000"));
    // Past the planned quantity, the plan state is AlmostDone, which matches the warning.
    QCOMPARE(s.state().PlanState, PlanStep::AlmostDone);
    // 取消 empties the ticket with its plan; the number and phase stay
    click(s, "rb_qx");
    for (const char* f : {"db_biahao", "db_maozhong", "db_pizhong", "db_jinzhong", "db_jhdh", "db_ranwuhao", "db_pinming", "db_by10", "Edit42"})
        QVERIFY2(field(s, f).isEmpty(), f);
    for (const char* f : kPlanPanel)
        QVERIFY2(field(s, f).isEmpty(), f);
    QCOMPARE(s.state().PlanState, PlanStep::None);
    QCOMPARE(s.state().PlanQty, QString());
    QCOMPARE(field(s, "db_hwzl"), QStringLiteral("0"));
    // The ticket number is kept, so 取消 uses up no number.
    QCOMPARE(s.state().TicketNo, QStringLiteral("20240315000001"));
    // a ticket saved after 取消 has no plan
    weighTruck(st, s, QStringLiteral("京A12345"), 22000, QStringLiteral("16000"));
    click(s, "ToolButton8");
    VERIFY_BOXES(boxes);
    // coalesce turns a null 任务号 into empty text, so both null and empty pass; the plan's done
    // quantity stays 45000.
    QCOMPARE(st.db.scalar(QStringLiteral("select coalesce(任务号,'') from DICT_CZJL_first")), QString());
    QCOMPARE(st.db.scalar(QStringLiteral("select 完成数量 from dict_jhgl")).toDouble(), 45000.0);
}

// One plan picked for the first truck: the next truck, weighed without a plan, is not saved
// under it and adds nothing to it; the plan panel is empty for it.
void TstWeighingTicket::planStaysWithItsOwnTicket()
{
    WeighingStation st;
    QVERIFY2(st.ok(), qPrintable(st.error()));
    st.addPlan(50000, 40000);
    ScriptedBoxes boxes;
    Tfmweight_check_bf s(st.devices());
    s.show();
    weighTruck(st, s, QStringLiteral("京A12345"), 22000, QStringLiteral("16000"));
    pickPlan(s);
    QCOMPARE(field(s, "ed_rwh"), QStringLiteral("RW'7"));
    // 40000 + 6000 = 46000 is shown before the save, and the save writes it to the plan.
    QCOMPARE(field(s, "ed_jwc"), QStringLiteral("46000"));
    click(s, "ToolButton8");
    VERIFY_BOXES(boxes);
    QCOMPARE(st.db.scalar(QStringLiteral("select 完成数量 from dict_jhgl")).toDouble(), 46000.0);
    QCOMPARE(st.db.scalar(QStringLiteral("select 任务号 from DICT_CZJL_first where 车号='京A12345'")), QStringLiteral("RW'7"));
    for (const char* f : kPlanPanel)
        QVERIFY2(field(s, f).isEmpty(), f);
    // After the save, the panel is emptied and the plan state is None.
    QCOMPARE(s.state().PlanState, PlanStep::None);

    // the second truck has no plan
    typePlate(s, QStringLiteral("京B22222"));
    for (const char* f : kPlanPanel)
        QVERIFY2(field(s, f).isEmpty(), f);
    // This truck's 30000 - 10000 would add 20000 if it were counted; the plan stays at 46000 and
    // unfinished.
    st.indicatorShows(1, 30000);
    click(s, "rb_qzl");
    s.setFieldText(QStringLiteral("db_pizhong"), QStringLiteral("10000"));
    click(s, "ToolButton8");
    VERIFY_BOXES(boxes);
    QCOMPARE(st.db.scalar(QStringLiteral("select coalesce(任务号,'') from DICT_CZJL_first where 车号='京B22222'")), QString());
    QCOMPARE(st.db.scalar(QStringLiteral("select coalesce(计划单号,'') from DICT_CZJL_first where 车号='京B22222'")), QString());
    QCOMPARE(st.db.scalar(QStringLiteral("select 完成数量 from dict_jhgl")).toDouble(), 46000.0);
    QCOMPARE(st.db.scalar(QStringLiteral("select 是否完成 from dict_jhgl")), QStringLiteral("否"));
}

// 保存 on an empty screen stores nothing, uses no number and announces nothing.
void TstWeighingTicket::emptyTicketIsNotSaved()
{
    WeighingStation st;
    QVERIFY2(st.ok(), qPrintable(st.error()));
    st.option(QStringLiteral("0415"), QStringLiteral("2"));
    // 0416 is set to 1001 so the check below can see that the refused save left it unchanged.
    st.option(QStringLiteral("0416"), QStringLiteral("1001"));
    ScriptedBoxes boxes;
    Tfmweight_check_bf s(st.devices());
    s.show();
    const int handoffRows = st.handoffRows();
    boxes.expect(QStringLiteral("没有车号，也没有重量，磅单未保存!"));
    click(s, "ToolButton8");
    VERIFY_BOXES(boxes);
    QCOMPARE(st.db.count(QStringLiteral("DICT_CZJL_first")), 0);
    // No handoff row, no change to 0416 and no announcement.
    QCOMPARE(st.handoffRows(), handoffRows);
    QCOMPARE(st.db.scalar(QStringLiteral("select Infor from InforCode where Code='0416'")), QStringLiteral("1001"));
    QCOMPARE(st.speaker.spoken(), QStringList());
    // a plate alone is a ticket
    typePlate(s, QStringLiteral("京A12345"));
    // With only a plate, the save stores one record.
    click(s, "ToolButton8");
    VERIFY_BOXES(boxes);
    QCOMPARE(st.db.count(QStringLiteral("DICT_CZJL_first")), 1);
}

// Sample weight and count give the piece weight, which with the goods weight gives the goods
// quantity; 保存单件重量 keeps the piece weight with the goods name; a typed plan number
// previews the plan.
void TstWeighingTicket::piecesAndPlanNumberAreComputedAsTyped()
{
    WeighingStation st;
    QVERIFY2(st.ok(), qPrintable(st.error()));
    // 螺栓 starts with a piece weight of 0, so the save below is seen to write 8.
    QVERIFY(st.db.exec(QStringLiteral("insert into Dict_HWName(编码, 品名, 单件重量) values ('01', '螺栓', 0)")));
    ScriptedBoxes boxes;
    Tfmweight_check_bf s(st.devices());
    s.show();
    typePlate(s, QStringLiteral("京A12345"));
    auto typeInto = [&](const char* name, const QString& text) {
        auto* e = s.control<QLineEdit>(QString::fromLatin1(name));
        e->setFocus();
        e->clear();
        QTest::keyClicks(e, text);
    };
    typeInto("db_hwzl", QStringLiteral("2000"));
    typeInto("db_yangben", QStringLiteral("500"));
    typeInto("db_ybsl", QStringLiteral("50"));
    // Piece weight 500 / 50 = 10; pieces 2000 / 10 = 200.
    QCOMPARE(field(s, "db_djzl"), QStringLiteral("10"));
    QCOMPARE(field(s, "db_hwsl"), QStringLiteral("200"));
    // a piece weight typed by hand; written in the weight format once the operator moves on
    typeInto("db_djzl", QStringLiteral("8"));
    // 2000 / 8 = 250, then 1000 / 8 = 125; a goods weight of 0 gives 0 pieces.
    QCOMPARE(field(s, "db_hwsl"), QStringLiteral("250"));
    typeInto("db_hwzl", QStringLiteral("1000"));
    QCOMPARE(field(s, "db_hwsl"), QStringLiteral("125"));
    typeInto("db_hwzl", QStringLiteral("0"));
    QCOMPARE(field(s, "db_hwsl"), QStringLiteral("0"));

    // 保存单件重量 (hidden unless the layout shows it)
    boxes.expect(QStringLiteral("品名不能为空，请选择产品名称(或者输入)!"));
    // ToolButton7 refuses an empty goods name and then an unknown one before it stores the piece
    // weight.
    click(s, "ToolButton7");
    VERIFY_BOXES(boxes);
    s.setFieldText(QStringLiteral("db_pinming"), QStringLiteral("钢管"));
    boxes.expect(QStringLiteral("没有此 钢管 品名，请查核!"));
    click(s, "ToolButton7");
    VERIFY_BOXES(boxes);
    s.setFieldText(QStringLiteral("db_pinming"), QStringLiteral("螺栓"));
    click(s, "ToolButton7");
    VERIFY_BOXES(boxes);
    QCOMPARE(st.db.scalar(QStringLiteral("select 单件重量 from Dict_HWName where 品名='螺栓'")).toDouble(), 8.0);

    // 计划单号 typed by hand shows what the ticket adds to a plan
    st.indicatorShows(1, 22000);
    click(s, "rb_qzl");
    s.setFieldText(QStringLiteral("db_pizhong"), QStringLiteral("16000"));
    typeInto("db_jhdh", QStringLiteral("JH9"));
    // JH9 has no plan row here, yet the panel still shows what this ticket adds: 22000 - 16000 =
    // 6000.
    QCOMPARE(field(s, "ed_jwc"), QStringLiteral("6000"));
    VERIFY_BOXES(boxes);
}

void TstWeighingTicket::typedWeightsAreNumbers()
{
    WeighingStation st;
    QVERIFY2(st.ok(), qPrintable(st.error()));
    st.grant(QStringLiteral("105"));
    ScriptedBoxes boxes;
    Tfmweight_check_bf s(st.devices());
    s.show();
    typePlate(s, QStringLiteral("京A12345"));
    auto* gross = s.control<QLineEdit>(QStringLiteral("db_maozhong"));
    auto* tare = s.control<QLineEdit>(QStringLiteral("db_pizhong"));
    // With right 105 granted, the gross can be typed.
    QVERIFY(!gross->isReadOnly());
    boxes.expect(QStringLiteral("此处只能输入数字"));
    // The typed a is refused with a box and dropped, which leaves 30000.
    QTest::keyClicks(gross, QStringLiteral("30a000"));
    VERIFY_BOXES(boxes);
    QCOMPARE(gross->text(), QStringLiteral("30000"));
    // typed weights recompute the ticket
    QTest::keyClicks(tare, QStringLiteral("12000"));
    // Net and settlement are both 30000 - 12000 = 18000.
    QCOMPARE(field(s, "db_jinzhong"), QStringLiteral("18000"));
    QCOMPARE(field(s, "db_jgzl"), QStringLiteral("18000"));
    QTest::keyClicks(s.control<QLineEdit>(QStringLiteral("db_lingkou")), QStringLiteral("500"));
    // 500 in db_lingkou brings the settlement down to 17500.
    QCOMPARE(field(s, "db_jgzl"), QStringLiteral("17500"));
    VERIFY_BOXES(boxes);
}

void TstWeighingTicket::startsTheCompanionInTheStationFolder()
{
    WeighingStation st;
    QVERIFY2(st.ok(), qPrintable(st.error()));
    ScriptedBoxes boxes;
    Tfmweight_check_bf s(st.devices());
    s.show();
    // Without Vistrel in the station folder, the button shows the path it looked for.
    boxes.expect(QStringLiteral("找不到视频程序：") + st.folder.path(QStringLiteral("Vistrel")));
    click(s, "ToolButton20");
    VERIFY_BOXES(boxes);
    // A shell script that writes its working folder into started.txt, with owner-only read, write
    // and execute.
    st.folder.writeFile(QStringLiteral("Vistrel"), "#!/bin/sh\npwd > started.txt\n");
    QVERIFY(QFile::setPermissions(st.folder.path(QStringLiteral("Vistrel")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    click(s, "ToolButton20");
    // The button does not wait for the program, so QTRY polls for up to 10 seconds for the file.
    QTRY_VERIFY_WITH_TIMEOUT(st.folder.readFile(QStringLiteral("started.txt")).size() > 0, 10000);
    // canonicalPath resolves links on both sides, so a temporary folder reached through a link
    // still compares equal.
    QCOMPARE(QDir(QString::fromUtf8(st.folder.readFile(QStringLiteral("started.txt"))).trimmed()).canonicalPath(),
             QDir(st.folder.dir()).canonicalPath());
    VERIFY_BOXES(boxes);
}

void TstWeighingTicket::fitsA1366x768Screen()
{
    WeighingStation st;
    QVERIFY2(st.ok(), qPrintable(st.error()));
    ScriptedBoxes boxes;
    Tfmweight_check_bf s(st.devices());
    // a maximised window on 1366×768 less the desktop's panel
    s.resize(1366, 728);
    s.show();
    QVERIFY(QTest::qWaitForWindowExposed(&s));
    auto* scroll = s.findChild<QScrollArea*>();
    QVERIFY(scroll);
    // The scroll area that holds the screen fits within the 728-pixel height.
    QVERIFY(scroll->height() <= 728);
    // the list at the bottom is reached by scrolling
    auto* grid = s.control<QTableView>(QStringLiteral("suiDBGrid2"));
    // Zero margins bring just the grid itself into view.
    scroll->ensureWidgetVisible(grid, 0, 0);
    const QRect inViewport(grid->mapTo(scroll->viewport(), QPoint(0, 0)), grid->size());
    // The grid's bottom-left corner, mapped into the viewport, must lie inside it.
    QVERIFY2(scroll->viewport()->rect().contains(inViewport.bottomLeft()),
             qPrintable(QStringLiteral("grid bottom at %1, viewport %2").arg(inViewport.bottom()).arg(scroll->viewport()->height())));
    // A positive scroll value shows that the grid lay below the first view.
    QVERIFY(scroll->verticalScrollBar()->value() > 0);
    VERIFY_BOXES(boxes);
}

void TstWeighingTicket::printFollowsTheSave()
{
    WeighingStation st;
    QVERIFY2(st.ok(), qPrintable(st.error()));
    st.folder.copyFromRepo(QStringLiteral("Report"));
    // Prompting is off, so 打印 prints without a question.
    PrintPromptOn = QStringLiteral("0");
    QStringList printed;
    // Collects the text of every item on every page, one entry per print, and reports success.
    TicketPrintCommands::setPrinter([&](const Report::PreparedReport& r, bool, QWidget*, QString*) {
        QString all;
        for (const Report::Page& p : r.pages)
            for (const Report::Primitive& item : p.items)
                all += item.text + QLatin1Char('\n');
        printed << all;
        return true;
    });
    ScriptedBoxes boxes;
    Tfmweight_check_bf s(st.devices());
    s.show();
    // 打印 saves the ticket, then prints the number that save wrote
    typePlate(s, QStringLiteral("京A12345"));
    st.indicatorShows(1, 32040);
    click(s, "rb_qzl");
    // ToolButton9 saves first, then prints the number that the save wrote.
    click(s, "ToolButton9");
    VERIFY_BOXES(boxes);
    QCOMPARE(printed.size(), 1);
    QVERIFY2(printed[0].contains(QStringLiteral("20240315000001")), qPrintable(printed[0]));
    QVERIFY(printed[0].contains(QStringLiteral("京A12345")));
    QCOMPARE(st.db.count(QStringLiteral("DICT_CZJL_first")), 1);
    // a refused save prints nothing: not the earlier ticket either
    typePlate(s, QStringLiteral("京B55555"));
    st.indicatorShows(1, 18000);
    click(s, "rb_qzl");
    QVERIFY(st.db.exec(QStringLiteral("alter table DICT_CZJL_first drop column 备用字段9")));
    boxes.expectPrefix(QStringLiteral("磅单保存失败："));
    click(s, "ToolButton9");
    VERIFY_BOXES(boxes);
    // The failed save prints nothing, so the count stays 1 and the earlier ticket is not printed
    // again.
    QCOMPARE(printed.size(), 1);
    // The hook captures printed by reference, so it is cleared before that list goes out of scope.
    TicketPrintCommands::setPrinter({});
}

void TstWeighingTicket::deleteUnderRight108()
{
    WeighingStation st;
    QVERIFY2(st.ok(), qPrintable(st.error()));
    st.grant(QStringLiteral("108"));
    // One finished and one open ticket, both from today.
    st.ticket(QStringLiteral("20240315000001"), QStringLiteral("2024-03-15"), QStringLiteral("苏A1"), QStringLiteral("是"));
    st.ticket(QStringLiteral("20240315000002"), QStringLiteral("2024-03-15"), QStringLiteral("苏A2"), QStringLiteral("否"));
    ScriptedBoxes boxes;
    Tfmweight_check_bf s(st.devices());
    s.show();
    QVERIFY(s.control<QWidget>(QStringLiteral("ToolButton6"))->isVisible()); // 108 alone reaches 删除
    auto* grid = s.findChild<QTableView*>(QStringLiteral("suiDBGrid2"));
    QCOMPARE(grid->model()->rowCount(), 2);
    // Both rows are selected, so the question counts 2.
    grid->selectAll();
    boxes.expect(QStringLiteral("确定要删除选中的 2 条称重记录吗？"), Msg::Yes);
    boxes.expectPrefix(QStringLiteral("数据删除成功！"));
    click(s, "ToolButton6");
    VERIFY_BOXES(boxes);
    // the finished ticket is kept and the operator told so
    QVERIFY(boxes.shown().constLast().contains(QStringLiteral("1 条已完成的称重记录未删除")));
    // Only the finished 20240315000001 remains, in the table and in the grid.
    QCOMPARE(st.db.count(QStringLiteral("DICT_CZJL_first")), 1);
    QCOMPARE(st.db.scalar(QStringLiteral("select 磅单号 from DICT_CZJL_first")), QStringLiteral("20240315000001"));
    QCOMPARE(grid->model()->rowCount(), 1);
}

QTEST_MAIN(TstWeighingTicket)
#include "tst_weighing_ticket.moc"
