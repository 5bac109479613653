/*
 * Checks ChunkSplitter, which cuts pushed bytes into 8-byte chunk signals however the bytes
 * arrive. A pause longer than the idle gap flushes a shorter rest as its own chunk. pending()
 * counts bytes not yet delivered. clear() drops those bytes, and it also stops delivery when
 * called from inside a chunk handler.
 */
#include "platform/serial/chunksplitter.h"

#include <QtTest>

namespace {
// Consecutive byte values starting at from: bytes(8, 3) is 8, 9, 10, so comparing a chunk with
// bytes(n, 8) checks both its content and where it was cut.
QByteArray bytes(int from, int count)
{
    QByteArray b;
    for (int i = 0; i < count; ++i)
        b.append(char(from + i));
    return b;
}
}

class TstChunkSplitter : public QObject {
    Q_OBJECT
private slots:
    void cutsEightByteChunksInOrder_data();
    void cutsEightByteChunksInOrder();
    void idleLineFlushesTheRest();
    void clearDropsWhatIsPending();
    void purgeInsideTheHandlerStopsDelivery();
};

void TstChunkSplitter::cutsEightByteChunksInOrder_data()
{
    QTest::addColumn<QList<int>>("arrivals");
    QTest::newRow("24 at once") << QList<int>{24};
    QTest::newRow("byte by byte") << QList<int>(24, 1);
    QTest::newRow("ragged") << QList<int>{3, 7, 1, 9, 4};
    // The 18 bytes give two chunks and leave 2 pending, which the next 6 complete into the third.
    QTest::newRow("an 18-byte frame and a part") << QList<int>{18, 6};
}

void TstChunkSplitter::cutsEightByteChunksInOrder()
{
    QFETCH(QList<int>, arrivals);
    ChunkSplitter s;
    // A gap this long cannot pass during the test, so every chunk here comes from reaching 8
    // bytes.
    s.setIdleGap(10000);
    QList<QByteArray> got;
    connect(&s, &ChunkSplitter::chunk, [&](const QByteArray& c) { got << c; });
    int at = 0;
    for (int n : arrivals) {
        s.push(bytes(at, n));
        at += n;
    }
    QCOMPARE(got.size(), 3);
    QCOMPARE(got[0], bytes(0, 8));
    QCOMPARE(got[1], bytes(8, 8));
    QCOMPARE(got[2], bytes(16, 8));
    QCOMPARE(s.pending(), 0);
}

void TstChunkSplitter::idleLineFlushesTheRest()
{
    ChunkSplitter s;
    s.setIdleGap(30);
    QList<QByteArray> got;
    connect(&s, &ChunkSplitter::chunk, [&](const QByteArray& c) { got << c; });
    // 11 bytes give one chunk at once and leave 3 pending; QTRY_COMPARE spins the event loop so
    // the 30 ms gap can flush them.
    s.push(bytes(0, 11));
    QCOMPARE(got.size(), 1);
    QCOMPARE(s.pending(), 3);
    QTRY_COMPARE(got.size(), 2);
    QCOMPARE(got[1], bytes(8, 3));
    // the next bytes start a fresh chunk
    s.push(bytes(11, 8));
    QCOMPARE(got.size(), 3);
    QCOMPARE(got[2], bytes(11, 8));
}

void TstChunkSplitter::clearDropsWhatIsPending()
{
    ChunkSplitter s;
    s.setIdleGap(20);
    QList<QByteArray> got;
    connect(&s, &ChunkSplitter::chunk, [&](const QByteArray& c) { got << c; });
    s.push(bytes(0, 5));
    s.clear();
    // Three times the gap, to show the cleared bytes are never flushed later.
    QTest::qWait(60);
    QVERIFY(got.isEmpty());
    s.push(bytes(5, 8));
    QCOMPARE(got, QList<QByteArray>{bytes(5, 8)});
}

void TstChunkSplitter::purgeInsideTheHandlerStopsDelivery()
{
    // a receiver that purges after its third chunk, as the scale windows do
    ChunkSplitter s;
    s.setIdleGap(20);
    QList<QByteArray> got;
    connect(&s, &ChunkSplitter::chunk, [&](const QByteArray& c) {
        got << c;
        if (got.size() % 3 == 0)
            s.clear();
    });
    // 40 bytes would make five chunks; the clear after the third stops the rest and leaves nothing
    // for the idle flush.
    s.push(bytes(0, 40));
    QCOMPARE(got.size(), 3);
    QCOMPARE(got[2], bytes(16, 8));
    QTest::qWait(60);
    QCOMPARE(got.size(), 3);
}

QTEST_GUILESS_MAIN(TstChunkSplitter)
#include "tst_chunksplitter.moc"
