// Where the main dialog stands on a screen of a real station's size (1366x768 unless
// VISTREL_TEST_SCREEN names another, e.g. "1920x1080"): at the start at the right edge, after ">"
// with the whole control panel on the screen, after "<" back where it was, and moved by dragging
// the strip above the previews.
#include "tests/testkit/boxes.h"
#include "tests/vistrel/ui/stationfixture.h"

#include <QApplication>
#include <QGroupBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QTemporaryDir>
#include <QtTest>

using namespace vistreltest;

namespace {
QSize screenSize()
{
    const QStringList wh = qEnvironmentVariable("VISTREL_TEST_SCREEN", QStringLiteral("1366x768")).split(QLatin1Char('x'));
    return wh.size() == 2 ? QSize(wh[0].toInt(), wh[1].toInt()) : QSize(1366, 768);
}

QRect globalRect(const QWidget* w)
{
    return QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
}

// The companion started, its dialog on the screen (null when it never showed).
CCaptureMainDlg* shown(Station& s)
{
    CCaptureMainDlg* dlg = s.start();
    dlg->show();
    return QTest::qWaitForWindowExposed(dlg) ? dlg : nullptr;
}

void drag(QWidget* w, QPoint from, QPoint by)
{
    const QPoint global = w->mapToGlobal(from);
    QMouseEvent press(QEvent::MouseButtonPress, from, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    // In two steps, as a hand moves.
    for (const QPoint step : {by / 2, by}) {
        QMouseEvent move(QEvent::MouseMove, from + step, global + step, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w, &move);
    }
    QMouseEvent release(QEvent::MouseButtonRelease, from + by, global + by, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}
}

class TstPanelPlacement : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void wholePanelOnTheScreenAfterExpanding();
    void draggedByTheStripAboveThePreviews();
};

void TstPanelPlacement::initTestCase()
{
    QCOMPARE(QGuiApplication::primaryScreen()->geometry(), QRect(QPoint(0, 0), screenSize()));
}

void TstPanelPlacement::wholePanelOnTheScreenAfterExpanding()
{
    Station s;
    ScriptedBoxes boxes;
    CCaptureMainDlg* dlg = shown(s);
    QVERIFY(dlg);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // At the start: the previews only, at the right edge, 20 pixels down.
    const QRect compact = dlg->geometry();
    QCOMPARE(compact.right(), screen.right() - 1);
    QCOMPARE(compact.top(), 20);
    QVERIFY(screen.contains(compact));
    // ">": every control of the panel lies on the screen.
    child<QPushButton>(dlg, "btnLayout")->click();
    QVERIFY(dlg->expanded());
    QVERIFY2(screen.contains(dlg->geometry()), qPrintable(QStringLiteral("dialog %1,%2 %3x%4")
                                                              .arg(dlg->x()).arg(dlg->y()).arg(dlg->width()).arg(dlg->height())));
    int shown = 0;
    for (QWidget* w : dlg->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!w->isVisible())
            continue;
        ++shown;
        QVERIFY2(screen.contains(globalRect(w)), qPrintable(w->objectName()));
    }
    QVERIFY(shown > 20);
    for (const char* name : {"btnStartRecord", "btnStopRecord", "btnCaptureParams", "btnDefaultColours", "btnClose"})
        QVERIFY2(child<QPushButton>(dlg, name)->isVisible(), name);
    QVERIFY(child<QSlider>(dlg, "sldSharpness")->isVisible());
    QVERIFY(child<QGroupBox>(dlg, "grpCardType")->isVisible());
    // It grew to the left, the previews keep their size.
    QCOMPARE(dlg->geometry().right(), screen.right());
    QCOMPARE(dlg->height(), compact.height());
    // "<": back where it was.
    child<QPushButton>(dlg, "btnLayout")->click();
    QCOMPARE(dlg->geometry(), compact);
    dlg->OnCancel();
    VERIFY_BOXES(boxes);
}

void TstPanelPlacement::draggedByTheStripAboveThePreviews()
{
    Station s;
    ScriptedBoxes boxes;
    CCaptureMainDlg* dlg = shown(s);
    QVERIFY(dlg);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QPoint start = dlg->pos();
    // The strip above the previews moves the dialog with the pointer.
    drag(dlg, QPoint(60, 8), QPoint(-400, 10));
    QCOMPARE(dlg->pos(), start + QPoint(-400, 10));
    // A press on the previews does not.
    drag(dlg, QPoint(60, 200), QPoint(-100, 0));
    QCOMPARE(dlg->pos(), start + QPoint(-400, 10));
    // Dragged past the screen's edges, it stops at them.
    drag(dlg, QPoint(60, 8), QPoint(5000, 5000));
    QCOMPARE(dlg->geometry().bottomRight(), screen.bottomRight());
    drag(dlg, QPoint(60, 8), QPoint(-5000, -5000));
    QCOMPARE(dlg->pos(), screen.topLeft());
    // Expanded at the left edge, the panel opens to the right; moved to the right edge and
    // expanded again, to the left: on the screen both times.
    child<QPushButton>(dlg, "btnLayout")->click();
    QCOMPARE(dlg->pos(), screen.topLeft());
    QVERIFY(screen.contains(dlg->geometry()));
    drag(dlg, QPoint(60, 8), QPoint(5000, 0));
    QCOMPARE(dlg->geometry().right(), screen.right());
    child<QPushButton>(dlg, "btnLayout")->click();
    child<QPushButton>(dlg, "btnLayout")->click();
    QVERIFY(screen.contains(dlg->geometry()));
    QCOMPARE(dlg->geometry().right(), screen.right());
    // Expanded, dragged, then "<": it stays where it was dragged to.
    drag(dlg, QPoint(60, 8), QPoint(-300, 0));
    const QPoint dragged = dlg->pos();
    child<QPushButton>(dlg, "btnLayout")->click();
    QCOMPARE(dlg->pos(), dragged);
    dlg->OnCancel();
    VERIFY_BOXES(boxes);
}

int main(int argc, char** argv)
{
    // The offscreen platform with one screen of the size asked for.
    QTemporaryDir config;
    const QSize size = screenSize();
    QFile f(config.filePath(QStringLiteral("screens.json")));
    if (!f.open(QIODevice::WriteOnly))
        return 2;
    f.write(QStringLiteral(R"({"screens": [{"name": "station", "x": 0, "y": 0, "width": %1, "height": %2,
                                           "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
                .arg(size.width())
                .arg(size.height())
                .toUtf8());
    f.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(f.fileName()));
    QApplication app(argc, argv);
    TstPanelPlacement t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_panelplacement.moc"
