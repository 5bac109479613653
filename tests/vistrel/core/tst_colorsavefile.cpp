// ColorSaveFile.dat: fixed offsets, untouched gaps, short and missing files.
#include "vistrel/core/colorsavefile.h"

#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

namespace {
// Reads a little-endian 32-bit value at a byte offset; the caller must make sure offset + 4 is
// within the array.
qint32 at(const QByteArray& b, int offset)
{
    return qFromLittleEndian<qint32>(b.constData() + offset);
}

// Writes a little-endian 32-bit value in place; the array must already be long enough.
void put(QByteArray& b, int offset, qint32 v)
{
    qToLittleEndian<qint32>(v, b.data() + offset);
}

// 200 bytes: every value slot holds offset + 1000, every gap holds 0x5A5A5A5A.
QByteArray fullFile()
{
    // 25 eight-byte pairs: a value slot at each multiple of 8 and a gap after it.
    QByteArray b(200, '\0');
    for (int o = 0; o < 200; o += 8) {
        put(b, o, o + 1000);
        put(b, o + 4, 0x5A5A5A5A);
    }
    // The loop put 1000 in slot 0, the card type; it is set to 1 here so the card type is told
    // apart from channel values.
    put(b, 0, 1); // PCI-E
    return b;
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    // An unreadable file yields an empty array, so the size checks fail instead of the test
    // stopping.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& b)
{
    QFile f(path);
    // QVERIFY inside this void helper only leaves the helper, so a failed write shows up later as
    // a wrong read.
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(b);
}
}

class TstColorSaveFile : public QObject {
    Q_OBJECT
private slots:
    void readsAndWritesAtFixedOffsets();
    void shortFiles_data();
    void shortFiles();
    void missingFileReadsStandardValuesAndIsMadeAtFirstWrite();
    void negativeStandardReadsAsPal();
    void unopenableFileIsAnError();
    void stationFileHoldsTheStandardValues();
};

void TstColorSaveFile::readsAndWritesAtFixedOffsets()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ColorSaveFile.dat"));
    writeAll(path, fullFile());
    ColorSaveFile f;
    QVERIFY(f.open(path));
    QVERIFY(!f.wasMissing());
    QCOMPARE(f.readCardType(), 1);
    // Value k of channel c sits at 8 + 48c + 8k, in the order sharpness, saturation, hue,
    // contrast, brightness, video standard; for example channel 1 hue is at 8 + 48 + 16 = 72 and
    // reads 1072.
    for (int c = 0; c < 4; ++c) {
        const ColorValues v = f.readChannel(c);
        QCOMPARE(v.sharpness, 8 + 48 * c + 1000);
        QCOMPARE(v.saturation, 16 + 48 * c + 1000);
        QCOMPARE(v.hue, 24 + 48 * c + 1000);
        QCOMPARE(v.contrast, 32 + 48 * c + 1000);
        QCOMPARE(v.brightness, 40 + 48 * c + 1000);
        QCOMPARE(v.videoStandard, 48 + 48 * c + 1000);
    }
    ColorValues two{-8, -128, 127, 0, 255, 1};
    QVERIFY(f.writeChannel(2, two));
    QVERIFY(f.writeCardType(0));
    f.close();

    QByteArray expected = fullFile();
    put(expected, 0, 0);
    const int32_t values[6] = {-8, -128, 127, 0, 255, 1};
    for (int k = 0; k < 6; ++k)
        put(expected, 8 + 48 * 2 + 8 * k, values[k]);
    const QByteArray got = readAll(path);
    QCOMPARE(got.size(), 200);
    QCOMPARE(got, expected); // gaps and the other channels untouched
}

void TstColorSaveFile::shortFiles_data()
{
    QTest::addColumn<int>("size");
    // 4 holds the card type only; 42 ends inside channel 0 brightness (offset 40, needs 44); 104
    // ends after channel 1's last gap; 196 lacks only the final gap.
    QTest::newRow("empty") << 0;
    QTest::newRow("card type only") << 4;
    QTest::newRow("cut inside channel 0 brightness") << 42;
    QTest::newRow("channels 0 and 1") << 104;
    QTest::newRow("last gap missing") << 196;
}

void TstColorSaveFile::shortFiles()
{
    QFETCH(int, size);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ColorSaveFile.dat"));
    const QByteArray full = fullFile();
    writeAll(path, full.left(size));
    ColorSaveFile f;
    QVERIFY(f.open(path));
    // The card type is read only when its four bytes are all there, otherwise it reads 0.
    QCOMPARE(f.readCardType(), size >= 4 ? 1 : 0);
    const ColorValues standard;
    for (int c = 0; c < 4; ++c) {
        const ColorValues v = f.readChannel(c);
        const int32_t got[6] = {v.sharpness, v.saturation, v.hue, v.contrast, v.brightness, v.videoStandard};
        const int32_t def[6] = {standard.sharpness, standard.saturation, standard.hue,
                                standard.contrast, standard.brightness, standard.videoStandard};
        for (int k = 0; k < 6; ++k) {
            const int offset = ColorSaveFile::channelOffset(c, k);
            // A value comes from the file only when all four of its bytes are present; any slot
            // cut short reads as the default.
            QCOMPARE(got[k], offset + 4 <= size ? at(full, offset) : def[k]);
        }
    }
    // Writing everything back makes a full-size file; what the short file held stays.
    const int32_t type = f.readCardType();
    ColorValues values[4];
    for (int c = 0; c < 4; ++c)
        values[c] = f.readChannel(c);
    f.writeCardType(type);
    for (int c = 0; c < 4; ++c)
        f.writeChannel(c, values[c]);
    f.close();
    const QByteArray back = readAll(path);
    QCOMPARE(back.size(), 200);
    // (a value cut off by the end was read as its standard value and written so)
    QCOMPARE(back.left(size / 4 * 4), full.left(size / 4 * 4));
    // Channel 3 brightness, at 8 + 144 + 32 = 184.
    const int last = ColorSaveFile::channelOffset(3, 4);
    QCOMPARE(at(back, last), last + 4 <= size ? at(full, last) : standard.brightness);
}

// A missing file still opens; it reads card type 0 and the default values, and the file appears,
// at full size, only when it is closed after a write.
void TstColorSaveFile::missingFileReadsStandardValuesAndIsMadeAtFirstWrite()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ColorSaveFile.dat"));
    ColorSaveFile f;
    QVERIFY(f.open(path));
    QVERIFY(f.isOpen());
    QVERIFY(f.wasMissing());
    QCOMPARE(f.readCardType(), 0);
    const ColorValues v = f.readChannel(1);
    QCOMPARE(v.brightness, 128);
    QCOMPARE(v.contrast, 68);
    QCOMPARE(v.saturation, 64);
    QVERIFY(!QFile::exists(path)); // nothing written before the close
    QVERIFY(f.writeCardType(1));
    f.close();
    const QByteArray b = readAll(path);
    QCOMPARE(b.size(), 200);
    QCOMPARE(at(b, 0), 1);
    // Channels never written hold the standard values, not zeros.
    QCOMPARE(at(b, ColorSaveFile::channelOffset(3, 4)), 128);
    QCOMPARE(at(b, ColorSaveFile::channelOffset(3, 3)), 68);
}

void TstColorSaveFile::negativeStandardReadsAsPal()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ColorSaveFile.dat"));
    QByteArray b = fullFile();
    // A negative video standard, here -3, reads back as 0.
    put(b, ColorSaveFile::channelOffset(1, 5), -3);
    writeAll(path, b);
    ColorSaveFile f;
    QVERIFY(f.open(path));
    QCOMPARE(f.readChannel(1).videoStandard, 0);
}

void TstColorSaveFile::unopenableFileIsAnError()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ColorSaveFile.dat"));
    // A folder at the file's path makes open fail with a message naming the file, and later writes
    // return false.
    QVERIFY(QDir().mkpath(path)); // a folder where the file should be
    ColorSaveFile f;
    QString error;
    QVERIFY(!f.open(path, &error));
    QVERIFY(!f.isOpen());
    QVERIFY(error.startsWith(QStringLiteral("无法打开文件 ColorSaveFile.dat")));
    QVERIFY(!f.writeCardType(0));
}

void TstColorSaveFile::stationFileHoldsTheStandardValues()
{
    ColorSaveFile f;
    // The station copy of the file must hold card type 0 and the default values for all four
    // channels, and closing it must leave it at 200 bytes.
    QVERIFY(f.open(QStringLiteral(WEYLAN_SOURCE_DIR) + QStringLiteral("/station/ColorSaveFile.dat")));
    QVERIFY(!f.wasMissing());
    QCOMPARE(f.readCardType(), 0);
    const ColorValues standard;
    for (int c = 0; c < 4; ++c) {
        const ColorValues v = f.readChannel(c);
        QCOMPARE(v.brightness, standard.brightness);
        QCOMPARE(v.contrast, standard.contrast);
        QCOMPARE(v.saturation, standard.saturation);
        QCOMPARE(v.hue, standard.hue);
        QCOMPARE(v.sharpness, standard.sharpness);
        QCOMPARE(v.videoStandard, 0);
    }
    f.close();
    QCOMPARE(QFileInfo(QStringLiteral(WEYLAN_SOURCE_DIR) + QStringLiteral("/station/ColorSaveFile.dat")).size(), 200);
}

QTEST_GUILESS_MAIN(TstColorSaveFile)
#include "tst_colorsavefile.moc"
