// Vistrel.ini: the forwarding port, the channels' sound, the free-space floor of the recordings.
#include "tests/testkit/station.h"
#include "vistrel/capture/audiosource.h"
#include "vistrel/core/vistrelsettings.h"

#include <QtTest>

// Data-driven checks that each Vistrel.ini value read by VistrelSettings falls back to its default
// when the file, section or key is missing or the value is out of range.
class TstVistrelSettings : public QObject {
    Q_OBJECT
private slots:
    void transmitPort_data();
    void transmitPort();
    void sound_data();
    void sound();
    void mediaFloor_data();
    void mediaFloor();
};

// The port defaults to 7000 and only 1 to 65535 is taken: 65535 is kept, while 0, 65536, -1 and
// "http" all give 7000. Section and key names match in any case, and blanks around the value are
// trimmed.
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
    // The key counts only under [Settings]; under another section it is ignored.
    QTest::newRow("other section") << "[Capture]\r\nTransmitPort=7123\r\n" << 7000;
}

void TstVistrelSettings::transmitPort()
{
    QFETCH(QString, file);
    QFETCH(int, port);
    TestStation st;
    // A null string marks the "no file" row, so no Vistrel.ini is written at all, which differs
    // from writing an empty file.
    if (!file.isNull())
        st.writeText(QStringLiteral("Vistrel.ini"), file);
    // The result is cast to int to compare against the int column.
    QCOMPARE(int(VistrelSettings::transmitPort()), port);
}

void TstVistrelSettings::sound_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("backend"); // empty: no sound
    QTest::addColumn<QString>("output");
    QTest::newRow("no file: the devices") << QString() << "alsa" << "default";
    // Source=synthetic also moves the sound to the synthetic backend, unless Sound=device keeps
    // the alsa devices.
    QTest::newRow("synthetic pictures: test tones") << "[Capture]\r\nSource=synthetic\r\n" << "synthetic" << "default";
    QTest::newRow("synthetic pictures, sound from devices") << "[Capture]\r\nSource=synthetic\r\nSound=device\r\n" << "alsa"
                                                            << "default";
    // Sound=None yields no backend, while the output device still defaults.
    QTest::newRow("no sound") << "[Capture]\r\nSound=None\r\n" << "" << "default";
    QTest::newRow("output set") << "[Capture]\r\nSoundOutput= plughw:2 \r\n" << "alsa" << "plughw:2";
}

void TstVistrelSettings::sound()
{
    QFETCH(QString, file);
    QFETCH(QString, backend);
    QFETCH(QString, output);
    TestStation st;
    if (!file.isNull())
        st.writeText(QStringLiteral("Vistrel.ini"), file);
    const std::unique_ptr<AudioBackend> b = VistrelSettings::makeAudioBackend();
    // A null backend maps to an empty name, matching the empty backend column.
    QCOMPARE(b ? b->name() : QString(), backend);
    QCOMPARE(VistrelSettings::soundOutput(), output);
}

void TstVistrelSettings::mediaFloor_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("percent");
    QTest::addColumn<bool>("removeOldest");
    // The floor defaults to 10 percent with the oldest recordings removed. Percents from 0 to 90
    // are taken, and 91, -1 or "ten" fall back to 10. RemoveOldest=no leaves removal on, while
    // RemoveOldest=0 turns it off.
    QTest::newRow("no file") << QString() << 10 << true;
    QTest::newRow("set") << "[Recording]\r\nMinFreePercent=25\r\nRemoveOldest=0\r\n" << 25 << false;
    QTest::newRow("any case, blanks") << "[recording]\r\nminfreepercent = 5 \r\n" << 5 << true;
    QTest::newRow("no floor") << "[Recording]\r\nMinFreePercent=0\r\n" << 0 << true;
    QTest::newRow("highest") << "[Recording]\r\nMinFreePercent=90\r\n" << 90 << true;
    QTest::newRow("too large") << "[Recording]\r\nMinFreePercent=91\r\n" << 10 << true;
    QTest::newRow("negative") << "[Recording]\r\nMinFreePercent=-1\r\n" << 10 << true;
    QTest::newRow("not a number") << "[Recording]\r\nMinFreePercent=ten\r\nRemoveOldest=no\r\n" << 10 << true;
    QTest::newRow("other section") << "[Settings]\r\nMinFreePercent=30\r\nRemoveOldest=0\r\n" << 10 << true;
}

void TstVistrelSettings::mediaFloor()
{
    QFETCH(QString, file);
    QFETCH(int, percent);
    QFETCH(bool, removeOldest);
    TestStation st;
    if (!file.isNull())
        st.writeText(QStringLiteral("Vistrel.ini"), file);
    // Both fields come from one call, so a bad percent does not affect how removeOldest is read.
    const MediaFloor::Settings floor = VistrelSettings::mediaFloor();
    QCOMPARE(floor.percent, percent);
    QCOMPARE(floor.removeOldest, removeOldest);
}

QTEST_GUILESS_MAIN(TstVistrelSettings)
#include "tst_vistrelsettings.moc"
