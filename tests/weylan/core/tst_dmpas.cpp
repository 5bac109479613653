// Station files: the port record of ConfigFile.ini, data.INI and the application title.
#include "platform/ini/inifile.h"
#include "tests/testkit/boxes.h"
#include "tests/testkit/station.h"
#include "tests/weylan/kit/weylankit.h"
#include "weylan/core/dmpas.h"
#include "weylan/core/mdpublic.h"
#include "weylan/core/unitdm.h"

#include <QtTest>
#include <functional>

using RecordChange = std::function<void()>;
// Lets a lambda that edits StationConfig be passed as a QTest data column.
Q_DECLARE_METATYPE(RecordChange)

namespace {
// These are the prompts expected when a port name, a protocol or a read interval is unset.
const QString kPort = QStringLiteral("请设置端口名称!");
const QString kProto = QStringLiteral("请设置通讯协议!");
const QString kTime = QStringLiteral("请设置读数时间间隔!");

// A full station file: ports 1 to 4 with name, protocol and timeout, ports 5 and 6 with name and
// protocol only, and [DataFormat] keys for port 1 plus Serial2 and intime.
const char* kFullConfig =
    "[SysSet]\r\nDecimal=2\r\n"
    "[SysPort]\r\nPort=COM1\r\nProtocl=4800,Even,7,1\r\nTimeOut=50\r\nReadNum=3\r\ngybbh1=XK3190\r\ngybbh2=\r\n"
    "Port2=COM2\r\nProtocl2=9600,None,8,1\r\nTimeOut2=60\r\n"
    "Port3=COM3\r\nProtocl3=9600,None,8,1\r\nTimeOut3=70\r\n"
    "Port4=COM4\r\nProtocl4=9600,None,8,1\r\nTimeOut4=80\r\n"
    "Port5=COM5\r\nProtocl5=9600,None,8,1\r\nPort6=COM6\r\nProtocl6=9600,None,8,1\r\n"
    "[DataFormat]\r\nReceiveNumber=12\r\nStartTag=2\r\nSpaceNumber=1\r\nValidNumber=6\r\nStoreFormat=1\r\nSerial=0\r\n"
    "Serial2=5\r\nintime=300\r\n";
}

class TstDmpas : public QObject {
    Q_OBJECT
private slots:
    void loadsTheStationRecord();
    void unsetPortsAreAnnouncedOneByOne();
    void saveWritesBackWhatWasLoaded();
    void saveKeepsWhatLoadsTheSame_data();
    void saveKeepsWhatLoadsTheSame();
    void titleFromCustomerName();
};

void TstDmpas::loadsTheStationRecord()
{
    TestStation st;
    WeylanFixture fx;
    QVERIFY2(fx.ok(), qPrintable(fx.error()));
    st.writeFile(QStringLiteral("ConfigFile.ini"), kFullConfig);
    st.writeText(QStringLiteral("data.INI"), QStringLiteral("[QVKD_CardSet]\ncmmtype=1\n"));
    ScriptedBoxes boxes;
    TdmFrm frm;
    VERIFY_BOXES(boxes);
    // Building TdmFrm reads the station files into the global StationConfig, so the checks read
    // that record.
    const TjlNodeStruct& c = StationConfig;
    QCOMPARE(CmmType, QStringLiteral("1"));
    QCOMPARE(c.gybbh1, QStringLiteral("XK3190"));
    QCOMPARE(c.Ports[1].Port, QStringLiteral("COM1"));
    QCOMPARE(c.Ports[1].Protocl, QStringLiteral("4800,Even,7,1"));
    QCOMPARE(c.Ports[1].TimeOut, QStringLiteral("50"));
    QCOMPARE(int(c.Ports[1].ReadNum), 3);
    QCOMPARE(int(c.Ports[1].Decimal), 2);
    QCOMPARE(int(c.Ports[1].ReceiveNumber), 12);
    QCOMPARE(int(c.Ports[1].StartTag), 2);
    QCOMPARE(int(c.Ports[1].SpaceNumber), 1);
    QCOMPARE(int(c.Ports[1].ValidNumber), 6);
    QCOMPARE(int(c.Ports[1].StoreFormat), 1);
    QCOMPARE(c.Ports[1].Serial, false); // "0"
    QCOMPARE(c.Ports[2].Serial, true);  // any other whole number
    // defaults of the keys left out
    QCOMPARE(int(c.Ports[2].ReceiveNumber), 8);
    QCOMPARE(int(c.Ports[2].StartTag), 27);
    QCOMPARE(int(c.Ports[2].ValidNumber), 7);
    QCOMPARE(int(c.Ports[2].ReadNum), 1);
    QCOMPARE(c.Ports[3].Serial, true);
    QCOMPARE(c.Ports[6].Port, QStringLiteral("COM6"));
    // intime comes from the file, while OutTime has no key and takes 200.
    QCOMPARE(InTime, QStringLiteral("300"));
    QCOMPARE(OutTime, QStringLiteral("200"));
}

void TstDmpas::unsetPortsAreAnnouncedOneByOne()
{
    TestStation st;
    WeylanFixture fx;
    QVERIFY2(fx.ok(), qPrintable(fx.error()));
    {
        // nothing set: six port names, six protocols and four intervals, in reading order
        ScriptedBoxes boxes;
        // Ports 1 to 4 also check a timeout and ports 5 and 6 do not, which gives 4×3 + 2×2 = 16
        // boxes, expected in exactly this order.
        for (int n = 1; n <= 4; ++n)
            boxes.expect(kPort).expect(kProto).expect(kTime);
        for (int n = 5; n <= 6; ++n)
            boxes.expect(kPort).expect(kProto);
        TdmFrm frm;
        VERIFY_BOXES(boxes);
        for (const auto& r : boxes.requests())
            QCOMPARE(r.caption, QStringLiteral("提示"));
        // With no [SysSet] Decimal key, port 1's Decimal defaults to 3.
        QCOMPARE(int(StationConfig.Ports[1].Decimal), 3);
    }
    {
        // port 5 set, port 4 unset: one port-name message for the two
        QByteArray cfg(kFullConfig);
        // Port4 is removed while Port5 stays set, so the only box is one kPort, and the unset name
        // loads as '####'.
        cfg.replace("Port4=COM4\r\n", "");
        st.writeFile(QStringLiteral("ConfigFile.ini"), cfg);
        ScriptedBoxes boxes;
        boxes.expect(kPort);
        dmFrm = nullptr;
        TdmFrm frm;
        VERIFY_BOXES(boxes);
        QCOMPARE(StationConfig.Ports[4].Port, QStringLiteral("####"));
    }
}

void TstDmpas::saveWritesBackWhatWasLoaded()
{
    TestStation st;
    WeylanFixture fx;
    QVERIFY2(fx.ok(), qPrintable(fx.error()));
    QByteArray cfg(kFullConfig);
    // A comment line ahead of the sections must survive the save unchanged.
    cfg.prepend("; station 1, set up by the engineer\r\n");
    st.writeFile(QStringLiteral("ConfigFile.ini"), cfg);
    ScriptedBoxes boxes;
    TdmFrm frm;
    StationConfig.Ports[2].Port = QStringLiteral("/dev/ttyUSB0");
    StationConfig.Ports[3].ValidNumber = 10;
    StationConfig.Ports[1].Decimal = 5; // not written by the port save
    InTime2 = QStringLiteral("150");
    // Save, clear the record, then load again: the round trip shows which edits reached the file.
    frm.SavePortConfig();
    const TjlNodeStruct saved = StationConfig;
    StationConfig = TjlNodeStruct();
    frm.LoadPortConfig();
    VERIFY_BOXES(boxes);
    QCOMPARE(StationConfig.Ports[2].Port, QStringLiteral("/dev/ttyUSB0"));
    QCOMPARE(int(StationConfig.Ports[3].ValidNumber), 10);
    QCOMPARE(StationConfig.Ports[1].Serial, saved.Ports[1].Serial);
    // Decimal comes back as the file's 2 and not the 5 set above, because the port save leaves
    // [SysSet] alone.
    QCOMPARE(int(StationConfig.Ports[1].Decimal), 2);
    QCOMPARE(InTime2, QStringLiteral("150"));
    // other lines of the file stay as they were
    QVERIFY(st.readFile(QStringLiteral("ConfigFile.ini")).startsWith("; station 1, set up by the engineer\r\n[SysSet]\r\nDecimal=2\r\n"));
}

void TstDmpas::saveKeepsWhatLoadsTheSame_data()
{
    QTest::addColumn<RecordChange>("change");
    QTest::addColumn<QStringList>("written"); // the new lines of the file
    QTest::addColumn<int>("replaced");        // old lines they replace
    // Each row gives one edit, the exact lines it should add, and how many original lines
    // disappear.
    QTest::newRow("nothing changed") << RecordChange([] {}) << QStringList{} << 0;
    // validnumber=300 loads as some value other than 9, so its line is replaced, keeping the
    // file's lowercase spelling of the key.
    QTest::newRow("a byte stored as 300") << RecordChange([] { StationConfig.Ports[1].ValidNumber = 9; })
                                          << QStringList{QStringLiteral("validnumber=9")} << 1;
    // Serial2=5 loads as true, so setting the flag false writes Serial2=0 in place of it.
    QTest::newRow("a flag stored as 5") << RecordChange([] { StationConfig.Ports[2].Serial = false; })
                                        << QStringList{QStringLiteral("Serial2=0")} << 1;
    // The file has no StartTag4, so a line is added and none is replaced.
    QTest::newRow("a key the file lacks") << RecordChange([] { StationConfig.Ports[4].StartTag = 3; })
                                          << QStringList{QStringLiteral("StartTag4=3")} << 0;
    // The quoted, spaced PORT = "COM1" line is replaced by PORT=COM7, keeping the key's case as
    // written in the file.
    QTest::newRow("a quoted text") << RecordChange([] { StationConfig.Ports[1].Port = QStringLiteral("COM7"); })
                                   << QStringList{QStringLiteral("PORT=COM7")} << 1;
}

// The port save writes only keys that do not already load as the record's value: "050",
// "$1B", a byte of 300, a flag of "5", a quoted text, an empty entry and a missing key that
// loads as its default all keep their lines, and a save of what was loaded changes no byte.
void TstDmpas::saveKeepsWhatLoadsTheSame()
{
    QFETCH(RecordChange, change);
    QFETCH(QStringList, written);
    QFETCH(int, replaced);
    TestStation st;
    WeylanFixture fx;
    QVERIFY2(fx.ok(), qPrintable(fx.error()));
    const QByteArray file("; set up by hand\r\n[sysport]\r\nPORT = \"COM1\"\r\nProtocl=4800,even,7,1\r\nTimeOut=050\r\nReadNum=\r\n"
                          "Port2=COM2\r\nProtocl2=9600,None,8,1\r\nTimeOut2=60\r\nPort3=COM3\r\nProtocl3=9600,None,8,1\r\nTimeOut3=70\r\n"
                          "Port4=COM4\r\nProtocl4=9600,None,8,1\r\nTimeOut4=80\r\nPort5=COM5\r\nProtocl5=x\r\nPort6=\r\nProtocl6=y\r\n"
                          "[DataFormat]\r\nReceiveNumber=012\r\nStartTag=$1B\r\nvalidnumber=300\r\nSerial2=5\r\nintime=\"300\"\r\n");
    st.writeFile(QStringLiteral("ConfigFile.ini"), file);
    ScriptedBoxes boxes;
    TdmFrm frm;
    VERIFY_BOXES(boxes);
    // The change runs after loading, so the save compares the edited record with what the file
    // loads as.
    change();
    QString error;
    QVERIFY2(frm.SavePortConfig(&error), qPrintable(error));
    // Lines are matched as a multiset: each line of the new file removes one equal line from was,
    // or else goes into added. For the Serial2 row, added ends as [Serial2=0] and was keeps only
    // Serial2=5.
    QStringList was = QString::fromUtf8(file).split(QStringLiteral("\r\n"));
    QStringList added;
    for (const QString& l : QString::fromUtf8(st.readFile(QStringLiteral("ConfigFile.ini"))).split(QStringLiteral("\r\n")))
        if (!was.removeOne(l))
            added << l;
    QCOMPARE(added, written);
    QCOMPARE(int(was.size()), replaced);
}

void TstDmpas::titleFromCustomerName()
{
    TestStation st;
    st.writeFile(QStringLiteral("ConfigFile.ini"), kFullConfig);
    // The pinned date supplies the date part of the title, 2026-05-06.
    PinnedClock clock(QDateTime(QDate(2026, 5, 6), QTime(7, 0)));
    {
        WeylanFixture fx;
        QVERIFY2(fx.ok(), qPrintable(fx.error()));
        QVERIFY(fx.db().exec(QStringLiteral("delete from InforCode where Code='0302'")));
        // InforCode row 0302 gives the customer name, and the title is that name, blanks, then the
        // date.
        QVERIFY(fx.db().exec(QStringLiteral("insert into InforCode(Code, Name, Infor) values ('0302', '单位名称', '东港码头')")));
        ScriptedBoxes boxes;
        TdmFrm frm;
        VERIFY_BOXES(boxes);
        QCOMPARE(Msg::applicationTitle(), QStringLiteral("东港码头      2026-05-06"));
        QVERIFY(fx.db().exec(QStringLiteral("delete from InforCode where Code='0302'")));
        // With the row gone, LoadSysSet falls back to 称重管理系统 while keeping the date.
        frm.LoadSysSet();
        QCOMPARE(Msg::applicationTitle(), QStringLiteral("称重管理系统      2026-05-06"));
    }
    {
        // offline: the failed query is shown and the title stays as it was
        WeylanFixture fx(false);
        Msg::setApplicationTitle(QStringLiteral("称重管理系统"));
        ScriptedBoxes boxes;
        // Only the adqRead prefix of the failure message is checked, so the driver's wording can
        // vary.
        boxes.expectPrefix(QStringLiteral("adqRead"));
        TdmFrm frm;
        VERIFY_BOXES(boxes);
        QCOMPARE(Msg::applicationTitle(), QStringLiteral("称重管理系统"));
    }
    {
        // no data module at all (a tool, or before the database module exists): the station
        // files are read, nothing is asked of a database and the title stays
        QVERIFY(DM == nullptr);
        Msg::setApplicationTitle(QStringLiteral("称重管理系统"));
        // Decimal is set to 0 first, so reading 2 afterwards proves the station file was read
        // again even without a database.
        StationConfig.Ports[1].Decimal = 0;
        ScriptedBoxes boxes;
        TdmFrm frm;
        VERIFY_BOXES(boxes);
        QCOMPARE(int(StationConfig.Ports[1].Decimal), 2);
        QCOMPARE(Msg::applicationTitle(), QStringLiteral("称重管理系统"));
    }
}

QTEST_MAIN(TstDmpas)
#include "tst_dmpas.moc"
