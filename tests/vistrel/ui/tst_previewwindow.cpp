// One preview over a scripted channel whose pictures the test hands out one by one: it draws at
// most one picture an interval yet always ends on the newest one, and a hidden preview takes
// no pictures but shows the newest as soon as it is shown again.
#include "vistrel/capture/capturecard.h"
#include "vistrel/capture/scriptedsource.h"
#include "vistrel/ui/previewwindow.h"

#include <QElapsedTimer>
#include <QtTest>

namespace {
QImage solid(QColor colour)
{
    QImage img(704, 576, QImage::Format_RGB32);
    img.fill(colour);
    return img;
}

// The colour in the middle of what the preview shows, near `colour` (the pictures pass
// through the card's conversions).
bool shows(PreviewWindow& w, QColor colour)
{
    const QColor c = w.grab().toImage().pixelColor(w.width() / 2, w.height() / 2);
    return qAbs(c.red() - colour.red()) < 24 && qAbs(c.green() - colour.green()) < 24 && qAbs(c.blue() - colour.blue()) < 24;
}

struct Channel {
    std::shared_ptr<ScriptedCard> scripted = ScriptedCard::create(1);
    std::unique_ptr<CaptureCard> card;
    std::unique_ptr<PreviewWindow> window;
    Channel()
    {
        scripted->pin(0);
        card = std::make_unique<CaptureCard>(scripted->backend());
        card->initSdk(CaptureCard::Vga);
        card->openDevice(0);
        card->startVideoPreview(0);
        window = std::make_unique<PreviewWindow>(card.get(), 0, nullptr);
        window->resize(288, 236);
        window->attach();
        window->show();
    }
    ~Channel()
    {
        window.reset();
        card->uninitSdk();
    }
    // The next picture of the channel, in `colour`.
    bool hand(QColor colour)
    {
        scripted->setPicture(0, solid(colour));
        return scripted->step(0, 1);
    }
};
}

class TstPreviewWindow : public QObject {
    Q_OBJECT
private slots:
    void drawsAtMostOnePictureAnIntervalAndEndsOnTheNewest();
    void aHiddenPreviewTakesNothingAndShowsTheNewestWhenShown();
};

void TstPreviewWindow::drawsAtMostOnePictureAnIntervalAndEndsOnTheNewest()
{
    Channel ch;
    QVERIFY(QTest::qWaitForWindowExposed(ch.window.get()));
    QVERIFY(ch.hand(Qt::red));
    QTRY_VERIFY(shows(*ch.window, Qt::red));
    // Pictures far faster than the interval, each given time to arrive: most are left out.
    const int before = ch.window->framesShown();
    QElapsedTimer t;
    t.start();
    const int pictures = 40;
    for (int i = 0; i < pictures; ++i) {
        QVERIFY(ch.hand(i % 2 ? QColor(Qt::yellow) : QColor(Qt::cyan)));
        QTest::qWait(2);
    }
    const qint64 elapsed = t.elapsed();
    QVERIFY(ch.hand(Qt::blue));
    const int drawn = ch.window->framesShown() - before;
    QVERIFY2(drawn <= elapsed / PreviewWindow::FrameIntervalMs + 1,
             qPrintable(QStringLiteral("%1 pictures drawn in %2 ms").arg(drawn).arg(elapsed)));
    // The last one comes when its interval is over, though no picture follows it.
    QTRY_VERIFY(shows(*ch.window, Qt::blue));
}

void TstPreviewWindow::aHiddenPreviewTakesNothingAndShowsTheNewestWhenShown()
{
    Channel ch;
    QVERIFY(QTest::qWaitForWindowExposed(ch.window.get()));
    QVERIFY(ch.hand(Qt::red));
    QTRY_VERIFY(shows(*ch.window, Qt::red));
    ch.window->hide();
    const int before = ch.window->framesShown();
    for (QColor c : {QColor(Qt::yellow), QColor(Qt::cyan), QColor(Qt::green)}) {
        QVERIFY(ch.hand(c));
        QTest::qWait(PreviewWindow::FrameIntervalMs + 20);
    }
    QCOMPARE(ch.window->framesShown(), before);
    ch.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(ch.window.get()));
    QTRY_VERIFY(shows(*ch.window, Qt::green));
    QCOMPARE(ch.window->framesShown(), before + 1);
}

QTEST_MAIN(TstPreviewWindow)
#include "tst_previewwindow.moc"
