// The snapshot controls of the main dialog over a scripted card: automatic snapshots end to end,
// pictures that appear only when complete, switching them off and on, the single-channel view,
// the manual snapshot, a missing folder.
#include "tests/testkit/boxes.h"
#include "tests/vistrel/ui/stationfixture.h"
#include "vistrel/capture/jpegcodec.h"
#include "vistrel/core/ticketsnapshots.h"

#include <QCheckBox>
#include <QPushButton>
#include <QtTest>

using namespace vistreltest;

class TstSnapshotControls : public QObject {
    Q_OBJECT
private slots:
    void automaticSnapshotsEndToEnd();
    void picturesAppearOnlyWhenComplete();
    void switchingOffAndOnWhilePending();
    void singleViewRefusesAutomaticSnapshots();
    void manualSnapshotNeedsAutomaticOff();
    void missingPhotoFolderIsTracedAndTheRowStillGoes();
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
    // and never appears; the others do, and the row still goes.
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
    QVERIFY(traceText().contains(QStringLiteral("snapshot not saved")));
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


void TstSnapshotControls::missingPhotoFolderIsTracedAndTheRowStillGoes()
{
    Station s;
    QDir(s.st.path(QStringLiteral("Photo"))).removeRecursively();
    ScriptedBoxes boxes;
    CCaptureMainDlg* dlg = s.start();
    s.db->exec(QStringLiteral("insert into tab_curbangdan(SN) values('B')"));
    dlg->onPollTimer();
    dlg->onPassTimer();
    VERIFY_BOXES(boxes); // not a box every second
    QCOMPARE(s.db->count(QStringLiteral("tab_curbangdan")), 1);
    QVERIFY(!s.st.exists(QStringLiteral("Photo"))); // the weighing program's folder: not made here
    QCOMPARE(traceText().count(QStringLiteral("snapshot not saved")), 4);
    dlg->OnCancel();
}


QTEST_MAIN(TstSnapshotControls)
#include "tst_snapshotcontrols.moc"
