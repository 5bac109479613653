// Pictures from Video4Linux2 capture buffers: packed 4:2:2 with padded rows, MJPEG as cameras
// send it, and a real device where the machine has one.
#include "vistrel/capture/jpegcodec.h"
#include "vistrel/capture/v4l2convert.h"
#include "vistrel/capture/v4l2source.h"

#include <QDir>
#include <QtTest>
#include <linux/videodev2.h>

namespace {
struct Yuv {
    int y, u, v;
};

// A packed 4:2:2 buffer: pixel pairs (x, x+1) share u and v; every row takes `stride` bytes,
// the padding behind it filled with 0xEE.
QByteArray packed(unsigned fourcc, int width, int height, int stride, const std::function<Yuv(int x, int y)>& at)
{
    // The buffer starts as all 0xEE, so the bytes between each row's pixels and the stride stay as
    // padding that a converter must skip rather than show.
    QByteArray buf(stride * height, char(0xEE));
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<unsigned char*>(buf.data()) + y * stride;
        // Each step writes 4 bytes for two pixels. With an odd width the last pair has no second
        // pixel, so b falls back to a and the pair still takes 4 bytes: width 7 gives 4 pairs, 16
        // bytes.
        for (int x = 0; x < width; x += 2, row += 4) {
            const Yuv a = at(x, y), b = x + 1 < width ? at(x + 1, y) : a;
            // YUYV is laid out Y0 U Y1 V, and every other fourcc gets UYVY order, U Y0 V Y1.
            // Chroma is always taken from the even pixel of the pair.
            if (fourcc == V4L2_PIX_FMT_YUYV) {
                row[0] = uchar(a.y), row[1] = uchar(a.u), row[2] = uchar(b.y), row[3] = uchar(a.v);
            } else {
                row[0] = uchar(a.u), row[1] = uchar(a.y), row[2] = uchar(a.v), row[3] = uchar(b.y);
            }
        }
    }
    return buf;
}

// Removes the Huffman tables (DHT segments) from a JPEG, as MJPEG cameras leave them out.
QByteArray withoutHuffmanTables(const QByteArray& jpeg)
{
    // Keeps the 2-byte start-of-image marker, then walks the segments. Each is 0xFF, a marker
    // byte, and a big-endian length that counts itself but not the two marker bytes, hence 2 +
    // length.
    QByteArray out = jpeg.left(2);
    int i = 2;
    // The walk also stops at a byte that is not 0xFF or when fewer than 4 bytes remain; whatever
    // follows i is then kept unchanged.
    while (i + 4 <= jpeg.size() && uchar(jpeg[i]) == 0xFF) {
        const uchar marker = uchar(jpeg[i + 1]);
        const int length = (uchar(jpeg[i + 2]) << 8) | uchar(jpeg[i + 3]);
        if (marker == 0xDA)
            break; // start of scan: the rest is picture data
        if (marker != 0xC4)
            out += jpeg.mid(i, 2 + length);
        i += 2 + length;
    }
    return out + jpeg.mid(i);
}

QImage call(unsigned fourcc, int w, int h, int bpl, const QByteArray& b)
{
    // toImage receives the reported bytes per line, not the stride the test computed, so it must
    // work out the same row length itself.
    return V4l2Convert::toImage(fourcc, w, h, bpl, reinterpret_cast<const unsigned char*>(b.constData()), size_t(b.size()));
}
}

class TstV4l2Convert : public QObject {
    Q_OBJECT
private slots:
    void packedFormats_data();
    void packedFormats();
    void shortBufferGivesNoPicture();
    void mjpegWithAndWithoutHuffmanTables();
    void realDevice();
};

void TstV4l2Convert::packedFormats_data()
{
    QTest::addColumn<unsigned>("fourcc");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("bytesPerLine");
    QTest::newRow("YUYV, rows back to back") << unsigned(V4L2_PIX_FMT_YUYV) << 8 << 16;
    QTest::newRow("YUYV, padded rows") << unsigned(V4L2_PIX_FMT_YUYV) << 8 << 32;
    // With 0 the row length comes from V4l2Convert::rowBytes alone. The check below still demands
    // at least 4 bytes per pixel pair.
    QTest::newRow("YUYV, driver reports no row length") << unsigned(V4L2_PIX_FMT_YUYV) << 8 << 0;
    QTest::newRow("UYVY, padded rows") << unsigned(V4L2_PIX_FMT_UYVY) << 8 << 24;
    // Width 7 needs 16 bytes of pixels per row, so 20 leaves 4 bytes of padding.
    QTest::newRow("YUYV, odd width") << unsigned(V4L2_PIX_FMT_YUYV) << 7 << 20;
}

void TstV4l2Convert::packedFormats()
{
    QFETCH(unsigned, fourcc);
    QFETCH(int, width);
    QFETCH(int, bytesPerLine);
    const int height = 4;
    // Row 0 black, row 1 white, row 2 pure red, row 3 pure blue (studio-range BT.601 values);
    // luma steps across each row so that the pixels of a pair differ.
    auto at = [](int x, int y) -> Yuv {
        switch (y) {
        case 0: return {16, 128, 128};
        case 1: return {235, 128, 128};
        case 2: return {81 + (x & 1), 90, 240};
        default: return {41 + (x & 1), 240, 110};
        }
    };
    const int stride = V4l2Convert::rowBytes(fourcc, width, bytesPerLine);
    // (width + 1) / 2 * 4 rounds an odd width up to a whole pair: width 7 gives 16 and width 8
    // gives 16.
    QVERIFY(stride >= (width + 1) / 2 * 4);
    const QImage img = call(fourcc, width, height, bytesPerLine, packed(fourcc, width, height, stride, at));
    QCOMPARE(img.size(), QSize(width, height));
    for (int x = 0; x < width; ++x) {
        auto near = [](QRgb c, int r, int g, int b) {
            // Each channel may be off by 3 to allow for rounding in the YUV to RGB conversion.
            return qAbs(qRed(c) - r) <= 3 && qAbs(qGreen(c) - g) <= 3 && qAbs(qBlue(c) - b) <= 3;
        };
        QVERIFY2(near(img.pixel(x, 0), 0, 0, 0), qPrintable(QString::number(x)));
        QVERIFY2(near(img.pixel(x, 1), 255, 255, 255), qPrintable(QString::number(x)));
        QVERIFY2(near(img.pixel(x, 2), 255, 0, 0), qPrintable(QStringLiteral("red at %1: %2").arg(x).arg(img.pixel(x, 2), 0, 16)));
        QVERIFY2(near(img.pixel(x, 3), 0, 0, 255), qPrintable(QStringLiteral("blue at %1: %2").arg(x).arg(img.pixel(x, 3), 0, 16)));
    }
}

void TstV4l2Convert::shortBufferGivesNoPicture()
{
    const int stride = 32;
    // At width 8 each row's pixels take 16 of its 32 bytes, and the rest is 0xEE padding.
    const QByteArray full = packed(V4L2_PIX_FMT_YUYV, 8, 4, stride, [](int, int) { return Yuv{100, 128, 128}; });
    // The last row needs only its pixels, not its padding.
    QVERIFY(!call(V4L2_PIX_FMT_YUYV, 8, 4, stride, full.left(3 * stride + 16)).isNull());
    // 111 bytes leaves the fourth row one byte short of its pixels, so no picture may be made.
    QVERIFY(call(V4L2_PIX_FMT_YUYV, 8, 4, stride, full.left(3 * stride + 15)).isNull());
    // The test expects RGB24 to give no picture even from a complete buffer.
    QVERIFY(call(V4L2_PIX_FMT_RGB24, 8, 4, stride, full).isNull());
}

void TstV4l2Convert::mjpegWithAndWithoutHuffmanTables()
{
    // Left half black and right half near-white: the checks at x 8 and x 56 sit well away from the
    // edge at x 32.
    QImage src(64, 48, QImage::Format_RGB32);
    src.fill(Qt::black);
    for (int y = 0; y < 48; ++y)
        for (int x = 32; x < 64; ++x)
            src.setPixel(x, y, qRgb(250, 250, 250));
    const QByteArray jpeg = JpegCodec::encode(src, 90);
    const QByteArray mjpeg = withoutHuffmanTables(jpeg);
    QVERIFY(mjpeg.size() < jpeg.size());
    QVERIFY(!mjpeg.contains("\xFF\xC4"));
    // The stripped stream must decode exactly like the complete one, so decoding has to succeed
    // without any DHT segment.
    for (const QByteArray& b : {jpeg, mjpeg}) {
        const QImage img = call(V4L2_PIX_FMT_MJPEG, 64, 48, 0, b);
        QCOMPARE(img.size(), QSize(64, 48));
        QVERIFY(qGray(img.pixel(8, 24)) < 20);
        QVERIFY(qGray(img.pixel(56, 24)) > 230);
    }
    // A JPEG cut in half must give a null picture rather than a partly drawn one.
    QVERIFY(call(V4L2_PIX_FMT_MJPEG, 64, 48, 0, jpeg.left(jpeg.size() / 2)).isNull());
}

void TstV4l2Convert::realDevice()
{
    // QDir::System is needed because device nodes are not regular files, and entryList would
    // otherwise leave them out.
    const QStringList devices = QDir(QStringLiteral("/dev")).entryList({QStringLiteral("video*")}, QDir::System);
    if (devices.isEmpty())
        QSKIP("this machine has no /dev/video* device");
    for (const QString& name : devices) {
        V4l2Source source(QStringLiteral("/dev/") + name);
        QImage frame;
        bool got = false;
        // Up to 50 attempts, each passing 100 to nextFrame, stopping at the first picture.
        for (int i = 0; i < 50 && !got; ++i)
            got = source.nextFrame(frame, 100);
        if (!source.deviceOpen())
            continue; // not a capture device (a metadata or output node)
        QVERIFY2(got, qPrintable(name + QStringLiteral(" opened but gave no picture")));
        QCOMPARE(frame.size(), source.standardSize());
        QVERIFY(source.frameRate() > 0);
        // The first device that stays open decides the test, and the rest are not tried.
        return;
    }
    QSKIP("no /dev/video* device here is a capture device this program can use");
}

QTEST_GUILESS_MAIN(TstV4l2Convert)
#include "tst_v4l2convert.moc"
