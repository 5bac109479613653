// The names the weighing program and the video companion agree on: a snapshot named by the
// companion is read back by the weighing program as the ticket, phase and channel it was taken for.
#include "platform/base/handoff.h"

#include <QtTest>

class TstHandoff : public QObject {
    Q_OBJECT
private slots:
    void snapshotNamesReadBack_data();
    void snapshotNamesReadBack();
    void otherNamesAreNotSnapshots_data();
    void otherNamesAreNotSnapshots();
};

void TstHandoff::snapshotNamesReadBack_data()
{
    QTest::addColumn<QString>("ticketNo");
    QTest::addColumn<QString>("phase");
    QTest::addColumn<int>("channel");
    QTest::addColumn<QString>("fileName");
    QTest::newRow("first weighing") << "20240315000001" << "1" << 0 << "202403150000011_20240315093000_0.jpg";
    QTest::newRow("second weighing, last channel") << "20240315000001" << "2" << 3 << "202403150000012_20240315093000_3.jpg";
    QTest::newRow("counter number") << "000123" << "2" << 1 << "0001232_20240315093000_1.jpg";
}

void TstHandoff::snapshotNamesReadBack()
{
    QFETCH(QString, ticketNo);
    QFETCH(QString, phase);
    QFETCH(int, channel);
    QFETCH(QString, fileName);
    const QDateTime taken(QDate(2024, 3, 15), QTime(9, 30, 0));
    const QString name = Handoff::snapshotFileName(Handoff::sn(ticketNo, phase), taken, channel);
    QCOMPARE(name, fileName);
    const std::optional<Handoff::Snapshot> s = Handoff::parseSnapshotFileName(name);
    QVERIFY(s);
    QCOMPARE(s->ticketNo, ticketNo);
    QCOMPARE(s->phase, phase.toInt());
    QCOMPARE(s->channel, channel);
    // an upper-case extension (a picture copied by hand) is the same snapshot
    QVERIFY(Handoff::parseSnapshotFileName(name.chopped(3) + QStringLiteral("JPG")));
}

void TstHandoff::otherNamesAreNotSnapshots_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::newRow("no phase") << "202403150000010_20240315093000_0.jpg";
    QTest::newRow("phase 3") << "202403150000013_20240315093000_0.jpg";
    QTest::newRow("channel 4") << "202403150000011_20240315093000_4.jpg";
    QTest::newRow("short time") << "202403150000011_202403150930_0.jpg";
    QTest::newRow("not a jpg") << "202403150000011_20240315093000_0.png";
    QTest::newRow("partial write") << ".202403150000011_20240315093000_0.jpg.part";
    QTest::newRow("empty SN") << "_20240315093000_0.jpg";
}

void TstHandoff::otherNamesAreNotSnapshots()
{
    QFETCH(QString, fileName);
    QVERIFY(!Handoff::parseSnapshotFileName(fileName));
}

QTEST_MAIN(TstHandoff)
#include "tst_handoff.moc"
