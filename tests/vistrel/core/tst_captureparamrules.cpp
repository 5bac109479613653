// What the capture-parameter dialog accepts, the capture-mode mapping, the preview cells and the
// scaling of the overlays.
#include "vistrel/core/captureparamrules.h"
#include "vistrel/core/channelrecord.h"
#include "vistrel/core/previewgeometry.h"

#include <QtTest>
#include <climits>

using namespace CaptureParamRules;

// Tests for the capture-parameter checks, the capture-mode item mapping, preview cell layout,
// window placement, overlay scaling, date-time look copying and picture values on a channel
// record.
class TstCaptureParamRules : public QObject {
    Q_OBJECT
private slots:
    void limits_data();
    void limits();
    void captureModeItems_data();
    void captureModeItems();
    void fileSwitchAndMotion();
    void previewCells_data();
    void previewCells();
    void overlayScalesWithThePreview();
    void keepOnScreen_data();
    void keepOnScreen();
    void dateTimeLookReachesOtherChannels();
    void pictureValuesByKind();
};

// Each row gives a field, the raw text typed into it, whether parse accepts it and the message it
// must set; most rows test a bound and the value one past it.
void TstCaptureParamRules::limits_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("message");
    const QString width = QStringLiteral("请输入一个介于 4 和 422 之间的整数。");
    const QString integer = QStringLiteral("请输入一个整数。");
    QTest::newRow("width 422") << int(Width) << "422" << true << "";
    QTest::newRow("width 423") << int(Width) << "423" << false << width;
    // Padding spaces are accepted, so parse trims before converting; limits compares against
    // text.trimmed().toInt() for the same reason.
    QTest::newRow("width 4") << int(Width) << " 4 " << true << "";
    QTest::newRow("width 3") << int(Width) << "3" << false << width;
    // A number too big for an int still gets the range message, not the plain "integer" message
    // that text and empty input get.
    QTest::newRow("width huge") << int(Width) << "99999999999" << false << width;
    QTest::newRow("width text") << int(Width) << "abc" << false << integer;
    QTest::newRow("width empty") << int(Width) << "" << false << integer;
    QTest::newRow("height 316") << int(Height) << "316" << true << "";
    QTest::newRow("height 317") << int(Height) << "317" << false << QStringLiteral("请输入一个介于 4 和 316 之间的整数。");
    QTest::newRow("frame rate 0 (own rate)") << int(FrameRate) << "0" << true << "";
    QTest::newRow("frame rate 31") << int(FrameRate) << "31" << false << QStringLiteral("请输入一个介于 0 和 30 之间的整数。");
    QTest::newRow("frame rate -1") << int(FrameRate) << "-1" << false << QStringLiteral("请输入一个介于 0 和 30 之间的整数。");
    QTest::newRow("bit rate 10000000") << int(BitRate) << "10000000" << true << "";
    QTest::newRow("bit rate 10000001") << int(BitRate) << "10000001" << false << QStringLiteral("请输入一个介于 0 和 10000000 之间的整数。");
    QTest::newRow("xvid 31") << int(XvidQuality) << "31" << true << "";
    QTest::newRow("xvid 32") << int(XvidQuality) << "32" << false << QStringLiteral("请输入一个介于 0 和 31 之间的整数。");
    const QString fileSwitch = QStringLiteral("请输入一个介于 0 和 2147483 之间的整数。");
    QTest::newRow("switch 0 (off)") << int(FileSwitch) << "0" << true << "";
    QTest::newRow("switch -5") << int(FileSwitch) << "-5" << false << fileSwitch;
    // A decimal is not an integer, so it gets the integer message rather than the range message,
    // even though 1.5 lies inside 0..2147483.
    QTest::newRow("switch 1.5") << int(FileSwitch) << "1.5" << false << integer;
    // 2147483 is the largest count of seconds whose milliseconds fit a signed 32-bit int: 2147483
    // × 1000 = 2147483000 ≤ 2147483647, while 2147484 × 1000 = 2147484000 does not.
    QTest::newRow("switch 2147483 (a timer holds its milliseconds)") << int(FileSwitch) << "2147483" << true << "";
    QTest::newRow("switch 2147484 (its milliseconds overflow)") << int(FileSwitch) << "2147484" << false << fileSwitch;
    QTest::newRow("switch beyond int") << int(FileSwitch) << "3000000000" << false << fileSwitch;
    QTest::newRow("key frames 250") << int(KeyFrame) << "250" << true << "";
}

void TstCaptureParamRules::limits()
{
    QFETCH(int, field);
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    QFETCH(QString, message);
    // The sentinel -12345 proves that a rejected text leaves the output value untouched; on
    // acceptance the message must stay empty.
    int value = -12345;
    QString got;
    QCOMPARE(parse(Field(field), text, &value, &got), accepted);
    QCOMPARE(got, message);
    if (accepted)
        QCOMPARE(value, text.trimmed().toInt());
    else
        QCOMPARE(value, -12345);
}

// Items 0 to 3 map to modes of the same number, but item 4 maps to mode 6, so modes 4 and 5 have
// no item.
void TstCaptureParamRules::captureModeItems_data()
{
    QTest::addColumn<int>("item");
    QTest::addColumn<int>("mode");
    QTest::newRow("off") << 0 << 0;
    QTest::newRow("raw") << 1 << 1;
    QTest::newRow("MPEG4") << 2 << 2;
    QTest::newRow("XVID") << 3 << 3;
    QTest::newRow("WMV9") << 4 << 6;
}

void TstCaptureParamRules::captureModeItems()
{
    QFETCH(int, item);
    QFETCH(int, mode);
    // Checking both directions shows the mapping is one-to-one over these five pairs.
    QCOMPARE(captureModeOfItem(item), mode);
    QCOMPARE(itemOfCaptureMode(mode), item);
    QCOMPARE(CaptureParamRules::captureModeItems().size(), 5);
}

void TstCaptureParamRules::fileSwitchAndMotion()
{
    // Only a positive setting turns file switching on; zero and negatives leave it off.
    QVERIFY(fileSwitchOn(1));
    QVERIFY(!fileSwitchOn(0));
    QVERIFY(!fileSwitchOn(-600));
    QCOMPARE(fileSwitchMilliseconds(600), 600000);
    QCOMPARE(fileSwitchMilliseconds(2147483), 2147483000);
    // From 2147484 upward, INT_MAX included, the milliseconds are clamped to 2147483000 instead of
    // wrapping.
    QCOMPARE(fileSwitchMilliseconds(2147484), 2147483000); // no overflow
    QCOMPARE(fileSwitchMilliseconds(INT_MAX), 2147483000);
    QCOMPARE(itemOfCaptureMode(5), -1);
    // 320x240 gives 20 by 15 blocks, i.e. 16-pixel squares; a width of 15 rounds down to no
    // columns, so the count is 0.
    QCOMPARE(motionBlocks(QSize(320, 240)), 20 * 15);
    QCOMPARE(motionBlocks(QSize(15, 240)), 0);
    QCOMPARE(cardStandard(0), 0);
    QCOMPARE(cardStandard(1), 1);
    QCOMPARE(cardStandard(7), 2);
}

// Cells of a 300x600 preview: four cells stack as one column of 300x150, while 24 cells use a 5 by
// 5 grid of 60x120, so index 6 is row 1, column 1 at x 61, y 120.
void TstCaptureParamRules::previewCells_data()
{
    QTest::addColumn<int>("i");
    QTest::addColumn<int>("n");
    QTest::addColumn<QRect>("cell");
    const QSize f(300, 600);
    QTest::newRow("one") << 0 << 1 << QRect(0, 0, 300, 600);
    QTest::newRow("4: first") << 0 << 4 << QRect(0, 0, 300, 150);
    QTest::newRow("4: last") << 3 << 4 << QRect(0, 450, 300, 150);
    // Cells after the first column start one pixel past the multiple of their width: 9 cells put
    // the centre at x 101, 16 cells put the last at x 226 rather than 225.
    QTest::newRow("9: centre") << 4 << 9 << QRect(101, 200, 101, 200);
    QTest::newRow("16: last") << 15 << 16 << QRect(226, 450, 75, 150);
    QTest::newRow("24: 7th") << 6 << 24 << QRect(61, 120, 60, 120);
}

void TstCaptureParamRules::previewCells()
{
    QFETCH(int, i);
    QFETCH(int, n);
    QFETCH(QRect, cell);
    QCOMPARE(PreviewGeometry::cell(i, n, QSize(300, 600)), cell);
}

void TstCaptureParamRules::keepOnScreen_data()
{
    QTest::addColumn<QPoint>("wanted");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QPoint>("placed");
    const QRect s1366(0, 0, 1366, 768);
    // The compact dialog at the right edge, widened by the panel: it grows to the left.
    QTest::newRow("1366: widened at the right edge") << QPoint(1122, 20) << QSize(480, 731) << s1366 << QPoint(886, 20);
    QTest::newRow("1366: room on the right") << QPoint(300, 20) << QSize(480, 731) << s1366 << QPoint(300, 20);
    // 886 + 480 = 1366 and 37 + 731 = 768: the window fills the screen to the pixel and is left
    // where it is.
    QTest::newRow("1366: exactly at the edge") << QPoint(886, 37) << QSize(480, 731) << s1366 << QPoint(886, 37);
    QTest::newRow("1366: one pixel over") << QPoint(887, 38) << QSize(480, 731) << s1366 << QPoint(886, 37);
    QTest::newRow("dragged off the top-left") << QPoint(-50, -9) << QSize(480, 731) << s1366 << QPoint(0, 0);
    QTest::newRow("panel at the top (window manager)") << QPoint(1122, 20) << QSize(480, 700) << QRect(0, 28, 1366, 740)
                                                       << QPoint(886, 28);
    // The window is 731 high but only 728 are available, so it cannot fit and keeps to the
    // available top, y 0.
    QTest::newRow("panel at the bottom") << QPoint(886, 20) << QSize(480, 731) << QRect(0, 0, 1366, 728) << QPoint(886, 0);
    QTest::newRow("1920x1080") << QPoint(1676, 20) << QSize(560, 1043) << QRect(0, 0, 1920, 1080) << QPoint(1360, 20);
    // The available area starts at x 1920, so the right edge is 1920 + 1366 = 3286 and the window
    // goes to 3286 − 480 = 2806.
    QTest::newRow("second screen on the right") << QPoint(3100, 20) << QSize(480, 731) << QRect(1920, 0, 1366, 768)
                                                << QPoint(2806, 20);
    // Too large in both directions: placed at the available top-left.
    QTest::newRow("larger than the screen") << QPoint(100, 100) << QSize(1500, 900) << s1366 << QPoint(0, 0);
}

void TstCaptureParamRules::keepOnScreen()
{
    QFETCH(QPoint, wanted);
    QFETCH(QSize, size);
    QFETCH(QRect, available);
    QFETCH(QPoint, placed);
    const QPoint p = PreviewGeometry::keepOnScreen(wanted, size, available);
    QCOMPARE(p, placed);
    // Containment is only checked when the window fits; an oversized window cannot lie inside the
    // available area.
    if (size.width() <= available.width() && size.height() <= available.height())
        QVERIFY(available.contains(QRect(p, size)));
}

void TstCaptureParamRules::overlayScalesWithThePreview()
{
    OsdStyle s = OsdStyle::textDefault(); // height 12, width 6, spacing 4
    s.x = 32;
    s.y = 24;
    // The style's size and position are scaled by preview size over source size: equal sizes keep
    // them, 640x480 over 320x240 doubles every one.
    const auto small = PreviewGeometry::overlayFont(s, QSize(320, 240), QSize(320, 240));
    QCOMPARE(small.height, 12);
    QCOMPARE(small.width, 6);
    QCOMPARE(small.spacing, 4);
    QCOMPARE(small.pos, QPoint(32, 24));
    const auto big = PreviewGeometry::overlayFont(s, QSize(320, 240), QSize(640, 480));
    QCOMPARE(big.height, 2 * small.height);
    QCOMPARE(big.width, 2 * small.width);
    QCOMPARE(big.spacing, 2 * small.spacing);
    QCOMPARE(big.pos, 2 * small.pos);
    // Two-digit year, zero-padded fields, a space between date and time.
    QCOMPARE(PreviewGeometry::dateTimeText(QDateTime(QDate(2026, 3, 1), QTime(8, 9, 10))),
             QStringLiteral("26-03-01 08:09:10"));
}

void TstCaptureParamRules::dateTimeLookReachesOtherChannels()
{
    OsdStyle from = OsdStyle::dateTimeDefault();
    from.setFace(QStringLiteral("DejaVu Sans"));
    from.charHeight = 20;
    from.textColor = 0x0000FF;
    from.enabled = 1;
    from.x = 99;
    from.setText(QStringLiteral("A"));
    OsdStyle to = OsdStyle::dateTimeDefault();
    to.y = 7;
    // Only the look is copied: face, character height and text colour; the target's own enabled
    // flag, position and text remain.
    PreviewGeometry::copyDateTimeLook(from, to);
    QCOMPARE(to.face(), QStringLiteral("DejaVu Sans"));
    QCOMPARE(to.charHeight, 20);
    QCOMPARE(to.textColor, 0x0000FFu);
    // Not its switch, text or place.
    QCOMPARE(to.enabled, 0);
    QCOMPARE(to.x, 0);
    QCOMPARE(to.y, 7);
    QCOMPARE(to.textString(), QStringLiteral("NEW_DATE_TIME"));
}

void TstCaptureParamRules::pictureValuesByKind()
{
    ChannelRecord r;
    // Kind indexes 0 to 4 stand for brightness, contrast, saturation, hue and sharpness in that
    // order, for both the setter and the getter.
    for (int k = 0; k < 5; ++k)
        r.setPictureValue(k, 10 + k);
    QCOMPARE(r.brightness, 10);
    QCOMPARE(r.contrast, 11);
    QCOMPARE(r.saturation, 12);
    QCOMPARE(r.hue, 13);
    QCOMPARE(r.sharpness, 14);
    for (int k = 0; k < 5; ++k)
        QCOMPARE(r.pictureValue(k), 10 + k);
}

QTEST_GUILESS_MAIN(TstCaptureParamRules)
#include "tst_captureparamrules.moc"
