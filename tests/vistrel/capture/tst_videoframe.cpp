// Pictures in their captured form: converted once, straight to the encoder's 4:2:0 (overlays
// drawn there), and to RGB only at the size a preview asks for.
#include "avprobe.h"
#include "vistrel/capture/framemailbox.h"
#include "vistrel/capture/osdpainter.h"
#include "vistrel/capture/videoencoder.h"
#include "vistrel/capture/videoframe.h"

#include <QtTest>

extern "C" {
#include <libavcodec/codec_id.h>
}

namespace {
// Four quadrants: red, green, blue, grey.
const QRgb kQuadrants[4] = {qRgb(200, 40, 40), qRgb(40, 200, 40), qRgb(40, 40, 200), qRgb(128, 128, 128)};

QImage quadrants(QSize size)
{
    // The quadrant index is row * 2 + column, each half picked by integer division. At 352×288,
    // pixel (200, 100) gives 0 * 2 + 1, which is green.
    QImage img(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            img.setPixel(x, y, kQuadrants[(y * 2 / size.height()) * 2 + x * 2 / size.width()]);
    return img;
}

// Each quadrant's centre within `tolerance` of its colour.
QString quadrantError(const QImage& img, int tolerance)
{
    for (int q = 0; q < 4; ++q) {
        // q % 2 picks the column half and q / 2 the row half. At 176×144, q 3 lands on (44 + 88,
        // 36 + 72) = (132, 108).
        const QPoint centre(img.width() / 4 + (q % 2) * img.width() / 2, img.height() / 4 + (q / 2) * img.height() / 2);
        const QRgb got = img.pixel(centre), want = kQuadrants[q];
        if (qAbs(qRed(got) - qRed(want)) > tolerance || qAbs(qGreen(got) - qGreen(want)) > tolerance
            || qAbs(qBlue(got) - qBlue(want)) > tolerance)
            return QStringLiteral("quadrant %1: got %2, want %3").arg(q).arg(got, 8, 16).arg(want, 8, 16);
    }
    return {};
}

// Encodes a single frame at 25 frames a second, applying the overlay if one is given, then decodes
// the packets and returns the first picture. Any failure returns a null image, which the callers'
// size checks then reject.
QImage compressedAndDecoded(const VideoFrame& frame, QSize captureSize, const VideoEncoder::OverlayFn& overlay = {})
{
    CaptureParams p;
    p.size = captureSize;
    p.captureMode = 2;
    // Image quality is only part of what is checked here, so colours must survive compression
    // within a tolerance.
    p.xvidQuality = 2; // best quality: colours survive
    VideoEncoder enc;
    if (!enc.open(VideoEncoder::settingsFor(p, 25)))
        return {};
    std::vector<EncodedFrame> out;
    if (!enc.encode(frame, 0, out, overlay))
        return {};
    // Collects packets the encoder still holds after the single encode, so that out is not left
    // without the picture.
    enc.flush(out);
    QList<QByteArray> bytes;
    for (const EncodedFrame& f : out)
        bytes << f.data;
    // value(0) gives a null image when nothing was decoded.
    return AvProbe::decodeMpeg4Pictures(bytes).value(0);
}
}

class TstVideoFrame : public QObject {
    Q_OBJECT
private slots:
    void formsCompressAsThePicture_data();
    void formsCompressAsThePicture();
    void bytesAsACameraSendsThem_data();
    void bytesAsACameraSendsThem();
    void shortBytesMakeNoFrame();
    void overlayIsDrawnIntoTheCompressedPicture();
    void previewTakesRgbAtItsSize();
};

void TstVideoFrame::formsCompressAsThePicture_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QSize>("captureSize");
    QTest::newRow("RGB32") << int(VideoFrame::Rgb32) << QSize(176, 144);
    QTest::newRow("YUYV") << int(VideoFrame::Yuyv) << QSize(176, 144);
    QTest::newRow("UYVY") << int(VideoFrame::Uyvy) << QSize(176, 144);
    QTest::newRow("I420") << int(VideoFrame::I420) << QSize(176, 144);
    // A capture size of 320×240 differs from the 352×288 frame, so the encoder has to scale on the
    // way to 4:2:0.
    QTest::newRow("YUYV, scaled on the way") << int(VideoFrame::Yuyv) << QSize(320, 240);
}

void TstVideoFrame::formsCompressAsThePicture()
{
    QFETCH(int, format);
    QFETCH(QSize, captureSize);
    // The quadrant picture is converted once into the row's format. The frame keeps its 352×288
    // size whatever capture size is used later.
    const VideoFrame frame = VideoFrame(quadrants(QSize(352, 288))).converted(VideoFrame::Format(format));
    QCOMPARE(int(frame.format()), format);
    QCOMPARE(frame.size(), QSize(352, 288));
    // RGB made from the captured form (snapshots, previews).
    const QString direct = quadrantError(frame.toImage(), 6);
    QVERIFY2(direct.isEmpty(), qPrintable(direct));
    const QImage decoded = compressedAndDecoded(frame, captureSize);
    QCOMPARE(decoded.size(), captureSize);
    // After compression and scaling, the tolerance doubles from the 6 allowed for direct
    // conversion to 12.
    const QString error = quadrantError(decoded, 12);
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

void TstVideoFrame::bytesAsACameraSendsThem_data()
{
    // 4 x 2 pictures: the left half white (Y 235), the right half red (Y 81, U 90, V 240).
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("format");
    // Eight bytes hold four pixels. The first pair has luma 235 and neutral chroma 128; the second
    // has luma 81, U 90 and V 240.
    const QByteArray yuyvRow("\xEB\x80\xEB\x80\x51\x5A\x51\xF0", 8);
    const QByteArray uyvyRow("\x80\xEB\x80\xEB\x5A\x51\xF0\x51", 8);
    QTest::newRow("YUYV") << yuyvRow + yuyvRow << int(VideoFrame::Yuyv);
    QTest::newRow("UYVY") << uyvyRow + uyvyRow << int(VideoFrame::Uyvy);
    // The 4×2 I420 layout is 8 luma bytes, then a 2×1 U plane and a 2×1 V plane, so 8 + 2 + 2 = 12
    // bytes. Neutral chroma goes on the left and red on the right.
    QTest::newRow("I420") << QByteArray("\xEB\xEB\x51\x51\xEB\xEB\x51\x51\x80\x5A\x80\xF0", 12) << int(VideoFrame::I420);
}

void TstVideoFrame::bytesAsACameraSendsThem()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, format);
    const VideoFrame frame = format == VideoFrame::I420 ? VideoFrame::i420(4, 2, bytes)
                                                        : VideoFrame::packed(VideoFrame::Format(format), 4, 2, 8, bytes);
    const QImage rgb = frame.toImage();
    QCOMPARE(rgb.size(), QSize(4, 2));
    for (int y = 0; y < 2; ++y) {
        // Only the outer columns are checked, away from the boundary where white and red meet.
        const QRgb white = rgb.pixel(0, y), red = rgb.pixel(3, y);
        QVERIFY2(qRed(white) > 240 && qGreen(white) > 240 && qBlue(white) > 240, qPrintable(QString::number(white, 16)));
        QVERIFY2(qRed(red) > 220 && qGreen(red) < 40 && qBlue(red) < 40, qPrintable(QString::number(red, 16)));
    }
}

void TstVideoFrame::shortBytesMakeNoFrame()
{
    // Four YUYV pixels at 8 bytes per line over 2 rows need 16 bytes, so 15 is too few.
    QVERIFY(VideoFrame::packed(VideoFrame::Yuyv, 4, 2, 8, QByteArray(15, '\x80')).isNull());
    QVERIFY(!VideoFrame::packed(VideoFrame::Yuyv, 4, 2, 8, QByteArray(16, '\x80')).isNull());
    // Rows shorter than the picture's width.
    QVERIFY(VideoFrame::packed(VideoFrame::Uyvy, 4, 2, 6, QByteArray(64, '\x80')).isNull());
    // I420 at 4×4 needs 16 luma bytes plus 4 U and 4 V, which is 24 in all.
    QVERIFY(VideoFrame::i420(4, 4, QByteArray(23, '\x80')).isNull());
    QVERIFY(!VideoFrame::i420(4, 4, QByteArray(24, '\x80')).isNull());
    // packed must refuse I420, which is a planar format.
    QVERIFY(VideoFrame::packed(VideoFrame::I420, 4, 2, 8, QByteArray(16, '\x80')).isNull());
}

void TstVideoFrame::overlayIsDrawnIntoTheCompressedPicture()
{
    QImage black(352, 288, QImage::Format_RGB32);
    black.fill(Qt::black);
    // The source is black, so bright decoded pixels can only come from the overlay or from
    // compression around it.
    const VideoFrame frame = VideoFrame(black).converted(VideoFrame::Yuyv);
    OsdStyle style = OsdStyle::textDefault();
    style.charHeight = 24;
    style.charWidth = 12;
    style.textColor = OsdStyle::fromColor(QColor(255, 255, 0));
    style.x = 40;
    style.y = 100;
    const QSize capture(176, 144);
    const QString text = QStringLiteral("8888 8888");
    const QImage decoded = compressedAndDecoded(frame, capture, [&](const OsdPainter::YuvPlanes& planes) {
        // The burn works on the encoder's YUV planes before compression and is positioned for the
        // 176×144 capture size.
        OsdPainter::burn(planes, style, text, capture);
    });
    QCOMPARE(decoded.size(), capture);
    // The same overlay drawn the RGB way marks where the text is.
    QImage rgb(capture, QImage::Format_RGB32);
    rgb.fill(Qt::black);
    // The same style and text burned into RGB serve as the reference: their non-black pixels give
    // the box, and pixels with red and green above 200 count as text.
    OsdPainter::burn(rgb, style, text, capture);
    QRect drawnBox;
    for (int y = 0; y < capture.height(); ++y)
        for (int x = 0; x < capture.width(); ++x)
            if (qGray(rgb.pixel(x, y)) > 0)
                drawnBox |= QRect(x, y, 1, 1);
    QVERIFY(!drawnBox.isEmpty());
    int inText = 0, yellowInText = 0, brightElsewhere = 0;
    for (int y = 0; y < capture.height(); ++y)
        for (int x = 0; x < capture.width(); ++x) {
            const QRgb drawn = rgb.pixel(x, y), got = decoded.pixel(x, y);
            const bool text = qRed(drawn) > 200 && qGreen(drawn) > 200;
            // Pixels within 4 of the drawn box are excused from the check that the rest stays
            // dark.
            const bool near = drawnBox.adjusted(-4, -4, 4, 4).contains(x, y); // compression rings a little
            if (text) {
                ++inText;
                // A pixel counts as yellow when red and green are both above 120 and blue stays
                // below red.
                if (qRed(got) > 120 && qGreen(got) > 120 && qBlue(got) < qRed(got))
                    ++yellowInText;
            } else if (!near && qGray(got) > 60) {
                ++brightElsewhere;
            }
        }
    QVERIFY(inText > 50);
    // At least 70% of the text pixels must read yellow: with 60 text pixels, 42 are needed, since
    // 42 * 10 >= 60 * 7.
    QVERIFY2(yellowInText * 10 >= inText * 7, qPrintable(QStringLiteral("%1 of %2").arg(yellowInText).arg(inText)));
    QCOMPARE(brightElsewhere, 0);
}

void TstVideoFrame::previewTakesRgbAtItsSize()
{
    FrameMailbox box;
    // The 704×576 frame is four times the preview size in each direction, so take has to scale it
    // while converting to RGB32.
    const VideoFrame frame = VideoFrame(quadrants(QSize(704, 576))).converted(VideoFrame::Yuyv);
    box.put(frame);
    QImage shown;
    QVERIFY(box.take(shown, QSize(176, 144)));
    QCOMPARE(shown.size(), QSize(176, 144));
    QCOMPARE(shown.format(), QImage::Format_RGB32);
    const QString error = quadrantError(shown, 8);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY(!box.take(shown)); // taken once
    box.put(frame);
    QVERIFY(box.take(shown));
    // Without a size, take returns the picture at the frame's own size.
    QCOMPARE(shown.size(), QSize(704, 576));
}

QTEST_MAIN(TstVideoFrame)
#include "tst_videoframe.moc"
