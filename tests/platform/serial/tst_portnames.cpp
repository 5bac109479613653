/*
 * Checks SerialPortNames on a temporary directory of empty files. Device names come first, grouped
 * by family in the order ttyS, ttyUSB, ttyACM and sorted by number within each family. The fixed
 * COM names follow them.
 */
#include "platform/serial/portnames.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// The port list: the serial device families in number order, other devices left out, then the
// COM names.
class TstPortNames : public QObject {
    Q_OBJECT
private slots:
    void devicesThenComNames();
};

void TstPortNames::devicesThenComNames()
{
    QTemporaryDir dev;
    QVERIFY(dev.isValid());
    // ttySAC0, tty1, a bare ttyUSB and video0 must be left out; ttyS10 sorts before ttyS2 as text,
    // so the expected order tests a numeric sort.
    for (const char* n : {"ttyS10", "ttyS2", "ttyUSB0", "ttySAC0", "ttyACM1", "tty1", "ttyUSB", "video0"}) {
        QFile f(dev.filePath(QString::fromLatin1(n)));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    const QStringList names = SerialPortNames(dev.path());
    const QString d = dev.path() + QLatin1Char('/');
    QCOMPARE(names.mid(0, 4), (QStringList{d + QStringLiteral("ttyS2"), d + QStringLiteral("ttyS10"),
                                            d + QStringLiteral("ttyUSB0"), d + QStringLiteral("ttyACM1")}));
    // The 4 accepted devices plus COM1 through COM16.
    QCOMPARE(names.size(), 4 + 16);
    QCOMPARE(names[4], QStringLiteral("COM1"));
    QCOMPARE(names.last(), QStringLiteral("COM16"));
}

QTEST_GUILESS_MAIN(TstPortNames)
#include "tst_portnames.moc"
