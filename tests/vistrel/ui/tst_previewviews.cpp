// The previews over a scripted card: "No Video" for a channel without signal, the overlays
// drawn over the picture, the single-channel view on a double click and back, the compact and
// expanded layouts (pictures of both are saved when VISTREL_GRAB_DIR names a folder).
#include "tests/testkit/boxes.h"
#include "tests/vistrel/ui/stationfixture.h"
#include "vistrel/ui/iomotiondlg.h"
#include "vistrel/ui/osdoverlaydlg.h"
#include "vistrel/ui/previewwindow.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QtTest>

using namespace vistreltest;

namespace {
// Mostly the grey of the "No Video" panel.
bool showsNoVideo(const QImage& img, const QRect& cell)
{
    int grey = 0, all = 0;
    for (int y = cell.top() + 2; y < cell.bottom() - 2; y += 4)
        for (int x = cell.left() + 2; x < cell.right() - 2; x += 4, ++all)
            grey += img.pixelColor(x, y) == QColor(109, 109, 109);
    return all > 0 && grey * 10 > all * 7;
}

QRect cellIn(CCaptureMainDlg* dlg, int c)
{
    QWidget* p = dlg->previewWindow(c);
    return QRect(p->mapTo(dlg, QPoint(0, 0)), p->size());
}

QImage scriptedPicture(QColor colour)
{
    QImage img(704, 576, QImage::Format_RGB32);
    img.fill(colour);
    return img;
}
}

class TstPreviewViews : public QObject {
    Q_OBJECT
private slots:
    void noVideoOnAChannelWithoutSignal();
    void overlaysFollowTheLayoutAndScale();
    void doubleClickShowsOneChannelAndBack();
    void layouts();
};

void TstPreviewViews::noVideoOnAChannelWithoutSignal()
{
    Station s;
    for (int c = 0; c < 4; ++c)
        s.card->setPicture(c, scriptedPicture(QColor(0, 90, 200)));
    s.card->setSignal(1, false);
    ScriptedBoxes boxes;
    CCaptureMainDlg* dlg = s.start();
    dlg->show();
    QTRY_VERIFY(dlg->previewWindow(0)->framesShown() > 0);
    QImage img = dlg->grab().toImage();
    QVERIFY(showsNoVideo(img, cellIn(dlg, 1)));
    QVERIFY(!showsNoVideo(img, cellIn(dlg, 0)));
    QCOMPARE(img.pixelColor(cellIn(dlg, 0).center()), QColor(0, 90, 200));
    // The signal comes: the picture replaces the panel; it goes: the panel is back.
    s.card->setSignal(1, true);
    QTRY_VERIFY(dlg->previewWindow(1)->framesShown() > 0);
    QTRY_VERIFY(!showsNoVideo(dlg->grab().toImage(), cellIn(dlg, 1)));
    s.card->setSignal(1, false);
    QTRY_VERIFY_WITH_TIMEOUT(showsNoVideo(dlg->grab().toImage(), cellIn(dlg, 1)), 10000);
    dlg->OnCancel();
    VERIFY_BOXES(boxes);
}

void TstPreviewViews::overlaysFollowTheLayoutAndScale()
{
    Station s;
    for (int c = 0; c < 4; ++c)
        s.card->setPicture(c, scriptedPicture(Qt::black));
    ScriptedBoxes boxes;
    CCaptureMainDlg* dlg = s.start();
    dlg->show();
    QTRY_VERIFY(dlg->previewWindow(2)->framesShown() > 0);
    ChannelRecord* r = dlg->record(2);
    r->textOsd.enabled = 1;
    r->textOsd.setText(QStringLiteral("WWWWWWWW"));
    r->textOsd.charHeight = 40;
    r->textOsd.charWidth = 20;
    r->textOsd.x = 0;
    r->textOsd.y = 0;
    // Compact right after start: no overlay visible.
    QVERIFY(!dlg->overlay(2)->isVisible());
    auto whiteIn = [&](const QRect& cell) {
        const QImage img = dlg->grab().toImage();
        int white = 0;
        for (int y = cell.top(); y < cell.bottom(); ++y)
            for (int x = cell.left(); x < cell.right(); ++x)
                white += qGray(img.pixel(x, y)) > 200;
        return white;
    };
    QCOMPARE(whiteIn(cellIn(dlg, 2)), 0);
    // ">" shows the overlays with the panel; the text is white over the black picture.
    child<QPushButton>(dlg, "btnLayout")->click();
    QVERIFY(dlg->overlay(2)->isVisible());
    const int drawn = whiteIn(cellIn(dlg, 2));
    QVERIFY(drawn > 0);
    QCOMPARE(whiteIn(cellIn(dlg, 1)), 0); // channel 1 has its overlays off
    // A capture twice as large makes the same text half as large on the preview.
    r->captureWidth *= 2;
    r->captureHeight *= 2;
    dlg->overlay(2)->repaint();
    const int half = whiteIn(cellIn(dlg, 2));
    QVERIFY2(half * 3 < drawn && half > 0, qPrintable(QStringLiteral("%1 / %2").arg(half).arg(drawn)));
    dlg->OnCancel();
    VERIFY_BOXES(boxes);
}

void TstPreviewViews::doubleClickShowsOneChannelAndBack()
{
    Station s;
    ScriptedBoxes boxes;
    CCaptureMainDlg* dlg = s.start();
    dlg->show();
    QVERIFY(QTest::qWaitForWindowExposed(dlg));
    const QRect compact = dlg->geometry();
    QList<QRect> cells;
    for (int c = 0; c < 4; ++c)
        cells << dlg->previewWindow(c)->geometry();
    // A double click on channel 2's overlay acts on channel 2's preview (overlays show with
    // the panel).
    dlg->ApplyPanelLayout(true);
    const QRect expanded = dlg->geometry();
    QTest::mouseDClick(dlg->windowHandle(), Qt::LeftButton, {}, cellIn(dlg, 2).center());
    QTRY_VERIFY(dlg->singleView());
    QCOMPARE(dlg->singleChannel(), 2);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QCOMPARE(dlg->geometry(), screen);
    QCOMPARE(dlg->previewWindow(2)->width(), screen.width());
    QVERIFY(dlg->previewWindow(2)->isVisible());
    for (int c : {0, 1, 3})
        QVERIFY(!dlg->previewWindow(c)->isVisible());
    QVERIFY(!dlg->overlay(2)->isVisible());
    QVERIFY(!child<QPushButton>(dlg, "btnManualSnapshot")->isVisible());
    QVERIFY(!child<QPushButton>(dlg, "btnLayout")->isVisible());
    auto* close = child<QPushButton>(dlg, "btnClose");
    QVERIFY(close->isVisible());
    QCOMPARE(close->geometry().right(), screen.width() - 2);
    if (const QString out = qEnvironmentVariable("VISTREL_GRAB_DIR"); !out.isEmpty())
        dlg->grab().save(out + QStringLiteral("/vistrel-single.png"));
    // Automatic snapshots cannot be switched on meanwhile.
    auto* autoBox = child<QCheckBox>(dlg, "chkAutoSnapshot");
    autoBox->click(); // off
    boxes.expect(QStringLiteral("请恢复多路显示再抓拍图片"));
    autoBox->click();
    VERIFY_BOXES(boxes);
    QVERIFY(!dlg->autoSnapshotOn());
    // A second double click brings the four previews back with the full panel, whatever the
    // layout was.
    dlg->ApplyPanelLayout(false);
    QTest::mouseDClick(dlg->previewWindow(2), Qt::LeftButton);
    QVERIFY(!dlg->singleView());
    QVERIFY(dlg->expanded());
    // Where it stood expanded, all of it on the screen.
    QCOMPARE(dlg->geometry(), expanded);
    QVERIFY(dlg->screen()->availableGeometry().contains(dlg->geometry()));
    for (int c = 0; c < 4; ++c) {
        QVERIFY(dlg->previewWindow(c)->isVisible());
        QVERIFY(dlg->previewWindow(c)->isEnabled());
        QCOMPARE(dlg->previewWindow(c)->geometry(), cells[c]);
        QVERIFY(dlg->overlay(c)->isVisible());
    }
    QVERIFY(child<QPushButton>(dlg, "btnManualSnapshot")->isVisible());
    QVERIFY(autoBox->isChecked()); // stayed checked after the refusal
    autoBox->click();
    autoBox->click();
    QVERIFY(dlg->autoSnapshotOn());
    // "<" puts it back where it stood before the first ">".
    child<QPushButton>(dlg, "btnLayout")->click();
    QCOMPARE(dlg->geometry(), compact);
    dlg->OnCancel();
    VERIFY_BOXES(boxes);
}

void TstPreviewViews::layouts()
{
    Station s;
    const QColor colours[4] = {QColor(200, 60, 60), QColor(60, 160, 60), QColor(60, 60, 200), QColor()};
    for (int c = 0; c < 3; ++c)
        s.card->setPicture(c, scriptedPicture(colours[c]));
    s.card->setSignal(3, false);
    ScriptedBoxes boxes;
    CCaptureMainDlg* dlg = s.start();
    for (int c = 0; c < 4; ++c) {
        ChannelRecord* r = dlg->record(c);
        r->textOsd.enabled = 1;
        r->textOsd.setText(QStringLiteral("%1号磅 通道%2").arg(c / 2 + 1).arg(c + 1));
        r->dateTimeOsd.enabled = 1;
        r->dateTimeOsd.y = 220;
    }
    dlg->show();
    QTRY_VERIFY(dlg->previewWindow(2)->framesShown() > 0);
    // Compact: previews, the toggle and the two small buttons only.
    const QImage compact = dlg->grab().toImage();
    QVERIFY(!child<QGroupBox>(dlg, "grpCardType")->isVisible());
    QVERIFY(child<QPushButton>(dlg, "btnMinimize")->isVisible());
    QCOMPARE(child<QPushButton>(dlg, "btnLayout")->text(), QStringLiteral(">"));
    child<QPushButton>(dlg, "btnLayout")->click();
    const QImage expanded = dlg->grab().toImage();
    QCOMPARE(child<QPushButton>(dlg, "btnLayout")->text(), QStringLiteral("<"));
    QVERIFY(expanded.width() > compact.width());
    QCOMPARE(expanded.height(), compact.height());
    QVERIFY(dlg->screen()->availableGeometry().contains(dlg->geometry())); // and the dialog on the screen
    // Every panel control lies inside the dialog, right of the previews, without overlap.
    const int right = dlg->findChild<QGroupBox*>(QStringLiteral("grpPreview"))->geometry().right();
    QList<QRect> placed;
    for (QWidget* w : dlg->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!w->isVisible() || w->objectName() == QLatin1String("grpPreview") || w->objectName().startsWith(QLatin1String("btnM"))
            || w->objectName() == QLatin1String("btnClose"))
            continue;
        QVERIFY2(dlg->rect().contains(w->geometry()), qPrintable(w->objectName()));
        QVERIFY2(w->geometry().left() > right, qPrintable(w->objectName()));
        for (const QRect& other : std::as_const(placed))
            QVERIFY2(!other.intersects(w->geometry()), qPrintable(w->objectName()));
        placed << w->geometry();
    }
    // "<" goes back to the compact size.
    child<QPushButton>(dlg, "btnLayout")->click();
    QCOMPARE(dlg->width(), compact.width());
    QVERIFY(!dlg->overlay(0)->isVisible());
    const QString out = qEnvironmentVariable("VISTREL_GRAB_DIR");
    if (!out.isEmpty()) {
        compact.save(out + QStringLiteral("/vistrel-compact.png"));
        expanded.save(out + QStringLiteral("/vistrel-expanded.png"));
    }
    dlg->OnCancel();
    VERIFY_BOXES(boxes);
}

QTEST_MAIN(TstPreviewViews)
#include "tst_previewviews.moc"
