// The snapshot controls of the main dialog over a scripted card: automatic snapshots end to end,
// pictures that appear only when complete, switching them off and on, the single-channel view,
// the manual snapshot, a missing folder, a full disk.
#include "tests/testkit/boxes.h"
#include "tests/testkit/smalldisk.h"
#include "tests/vistrel/ui/stationfixture.h"
#include "vistrel/capture/jpegcodec.h"
#include "vistrel/core/ticketsnapshots.h"

#include <QCheckBox>
#include <QLabel>
#include <QSqlQuery>
#include <QPushButton>
#include <QtTest>

using namespace vistreltest;

// Before any thread starts: small disks of this test's own.
static const bool ownMounts = SmallDisk::enterOwnMounts();

class TstSnapshotControls : public QObject {
    Q_OBJECT
private slots:
    void automaticSnapshotsEndToEnd();
    void picturesAppearOnlyWhenComplete();
    void switchingOffAndOnWhilePending();
    void singleViewRefusesAutomaticSnapshots();
    void manualSnapshotNeedsAutomaticOff();
    void unwritablePhotoFolderKeepsTheRow();
    void fullPhotoDiskKeepsTheWeighingsUntilThereIsRoom();
    void noWorkingChannelKeepsTheRow_data();
    void noWorkingChannelKeepsTheRow();
    void readOnlyHandoffPhotographsEachRowOnce();
    void unsafeSnIsNotWritten();
    void snTooLongForAFileNameDoesNotStopLaterWeighings();
    void problemLeftOnScreenDoesNotStopThePass();
    void handoffFileHeldByAnotherProgramIsNotWaitedFor();
};

void TstSnapshotControls::automaticSnapshotsEndToEnd()
{
    Station s;
    ScriptedBoxes boxes;
    PinnedClock clock(QDateTime(QDate(2026, 5, 6), QTime(7, 8, 9)));
    CCaptureMainDlg* dlg = s.start();
    QVERIFY(dlg->startupComplete());
    s.db->exec(QStringLiteral("insert into tab_curbangdan(SN) values('202605060000011')"));
    s.db->exec(QStringLiteral("insert into tab_curbangdan(SN) values('202605060000012')"));
    // The timers' handlers, as the timers would run them.
    for (int i = 0; i < 3; ++i) {
        dlg->onPollTimer();
        dlg->onPassTimer();
    }
    QStringList expected;
    for (const char* sn : {"202605060000011", "202605060000012"})
        for (int c = 0; c < 4; ++c)
            expected << QStringLiteral("%1_20260506070809_%2.jpg").arg(QString::fromLatin1(sn)).arg(c);
    QCOMPARE(s.photos(), expected);
    QCOMPARE(s.db->count(QStringLiteral("tab_curbangdan")), 1);
    QCOMPARE(s.db->scalar(QStringLiteral("select SN from tab_curbangdan")), QStringLiteral("0"));
    const QImage pic = JpegCodec::decode(s.st.readFile(QStringLiteral("Photo/") + expected.first()));
    QCOMPARE(pic.size(), QSize(704, 576));
    dlg->OnCancel();
    VERIFY_BOXES(boxes);
}

void TstSnapshotControls::picturesAppearOnlyWhenComplete()
{
    // A picture is written under a temporary name beside its own and renamed when complete, so
    // the weighing program never reads a half-written file under a picture's name. With the
    // temporary name of channel 1's picture taken (by a folder), that picture cannot be written
    // and never appears; the others do, the failure is shown once, and the row stays until the
    // missing picture is written.
    Station s;
    ScriptedBoxes boxes;
    PinnedClock clock(QDateTime(QDate(2026, 5, 6), QTime(7, 8, 9)));
    CCaptureMainDlg* dlg = s.start();
    QVERIFY(dlg->startupComplete());
    QVERIFY(QDir().mkpath(s.st.path(QStringLiteral("Photo/.202605060000011_20260506070809_1.jpg.part"))));
    s.db->exec(QStringLiteral("insert into tab_curbangdan(SN) values('202605060000011')"));
    dlg->onPollTimer();
    dlg->onPassTimer();
    QCOMPARE(s.photos(), (QStringList{QStringLiteral("202605060000011_20260506070809_0.jpg"),
                                      QStringLiteral("202605060000011_20260506070809_2.jpg"),
                                      QStringLiteral("202605060000011_20260506070809_3.jpg")}));
    QCOMPARE(s.db->count(QStringLiteral("tab_curbangdan")), 2);
    QCOMPARE(dlg->openNotices().size(), 1);
    QVERIFY(dlg->openNotices().first().startsWith(QStringLiteral("照片无法保存：")));
    // the way is free again: the next pass writes only the missing picture and the row goes
    QVERIFY(QDir().rmdir(s.st.path(QStringLiteral("Photo/.202605060000011_20260506070809_1.jpg.part"))));
    dlg->onPollTimer();
    dlg->onPassTimer();
    QCOMPARE(s.photos().size(), 4);
    QCOMPARE(s.db->count(QStringLiteral("tab_curbangdan")), 1);
    dlg->OnCancel();
    VERIFY_BOXES(boxes);
}

void TstSnapshotControls::switchingOffAndOnWhilePending()
{
    Station s;
    ScriptedBoxes boxes;
    CCaptureMainDlg* dlg = s.start();
    auto* box = child<QCheckBox>(dlg, "chkAutoSnapshot");
    dlg->ApplyPanelLayout(true);
    s.db->exec(QStringLiteral("insert into tab_curbangdan(SN) values('B')"));
    dlg->onPollTimer();
    QVERIFY(dlg->snapshots()->pending());
    box->click(); // off
    QVERIFY(!box->isChecked());
    QVERIFY(!dlg->pollTimer()->isActive());
    QVERIFY(!dlg->passTimer()->isActive());
    QVERIFY(dlg->snapshots()->pending()); // stays due
    s.db->exec(QStringLiteral("insert into tab_curbangdan(SN) values('C')"));
    box->click(); // on again
    QVERIFY(dlg->pollTimer()->isActive());
    dlg->onPassTimer();
    QCOMPARE(s.photos().size(), 4);
    QVERIFY(s.photos().first().startsWith(QStringLiteral("B_")));
    dlg->OnCancel();
    VERIFY_BOXES(boxes);
}


void TstSnapshotControls::singleViewRefusesAutomaticSnapshots()
{
    Station s;
    ScriptedBoxes boxes;
    CCaptureMainDlg* dlg = s.start();
    auto* box = child<QCheckBox>(dlg, "chkAutoSnapshot");
    box->click(); // off
    dlg->setSingleView(true);
    boxes.expect(QStringLiteral("请恢复多路显示再抓拍图片"));
    box->click();
    VERIFY_BOXES(boxes);
    QVERIFY(box->isChecked());
    QVERIFY(!dlg->autoSnapshotOn());
    QVERIFY(!dlg->pollTimer()->isActive());
    QVERIFY(!dlg->passTimer()->isActive());
    dlg->OnCancel();
}


void TstSnapshotControls::manualSnapshotNeedsAutomaticOff()
{
    Station s;
    ScriptedBoxes boxes;
    PinnedClock clock(QDateTime(QDate(2026, 5, 6), QTime(7, 8, 9)));
    CCaptureMainDlg* dlg = s.start();
    auto* manual = child<QPushButton>(dlg, "btnManualSnapshot");
    boxes.expect(QStringLiteral("请关闭自动保存选项"));
    manual->click();
    VERIFY_BOXES(boxes);
    QVERIFY(s.photos().isEmpty());
    child<QCheckBox>(dlg, "chkAutoSnapshot")->click();
    child<QCheckBox>(dlg, "chkChannel3")->click(); // channel 2 left out
    manual->click();
    QCOMPARE(s.photos(), (QStringList{QStringLiteral("0_20260506070809_0.jpg"), QStringLiteral("0_20260506070809_1.jpg"),
                                      QStringLiteral("0_20260506070809_3.jpg")}));
    QCOMPARE(s.db->count(QStringLiteral("tab_curbangdan")), 1);
    dlg->OnCancel();
    VERIFY_BOXES(boxes);
}


void TstSnapshotControls::unwritablePhotoFolderKeepsTheRow()
{
    Station s;
    QDir(s.st.path(QStringLiteral("Photo"))).removeRecursively();
    QDir(s.st.path(QStringLiteral("Media"))).removeRecursively();
    ScriptedBoxes boxes;
    const QDateTime t0(QDate(2026, 5, 6), QTime(7, 8, 9));
    PinnedClock clock(t0);
    CCaptureMainDlg* dlg = s.start();
    // Both folders are made at the start.
    QVERIFY(QFileInfo(s.st.path(QStringLiteral("Photo"))).isDir());
    QVERIFY(QFileInfo(s.st.path(QStringLiteral("Media"))).isDir());
    VERIFY_BOXES(boxes);
    // The folder goes away under the program (a file takes its name): no picture can be written.
    QDir(s.st.path(QStringLiteral("Photo"))).removeRecursively();
    s.st.writeFile(QStringLiteral("Photo"), "not a folder");
    s.db->exec(QStringLiteral("insert into tab_curbangdan(SN) values('B')"));
    for (int i = 0; i < 3; ++i) {
        dlg->onPollTimer();
        dlg->onPassTimer();
    }
    // one notice, not one a second
    QCOMPARE(dlg->openNotices().size(), 1);
    QVERIFY(dlg->openNotices().first().startsWith(QStringLiteral("照片无法保存：照片文件夹无法写入（")));
    QCOMPARE(s.db->count(QStringLiteral("tab_curbangdan")), 2); // the weighing waits
    const QString photo = QFileInfo(TicketSnapshots::snapshotPath(QStringLiteral("B"), t0, 0)).absolutePath();
    QCOMPARE(child<QLabel>(dlg, "lblSnapshotWaiting")->text(),
             QStringLiteral("1 次称重等待拍照，文件夹无法写入（%1）：B").arg(photo));
    // The folder is back: at the next retry the weighing is photographed and its row goes.
    QFile::remove(s.st.path(QStringLiteral("Photo")));
    QDir().mkpath(s.st.path(QStringLiteral("Photo")));
    clock.set(t0.addSecs(TicketSnapshots::StorageRetrySeconds));
    dlg->onPollTimer();
    dlg->onPassTimer();
    QCOMPARE(s.photos().size(), 4);
    QCOMPARE(s.db->count(QStringLiteral("tab_curbangdan")), 1);
    QCOMPARE(child<QLabel>(dlg, "lblSnapshotWaiting")->text(), QString());
    QVERIFY(!child<QLabel>(dlg, "lblSnapshotWaiting")->isVisibleTo(dlg));
    dlg->OnCancel();
    VERIFY_BOXES(boxes);
}

// The photo folder's disk (a small one of the test's own) is full when two weighings are
// announced: their rows stay long past the limit, the dialog lists them with the reason and shows
// one notice; once there is room both get all their pictures and nothing half-written is left.
void TstSnapshotControls::fullPhotoDiskKeepsTheWeighingsUntilThereIsRoom()
{
    QString why;
    if (!SmallDisk::usable(&why))
        QSKIP(qPrintable(QStringLiteral("no small disk of the test's own (%1); tst_ticketsnapshots covers the rules "
                                        "with a writer that fails as a full disk does").arg(why)));
    Station s;
    SmallDisk disk(s.st.path(QStringLiteral("Photo")), 4 << 20);
    QVERIFY2(disk.ok(), qPrintable(disk.error()));
    ScriptedBoxes boxes;
    const QDateTime t0(QDate(2026, 5, 6), QTime(7, 8, 9));
    PinnedClock clock(t0);
    CCaptureMainDlg* dlg = s.start();
    QVERIFY(dlg->startupComplete());
    QVERIFY(disk.fill());
    s.db->exec(QStringLiteral("insert into tab_curbangdan(SN) values('202605060000011')"));
    s.db->exec(QStringLiteral("insert into tab_curbangdan(SN) values('202605060000012')"));
    for (int sec = 0; sec <= 2 * TicketSnapshots::RetryLimitSeconds; ++sec) {
        clock.set(t0.addSecs(sec));
        dlg->onPollTimer();
        dlg->onPassTimer();
    }
    QCOMPARE(s.db->count(QStringLiteral("tab_curbangdan")), 3);
    QVERIFY(s.photos().isEmpty());
    const QString photo = QFileInfo(TicketSnapshots::snapshotPath(QStringLiteral("B"), t0, 0)).absolutePath();
    QCOMPARE(dlg->openNotices().size(), 1);
    QVERIFY2(dlg->openNotices().first().startsWith(QStringLiteral("照片无法保存：照片文件夹所在的磁盘已满（%1）").arg(photo)),
             qPrintable(dlg->openNotices().first()));
    QCOMPARE(child<QLabel>(dlg, "lblSnapshotWaiting")->text(),
             QStringLiteral("2 次称重等待拍照，磁盘已满（%1）：202605060000011、202605060000012").arg(photo));
    QVERIFY(child<QLabel>(dlg, "lblSnapshotWaiting")->isVisibleTo(dlg)); // also without the panel
    // Room again.
    disk.makeRoom();
    for (int sec = 1; sec <= TicketSnapshots::StorageRetrySeconds + 2; ++sec) {
        clock.set(t0.addSecs(2 * TicketSnapshots::RetryLimitSeconds + sec));
        dlg->onPollTimer();
        dlg->onPassTimer();
    }
    QCOMPARE(s.db->count(QStringLiteral("tab_curbangdan")), 1);
    const QStringList pictures = s.photos();
    QCOMPARE(pictures.size(), 8);
    for (const char* sn : {"202605060000011", "202605060000012"})
        QCOMPARE(pictures.filter(QRegularExpression(QStringLiteral("^%1_\\d{14}_[0-3]\\.jpg$").arg(QLatin1String(sn)))).size(), 4);
    for (const QString& name : pictures)
        QVERIFY2(!JpegCodec::decode(s.st.readFile(QStringLiteral("Photo/") + name)).isNull(), qPrintable(name));
    // nothing half-written beside them
    QCOMPARE(QDir(s.st.path(QStringLiteral("Photo"))).entryList(QDir::Files | QDir::Hidden).size(), 8);
    QCOMPARE(child<QLabel>(dlg, "lblSnapshotWaiting")->text(), QString());
    dlg->OnCancel();
    VERIFY_BOXES(boxes);
}

void TstSnapshotControls::noWorkingChannelKeepsTheRow_data()
{
    QTest::addColumn<bool>("stoppedEarly");
    QTest::newRow("no signal anywhere") << false;
    QTest::newRow("start-up stopped early") << true;
}

void TstSnapshotControls::noWorkingChannelKeepsTheRow()
{
    QFETCH(bool, stoppedEarly);
    Station s;
    ScriptedBoxes boxes;
    if (stoppedEarly) {
        s.card->refuseOpen = {0};
        boxes.expect(QStringLiteral("设备0捕获参数信息错误！"));
    } else {
        for (int c = 0; c < 4; ++c)
            s.card->setSignal(c, false);
    }
    CCaptureMainDlg* dlg = s.start();
    QCOMPARE(dlg->startupComplete(), !stoppedEarly);
    if (stoppedEarly) {
        // The operator switches automatic snapshots on by hand.
        auto* box = child<QCheckBox>(dlg, "chkAutoSnapshot");
        box->click();
        box->click();
        QVERIFY(dlg->autoSnapshotOn());
    }
    s.db->exec(QStringLiteral("insert into tab_curbangdan(SN) values('B')"));
    for (int i = 0; i < 3; ++i) {
        dlg->onPollTimer();
        dlg->onPassTimer();
    }
    VERIFY_BOXES(boxes);
    QCOMPARE(dlg->openNotices(), QStringList{TicketSnapshots::noChannelMessage(QStringLiteral("B"))});
    QVERIFY(s.photos().isEmpty());
    QCOMPARE(s.db->count(QStringLiteral("tab_curbangdan")), 2);
    if (!stoppedEarly) {
        // A camera comes back: the weighing is photographed by it.
        s.card->setSignal(1, true);
        QTRY_VERIFY(s.app->card()->getVidFieldFrq(1) != 2);
        dlg->onPollTimer();
        dlg->onPassTimer();
        QCOMPARE(s.photos().size(), 1);
        QVERIFY(s.photos().first().endsWith(QStringLiteral("_1.jpg")));
        QCOMPARE(s.db->count(QStringLiteral("tab_curbangdan")), 1);
    }
    dlg->OnCancel();
    VERIFY_BOXES(boxes);
}

void TstSnapshotControls::readOnlyHandoffPhotographsEachRowOnce()
{
    Station s;
    ScriptedBoxes boxes;
    CCaptureMainDlg* dlg = s.start();
    s.db->exec(QStringLiteral("insert into tab_curbangdan(SN) values('B')"));
    s.db->exec(QStringLiteral("insert into tab_curbangdan(SN) values('C')"));
    s.db->exec(QStringLiteral("create trigger keep before delete on tab_curbangdan "
                              "begin select raise(abort, 'attempt to write a readonly database'); end"));
    for (int i = 0; i < 6; ++i) {
        dlg->onPollTimer();
        dlg->onPassTimer();
    }
    VERIFY_BOXES(boxes);
    QCOMPARE(dlg->openNotices().size(), 1);
    QVERIFY(dlg->openNotices().first().contains(QStringLiteral("readonly")));
    QCOMPARE(s.photos().size(), 8);
    QCOMPARE(s.photos().filter(QRegularExpression(QStringLiteral("^B_"))).size(), 4);
    QCOMPARE(s.photos().filter(QRegularExpression(QStringLiteral("^C_"))).size(), 4);
    QVERIFY(traceText().count(QStringLiteral("readonly")) >= 2);
    dlg->OnCancel();
}

void TstSnapshotControls::unsafeSnIsNotWritten()
{
    Station s;
    ScriptedBoxes boxes;
    CCaptureMainDlg* dlg = s.start();
    s.db->exec(QStringLiteral("insert into tab_curbangdan(SN) values('../x')"));
    dlg->onPollTimer();
    dlg->onPassTimer();
    QVERIFY(s.photos().isEmpty());
    QVERIFY(!s.st.exists(QStringLiteral("x_")));
    QVERIFY(QDir(s.st.dir()).entryList({QStringLiteral("x_*")}).isEmpty());
    QCOMPARE(s.db->count(QStringLiteral("tab_curbangdan")), 1);
    QVERIFY(traceText().contains(QStringLiteral("deleted without a picture")));
    dlg->OnCancel();
    VERIFY_BOXES(boxes);
}

void TstSnapshotControls::snTooLongForAFileNameDoesNotStopLaterWeighings()
{
    Station s;
    ScriptedBoxes boxes;
    CCaptureMainDlg* dlg = s.start();
    s.db->exec(QStringLiteral("insert into tab_curbangdan(SN) values('%1')").arg(QString(300, QLatin1Char('7'))));
    for (int i = 1; i <= 10; ++i)
        s.db->exec(QStringLiteral("insert into tab_curbangdan(SN) values('2026050600000%1')").arg(i, 2, 10, QLatin1Char('0')));
    for (int i = 0; i < 11; ++i) {
        dlg->onPollTimer();
        dlg->onPassTimer();
    }
    const QStringList photos = s.photos();
    QCOMPARE(photos.size(), 40);
    for (int i = 1; i <= 10; ++i)
        QCOMPARE(photos.filter(QRegularExpression(QStringLiteral("^2026050600000%1_").arg(i, 2, 10, QLatin1Char('0')))).size(), 4);
    QCOMPARE(s.db->count(QStringLiteral("tab_curbangdan")), 1);
    QVERIFY(traceText().contains(QStringLiteral("deleted without a picture")));
    QVERIFY(dlg->openNotices().isEmpty());
    dlg->OnCancel();
    VERIFY_BOXES(boxes);
}

void TstSnapshotControls::problemLeftOnScreenDoesNotStopThePass()
{
    // Nobody answers: a message box raised by the pass would stay open (here for up to 20 s),
    // and the weighings announced behind the failing one must still be photographed meanwhile.
    // The pass runs on its own timers.
    Station s;
    CCaptureMainDlg* dlg = s.start();
    QVERIFY(dlg->passTimer()->isActive());
    QStringList modal;
    bool modalOpen = false;
    Msg::setHook([&](const Msg::Request& r) {
        modal << r.text;
        modalOpen = true;
        (void)QTest::qWaitFor([&] { return s.photos().size() >= 16; }, 20000); // the test checks the photos after
        modalOpen = false;
        return Msg::Ok;
    });
    struct Unhook {
        ~Unhook() { Msg::setHook({}); }
    } unhook;
    // The hand-off table cannot be written: every row is photographed once and stays.
    s.db->exec(QStringLiteral("create trigger keep before delete on tab_curbangdan "
                              "begin select raise(abort, 'attempt to write a readonly database'); end"));
    for (const char* sn : {"202605060000011", "202605060000012", "202605060000013", "202605060000014"})
        s.db->exec(QStringLiteral("insert into tab_curbangdan(SN) values('%1')").arg(QString::fromLatin1(sn)));
    QVERIFY(QTest::qWaitFor([&] { return s.photos().size() >= 16; }, 60000));
    // The problem is still on screen, unanswered, while the four weighings were photographed.
    QVERIFY2(modalOpen || !dlg->openNotices().isEmpty(), "the problem was no longer shown when the photographs were taken");
    QVERIFY2(modal.isEmpty(), qPrintable(modal.join('\n')));
    QCOMPARE(dlg->openNotices().size(), 1);
    QVERIFY(dlg->openNotices().first().contains(QStringLiteral("readonly")));
    for (const char* sn : {"202605060000011", "202605060000012", "202605060000013", "202605060000014"})
        QCOMPARE(s.photos().filter(QRegularExpression(QLatin1Char('^') + QString::fromLatin1(sn))).size(), 4);
    dlg->OnCancel();
}


// Another program holds the hand-off file (an open write transaction): the pass on the window's
// thread does not wait out the file's busy time. The weighing is photographed, its row stays and
// the problem is shown without a box; once the file is free the next pass deletes the row.
void TstSnapshotControls::handoffFileHeldByAnotherProgramIsNotWaitedFor()
{
    Station s;
    ScriptedBoxes boxes;
    CCaptureMainDlg* dlg = s.start();
    s.db->exec(QStringLiteral("insert into tab_curbangdan(SN) values('202605060000011')"));
    DbConnection holder(QStringLiteral("holder"));
    holder.setConnectionString(s.db->connectionString());
    holder.open();
    QSqlQuery lock(holder.db());
    QVERIFY(lock.exec(QStringLiteral("BEGIN IMMEDIATE")));
    dlg->onPollTimer();
    dlg->onPassTimer();
    QCOMPARE(s.photos().size(), 4);
    QCOMPARE(s.db->count(QStringLiteral("tab_curbangdan")), 2);
    QCOMPARE(dlg->openNotices().size(), 1);
    QVERIFY2(dlg->openNotices().first().contains(QStringLiteral("locked")), qPrintable(dlg->openNotices().first()));
    // a moment for another connection's commit, not the seconds another program may hold it
    QSqlQuery wait(s.app->connection().db());
    QVERIFY(wait.exec(QStringLiteral("PRAGMA busy_timeout")) && wait.next());
    QVERIFY2(wait.value(0).toInt() < 1000, qPrintable(QStringLiteral("each pass waits up to %1 ms for a held hand-off file")
                                                           .arg(wait.value(0).toInt())));
    QVERIFY(lock.exec(QStringLiteral("ROLLBACK")));
    dlg->onPollTimer();
    dlg->onPassTimer();
    QCOMPARE(s.db->count(QStringLiteral("tab_curbangdan")), 1);
    QCOMPARE(s.photos().size(), 4);
    dlg->OnCancel();
    VERIFY_BOXES(boxes);
}

QTEST_MAIN(TstSnapshotControls)
#include "tst_snapshotcontrols.moc"
