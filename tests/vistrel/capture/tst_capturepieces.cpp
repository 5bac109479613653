// The small pieces under the capture card: the overlay style block, the frame mailbox, JPEG
// files that only ever appear complete, the synthetic camera's pictures.
#include "vistrel/capture/framemailbox.h"
#include "vistrel/capture/jpegcodec.h"
#include "vistrel/capture/osdstyle.h"
#include "vistrel/capture/syntheticsource.h"

#include <QDir>
#include <QtEndian>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <thread>

namespace {
qint32 int32At(const QByteArray& b, int offset)
{
    return qFromLittleEndian<qint32>(b.constData() + offset);
}

class EventCounter : public QObject {
public:
    int count = 0;
    bool event(QEvent* e) override
    {
        if (e->type() == FrameMailbox::frameReadyEvent()) {
            ++count;
            return true;
        }
        return QObject::event(e);
    }
};

QImage filled(int grey)
{
    QImage img(64, 48, QImage::Format_RGB32);
    img.fill(QColor(grey, grey, grey));
    return img;
}
}

class TstCapturePieces : public QObject {
    Q_OBJECT
private slots:
    void styleBlockLayout_data();
    void styleBlockLayout();
    void styleTextsAreCutOnCharacters();
    void mailboxKeepsOnlyTheNewest();
    void jpegRoundTripAndTruncation();
    void jpegStraightFromCameraYuv_data();
    void jpegStraightFromCameraYuv();
    void jpegNeverSeenHalfWritten();
    void syntheticPicturesCarryNothingOfTheirPredecessors();
};

void TstCapturePieces::styleBlockLayout_data()
{
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("textValue");
    QTest::addColumn<int>("dateValue");
    QTest::newRow("character height") << 0 << 12 << 12;
    QTest::newRow("character width") << 4 << 6 << 6;
    QTest::newRow("font weight") << 8 << 30 << 30;
    QTest::newRow("character spacing") << 12 << 4 << 4;
    QTest::newRow("italic") << 16 << 0 << 0;
    QTest::newRow("transparent") << 28 << 1 << 1;
    QTest::newRow("background black") << 32 << 0 << 0;
    QTest::newRow("text white") << 36 << 0xFFFFFF << 0xFFFFFF;
    QTest::newRow("enabled") << 72 << 0 << 0;
    QTest::newRow("X") << 336 << 0 << 0;
    QTest::newRow("Y") << 340 << 20 << 0;
}

void TstCapturePieces::styleBlockLayout()
{
    QFETCH(int, offset);
    QFETCH(int, textValue);
    QFETCH(int, dateValue);
    const QByteArray text = OsdStyle::textDefault().toBytes();
    const QByteArray date = OsdStyle::dateTimeDefault().toBytes();
    QCOMPARE(text.size(), 344);
    QCOMPARE(int32At(text, offset), textValue);
    QCOMPARE(int32At(date, offset), dateValue);
    QCOMPARE(QByteArray(text.constData() + 76), QByteArray("NEW_DATE_TIME"));
    QCOMPARE(text.at(40), '\0'); // empty face name
}

void TstCapturePieces::styleTextsAreCutOnCharacters()
{
    OsdStyle s;
    // 200 Chinese characters are 400 GB18030 bytes: cut to 129 whole characters (258 bytes).
    s.setText(QString(200, QChar(0x79F0)));
    QCOMPARE(s.textString(), QString(129, QChar(0x79F0)));
    s.setFace(QStringLiteral("文泉驿微米黑 Micro Hei Extra Long"));
    QVERIFY(s.face().size() <= 31);
    QVERIFY(QStringLiteral("文泉驿微米黑 Micro Hei Extra Long").startsWith(s.face()));
    // A block read back from bytes is the same block; a short block keeps the defaults.
    s.x = 17;
    const OsdStyle back = OsdStyle::fromBytes(s.toBytes());
    QCOMPARE(back.textString(), s.textString());
    QCOMPARE(back.x, 17);
    QCOMPARE(OsdStyle::fromBytes(s.toBytes().left(8)).y, 0);
    QCOMPARE(OsdStyle::toColor(0x00FF8000), QColor(0, 0x80, 0xFF));
    QCOMPARE(OsdStyle::fromColor(QColor(1, 2, 3)), 0x00030201u);
}

void TstCapturePieces::mailboxKeepsOnlyTheNewest()
{
    FrameMailbox box;
    EventCounter target;
    box.setTarget(&target);
    for (int i = 0; i < 100; ++i)
        box.put(filled(i));
    QCoreApplication::sendPostedEvents(&target);
    QCOMPARE(target.count, 1); // one notice for a hundred pictures
    QImage got;
    QVERIFY(box.take(got));
    QCOMPARE(qGray(got.pixel(0, 0)), 99);
    QVERIFY(!box.take(got));
    box.put(filled(5));
    QCoreApplication::sendPostedEvents(&target);
    QCOMPARE(target.count, 2);
    // Without a target nothing is posted any more.
    box.setTarget(nullptr);
    box.take(got);
    box.put(filled(6));
    QCoreApplication::sendPostedEvents(&target);
    QCOMPARE(target.count, 2);
}

void TstCapturePieces::jpegRoundTripAndTruncation()
{
    QImage img(704, 576, QImage::Format_RGB32);
    img.fill(QColor(200, 40, 40));
    const QByteArray jpeg = JpegCodec::encode(img, 100);
    QVERIFY(jpeg.startsWith("\xFF\xD8"));
    QVERIFY(jpeg.endsWith("\xFF\xD9"));
    const QImage back = JpegCodec::decode(jpeg);
    QCOMPARE(back.size(), img.size());
    QVERIFY(qAbs(qRed(back.pixel(100, 100)) - 200) < 4);
    QVERIFY(JpegCodec::decode(jpeg.left(jpeg.size() / 2)).isNull());
    QVERIFY(JpegCodec::decode("not a picture").isNull());
}

void TstCapturePieces::jpegStraightFromCameraYuv_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QSize>("size");
    QTest::newRow("YUYV 704x576") << int(VideoFrame::Yuyv) << QSize(704, 576);
    QTest::newRow("UYVY 704x576") << int(VideoFrame::Uyvy) << QSize(704, 576);
    QTest::newRow("YUYV 38x22 (partial blocks)") << int(VideoFrame::Yuyv) << QSize(38, 22);
    QTest::newRow("UYVY 2x2") << int(VideoFrame::Uyvy) << QSize(2, 2);
}

void TstCapturePieces::jpegStraightFromCameraYuv()
{
    QFETCH(int, format);
    QFETCH(QSize, size);
    // Colours across, brightness down: a wrong range, swapped U and V or a shifted row shows.
    QImage img(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            img.setPixel(x, y, QColor::fromHsv(x * 300 / 704, 200, 60 + y * 180 / 576).rgb());
    const VideoFrame frame = VideoFrame(img).converted(VideoFrame::Format(format));
    const QImage picture = frame.toImage(); // what the frame shows
    const QImage back = JpegCodec::decode(JpegCodec::encode(frame, 100));
    QCOMPARE(back.size(), size);
    qint64 sum = 0;
    int worst = 0;
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            const QRgb a = picture.pixel(x, y), b = back.pixel(x, y);
            const int d = qMax(qAbs(qRed(a) - qRed(b)), qMax(qAbs(qGreen(a) - qGreen(b)), qAbs(qBlue(a) - qBlue(b))));
            sum += d;
            worst = qMax(worst, d);
        }
    QVERIFY2(sum < 4 * qint64(size.width()) * size.height() && worst < 40,
             qPrintable(QStringLiteral("mean difference %1, worst %2").arg(double(sum) / (size.width() * size.height())).arg(worst)));
    // Other forms go through RGB.
    QVERIFY(JpegCodec::encode(VideoFrame(img), 100).isEmpty());
    QVERIFY(JpegCodec::encode(frame.converted(VideoFrame::I420), 100).isEmpty());
    QVERIFY(JpegCodec::encode(VideoFrame(), 100).isEmpty());
    // A picture the compressor refuses (wider than a JPEG can be) gives nothing, and the next
    // one is compressed as before.
    QImage wide(70000, 2, QImage::Format_RGB32);
    wide.fill(Qt::gray);
    QVERIFY(JpegCodec::encode(wide, 90).isEmpty());
    QImage wideFrame(70000, 2, QImage::Format_RGB32);
    wideFrame.fill(Qt::gray);
    QVERIFY(JpegCodec::encode(VideoFrame(wideFrame).converted(VideoFrame::Yuyv), 90).isEmpty());
    QCOMPARE(JpegCodec::decode(JpegCodec::encode(frame, 100)).size(), size);
}

void TstCapturePieces::jpegNeverSeenHalfWritten()
{
    // A reader that looks at the folder all the time, as the weighing program's import does,
    // only ever finds complete pictures under the final names.
    QTemporaryDir dir;
    QImage img(704, 576, QImage::Format_RGB32);
    img.fill(Qt::darkGreen);
    const QByteArray jpeg = JpegCodec::encode(img, 100);
    std::atomic<bool> done{false};
    std::atomic<int> checked{0}, broken{0};
    std::thread reader([&] {
        while (!done) {
            const QStringList names = QDir(dir.path()).entryList({QStringLiteral("*.jpg")}, QDir::Files);
            for (const QString& n : names) {
                QFile f(dir.path() + '/' + n);
                if (!f.open(QIODevice::ReadOnly))
                    continue;
                ++checked;
                if (JpegCodec::decode(f.readAll()).isNull())
                    ++broken;
            }
        }
    });
    for (int i = 0; i < 60; ++i) {
        QString error;
        QVERIFY2(JpegCodec::writeFileAtomically(dir.path() + QStringLiteral("/pic_%1.jpg").arg(i % 5), jpeg, &error),
                 qPrintable(error));
    }
    done = true;
    reader.join();
    QVERIFY(checked > 0);
    QCOMPARE(int(broken), 0);
    // No temporary file is left behind.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 5);
    // A folder that does not exist is reported, not hidden.
    QString error;
    QVERIFY(!JpegCodec::writeFileAtomically(dir.path() + QStringLiteral("/none/x.jpg"), jpeg, &error));
    QVERIFY(error.contains(QStringLiteral("none/x.jpg")));
}

void TstCapturePieces::syntheticPicturesCarryNothingOfTheirPredecessors()
{
    // One source whose pictures are let go at once (its buffers are drawn on again) and one
    // whose pictures are all kept (each a fresh copy of its base): picture for picture the same,
    // above the clock (which may turn a second between the two).
    SyntheticSource reused(1), fresh(1);
    std::vector<VideoFrame> kept;
    for (int i = 0; i < 12; ++i) {
        VideoFrame a, b;
        QVERIFY(reused.nextVideoFrame(a, 1000));
        QVERIFY(fresh.nextVideoFrame(b, 1000));
        kept.push_back(b);
        const uint8_t* pa[4];
        const uint8_t* pb[4];
        int sa[4], sb[4];
        a.planes(pa, sa);
        b.planes(pb, sb);
        const int rows = a.size().height() - 60;
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(pa[0]), qsizetype(sa[0]) * rows),
                 QByteArray(reinterpret_cast<const char*>(pb[0]), qsizetype(sb[0]) * rows));
    }
}

QTEST_MAIN(TstCapturePieces)
#include "tst_capturepieces.moc"
