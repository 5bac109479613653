// The trace log: its line form, the size limit at the first write of a run, the switch.
#include "tests/testkit/station.h"
#include "vistrel/core/tracelog.h"

#include <QRegularExpression>
#include <QtTest>

class TstTraceLog : public QObject {
    Q_OBJECT
private slots:
    void linesAndSizeLimit();
    void switchedOff();
};

void TstTraceLog::linesAndSizeLimit()
{
    TestStation st;
    TraceLog::reset();
    QVERIFY(TraceLog::fileName().startsWith(st.dir()));
    QVERIFY(TraceLog::fileName().endsWith(QStringLiteral(".log")));
    // An old log over 102400 bytes is dropped at the run's first write.
    st.writeFile(QFileInfo(TraceLog::fileName()).fileName(), QByteArray(102401, 'x'));
    WriteDebugTrace(QStringLiteral("Connect Manage Proc Port: 7000"));
    QByteArray log = st.readFile(QFileInfo(TraceLog::fileName()).fileName());
    QVERIFY(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d Connect Manage Proc Port: 7000\\r\\n$"))
                .match(QString::fromUtf8(log))
                .hasMatch());
    // A log that grows during the run is not cut.
    for (int i = 0; i < 3000; ++i)
        WriteDebugTrace(QStringLiteral("ReqType:1 ") + QString(30, 'y'));
    QVERIFY(QFileInfo(TraceLog::fileName()).size() > 102400);
    // Exactly 102400 bytes at the next run's start: kept.
    TraceLog::reset();
    st.writeFile(QFileInfo(TraceLog::fileName()).fileName(), QByteArray(102400, 'x'));
    WriteDebugTrace(QStringLiteral("again"));
    QVERIFY(QFileInfo(TraceLog::fileName()).size() > 102400);
}

void TstTraceLog::switchedOff()
{
    TestStation st;
    st.writeText(QStringLiteral("Vistrel.ini"), QStringLiteral("[Settings]\r\nDebugTrace=0\r\n"));
    TraceLog::reset();
    WriteDebugTrace(QStringLiteral("nothing"));
    QVERIFY(!QFile::exists(TraceLog::fileName()));
    TraceLog::reset();
}

QTEST_GUILESS_MAIN(TstTraceLog)
#include "tst_tracelog.moc"
