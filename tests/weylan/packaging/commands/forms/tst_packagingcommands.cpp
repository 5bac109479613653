// The main window's packaging commands reach their screens and commands: the product importer,
// the archive and clear commands, and the outside report program.
#include "platform/base/apppaths.h"
#include "tests/weylan/core/forms/corefixture.h"
#include "weylan/core/forms/unitfrmlogin.h"
#include "weylan/core/forms/unitfrmmain.h"
#include "weylan/packaging/commands/forms/packagingcommands.h"

#include <QTemporaryDir>
#include <QtTest>

class TstPackagingCommands : public QObject {
    Q_OBJECT
private slots:
    void commandsReachTheirWork();
};

void TstPackagingCommands::commandsReachTheirWork()
{
    CoreFixture f;
    QVERIFY2(f.ok(), qPrintable(f.error()));
    // The caller's PATH is saved here and put back after the main window is gone. In between, PATH
    // names only an empty temporary directory, so the report program can't be found through PATH.
    // The last expected box depends on this.
    const QByteArray path = qgetenv("PATH");
    QTemporaryDir emptyPath;
    qputenv("PATH", QFile::encodeName(emptyPath.path()));
    ScriptedScreens screens;
    QStringList opened;
    // Screens are answered in order. The first is the login dialog, filled with a user and
    // password. The second is the next dialog to open, the product importer: its object name and
    // title are recorded, and it is rejected so runCommand returns.
    screens.then([](QDialog& d) { TypeLogin(*qobject_cast<TFrmLogin*>(&d), QStringLiteral("0000"), QStringLiteral("205713")); })
        .then([&opened](QDialog& d) {
            opened << d.objectName() << d.windowTitle();
            d.reject();
        });
    QVERIFY(f.db.exec("insert into t_boxsweep_t(周转箱箱号,标准箱箱号) values ('R1','DN1-01')"));
    ScriptedBoxes boxes;
    // The boxes come in command order. The one box-scan row seeded just above is archived, the
    // working delivery-note table is empty, and nothing is marked for deletion. The report program
    // message only needs to match the text up to the program directory.
    boxes.expect(QStringLiteral("已将1条周转箱扫描信息转存到历史表。"))
        .expect(QStringLiteral("出货信息中没有数据。"))
        .expect(QStringLiteral("没有已标记删除的出货信息。"))
        .expectPrefix(QStringLiteral("找不到报表程序“Torvane.exe”：程序目录 ") + AppPaths::programDir());
    {
        // The window lives only in this block, so it is destroyed before PATH is restored and the
        // boxes are checked.
        TFrmMain main;
        QVERIFY(main.loginAccepted());
        ConnectPackagingCommands(main);
        QVERIFY(main.runCommand(QStringLiteral("TFmoutfile_product")));
        QVERIFY(main.runCommand(QStringLiteral("ArchiveBoxScans")));
        QVERIFY(main.runCommand(QStringLiteral("ClearDeliveryNotes")));
        QVERIFY(main.runCommand(QStringLiteral("DeleteMarkedDeliveryNotes")));
        QVERIFY(main.runCommand(QStringLiteral("ReportProgram2")));
    }
    qputenv("PATH", path);
    VERIFY_BOXES(boxes);
    QCOMPARE(opened, (QStringList{"TFmoutfile_product", "加载产品信息文件"}));
    QVERIFY(screens.allUsed());
    // The archived scan row now sits in the history table.
    QCOMPARE(f.db.count("t_boxsweep_t_his"), 1);
}

QTEST_MAIN(TstPackagingCommands)
#include "tst_packagingcommands.moc"
