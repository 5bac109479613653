// Loading the forwarding layer binds its port; freeing it gives the port back.
#include "vistrel/transmit/mediatransmit.h"

#include <QTcpServer>
#include <QtTest>

class TstMediaTransmit : public QObject {
    Q_OBJECT
private slots:
    void loadBindsAndFreeReleases();
    void portInUseFails();
};

void TstMediaTransmit::loadBindsAndFreeReleases()
{
    MediaTransmit tx;
    QCOMPARE(tx.requestTimeOut(), 10000);
    QVERIFY(!tx.loaded());
    QVERIFY(tx.loadLibrary(0, 0));
    const quint16 port = tx.port();
    QVERIFY(port != 0);
    QTcpServer other;
    QVERIFY(!other.listen(QHostAddress::Any, port)); // held
    tx.freeLibrary();
    QVERIFY(!tx.loaded());
    QVERIFY2(other.listen(QHostAddress::Any, port), qPrintable(other.errorString())); // given back
    tx.freeLibrary(); // twice is harmless
}

void TstMediaTransmit::portInUseFails()
{
    QTcpServer holder;
    QVERIFY(holder.listen(QHostAddress::Any, 0));
    MediaTransmit tx;
    QVERIFY(!tx.loadLibrary(holder.serverPort(), 0));
    QVERIFY(!tx.loaded());
    QVERIFY(!tx.errorString().isEmpty());
    holder.close();
    QVERIFY(tx.loadLibrary(holder.serverPort(), 0));
}

QTEST_GUILESS_MAIN(TstMediaTransmit)
#include "tst_mediatransmit.moc"
