// The outside report program: found beside the program or on PATH, under its file name or that
// name without ".exe", started from the program's folder; missing, the operator is told where
// it was looked for.
#include "platform/base/apppaths.h"
#include "tests/testkit/boxes.h"
#include "tests/testkit/station.h"
#include "weylan/packaging/commands/reportprogram.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// A program that leaves "started" in the folder it was started from.
void writeProgram(const QString& path, bool executable = true)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\necho started > started\n");
    f.close();
    QFile::Permissions p = QFile::ReadOwner | QFile::WriteOwner;
    if (executable)
        p |= QFile::ExeOwner;
    QVERIFY(f.setPermissions(p));
}
}

class TstReportProgram : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void found_data();
    void found();
    void missingIsSaid();
    void startedFromTheProgramFolder();

private:
    QByteArray m_path;
    TestStation* station = nullptr;
    QTemporaryDir* elsewhere = nullptr;
};

void TstReportProgram::init()
{
    m_path = qgetenv("PATH");
    station = new TestStation;
    elsewhere = new QTemporaryDir;
    // nothing of the machine's own PATH: only the test's folder
    qputenv("PATH", QFile::encodeName(elsewhere->path()));
}

void TstReportProgram::cleanup()
{
    qputenv("PATH", m_path);
    delete elsewhere;
    delete station;
}

void TstReportProgram::found_data()
{
    QTest::addColumn<QString>("where"); // "program" or "path"
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("executable");
    QTest::addColumn<bool>("expected");
    QTest::newRow("beside, .exe") << "program" << "Torvane.exe" << true << true;
    QTest::newRow("beside, without .exe") << "program" << "Torvane" << true << true;
    QTest::newRow("on PATH, .exe") << "path" << "Torvane.exe" << true << true;
    QTest::newRow("on PATH, without .exe") << "path" << "Torvane" << true << true;
    QTest::newRow("beside, not executable") << "program" << "Torvane.exe" << false << false;
    QTest::newRow("another name") << "program" << "torvane" << true << false;
}

void TstReportProgram::found()
{
    QFETCH(QString, where);
    QFETCH(QString, name);
    QFETCH(bool, executable);
    QFETCH(bool, expected);
    const QString file = where == QLatin1String("program") ? station->path(name) : elsewhere->filePath(name);
    writeProgram(file, executable);
    QCOMPARE(ReportProgram::Find(), expected ? QFileInfo(file).absoluteFilePath() : QString());
}

void TstReportProgram::missingIsSaid()
{
    ScriptedBoxes boxes;
    boxes.expect(QStringLiteral("找不到报表程序“Torvane.exe”：程序目录 %1 和搜索路径（PATH）中都没有名为“Torvane.exe”或“Torvane”的可执行程序。")
                     .arg(AppPaths::programDir()));
    QVERIFY(!ReportProgram::Start());
    VERIFY_BOXES(boxes);
}

void TstReportProgram::startedFromTheProgramFolder()
{
    writeProgram(elsewhere->filePath(QStringLiteral("Torvane")));
    ScriptedBoxes boxes;
    QVERIFY(ReportProgram::Start());
    VERIFY_BOXES(boxes);
    QTRY_VERIFY_WITH_TIMEOUT(station->exists(QStringLiteral("started")), 60000);
}

QTEST_GUILESS_MAIN(TstReportProgram)
#include "tst_reportprogram.moc"
