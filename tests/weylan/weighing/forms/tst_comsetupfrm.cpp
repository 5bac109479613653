/*
 * Drives the detailed port setup form Tcomsetupfrm on a CoreFixture station, whose ConfigFile.ini
 * and LocPara.ini each test writes for itself. ComSetupPorts' factory is replaced by fake serial
 * channels, which are kept per port in m_fakes. A test shows the form, edits its controls and
 * presses a button, having scripted beforehand the message boxes it expects. It then checks the
 * INI values read back through config(), the StationConfig global, the database rows and what the
 * fake lines saw. Every 接收 press saves first, so those tests expect "参数保存成功!" before anything
 * else. init and cleanup reset ScaleMode, dmFrm and the factory, all globals the form reads.
 */
#include "platform/ini/inifile.h"
#include "tests/testkit/fakeserial.h"
#include "tests/weylan/core/forms/corefixture.h"
#include "tests/weylan/weighing/forms/handmadestation.h"
#include "tools/indicator-sim/indicatorframe.h"
#include "weylan/core/dmpas.h"
#include "weylan/core/forms/unitfrmlogin.h"
#include "weylan/core/forms/unitfrmmain.h"
#include "weylan/core/mdpublic.h"
#include "weylan/weighing/forms/comsetupfrm.h"
#include "weylan/weighing/forms/comsetupfrm_easy.h"
#include "weylan/weighing/forms/comsetupports.h"
#include "weylan/weighing/forms/portsetupcommands.h"
#include "weylan/weighing/scalereader.h"
#include "weylan/weighing/simplesetup.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include "platform/db/dbconnection.h"
#include <QTabWidget>
#include <QDir>
#include <QtTest>
#include <functional>

namespace {
using Edit = std::function<void(Tcomsetupfrm&)>;
}
// Registers the lambda type so a data table can carry an edit to apply to the form as one of its
// columns.
Q_DECLARE_METATYPE(Edit)

// The detailed port setup: what it shows of the station, the save (indicator numbers it did
// not show kept, a field that is no number stopping it), the preset import that keeps the
// operator's time-out, the live tests of the six ports on fake lines, the card registration,
// the control-box commands and replies, and the main window's commands.
class TstComSetupFrm : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void showsTheStation();
    void saveKeepsIndicatorNumbersItDidNotShow();
    void fieldThatIsNoNumberStopsTheSave();
    void presetImportKeepsTheTimeOut_data();
    void presetImportKeepsTheTimeOut();
    void twoScaleTestsReadTheirOwnIndicators();
    void testNeedsAPortAndABaud_data();
    void testNeedsAPortAndABaud();
    void cardRegistration_data();
    void cardRegistration();
    void scaleMonitorShowsHex_data();
    void scaleMonitorShowsHex();
    void refusedCardStoresNone();
    void failedWriteIsNoSuccess();
    void cardsReadAreListed();
    void boxCommandsAndReplies();
    void mainWindowOpensTheSetups();
    void handMadeStationIsShownAsStored();
    void saveWithoutAChangeChangesNothing_data();
    void saveWithoutAChangeChangesNothing();
    void onlyWhatIsShownAndChangedIsWritten_data();
    void onlyWhatIsShownAndChangedIsWritten();
    void scaleMonitorMarksEachReading();

private:
    // Writes two scales' worth of ports and formats, then appends `extra`; later sections in
    // `extra` can add keys such as [DB] type.
    void writeConfig(const QString& extra = QString());
    // The hand-made station, its devices switched on ("1") or off ("0"), in `mode`.
    void writeHandMadeStation(const QString& devices, const QString& mode);
    QString config(const QString& section, const QString& key)
    {
        return TIniFile(fx->station.path(QStringLiteral("ConfigFile.ini"))).ReadString(section, key, QStringLiteral("<none>"));
    }
    // Gives nullptr for a port whose channel the form has not yet created.
    FakeSerialChannel* fake(int port) const { return m_fakes.value(port); }
    std::unique_ptr<CoreFixture> fx;
    // Filled by the factory installed in init; if a port's channel is created again, the newer
    // channel replaces the older one.
    QMap<int, FakeSerialChannel*> m_fakes;
};

void TstComSetupFrm::writeConfig(const QString& extra)
{
    fx->station.writeText(
        QStringLiteral("ConfigFile.ini"),
        QStringLiteral("[SysSet]\r\nDecimal=0\r\n[SysPort]\r\ngybbh1=77\r\ngybbh2=02\r\n"
                       "Port=/dev/ttyUSB0\r\nProtocl=2400,even,7,1\r\nTimeOut=50\r\nReadNum=2\r\n"
                       "Port2=COM2\r\nProtocl2=9600,None,8,2\r\nTimeOut2=60\r\nReadNum2=3\r\n"
                       "Port3=COM3\r\nProtocl3=9600,None,8,1\r\nTimeOut3=60\r\nReadNum3=3\r\n"
                       "Port4=COM4\r\nProtocl4=9600,None,8,1\r\nTimeOut4=60\r\nReadNum4=3\r\n"
                       "Port5=COM5\r\nProtocl5=9600,None,8,1\r\nPort6=COM6\r\nProtocl6=19200,Odd,8,1\r\n"
                       "[DataFormat]\r\nReceiveNumber=12\r\nStartTag=2\r\nSpaceNumber=1\r\nValidNumber=6\r\nStoreFormat=0\r\nSerial=1\r\n"
                       "ReceiveNumber2=12\r\nStartTag2=61\r\nSpaceNumber2=0\r\nValidNumber2=7\r\nStoreFormat2=0\r\nSerial2=0\r\n"
                       "ReceiveNumber3=8\r\nStartTag3=9\r\nSpaceNumber3=4\r\nValidNumber3=8\r\nStoreFormat3=0\r\nSerial3=1\r\n"
                       "ReceiveNumber4=8\r\nStartTag4=5\r\nSpaceNumber4=6\r\nValidNumber4=6\r\nStoreFormat4=0\r\nSerial4=1\r\n"
                       "intime=300\r\noutime=400\r\nintime2=500\r\noutime2=600\r\n")
            + extra);
    // The data module is rebuilt after the file is written so that it loads the new settings;
    // otherwise the form would still show the previous station.
    delete dmFrm;
    dmFrm = new TdmFrm;
}

void TstComSetupFrm::init()
{
    fx = std::make_unique<CoreFixture>();
    QVERIFY2(fx->ok(), qPrintable(fx->error()));
    // Copies the preset files, which the preset list and its import read from the station folder.
    fx->station.copyFromRepo(QStringLiteral("PortParams"));
    // type=2, together with every device switched on, makes all six tabs visible; ScaleMode is set
    // to match the file.
    fx->station.writeText(QStringLiteral("LocPara.ini"), QStringLiteral("[DB]\r\ntype=2\r\nkh=1\r\nsx=1\r\nkzx1=1\r\nkzx2=1\r\n"));
    ScaleMode = QStringLiteral("2");
    writeConfig();
    m_fakes.clear();
    // Records each channel as the form creates it, so that fake(n) reaches the line behind port n.
    ComSetupPorts::setDefaultFactory([this](int port, QObject* parent) -> SerialChannel* {
        auto* f = new FakeSerialChannel(parent);
        m_fakes[port] = f;
        return f;
    });
}

void TstComSetupFrm::cleanup()
{
    // The factory is cleared before the fixture goes so no later form builds fakes that point into
    // this test.
    ComSetupPorts::setDefaultFactory({});
    delete dmFrm;
    dmFrm = nullptr;
    fx.reset();
    ScaleMode = QStringLiteral("1");
}

void TstComSetupFrm::showsTheStation()
{
    Tcomsetupfrm f;
    ScriptedBoxes none;
    f.show();
    VERIFY_BOXES(none);
    QCOMPARE(f.cbPort[1]->currentText(), QStringLiteral("/dev/ttyUSB0"));
    QCOMPARE(f.cbBaud[1]->currentText(), QStringLiteral("2400"));
    QCOMPARE(f.cbParity[1]->currentText(), QStringLiteral("Even")); // matched without regard to case
    QCOMPARE(f.cbDataBits[1]->currentText(), QStringLiteral("7"));
    QCOMPARE(f.cbStopBits[2]->currentText(), QStringLiteral("2"));
    QCOMPARE(f.cbParity[6]->currentText(), QStringLiteral("Odd"));
    GrabIfAsked(f, QStringLiteral("comsetupfrm"));
    // Edit10 shows block 1's StartTag of 2, and Edit7 shows block 2's 61.
    QCOMPARE(f.Edit10->text(), QStringLiteral("2"));
    QCOMPARE(f.Edit7->text(), QStringLiteral("61"));
    // Serial2=0 shows as reverse order and Serial=1 as forward.
    QVERIFY(f.rbReverse[2]->isChecked() && f.rbForward[1]->isChecked());
    // Edit21 holds block 1's TimeOut and Edit15 holds block 2's; E3dit9 shows ValidNumber3 and
    // Edit18 shows intime.
    QCOMPARE(f.Edit21->text(), QStringLiteral("50"));
    QCOMPARE(f.Edit15->text(), QStringLiteral("60"));
    QCOMPARE(f.E3dit9->text(), QStringLiteral("8"));
    QCOMPARE(f.Edit18->text(), QStringLiteral("300"));
    // the port lists offer the machine's devices and the COM names
    QVERIFY(f.cbPort[3]->findText(QStringLiteral("COM16")) >= 0);
    // the indicator lists hold the station's indicators; a stored number not among them stays
    QCOMPARE(f.cb_ybbh->currentText(), QStringLiteral("77"));
    QCOMPARE(f.cb_ybbh2->currentText(), QStringLiteral("02"));
    QCOMPARE(f.cb_ybmc2->currentText(), QStringLiteral("2号秤仪表"));
    QVERIFY(f.cb_ybbh->findText(QStringLiteral("01")) >= 0);
    // every device is switched on and the station weighs with two scales: six tabs
    for (int n = 1; n <= 6; ++n)
        QVERIFY2(f.PageControl1->isTabVisible(n - 1), qPrintable(QString::number(n)));
    f.close();

    // one scale, no card readers, no boxes
    ScaleMode = QStringLiteral("1");
    // type=1 and kh=0 leave a single scale with no card readers or boxes, so only the first tab
    // stays.
    fx->station.writeText(QStringLiteral("LocPara.ini"), QStringLiteral("[DB]\r\ntype=1\r\nkh=0\r\n"));
    Tcomsetupfrm g;
    g.show();
    QVERIFY(g.PageControl1->isTabVisible(0));
    for (int n = 2; n <= 6; ++n)
        QVERIFY2(!g.PageControl1->isTabVisible(n - 1), qPrintable(QString::number(n)));
    // Reading this LocPara sets the card reader 1 switch to "0".
    QCOMPARE(CardReader1On, QStringLiteral("0"));
}

void TstComSetupFrm::saveKeepsIndicatorNumbersItDidNotShow()
{
    Tcomsetupfrm f;
    f.show();
    // The port typed with blanks around it is stored trimmed.
    f.cbPort[4]->setEditText(QStringLiteral(" /dev/ttyACM0 "));
    f.E4dit9->setText(QStringLiteral("10"));
    // BCD on tab 3 changes StoreFormat3 from 0 to 1.
    f.rbBcd[3]->setChecked(true);
    f.Edit15->setText(QStringLiteral("80"));
    ScriptedBoxes boxes;
    boxes.expect(QStringLiteral("参数保存成功!"));
    QTest::mouseClick(f.StopBtn, Qt::LeftButton);
    VERIFY_BOXES(boxes);
    const QString sp = QStringLiteral("SysPort"), df = QStringLiteral("DataFormat");
    QCOMPARE(config(sp, QStringLiteral("gybbh1")), QStringLiteral("77"));
    QCOMPARE(config(sp, QStringLiteral("gybbh2")), QStringLiteral("02"));
    QCOMPARE(config(sp, QStringLiteral("Port4")), QStringLiteral("/dev/ttyACM0"));
    QCOMPARE(config(df, QStringLiteral("ValidNumber4")), QStringLiteral("10"));
    // what tab 4 does not edit stays
    QCOMPARE(config(df, QStringLiteral("StartTag4")), QStringLiteral("5"));
    QCOMPARE(config(df, QStringLiteral("SpaceNumber4")), QStringLiteral("6"));
    QCOMPARE(config(df, QStringLiteral("StoreFormat3")), QStringLiteral("1"));
    // Edit15 is the time-out of blocks 2, 3 and 4
    for (const char* key : {"TimeOut2", "TimeOut3", "TimeOut4"})
        QCOMPARE(config(sp, QString::fromLatin1(key)), QStringLiteral("80"));
    QCOMPARE(config(sp, QStringLiteral("ReadNum")), QStringLiteral("2"));
    QCOMPARE(config(sp, QStringLiteral("ReadNum3")), QStringLiteral("3"));
    // The parity is stored as typed in the file, lower-case "even", because the protocol line was
    // not edited, even though the form shows it as "Even".
    QCOMPARE(config(sp, QStringLiteral("Protocl")), QStringLiteral("2400,even,7,1")); // not touched: as stored
    QCOMPARE(config(sp, QStringLiteral("Protocl6")), QStringLiteral("19200,Odd,8,1"));
    QCOMPARE(config(df, QStringLiteral("outime2")), QStringLiteral("600"));
    // A successful save also updates the running StationConfig, not just the file.
    QCOMPARE(StationConfig.Ports[4].Port, QStringLiteral("/dev/ttyACM0"));

    // scale 2 without an indicator name has no indicator number
    f.cb_ybmc2->setCurrentIndex(-1);
    boxes.expect(QStringLiteral("参数保存成功!"));
    QTest::mouseClick(f.StopBtn, Qt::LeftButton);
    VERIFY_BOXES(boxes);
    QCOMPARE(config(sp, QStringLiteral("gybbh2")), QString());
    // choosing a name chooses its number
    f.cb_ybmc->setCurrentIndex(f.cb_ybmc->findText(QStringLiteral("1号秤仪表")));
    QCOMPARE(f.cb_ybbh->currentText(), QStringLiteral("01"));
}

void TstComSetupFrm::fieldThatIsNoNumberStopsTheSave()
{
    // The file's bytes are kept so the test can prove that none of the refused saves below touched
    // it.
    const QByteArray before = fx->station.readFile(QStringLiteral("ConfigFile.ini"));
    Tcomsetupfrm f;
    f.show();
    f.cbPort[1]->setEditText(QStringLiteral("COM9"));
    f.Edit11->setText(QStringLiteral("x1"));
    ScriptedBoxes boxes;
    boxes.expect(QStringLiteral("“x1”不是有效的整数"));
    QTest::mouseClick(f.StopBtn, Qt::LeftButton);
    VERIFY_BOXES(boxes);
    f.Edit11->setText(QStringLiteral("1"));
    // two scales weighing at once cannot share one device
    f.cbPort[1]->setEditText(QStringLiteral("/dev/ttyS1"));
    f.cbPort[2]->setEditText(QStringLiteral("com2"));
    boxes.expect(QStringLiteral("秤或仪表1和秤或仪表2的串口不能相同，请为两台秤选择不同的串口！"));
    QTest::mouseClick(f.StopBtn, Qt::LeftButton);
    VERIFY_BOXES(boxes);
    f.cbPort[2]->setEditText(QStringLiteral("COM3"));
    // "5O" contains the letter O rather than a zero, so it is no integer.
    f.Edit21->setText(QStringLiteral("5O"));
    boxes.expect(QStringLiteral("“5O”不是有效的整数"));
    // a test press saves first: nothing opens either
    QTest::mouseClick(f.BitBtn1, Qt::LeftButton);
    VERIFY_BOXES(boxes);
    QCOMPARE(fx->station.readFile(QStringLiteral("ConfigFile.ini")), before);
    QCOMPARE(StationConfig.Ports[1].Port, QStringLiteral("/dev/ttyUSB0"));
    // Because the failed save stopped the test, the fake line for port 1 was never opened and its
    // button still reads 接收.
    QCOMPARE(fake(1)->opens(), 0);
    QCOMPARE(f.BitBtn1->text(), QStringLiteral("接收"));
}

void TstComSetupFrm::presetImportKeepsTheTimeOut_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("removed");
    // every entry of the list has its file
    for (const QString& file : IndicatorPresets::detailedFiles())
        QTest::newRow(qPrintable(file)) << file << false;
    // The first preset is deleted before the import, so the form must fall back to its defaults.
    QTest::newRow("file missing: defaults") << IndicatorPresets::detailedFiles().constFirst() << true;
}

void TstComSetupFrm::presetImportKeepsTheTimeOut()
{
    QFETCH(QString, file);
    QFETCH(bool, removed);
    const QString path = fx->station.path(QStringLiteral("PortParams/") + file);
    QVERIFY2(QFileInfo::exists(path), qPrintable(path));
    // what the file says, read here on its own
    const TIniFile preset(path);
    const QString pp = QStringLiteral("PortParams");
    QString protocl = preset.ReadString(pp, QStringLiteral("Protocl"), QString());
    // −1 stands for a missing key; the check below requires both Protocl and StartTag to be
    // present.
    QString startTag = QString::number(preset.ReadInteger(pp, QStringLiteral("StartTag"), -1));
    bool inOrder = preset.ReadInteger(pp, QStringLiteral("Serial"), -1) == 1;
    QVERIFY(!protocl.isEmpty() && startTag != QLatin1String("-1"));
    if (removed) {
        QVERIFY(QFile::remove(path));
        // These are the defaults that the import is expected to apply when the file is gone.
        protocl = QStringLiteral("4800,Even,7,1");
        startTag = QStringLiteral("27");
        inOrder = false;
    }
    Tcomsetupfrm f;
    f.show();
    f.ComboBox1->setCurrentIndex(f.ComboBox1->findText(file));
    QVERIFY(f.ComboBox1->currentIndex() >= 0);
    // ForwardBtn imports the chosen preset into tab 1, but the port and the time-out stay as the
    // station has them.
    QTest::mouseClick(f.ForwardBtn, Qt::LeftButton);
    QCOMPARE(f.Edit10->text(), startTag);
    QCOMPARE(f.cbPort[1]->currentText(), QStringLiteral("/dev/ttyUSB0"));
    QCOMPARE(f.Edit21->text(), QStringLiteral("50"));
    f.Edit21->setText(QStringLiteral("70"));
    ScriptedBoxes boxes;
    boxes.expect(QStringLiteral("参数保存成功!"));
    QTest::mouseClick(f.StopBtn, Qt::LeftButton);
    VERIFY_BOXES(boxes);
    const QString sp = QStringLiteral("SysPort");
    QCOMPARE(config(sp, QStringLiteral("Protocl")), protocl);
    QCOMPARE(config(QStringLiteral("DataFormat"), QStringLiteral("StartTag")), startTag);
    QCOMPARE(config(QStringLiteral("DataFormat"), QStringLiteral("Serial")), inOrder ? QStringLiteral("1") : QStringLiteral("0"));
    QCOMPARE(config(sp, QStringLiteral("TimeOut")), QStringLiteral("70")); // the edit's, not the preset's
    QCOMPARE(config(sp, QStringLiteral("Port")), QStringLiteral("/dev/ttyUSB0"));
}


void TstComSetupFrm::twoScaleTestsReadTheirOwnIndicators()
{
    Tcomsetupfrm f;
    f.show();
    ScriptedBoxes boxes;
    // Each test button saves before it opens its port, so two presses bring two success boxes.
    boxes.expect(QStringLiteral("参数保存成功!")).expect(QStringLiteral("参数保存成功!"));
    QTest::mouseClick(f.BitBtn1, Qt::LeftButton);
    QTest::mouseClick(f.BitBtn2, Qt::LeftButton);
    VERIFY_BOXES(boxes);
    QCOMPARE(f.BitBtn1->text(), QStringLiteral("停止"));
    QCOMPARE(f.BitBtn2->text(), QStringLiteral("停止"));
    // The baud comes from Protocl "2400,even,7,1", and scale 2's read interval from TimeOut2=60.
    QCOMPARE(fake(1)->settings().baud, 2400);
    QCOMPARE(fake(2)->settings().readIntervalMs, 60);
    // scale 1: STX sign 6 digits CR; scale 2: "=" and 7 digits reversed; chunks interleaved
    IndicatorFormat one;
    one.decimals = 0;
    IndicatorFormat two;
    // 0x3D is decimal 61, the StartTag2 of the station file; seven digits and reversed order
    // likewise match ValidNumber2=7 and Serial2=0.
    two.startTag = 0x3D;
    two.spaceNumber = 0;
    two.validNumber = 7;
    two.serial = false;
    two.decimals = 0;
    two.endByte = -1;
    // the two lines deliver at once: their chunks come in turn
    const QByteArray frame1 = IndicatorFrames::frame(one, 32040), frame2 = IndicatorFrames::frame(two, 15520);
    for (int i = 0; i < 8; ++i) {
        // Round i starts each stream i bytes into a frame repeated four times, and three 8-byte
        // chunks per line are delivered alternately. Frames therefore arrive split at offsets 0 to
        // 7 and interleaved between the two lines, yet each reader must assemble its own weight.
        const QByteArray s1 = frame1.repeated(4).mid(i % frame1.size()), s2 = frame2.repeated(4).mid(i % frame2.size());
        for (int c = 0; c < 3; ++c) {
            fake(1)->deliver(s1.mid(8 * c, 8));
            fake(2)->deliver(s2.mid(8 * c, 8));
        }
    }
    QCOMPARE(f.Edit14->text(), QStringLiteral("32040"));
    QCOMPARE(f.Edit13->text(), QStringLiteral("15520"));
    // STX is 02 and the sign "+" is 2B, followed by the digits 0, 3, 2, 0, 4 as 30 33 32 30 34:
    // the start of scale 1's frame for 32040.
    QVERIFY(f.IncomingRichEdit->toPlainText().startsWith(QStringLiteral(" 02 2B 30 33 32 30 34")));
    // the second press stops the test (after saving)
    boxes.expect(QStringLiteral("参数保存成功!"));
    // A second press saves again and then closes port 1.
    QTest::mouseClick(f.BitBtn1, Qt::LeftButton);
    VERIFY_BOXES(boxes);
    QVERIFY(!fake(1)->isOpen());
    QCOMPARE(f.BitBtn1->text(), QStringLiteral("接收"));
    // 关闭所有串口 closes the rest: the buttons say so
    QTest::mouseClick(f.ToolButton5, Qt::LeftButton);
    QVERIFY(!fake(2)->isOpen());
    QCOMPARE(f.BitBtn2->text(), QStringLiteral("接收"));
}

void TstComSetupFrm::testNeedsAPortAndABaud_data()
{
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("baud");
    QTest::addColumn<QString>("failOpen");
    QTest::addColumn<QString>("message");
    QTest::newRow("no port") << " " << "9600" << "" << "Please, enter a valid port name.";
    // 100 is below and 1000000 above the baud range that the test accepts.
    QTest::newRow("baud too low") << "COM3" << "100" << "" << "Please, enter a valid baud rate.";
    QTest::newRow("baud too high") << "COM3" << "1000000" << "" << "Please, enter a valid baud rate.";
    // A port that refuses to open passes its reason to the box as it is.
    QTest::newRow("port in use") << "COM3" << "9600" << "此串口已被其他程序占用" << "此串口已被其他程序占用";
}

void TstComSetupFrm::testNeedsAPortAndABaud()
{
    QFETCH(QString, port);
    QFETCH(QString, baud);
    QFETCH(QString, failOpen);
    QFETCH(QString, message);
    Tcomsetupfrm f;
    f.show();
    f.cbPort[3]->setEditText(port);
    f.cbBaud[3]->setEditText(baud);
    fake(3)->failOpenWith(failOpen);
    ScriptedBoxes boxes;
    // The save succeeds first; the message that follows comes from the test's own check or from
    // the open.
    boxes.expect(QStringLiteral("参数保存成功!")).expect(message);
    QTest::mouseClick(f.BitBtn3, Qt::LeftButton);
    VERIFY_BOXES(boxes);
    // Whatever the failure, the port is left closed and the button still reads 接收.
    QVERIFY(!fake(3)->isOpen());
    QCOMPARE(f.BitBtn3->text(), QStringLiteral("接收"));
}

void TstComSetupFrm::cardRegistration_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QStringList>("cards");  // the plan rows afterwards
    QTest::addColumn<QString>("message");
    // A 31-character card exceeds the 30-character column; the 30-character card fills it exactly
    // and is stored.
    const QString longCard = QString(31, QLatin1Char('7'));
    const QString fullCard = QString(30, QLatin1Char('8'));
    // " A1 " is trimmed and then matches the second "A1", so it is stored once; empty and blank
    // entries are skipped, and OLD, already in the plan, is not added again.
    QTest::newRow("read twice, padded, empty entries skipped, one registered before")
        << QStringList{QStringLiteral(" A1 "), QString(), QStringLiteral("A1"), QStringLiteral("   "), QStringLiteral("OLD"), fullCard}
        << QStringList{QStringLiteral("A1"), QStringLiteral("OLD"), fullCard} << "将卡号导入到数据库中保存成功!";
    QTest::newRow("a quote and a percent are data")
        << QStringList{QStringLiteral("O'1%")} << QStringList{QStringLiteral("O'1%"), QStringLiteral("OLD")}
        << "将卡号导入到数据库中保存成功!";
    QTest::newRow("a card longer than the column is refused, the rest stored")
        << QStringList{longCard, QStringLiteral("B2")} << QStringList{QStringLiteral("B2"), QStringLiteral("OLD")}
        << QStringLiteral("以下卡号超过30个字符，没有导入：\n") + longCard + QStringLiteral("\n其余卡号已导入（新增1个）。");
}

void TstComSetupFrm::cardRegistration()
{
    QFETCH(QStringList, entries);
    QFETCH(QStringList, cards);
    QFETCH(QString, message);
    // This existing plan row must keep its plate, which proves that registering does not overwrite
    // a row whose card is already there.
    QVERIFY(fx->db.exec(QStringLiteral("insert into dict_jhgl(卡号, 车号) values ('OLD', '京A12345')")));
    Tcomsetupfrm f;
    f.show();
    f.lstdevno2->addItems(entries);
    ScriptedBoxes boxes;
    boxes.expect(message);
    // BitBtn5 registers the cards listed for card reader 2, from lstdevno2.
    QTest::mouseClick(f.BitBtn5, Qt::LeftButton);
    VERIFY_BOXES(boxes);
    // A separate connection reads the rows back, independently of the form's own connection.
    DbConnection c(QStringLiteral("check"));
    c.setConnectionString(fx->db.connectionString());
    c.open();
    QSqlQuery q(c.db());
    QVERIFY(q.exec(QStringLiteral("select 卡号 from dict_jhgl order by 卡号")));
    QStringList stored;
    while (q.next())
        stored << q.value(0).toString();
    // Sorted so that it can be compared with the rows read in 卡号 order.
    std::sort(cards.begin(), cards.end());
    QCOMPARE(stored, cards);
    QCOMPARE(fx->db.count(QStringLiteral("dict_jhgl"), QStringLiteral("车号='京A12345'")), 1); // the plan stays as it was
}

// What a scale line sends is shown in its tab's window in hexadecimal, seven bytes a line, each
// byte as a blank and two upper-case digits, however the bytes are split into chunks; a window
// of more than 100 lines is emptied before the next lines.
void TstComSetupFrm::scaleMonitorShowsHex_data()
{
    QTest::addColumn<int>("port");
    QTest::addColumn<QList<int>>("chunks"); // sizes of the chunks the line delivers
    // 7 + 14 bytes make exactly three lines.
    QTest::newRow("scale 1, whole lines") << 1 << QList<int>{7, 14};
    // 3 + 5 + 13 = 21 bytes split across line ends: still three lines.
    QTest::newRow("scale 1, split across lines") << 1 << QList<int>{3, 5, 13};
    // 21 chunks of one byte each.
    QTest::newRow("scale 2, one byte at a time") << 2 << QList<int>(21, 1);
    // 6 + 1 + 20 = 27 bytes: three lines of seven, while the last 6 bytes wait for a seventh and
    // are not shown.
    QTest::newRow("scale 2, a line held back until complete") << 2 << QList<int>{6, 1, 20};
}

void TstComSetupFrm::scaleMonitorShowsHex()
{
    QFETCH(int, port);
    QFETCH(QList<int>, chunks);
    Tcomsetupfrm f;
    f.show();
    ScriptedBoxes boxes;
    boxes.expect(QStringLiteral("参数保存成功!"));
    QTest::mouseClick(port == 1 ? f.BitBtn1 : f.BitBtn2, Qt::LeftButton);
    VERIFY_BOXES(boxes);
    QPlainTextEdit* memo = port == 1 ? f.IncomingRichEdit : f.RichEdit2;
    QByteArray bytes;
    for (int n : chunks)
        for (int i = 0; i < n; ++i)
            bytes += char((bytes.size() * 37 + 10) & 0xFF); // 0A 2F 54 79 9E C3 E8 0D ...
    int at = 0;
    for (int n : chunks) {
        fake(port)->deliver(bytes.mid(at, n));
        at += n;
    }
    // Only whole lines of seven are built, matching the form, which holds back a shorter tail.
    const auto lines = [](const QByteArray& stream) {
        QStringList out;
        for (int line = 0; line + 7 <= stream.size(); line += 7) {
            QString text;
            for (int i = line; i < line + 7; ++i)
                text += QStringLiteral(" %1").arg(QString::number(quint8(stream[i]), 16).toUpper().rightJustified(2, QLatin1Char('0')));
            out << text;
        }
        return out;
    };
    const QStringList expected = lines(bytes);
    QCOMPARE(memo->toPlainText().split(QLatin1Char('\n')), expected);
    QCOMPARE(expected.first(), QStringLiteral(" 0A 2F 54 79 9E C3 E8"));
    // a full window is emptied first
    for (int i = 0; i < 100; ++i)
        fake(port)->deliver(bytes.left(7));
    QVERIFY(memo->blockCount() <= 101);
    // The expected last line is taken from the whole stream so that a held-back tail joining the
    // next delivery is also accounted for.
    QCOMPARE(memo->toPlainText().split(QLatin1Char('\n')).last(), lines(bytes + bytes.left(7).repeated(100)).last());
}

// The database refuses one card of the list: no card of it is stored and the box says so with
// the database's reason, never the success text.
void TstComSetupFrm::refusedCardStoresNone()
{
    // PostgreSQL needs a trigger function, while SQLite can abort from the trigger body; in both
    // cases only the card C3 is refused.
    if (fx->db.kind() == DbKind::Postgres) {
        QVERIFY(fx->db.exec(QStringLiteral("create function deny_card() returns trigger as $$ begin if new.卡号 = 'C3' then "
                                           "raise exception 'card locked'; end if; return new; end $$ language plpgsql")));
        QVERIFY(fx->db.exec(QStringLiteral("create trigger deny_card before insert on dict_jhgl for each row execute function deny_card()")));
    } else {
        QVERIFY(fx->db.exec(QStringLiteral("create trigger deny_card before insert on dict_jhgl when new.卡号 = 'C3' "
                                           "begin select raise(abort, 'card locked'); end")));
    }
    Tcomsetupfrm f;
    f.show();
    f.lstdevno->addItems({QStringLiteral("C1"), QStringLiteral("C2"), QStringLiteral("C3"), QStringLiteral("C4")});
    ScriptedBoxes boxes;
    // Only the prefix is checked, because the reason that follows is the database's own text.
    boxes.expectPrefix(QStringLiteral("卡号没有导入，数据库中没有保存任何卡号："));
    // BitBtn4 registers card reader 1's list from lstdevno.
    QTest::mouseClick(f.BitBtn4, Qt::LeftButton);
    VERIFY_BOXES(boxes);
    // Since one card was refused, none is stored: the registration is all or nothing.
    QCOMPARE(fx->db.count(QStringLiteral("dict_jhgl")), 0);
    QCOMPARE(f.lstdevno->count(), 4); // the cards read stay listed for another try
}

// ConfigFile.ini cannot be written: the box names the failure, the running setup stays as it was.
void TstComSetupFrm::failedWriteIsNoSuccess()
{
    Tcomsetupfrm f;
    f.show();
    const QString file = fx->station.path(QStringLiteral("ConfigFile.ini"));
    QVERIFY(QFile::remove(file));
    // With a folder standing at the file's path, the write must fail.
    QVERIFY(QDir().mkpath(file)); // a folder where the file was
    f.cbPort[4]->setEditText(QStringLiteral("/dev/ttyACM0"));
    f.Edit15->setText(QStringLiteral("80"));
    ScriptedBoxes boxes;
    boxes.expectPrefix(QStringLiteral("参数保存失败："));
    QTest::mouseClick(f.StopBtn, Qt::LeftButton);
    VERIFY_BOXES(boxes);
    // StationConfig keeps the values it held before the failed save, COM4 and 60.
    QCOMPARE(StationConfig.Ports[4].Port, QStringLiteral("COM4"));
    QCOMPARE(StationConfig.Ports[2].TimeOut, QStringLiteral("60"));
    QVERIFY(QFileInfo(file).isDir());
}

void TstComSetupFrm::cardsReadAreListed()
{
    Tcomsetupfrm f;
    f.show();
    ScriptedBoxes boxes;
    boxes.expect(QStringLiteral("参数保存成功!"));
    // BitBtn3 starts card reader 1's test on port 3.
    QTest::mouseClick(f.BitBtn3, Qt::LeftButton);
    VERIFY_BOXES(boxes);
    fake(3)->deliver(QByteArray("12345678"));
    fake(3)->deliver(QByteArray("ABCDEFGH"));
    QCOMPARE(f.lstdevno->count(), 2);
    QCOMPARE(f.lstdevno->item(0)->text(), QStringLiteral("ABCDEFGH")); // the newest on top
    // The line is purged once for each card read.
    QCOMPARE(fake(3)->purges(), 2);
    const QStringList lines = f.RichEdit4->toPlainText().split(QLatin1Char('\n'));
    // Each read is shown as 50 bytes, the card's bytes followed by zeros, which takes eight lines;
    // two reads give 16.
    QCOMPARE(lines.size(), 16); // 49 bytes seven a line, byte 50 on its own
    QCOMPARE(lines[0], QStringLiteral(" 31 32 33 34 35 36 37"));
    QCOMPARE(lines[1], QStringLiteral(" 38 00 00 00 00 00 00"));
    QCOMPARE(lines[7], QStringLiteral(" 00"));

    // a card is listed as the lane reads it: GBK bytes are 京, not Latin-1 "¾©"; bytes that are
    // no text are shown in the monitor and never listed for registering
    fake(3)->deliver(QByteArray("\xBE\xA9" "A12345"));
    QCOMPARE(f.lstdevno->count(), 3);
    QCOMPARE(f.lstdevno->item(0)->text(), QStringLiteral("京A12345"));
    f.RichEdit4->clear();
    // FF FE 01 decode to no text, so the card is not listed and the monitor says so.
    fake(3)->deliver(QByteArray("\xFF\xFE\x01" "23456"));
    QCOMPARE(f.lstdevno->count(), 3);
    QVERIFY(f.RichEdit4->toPlainText().contains(QStringLiteral("卡号不是文本")));
}

void TstComSetupFrm::boxCommandsAndReplies()
{
    Tcomsetupfrm f;
    f.show();
    // The box command list holds 16 commands.
    QCOMPARE(f.cmb_zl->count(), 16);
    // a command to a box whose port is not open is not sent, and the log says so
    f.cmb_zl->setCurrentIndex(f.cmb_zl->findText(QStringLiteral("I#l拦道器开")));
    QTest::mouseClick(f.bt_lg, Qt::LeftButton);
    // The log still shows the command's bytes even though nothing is written to the closed port.
    QCOMPARE(f.R5ichEdit4->toPlainText(), QStringLiteral("1B 31 31 0D（串口没有打开，没有发送）"));
    QCOMPARE(fake(5)->written(), QByteArray());

    ScriptedBoxes boxes;
    boxes.expect(QStringLiteral("参数保存成功!"));
    // BitBtn8 opens control box 1 on port 5.
    QTest::mouseClick(f.BitBtn8, Qt::LeftButton);
    VERIFY_BOXES(boxes);
    QVERIFY(fake(5)->isOpen());
    QCOMPARE(fake(5)->settings().readIntervalMs, 50); // block 1's time-out
    f.R5ichEdit4->clear();
    QTest::mouseClick(f.bt_lg, Qt::LeftButton);
    QCOMPARE(f.R5ichEdit4->toPlainText(), QStringLiteral("1B 31 31 0D"));
    // one byte at a time, with pauses on the event loop
    QCOMPARE(fake(5)->written(), QByteArray("\x1B", 1));
    QTRY_COMPARE_WITH_TIMEOUT(fake(5)->written(), QByteArray("\x1B\x31\x31\x0D", 4), 10000);
    // the replies, also one split over two chunks
    fake(5)->deliver(QByteArray("\x1B\x33\x50\x0D", 4));
    fake(5)->deliver(QByteArray("\x1B\x31", 2));
    fake(5)->deliver(QByteArray("\x31\x0D\x1B\x39\x39\x0D", 6));
    // Each reply is logged in hex, followed by a line naming it when the reply is known; 1B 39 39
    // 0D gets no such line.
    QCOMPARE(f.R5ichEdit41->toPlainText(),
             QStringLiteral(" 1B 33 50 0D\n回送红外信号 有效！\n 1B 31 31 0D\nI#l拦道器开 成功！\n 1B 39 39 0D"));
    // box 2 keeps its own logs
    QCOMPARE(f.R6ichEdit41->toPlainText(), QString());
}

void TstComSetupFrm::mainWindowOpensTheSetups()
{
    ScaleMode = QStringLiteral("1");
    writeConfig(QStringLiteral("[DB]\r\ntype=1\r\n"));
    QStringList opened;
    ScriptedScreens screens;
    // The first scripted screen logs in, and the next three record the object name of each setup
    // dialog that opens and close it.
    screens.then([](QDialog& d) { TypeLogin(*qobject_cast<TFrmLogin*>(&d), QStringLiteral("0000"), QStringLiteral("205713")); });
    for (int i = 0; i < 3; ++i)
        screens.then([&opened](QDialog& d) {
            opened << d.objectName();
            d.reject();
        });
    TFrmMain main;
    ConnectPortSetupCommands(main);
    QVERIFY(main.loginAccepted());
    ScriptedBoxes boxes;
    // D2's menu item is hidden; the command runs all the same
    QVERIFY(!main.action(QStringLiteral("D2"))->isVisible());
    QVERIFY(main.runCommand(QStringLiteral("D2")));
    QVERIFY(main.runCommand(QStringLiteral("D3")));
    QVERIFY(main.runCommand(QStringLiteral("PortSetupDetail2")));
    VERIFY_BOXES(boxes);
    // D2 opens the easy setup, while D3 and PortSetupDetail2 open the detailed one.
    QCOMPARE(opened, (QStringList{QStringLiteral("comsetupfrm_easy"), QStringLiteral("comsetupfrm"), QStringLiteral("comsetupfrm")}));
}

void TstComSetupFrm::writeHandMadeStation(const QString& devices, const QString& mode)
{
    fx->station.writeFile(QStringLiteral("ConfigFile.ini"), kHandMadeConfig);
    fx->station.writeFile(QStringLiteral("LocPara.ini"), HandMadeLocPara(mode, devices));
    ScaleMode = mode;
    ScriptedBoxes none;
    // The data module is rebuilt on the hand-made files, and with no box, despite their
    // out-of-range values.
    delete dmFrm;
    dmFrm = new TdmFrm;
    VERIFY_BOXES(none);
}

// Every field shows what the station file holds, also where the control's range does not hold
// it: then the tab names the range (and what the station reads it as).
void TstComSetupFrm::handMadeStationIsShownAsStored()
{
    writeHandMadeStation(QStringLiteral("1"), QStringLiteral("2"));
    Tcomsetupfrm f;
    ScriptedBoxes none;
    f.show();
    VERIFY_BOXES(none);
    QCOMPARE(f.cbPort[1]->currentText(), QStringLiteral("/dev/ttyWEY9"));
    QCOMPARE(f.cbParity[1]->currentText(), QStringLiteral("Even"));
    // Numbers are shown as the file writes them, leading zero and "$" included.
    QCOMPARE(f.Edit21->text(), QStringLiteral("050"));
    QCOMPARE(f.Edit4->text(), QStringLiteral("012"));
    QCOMPARE(f.Edit10->text(), QStringLiteral("$02"));
    QCOMPARE(f.Edit12->text(), QStringLiteral("300"));
    QCOMPARE(f.Edit3->text(), QStringLiteral("03"));
    QCOMPARE(f.cb_ybbh->currentText(), QStringLiteral("A'1"));
    // The quoted value's inner text, blanks and ";" included, is shown as the port.
    QCOMPARE(f.cbPort[2]->currentText(), QStringLiteral(" COM2 ; spare line"));
    QCOMPARE(f.cbParity[2]->currentText(), QStringLiteral("n"));
    // The parity "n" matches no list entry, so no entry is selected while the text still shows.
    QCOMPARE(f.cbParity[2]->currentIndex(), -1);
    QCOMPARE(f.cbStopBits[2]->currentText(), QStringLiteral("1.5"));
    QCOMPARE(f.Edit8->text(), QString());
    // StoreFormat2=2 is neither ASCII (0) nor BCD (1), so neither button is checked.
    QVERIFY(!f.rbAscii[2]->isChecked() && !f.rbBcd[2]->isChecked());
    QVERIFY(f.rbForward[2]->isChecked()); // "5" reads as in order
    QCOMPARE(f.Edit15->text(), QStringLiteral("60"));
    QCOMPARE(f.E4dit6->text(), QStringLiteral("8")); // missing: the value it loads as
    // Tab 1's note lists each value that is out of range and what it is read as: "$02" reads as 2,
    // and 300 wraps to a byte as 300 − 256 = 44.
    QCOMPARE(f.lblStored[1]->text(), QStringLiteral("起始标记ASCII码“$02”超出范围（0-255），现读作 2\n"
                                                    "有效字符数“300”超出范围（0-255），现读作 44"));
    QVERIFY(!f.lblStored[1]->isHidden());
    QCOMPARE(f.lblStored[2]->text(), QStringLiteral("校验位“n”不在列表中（None、Odd、Even、Mark、Space）\n"
                                                    "中间无效字符数“”超出范围（0-255），现读作 0\n"
                                                    "有效字符存储格式为 2，超出范围（0 ASCII码、1 BCD码）"));
    // The field's tooltip repeats its own line of the note.
    QCOMPARE(f.Edit8->toolTip(), QStringLiteral("中间无效字符数“”超出范围（0-255），现读作 0"));
    // Tabs 3 to 6 show no note.
    for (int n : {3, 4, 5, 6})
        QVERIFY2(f.lblStored[size_t(n)]->isHidden(), qPrintable(f.lblStored[size_t(n)]->text()));
}

void TstComSetupFrm::saveWithoutAChangeChangesNothing_data()
{
    QTest::addColumn<QString>("devices");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("messages"); // after "参数保存成功!"
    const QStringList none;
    QTest::newRow("保存仪表参数") << "1" << "2" << "StopBtn" << none;
    QTest::newRow("接收 of scale 1") << "1" << "2" << "BitBtn1" << none;
    QTest::newRow("接收 of scale 2") << "1" << "2" << "BitBtn2" << none;
    QTest::newRow("接收 of card reader 1") << "1" << "2" << "BitBtn3" << none;
    // The save succeeds, but the test cannot start on card reader 2's empty TimeOut4, so an
    // integer box follows.
    QTest::newRow("接收 of card reader 2 (its time-out is empty)")
        << "1" << "2" << "BitBtn6" << QStringList{QStringLiteral("“”不是有效的整数")};
    QTest::newRow("接收 of control box 1") << "1" << "2" << "BitBtn8" << none;
    QTest::newRow("接收 of control box 2") << "1" << "2" << "BitBtn10" << none;
    QTest::newRow("保存仪表参数, devices off, one scale") << "0" << "1" << "StopBtn" << none;
    QTest::newRow("接收 of scale 1, devices off, one scale") << "0" << "1" << "BitBtn1" << none;
}

// Opened on the hand-made station and saved without a change (also by a test button, which
// saves first, pressed to start and to stop): no byte of the station's files, presets or rows
// changes.
void TstComSetupFrm::saveWithoutAChangeChangesNothing()
{
    QFETCH(QString, devices);
    QFETCH(QString, mode);
    QFETCH(QString, button);
    QFETCH(QStringList, messages);
    writeHandMadeStation(devices, mode);
    // Snapshot of the database rows and the station files that every press is compared with.
    const StoredState before = StoredState::of(fx->db, fx->station);
    Tcomsetupfrm f;
    f.show();
    auto* b = f.findChild<QPushButton*>(button);
    QVERIFY(b);
    // A test button is pressed once to start and once to stop; each press saves.
    for (int press = 0; press < 2; ++press) {
        ScriptedBoxes boxes;
        boxes.expect(QStringLiteral("参数保存成功!"));
        for (const QString& m : messages)
            boxes.expect(m);
        QTest::mouseClick(b, Qt::LeftButton);
        VERIFY_BOXES(boxes);
        const QString changed = StoredState::of(fx->db, fx->station).differencesFrom(before);
        QVERIFY2(changed.isEmpty(), qPrintable(changed));
    }
    // TimeOut3 keeps the hand-made 100, even though Edit15 shows block 2's 60, because the shared
    // field was not edited.
    QCOMPARE(StationConfig.Ports[3].TimeOut, QStringLiteral("100"));
}

void TstComSetupFrm::onlyWhatIsShownAndChangedIsWritten_data()
{
    QTest::addColumn<QString>("devices");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("written"); // the lines of ConfigFile.ini that change
    // With the card readers switched off, their tabs are hidden, so the shared time-out writes
    // only TimeOut2.
    QTest::newRow("scale 2's time-out, card readers hidden, then 接收 of scale 1")
        << "0" << "2" << Edit([](Tcomsetupfrm& f) { f.Edit15->setText(QStringLiteral("50")); }) << "BitBtn1"
        << QStringList{QStringLiteral("TimeOut2=50")};
    QTest::newRow("scale 2's time-out, card readers shown")
        << "1" << "2" << Edit([](Tcomsetupfrm& f) { f.Edit15->setText(QStringLiteral("50")); }) << "StopBtn"
        << QStringList{QStringLiteral("TimeOut2=50"), QStringLiteral("TimeOut3=50"), QStringLiteral("TimeOut4=50")};
    // Nothing on a hidden tab is written, whatever was typed there.
    QTest::newRow("fields of hidden tabs")
        << "0" << "2" << Edit([](Tcomsetupfrm& f) {
               f.E3dit6->setText(QStringLiteral("20"));
               f.E4dit9->setText(QStringLiteral("9"));
               f.cbPort[5]->setEditText(QStringLiteral("COM9"));
               f.cbBaud[6]->setEditText(QStringLiteral("1200"));
           })
        << "StopBtn" << QStringList{};
    // In one-scale mode scale 2's tab is hidden, so its edits are not written either.
    QTest::newRow("one scale: scale 2's tab is hidden")
        << "1" << "1" << Edit([](Tcomsetupfrm& f) {
               f.Edit6->setText(QStringLiteral("20"));
               f.Edit15->setText(QStringLiteral("80"));
           })
        << "StopBtn" << QStringList{};
    // Only the baud changes in the rebuilt line; the "n" and "1.5" the form could not show stay.
    QTest::newRow("the baud of scale 2: the parity it could not show stays")
        << "1" << "2" << Edit([](Tcomsetupfrm& f) { f.cbBaud[2]->setEditText(QStringLiteral("4800")); }) << "StopBtn"
        << QStringList{QStringLiteral("Protocl2=4800,n,8,1.5")};
    // Serial2 is rewritten as 0, while StoreFormat2=2 keeps its line.
    QTest::newRow("the order of scale 2: its format 2 stays")
        << "1" << "2" << Edit([](Tcomsetupfrm& f) { f.rbReverse[2]->setChecked(true); }) << "StopBtn"
        << QStringList{QStringLiteral("Serial2=0")};
    QTest::newRow("a port typed with blanks")
        << "1" << "2" << Edit([](Tcomsetupfrm& f) { f.cbPort[3]->setEditText(QStringLiteral(" /dev/ttyACM0 ")); }) << "BitBtn3"
        << QStringList{QStringLiteral("Port3=/dev/ttyACM0")};
    // "12" holds the same number as the stored "012", so the line stays unchanged.
    QTest::newRow("a number retyped in another form")
        << "1" << "2" << Edit([](Tcomsetupfrm& f) { f.Edit4->setText(QStringLiteral("12")); }) << "StopBtn" << QStringList{};
    // 确定: the preset's values on tab 1 (12 and 2 are what "012" and "$02" hold already)
    QTest::newRow("preset import")
        << "1" << "2" << Edit([](Tcomsetupfrm& f) {
               f.ComboBox1->setCurrentIndex(f.ComboBox1->findText(QStringLiteral("托利多8142.Pam")));
               QTest::mouseClick(f.ForwardBtn, Qt::LeftButton);
           })
        << "StopBtn"
        << QStringList{QStringLiteral("PROTOCL=9600,Even,7,1"), QStringLiteral("SpaceNumber=3"), QStringLiteral("ValidNumber=6")};
}

// A save writes what the operator changed on the tabs he sees, and nothing else: the fields a
// hidden tab holds, the fields of a device whose tab is hidden, the texts a control could not
// show and the numbers he did not touch keep their lines as they are.
void TstComSetupFrm::onlyWhatIsShownAndChangedIsWritten()
{
    QFETCH(QString, devices);
    QFETCH(QString, mode);
    QFETCH(Edit, edit);
    QFETCH(QString, button);
    QFETCH(QStringList, written);
    writeHandMadeStation(devices, mode);
    const QByteArray before = fx->station.readFile(QStringLiteral("ConfigFile.ini"));
    const QByteArray loc = fx->station.readFile(QStringLiteral("LocPara.ini"));
    Tcomsetupfrm f;
    f.show();
    edit(f);
    ScriptedBoxes boxes;
    boxes.expect(QStringLiteral("参数保存成功!"));
    // The button is looked up by the object name given in the table.
    QTest::mouseClick(f.findChild<QPushButton*>(button), Qt::LeftButton);
    VERIFY_BOXES(boxes);
    int removed = 0;
    // AddedLines gives the lines that are new after the save, and `removed` counts the lines that
    // disappeared.
    QCOMPARE(AddedLines(before, fx->station.readFile(QStringLiteral("ConfigFile.ini")), &removed), written);
    // As many lines went as came, so each change rewrote a line in place, without adding or
    // dropping lines.
    QCOMPARE(removed, int(written.size()));
    // The save never touches LocPara.ini.
    QCOMPARE(fx->station.readFile(QStringLiteral("LocPara.ini")), loc);
}

// The monitor of a scale test shows an empty line after the bytes of each window that gave a
// reading; bytes that give none add no empty line.
void TstComSetupFrm::scaleMonitorMarksEachReading()
{
    Tcomsetupfrm f;
    f.show();
    ScriptedBoxes boxes;
    boxes.expect(QStringLiteral("参数保存成功!"));
    QTest::mouseClick(f.BitBtn1, Qt::LeftButton);
    VERIFY_BOXES(boxes);
    int readings = 0;
    // Counts each window of scale 1's reader that produced a reading.
    connect(f.ports()->reader(1), &ScaleReader::readingShown, this, [&] { ++readings; });
    IndicatorFormat one;
    one.decimals = 0;
    const QByteArray stream = IndicatorFrames::frame(one, 32040).repeated(20);
    // 144 bytes of repeated frames are delivered in 8-byte chunks.
    for (int at = 0; at + 8 <= 24 * 6; at += 8)
        fake(1)->deliver(stream.mid(at, 8));
    QCOMPARE(f.Edit14->text(), QStringLiteral("32040"));
    QStringList lines = f.IncomingRichEdit->toPlainText().split(QLatin1Char('\n'));
    QVERIFY(readings > 0);
    // Exactly one empty line appears per reading shown.
    QCOMPARE(int(lines.count(QString())), readings);
    // No empty line comes first or follows another empty line.
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].isEmpty())
            QVERIFY2(i > 0 && !lines[i - 1].isEmpty(), qPrintable(QString::number(i)));
    // a line that sends no frame: bytes on the monitor, no reading, no empty line
    const int shown = readings;
    // The bytes "x" (78 in hex) form no frame.
    for (int i = 0; i < 6; ++i)
        fake(1)->deliver(QByteArray(8, 'x'));
    lines = f.IncomingRichEdit->toPlainText().split(QLatin1Char('\n'));
    // The readings count is unchanged and no new empty line appears, yet the bytes still reach the
    // monitor.
    QCOMPARE(readings, shown);
    QCOMPARE(int(lines.count(QString())), readings);
    QCOMPARE(lines.last(), QStringLiteral(" 78 78 78 78 78 78 78"));
}

QTEST_MAIN(TstComSetupFrm)
#include "tst_comsetupfrm.moc"
