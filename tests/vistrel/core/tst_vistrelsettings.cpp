// Vistrel.ini: the forwarding port.
#include "tests/testkit/station.h"
#include "vistrel/core/vistrelsettings.h"

#include <QtTest>

class TstVistrelSettings : public QObject {
    Q_OBJECT
private slots:
    void transmitPort_data();
    void transmitPort();
};

void TstVistrelSettings::transmitPort_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("port");
    QTest::newRow("no file") << QString() << 7000;
    QTest::newRow("key missing") << "[Settings]\r\nDebugTrace=1\r\n" << 7000;
    QTest::newRow("set") << "[Settings]\r\nTransmitPort=7123\r\n" << 7123;
    QTest::newRow("any case, blanks") << "[settings]\r\ntransmitport = 8000 \r\n" << 8000;
    QTest::newRow("highest") << "[Settings]\r\nTransmitPort=65535\r\n" << 65535;
    QTest::newRow("zero") << "[Settings]\r\nTransmitPort=0\r\n" << 7000;
    QTest::newRow("too large") << "[Settings]\r\nTransmitPort=65536\r\n" << 7000;
    QTest::newRow("negative") << "[Settings]\r\nTransmitPort=-1\r\n" << 7000;
    QTest::newRow("not a number") << "[Settings]\r\nTransmitPort=http\r\n" << 7000;
    QTest::newRow("other section") << "[Capture]\r\nTransmitPort=7123\r\n" << 7000;
}

void TstVistrelSettings::transmitPort()
{
    QFETCH(QString, file);
    QFETCH(int, port);
    TestStation st;
    if (!file.isNull())
        st.writeText(QStringLiteral("Vistrel.ini"), file);
    QCOMPARE(int(VistrelSettings::transmitPort()), port);
}

QTEST_GUILESS_MAIN(TstVistrelSettings)
#include "tst_vistrelsettings.moc"
