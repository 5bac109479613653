// The processor load check, fed with statistics files of the test's own.
#include "vistrel/capture/cpuload.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// Each test writes its own statistics file and points CpuLoad at it, so every tick count the load
// is worked out from is known exactly.
class TstCpuLoad : public QObject {
    Q_OBJECT
private slots:
    void loadAndOverload_data();
    void loadAndOverload();
    void unreadableStatisticsGiveNoLoad();
    void realStatistics();
};

namespace {
// A statistics file whose first line has these idle and busy times (busy split over the
// other fields, I/O wait counted as idle).
void writeStat(const QString& path, quint64 busy, quint64 idle)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    // Truncating keeps only the latest totals. Example: busy 1001 and idle 11 give the fields 500
    // 0 501 9 2, with user and system splitting the busy time and I/O wait taking a quarter of the
    // idle time.
    const quint64 iowait = idle / 4;
    f.write(QStringLiteral("cpu  %1 0 %2 %3 %4 0 0 0 0 0\ncpu0 1 2 3 4 5 6 7 8 9 10\n")
                .arg(busy / 2).arg(busy - busy / 2).arg(idle - iowait).arg(iowait).toLatin1());
}
}

// Each sample adds 1000 ticks, so the expected load is the busy share in percent plus 0.5: 11 idle
// ticks give 98.9 + 0.5 = 99.4. The rows expect the overload flag to be set by the second of two
// samples in a row at 99.5 or more, and cleared by the first sample below that.
void TstCpuLoad::loadAndOverload_data()
{
    // Idle time added before each sample (out of 1000 ticks); the loads and flags expected.
    QTest::addColumn<QList<int>>("idle");
    QTest::addColumn<QList<double>>("loads");
    QTest::addColumn<QList<bool>>("overload");
    QTest::newRow("first sample is 0 even when saturated")
        << QList<int>{0, 0} << QList<double>{0, 100.5} << QList<bool>{false, false};
    QTest::newRow("two saturated samples hold, the next below releases")
        << QList<int>{500, 0, 10, 0, 11} << QList<double>{0, 100.5, 99.5, 100.5, 99.4}
        << QList<bool>{false, false, true, true, false};
    QTest::newRow("half busy") << QList<int>{0, 500} << QList<double>{0, 50.5} << QList<bool>{false, false};
    QTest::newRow("one saturated sample between light ones")
        << QList<int>{0, 900, 0, 900} << QList<double>{0, 10.5, 100.5, 10.5} << QList<bool>{false, false, false, false};
}

void TstCpuLoad::loadAndOverload()
{
    QFETCH(QList<int>, idle);
    QFETCH(QList<double>, loads);
    QFETCH(QList<bool>, overload);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("stat"));
    CpuLoad cpu(path);
    // The totals start large because only the change since the previous sample sets the load, so
    // the first sample is 0 whatever they are.
    quint64 busy = 123456, idleTotal = 654321;
    for (int i = 0; i < idle.size(); ++i) {
        idleTotal += quint64(idle[i]);
        busy += quint64(1000 - idle[i]);
        writeStat(path, busy, idleTotal);
        QCOMPARE(cpu.sample(), loads[i]);
        QCOMPARE(cpu.overloaded(), overload[i]);
        // allowCompressed is expected to be 0 while overloaded and 1 otherwise, and previousLoad
        // to repeat the sample just taken.
        QCOMPARE(cpu.allowCompressed(), overload[i] ? 0 : 1);
        QCOMPARE(cpu.previousLoad(), loads[i]);
    }
}

void TstCpuLoad::unreadableStatisticsGiveNoLoad()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("stat"));
    CpuLoad cpu(path);
    writeStat(path, 1000, 1000);
    cpu.sample();
    writeStat(path, 2000, 1000);
    // 1000 busy ticks and no idle ones since the first sample read as fully loaded.
    QCOMPARE(cpu.sample(), 100.5);
    // The file goes away: load 0, and the hold is released.
    QFile::remove(path);
    QCOMPARE(cpu.sample(), 0.0);
    QVERIFY(!cpu.overloaded());
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    // A file that has no cpu line also reads as load 0.
    f.write("intr 1 2 3\n");
    f.close();
    QCOMPARE(cpu.sample(), 0.0);
}

void TstCpuLoad::realStatistics()
{
    if (!QFile::exists(QStringLiteral("/proc/stat")))
        QSKIP("this machine has no /proc/stat");
    CpuLoad cpu;
    QCOMPARE(cpu.sample(), 0.0);
    // After 200 ms of real ticks, the load must lie in the same 0.5 to 100.5 range that the
    // scripted rows produce.
    QTest::qWait(200);
    const double load = cpu.sample();
    QVERIFY(load >= 0.5 && load <= 100.5);
}

QTEST_GUILESS_MAIN(TstCpuLoad)
#include "tst_cpuload.moc"
