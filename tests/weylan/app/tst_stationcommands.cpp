// The program's main window as the program connects it: every menu item and every command
// without one reaches a screen of its own (or the command it repeats), so no operator meets
// "this version does not provide it" in a complete program.
#include "platform/speech/recordingspeaker.h"
#include "tests/weylan/core/forms/corefixture.h"
#include "weylan/app/stationcommands.h"
#include "weylan/core/forms/unitfrmlogin.h"
#include "weylan/core/forms/unitfrmmain.h"

#include <QtTest>
#include <memory>

class TstStationCommands : public QObject {
    Q_OBJECT
private slots:
    void everyCommandIsConnected();
};

void TstStationCommands::everyCommandIsConnected()
{
    CoreFixture f;
    QVERIFY2(f.ok(), qPrintable(f.error()));
    ResetLoginState();
    ScriptedScreens screens;
    screens.then([](QDialog& d) {
        TypeLogin(*qobject_cast<TFrmLogin*>(&d), QStringLiteral("0000"), QStringLiteral("205713"));
    });
    ScriptedBoxes boxes;
    TFrmMain main;
    QVERIFY(main.loginAccepted());
    RecordingSpeaker speaker;
    ConnectStationCommands(main, speaker);

    QStringList unconnected;
    for (const QString& name : TFrmMain::MenuCodes() + TFrmMain::HiddenCommandNames()) {
        if (main.topMenu(name))
            continue;
        const QString repeated = TFrmMain::RepeatedCommand(name);
        if (!main.hasCommand(repeated.isEmpty() ? name : repeated))
            unconnected << name;
    }
    QVERIFY2(unconnected.isEmpty(), qPrintable(QStringLiteral("without a screen: ") + unconnected.join(QStringLiteral(", "))));
    VERIFY_BOXES(boxes);
}

QTEST_MAIN(TstStationCommands)
#include "tst_stationcommands.moc"
