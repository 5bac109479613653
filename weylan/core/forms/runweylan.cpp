/*
 * Runs the whole program on one QApplication. The font, Qt translations, message boxes and
 * application title are set up first. Then the global DM is created, and PubInit runs with hooks
 * that update the splash. Each later step runs only while ApplicationTerminated stays false. After
 * the event loop ends, dmFrm and DM are deleted and set back to null, and only then is rc
 * returned.
 */
#include "weylan/core/forms/runweylan.h"

#include "platform/base/msg.h"
#include "platform/ui/msgboxes.h"
#include "platform/ui/progressbox.h"
#include "platform/ui/qttranslations.h"
#include "weylan/core/dmpas.h"
#include "weylan/core/forms/frminit.h"
#include "weylan/core/mdpublic.h"
#include "weylan/core/startup.h"
#include "weylan/core/unitdm.h"

#include <QApplication>
#include <QDebug>
#include <QFont>
#include <QFontDatabase>
#include <QLabel>

void UseProgramFont(QApplication& app)
{
    const QStringList families = QFontDatabase::families();
    // The faces are tried in this order and the first installed one is used. If none is installed,
    // the default application font stays.
    for (const QString& f : {QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("WenQuanYi Zen Hei"),
                             QStringLiteral("Noto Sans CJK SC")}) {
        if (families.contains(f)) {
            QFont font(f);
            font.setPointSize(10);
            app.setFont(font);
            return;
        }
    }
}

int RunWeylan(int argc, char** argv)
{
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Weylan"));
    UseProgramFont(app);
    QString noTranslation;
    // A failed translation install is only logged, and start-up carries on.
    if (!QtTranslations::install(&noTranslation))
        qWarning().noquote() << noTranslation;
    MsgBoxes::install();
    ProgressBox::install();
    Msg::setApplicationTitle(DefaultCustomerCaption());

    DM = new TDM();
    int rc = 0;
    {
        // The hooks capture the splash by reference, so they stay valid only inside this block.
        TfrmInit splash;
        splash.show();
        splash.repaint();
        // The splash is painted before PubInit, which blocks the event loop.
        QApplication::processEvents();
        SplashHooks hooks;
        hooks.version = [&splash](const QString& t) { splash.versionLabel()->setText(t); };
        hooks.progress = [&splash](int v) { splash.setProgress(v); };
        PubInit(&hooks);
        if (!ApplicationTerminated())
            dmFrm = new TdmFrm();
        // A missing mainWindow callback is not an error. A callback that returns false ends the
        // program before the event loop starts.
        if (!ApplicationTerminated() && Screens().mainWindow && !Screens().mainWindow())
            TerminateApplication();
        if (!ApplicationTerminated() && Screens().desktop)
            Screens().desktop();
        splash.close();
        if (!ApplicationTerminated())
            rc = app.exec();
    }
    // Deleting a null dmFrm does nothing, which covers a start-up that ended before dmFrm was
    // created.
    delete dmFrm;
    dmFrm = nullptr;
    delete DM;
    DM = nullptr;
    return rc;
}
