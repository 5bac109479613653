/*
 * Tests of the connection dialog, the station dialog and the about box, each run with a new
 * fixture. A test fills dialog fields by simulated typing and clicks a button. It then checks the
 * scripted message boxes, the shared connection values, the station's LocPara.ini and the data
 * module's main connection. Tests that need the PostgreSQL server skip on the embedded backend.
 * cleanup closes the main connection, drops every catalog listed in m_catalogs, frees the fixture
 * and clears the shared server settings the dialogs fill.
 */
#include "platform/cipher/secu.h"
#include "platform/ini/inifile.h"
#include "tests/weylan/core/forms/corefixture.h"
#include "tests/weylan/core/forms/pgadmin.h"
#include "weylan/core/forms/about.h"
#include "platform/db/dbmaintenance.h"
#include "weylan/core/mdpublic.h"
#include "weylan/core/unitdm.h"
#include "weylan/core/forms/unitfrmconnect.h"
#include "weylan/core/forms/unitfrmthispara.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QDir>
#include <QFile>
#include <QtTest>

namespace {
bool pg()
{
    return TestDatabase::backend() == DbKind::Postgres;
}

void set(QLineEdit* e, const QString& text)
{
    e->clear();
    TypeText(e, text);
}

QString ini(const TestStation& s, const char* section, const char* key)
{
    return TIniFile(s.path(QStringLiteral("LocPara.ini")))
        .ReadString(QString::fromLatin1(section), QString::fromLatin1(key), QStringLiteral("<none>"));
}
}

class TstConnect : public QObject {
    Q_OBJECT
private slots:
    // A new fixture per test function, so each starts with a fresh database and reset login
    // values.
    void init() { fx = std::make_unique<CoreFixture>(); }
    void cleanup()
    {
        // DM may be null when the fixture had no database. The connection is closed before
        // catalogs are dropped and before the fixture deletes DM.
        if (DM)
            DM->mainConnect.close();
        for (const QString& c : m_catalogs)
            DropCatalog(fx->db, c);
        m_catalogs.clear();
        fx.reset();
        DbServerName.clear();
        DbDatabaseName.clear();
        DbUserName.clear();
        DbPassword.clear();
    }
    void failedTestSavesNothing();
    void testUsesItsOwnConnection();
    void startupTestOpensTheMainDatabase();
    void restoreSwitchesToTheRestoredCatalog();
    void restoreChecks();
    void stationDialogFillsAndSaves();
    void stationSaveKeepsDatabaseAndFileTogether();
    void aboutBoxShowsContacts();

private:
    // Fills the dialog with the fixture database's settings. The password field is emptied,
    // matching the empty password expected in the file afterwards.
    void typeServer(TFrmConnect& d)
    {
        set(d.edtServerName, fx->db.server());
        set(d.edtDatabaseName, fx->db.catalog());
        set(d.edtUserName, fx->db.user());
        d.edtPassword->clear();
    }
    std::unique_ptr<CoreFixture> fx;
    QStringList m_catalogs;
};

void TstConnect::failedTestSavesNothing()
{
    CoreFixture& f = *fx;
    QVERIFY2(f.ok(), qPrintable(f.error()));
    DbServerName = QStringLiteral("old-host");
    DbDatabaseName = QStringLiteral("weigh");
    DbUserName = QStringLiteral("sa");
    DbPassword = QStringLiteral("secret");
    // The main connection's target is saved, to show that the failed try leaves it alone.
    const QString before = DM->mainConnect.target();
    ScriptedBoxes boxes;
    TFrmConnect d;
    d.show();
    // The dialog opens with the four shared values already filled in.
    QCOMPARE(d.edtServerName->text(), QStringLiteral("old-host"));
    QCOMPARE(d.edtDatabaseName->text(), QStringLiteral("weigh"));
    QCOMPARE(d.edtUserName->text(), QStringLiteral("sa"));
    QCOMPARE(d.edtPassword->text(), QStringLiteral("secret"));
    // a server nobody listens on: refused although the main database is open
    set(d.edtServerName, QStringLiteral("127.0.0.1:1"));
    boxes.expect(QStringLiteral("连接失败!"));
    QTest::mouseClick(d.btnConnect, Qt::LeftButton);
    VERIFY_BOXES(boxes);
    // The caption of the first box requested is checked as well as its text.
    QCOMPARE(boxes.requests().first().caption, QStringLiteral("提示"));
    // A failed try writes nothing to LocPara.ini and logs its origin in ErrorLog.txt.
    QCOMPARE(ini(f.station, "DB", "ServerName"), QStringLiteral("<none>"));
    QVERIFY(f.station.readFile(QStringLiteral("ErrorLog.txt")).contains("mdPublic=>ConnectDB"));
    QVERIFY(DM->mainConnect.connected());
    QCOMPARE(DM->mainConnect.target(), before);
}

void TstConnect::testUsesItsOwnConnection()
{
    if (!pg())
        QSKIP("needs the PostgreSQL server (runs as tst_connect_pg)");
    CoreFixture& f = *fx;
    QVERIFY2(f.ok(), qPrintable(f.error()));
    // the main connection stays on another database while the typed settings are tried
    TestDatabase other;
    QVERIFY2(other.ok(), qPrintable(other.error()));
    // The main connection is moved to a second database. That way the test can tell whether the
    // dialog tries the typed settings on its own connection.
    DM->mainConnect.close();
    DM->mainConnect.setConnectionString(other.connectionString());
    DM->mainConnect.open();
    ScriptedBoxes boxes;
    TFrmConnect d;
    typeServer(d);
    boxes.expect(QStringLiteral("连接成功!"));
    QTest::mouseClick(d.btnConnect, Qt::LeftButton);
    VERIFY_BOXES(boxes);
    QVERIFY(DbConnected);
    // The main connection still points at the other catalog, while the fixture database's typed
    // settings are written to the file.
    QVERIFY(DM->mainConnect.target().endsWith(QLatin1Char('/') + other.catalog()));
    QCOMPARE(ini(f.station, "DB", "ServerName"), f.db.server());
    QCOMPARE(ini(f.station, "DB", "DatabaseName"), f.db.catalog());
    QCOMPARE(ini(f.station, "DB", "UserName"), f.db.user());
    // The password key holds the encrypted form of the empty password, not plain text.
    QCOMPARE(ini(f.station, "DB", "Password"), EncryStrDES(QString()));

    // a catalog that does not exist is refused, the open connection notwithstanding
    set(d.edtDatabaseName, QStringLiteral("no_such_catalog"));
    boxes.expect(QStringLiteral("连接失败!"));
    QTest::mouseClick(d.btnConnect, Qt::LeftButton);
    VERIFY_BOXES(boxes);
    // The refused catalog leaves the saved database name unchanged.
    QCOMPARE(ini(f.station, "DB", "DatabaseName"), f.db.catalog());
    // Closed here because other is destroyed when this function returns, before cleanup runs.
    DM->mainConnect.close();
}

void TstConnect::startupTestOpensTheMainDatabase()
{
    if (!pg())
        QSKIP("needs the PostgreSQL server (runs as tst_connect_pg)");
    CoreFixture& f = *fx;
    QVERIFY2(f.ok(), qPrintable(f.error()));
    // Closed and marked disconnected as at start-up, so a successful click must open the main
    // connection itself.
    DM->mainConnect.close(); // as at start-up, before any connection
    DbConnected = false;
    ScriptedBoxes boxes;
    TFrmConnect d;
    typeServer(d);
    boxes.expect(QStringLiteral("连接成功!"));
    QTest::mouseClick(d.btnConnect, Qt::LeftButton);
    VERIFY_BOXES(boxes);
    QVERIFY(DbConnected);
    QVERIFY(DM->mainConnect.connected());
    // The connection the dialog opened is DM's main connection, on the fixture's catalog.
    QVERIFY(DM->mainConnect.target().endsWith(QLatin1Char('/') + f.db.catalog()));
}

void TstConnect::restoreSwitchesToTheRestoredCatalog()
{
    if (!pg())
        QSKIP("needs the PostgreSQL server (runs as tst_connect_pg)");
    CoreFixture& f = *fx;
    QVERIFY2(f.ok(), qPrintable(f.error()));
    const QString bak = f.station.path(QStringLiteral("main.bak"));
    // A server backup of the station's catalog is made first; an empty result means success.
    QCOMPARE(DbMaintenance::backupPostgres(DbMaintenance::pgServer(f.db.server(), f.db.user(), QString()),
                                           f.db.catalog(), bak),
             QString());
    ScriptedBoxes boxes;
    TFrmConnect d;
    typeServer(d);
    // the catalog in use is not replaced: the station stays where it was
    set(d.Edit3, QStringLiteral("main.bak"));
    set(d.Edit4, f.db.catalog());
    // Restoring onto the catalog in use fails with a box starting with this text, and the main
    // connection stays open.
    boxes.expectPrefix(QStringLiteral("数据库恢复失败！\n"));
    QTest::mouseClick(d.btnRestore, Qt::LeftButton);
    VERIFY_BOXES(boxes);
    QVERIFY(DM->mainConnect.connected());

    // The new catalog is recorded before the restore so cleanup drops it even if a check below
    // fails.
    m_catalogs << NewCatalogName();
    set(d.Edit4, m_catalogs.last());
    boxes.expect(QStringLiteral("数据库恢复成功！"));
    QTest::mouseClick(d.btnRestore, Qt::LeftButton);
    VERIFY_BOXES(boxes);
    QVERIFY(DbConnected);
    QVERIFY(DM->mainConnect.target().endsWith(QLatin1Char('/') + m_catalogs.last()));
    QCOMPARE(ini(f.station, "DB", "DatabaseName"), m_catalogs.last());
    // After the switch, the file and the shared DbDatabaseName both name the new catalog, and the
    // status label is empty.
    QCOMPARE(DbDatabaseName, m_catalogs.last()); // the shared values were read again
    QVERIFY(d.lblStatus->text().isEmpty());
    QVERIFY(SelectInfo(QStringLiteral("select * from Operator")));
    // The restored catalog holds the fresh database's two operators, read through the data
    // module's query.
    QCOMPARE(DM->qryOpen.recordCount(), 2);
}

void TstConnect::restoreChecks()
{
    CoreFixture& f = *fx;
    QVERIFY2(f.ok(), qPrintable(f.error()));
    ScriptedBoxes boxes;
    TFrmConnect d;
    // The first click fails at the file-name check. The second, with a file named, fails at the
    // database-name check. Both boxes must appear in this order.
    boxes.expect(QStringLiteral("请输入已经备份的文件名！"));
    QTest::mouseClick(d.btnRestore, Qt::LeftButton);
    set(d.Edit3, QStringLiteral("x.bak"));
    boxes.expect(QStringLiteral("请输入将要恢复的数据库名！"));
    QTest::mouseClick(d.btnRestore, Qt::LeftButton);
    VERIFY_BOXES(boxes);
    QVERIFY(DM->mainConnect.connected());
}

void TstConnect::stationDialogFillsAndSaves()
{
    CoreFixture& f = *fx;
    QVERIFY2(f.ok(), qPrintable(f.error()));
    // Adds a second unit and two more weighing stations, one used and one free. It also adds a
    // station of another system type, so the list can be shown to keep only free stations of type
    // 0003.
    QVERIFY(f.db.exec("insert into Units(UnitNo,UnitName) values (2,'二分厂')"));
    QVERIFY(f.db.exec("insert into SoftSystem(SoftNo,SoftName,UnitNo,TypeNo,IsUsing,IPAddress) values (2,'2号磅房',1,'0003',1,'10.0.0.2')"));
    QVERIFY(f.db.exec("insert into SoftSystem(SoftNo,SoftName,UnitNo,TypeNo,IsUsing,IPAddress) values (3,'3号磅房',2,'0003',0,'')"));
    QVERIFY(f.db.exec("insert into Dictionary(TypeNo,TypeName) values ('0004','视频系统')"));
    QVERIFY(f.db.exec("insert into SoftSystem(SoftNo,SoftName,UnitNo,TypeNo,IsUsing,IPAddress) values (4,'视频',1,'0004',0,'')"));
    // No station number yet, but an old name, type, unit and port are stored.
    ThisSoftNo.clear();
    ThisSoftName = QStringLiteral("旧站");
    ThisSoftType = QStringLiteral("0003");
    ThisSoftUnit = QStringLiteral("1");
    ThisSoftComm = 3;
    ScriptedBoxes boxes;
    {
        TFrmThisPara d;
        // the free weighing stations only
        QCOMPARE(d.cmbSoft->count(), 2);
        QCOMPARE(d.cmbSoft->itemText(0), QStringLiteral("1号磅房"));
        QCOMPARE(d.cmbSoft->itemText(1), QStringLiteral("3号磅房"));
        // cmb1's item at the same index joins the station's number, unit number, type number, unit
        // name and type name with commas.
        QCOMPARE(d.cmb1->itemText(1), QStringLiteral("3,2,0003,二分厂,称重系统"));
        // ThisSoftComm 3 shows as index 2, so index = port − 1; index 1 chosen below saves port 2.
        QCOMPARE(d.cmbComm->currentIndex(), 2);
        // The old name shows only as placeholder text. chosenSoftNo stays empty until SoftChosen
        // takes a row.
        QCOMPARE(d.cmbSoft->placeholderText(), QStringLiteral("旧站"));
        QCOMPARE(d.edtType->text(), QStringLiteral("称重系统"));
        QCOMPARE(d.edtUnit->text(), QStringLiteral("本单位"));
        QVERIFY(d.chosenSoftNo().isEmpty());
        d.cmbSoft->setCurrentIndex(1);
        // Setting the index alone does not choose the station; SoftChosen is called to take row 1.
        d.SoftChosen(1);
        QCOMPARE(d.chosenSoftNo(), QStringLiteral("3"));
        QCOMPARE(d.edtUnit->text(), QStringLiteral("二分厂"));
        // the save operation: the port first
        d.cmbComm->setCurrentIndex(-1);
        boxes.expect(QStringLiteral("端口号不能为空，请选择！"));
        QVERIFY(!d.Save());
        d.cmbComm->setCurrentIndex(1);
        QVERIFY(d.Save());
        VERIFY_BOXES(boxes);
    }
    // After the dialog is destroyed, every store reflects the choice. The shared values, the used
    // flag of station 3, the three file keys and one 0408 operation-log remark all show the number
    // and port.
    QCOMPARE(ThisSoftNo, QStringLiteral("3"));
    QCOMPARE(ThisSoftComm, 2);
    QCOMPARE(f.db.scalar("select IsUsing from SoftSystem where SoftNo=3"), QStringLiteral("1"));
    QCOMPARE(ini(f.station, "ThisSoft", "SoftNo"), QStringLiteral("3"));
    QCOMPARE(ini(f.station, "ThisSoft", "SoftName"), QStringLiteral("3号磅房"));
    QCOMPARE(ini(f.station, "ThisSoft", "SoftComm"), QStringLiteral("2"));
    QCOMPARE(f.db.scalar("select Remark from OperateLog where TypeNo='0408'"), QStringLiteral("本地系统编号：3；端口号：2"));

    // another station: asked first, then the old one is released
    ThisSoftComm = 0;
    TFrmThisPara d;
    QCOMPARE(d.cmbComm->currentIndex(), -1);
    QCOMPARE(d.cmbSoft->count(), 1);
    d.SoftChosen(0);
    d.cmbComm->setCurrentIndex(0);
    // Changing to another station asks first. Answered Yes, station 3 is released and station 1
    // taken.
    boxes.expect(QStringLiteral("您确定更改系统吗？"), Msg::Yes);
    QVERIFY(d.Save());
    VERIFY_BOXES(boxes);
    QCOMPARE(f.db.scalar("select IsUsing from SoftSystem where SoftNo=3"), QStringLiteral("0"));
    QCOMPARE(f.db.scalar("select IsUsing from SoftSystem where SoftNo=1"), QStringLiteral("1"));
    // The fixture does not reset these shared values, so the test clears them.
    ThisSoftName.clear();
    ThisSoftType.clear();
    ThisSoftUnit.clear();
}

void TstConnect::stationSaveKeepsDatabaseAndFileTogether()
{
    CoreFixture& f = *fx;
    QVERIFY2(f.ok(), qPrintable(f.error()));
    QVERIFY(f.db.exec("insert into SoftSystem(SoftNo,SoftName,UnitNo,TypeNo,IsUsing,IPAddress) values (3,'3号磅房',1,'0003',0,'')"));
    ThisSoftNo.clear();
    ThisSoftName.clear();
    ThisSoftComm = 0;
    // LocPara.ini cannot be written: a folder stands under its name
    const QString file = f.station.path(QStringLiteral("LocPara.ini"));
    const QString aside = file + QStringLiteral(".aside");
    const bool had = QFile::exists(file);
    QVERIFY(!had || QFile::rename(file, aside));
    QVERIFY(QDir().mkdir(file));
    ScriptedBoxes boxes;
    boxes.expectPrefix(QStringLiteral("本系统参数保存失败，系统选择未更改。\n"));
    // The dialog lives in its own scope so it is gone before the folder is removed.
    bool saved = true;
    {
        TFrmThisPara d;
        const int at = d.cmbSoft->findText(QStringLiteral("3号磅房"));
        QVERIFY(at >= 0);
        d.cmbSoft->setCurrentIndex(at);
        d.SoftChosen(at);
        d.cmbComm->setCurrentIndex(1);
        saved = d.Save();
    }
    // The file is put back before any check, so a failing check cannot leave the folder behind.
    QVERIFY(QDir().rmdir(file));
    QVERIFY(!had || QFile::rename(aside, file));
    VERIFY_BOXES(boxes);
    QVERIFY(!saved);
    // the failure names the file; the station was not taken in the database either
    QVERIFY2(boxes.shown().value(0).contains(QStringLiteral("LocPara.ini")), qPrintable(boxes.shown().value(0)));
    QCOMPARE(f.db.scalar("select IsUsing from SoftSystem where SoftNo=3"), QStringLiteral("0"));
    QCOMPARE(f.db.count("OperateLog", "TypeNo='0408'"), 0);
    QVERIFY(ThisSoftNo.isEmpty());
    QCOMPARE(ThisSoftComm, 0);
    QCOMPARE(ini(f.station, "ThisSoft", "SoftNo"), QStringLiteral("<none>"));
}

void TstConnect::aboutBoxShowsContacts()
{
    // The about box reads shared contact globals. The test clears them at the end because the
    // fixture does not reset them.
    ContactPhone = QStringLiteral("0571-1234567");
    ContactPerson = QStringLiteral("王工");
    ContactFax = QStringLiteral("0571-7654321");
    TFm_about a;
    a.show();
    QCOMPARE(a.lblVersion->text(), AppVersion);
    QCOMPARE(a.lblPhone->text(), QStringLiteral("联系电话:0571-1234567"));
    QCOMPARE(a.lblPerson->text(), QStringLiteral("联系人:王工"));
    QCOMPARE(a.lblFax->text(), QStringLiteral("传真:0571-7654321"));
    // The website label is not visible, and clicking OK closes the box.
    QVERIFY(!a.lblWebsite->isVisible());
    QTest::mouseClick(a.btnOk, Qt::LeftButton);
    QVERIFY(!a.isVisible());
    ContactPhone.clear();
    ContactPerson.clear();
    ContactFax.clear();
}

QTEST_MAIN(TstConnect)
#include "tst_connect.moc"
