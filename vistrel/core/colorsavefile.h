#pragma once
#include <QFile>
#include <QString>
#include <cstdint>

// The picture values of one channel as the settings file keeps them.
struct ColorValues {
    int32_t sharpness = 0;
    int32_t saturation = 64;
    int32_t hue = 0;
    int32_t contrast = 68;
    int32_t brightness = 128;
    int32_t videoStandard = 0; // 0 PAL, 1 NTSC
};

// ColorSaveFile.dat: 200 bytes of signed 32-bit little-endian values, each followed by a 4-byte
// gap that is never touched: the display-card type at 0, and for channel c (0..3) sharpness,
// saturation, hue, contrast, brightness and video standard at 8, 16, 24, 32, 40 and 48 + 48 x c.
// The file is opened once for reading and writing, never truncated, and kept open for the run.
// A missing file reads as the standard values and is created when first written; values that
// lie beyond the end of a short file read as the standard values too.
class ColorSaveFile {
public:
    static constexpr int Size = 200;
    static int channelOffset(int c, int field) { return 8 + 48 * c + 8 * field; }

    ColorSaveFile() = default;
    ~ColorSaveFile();
    ColorSaveFile(const ColorSaveFile&) = delete;
    ColorSaveFile& operator=(const ColorSaveFile&) = delete;

    // False (with the reason in *error) when the file exists but cannot be opened.
    bool open(const QString& path, QString* error = nullptr);
    // Open, or missing and to be created at the first write.
    bool isOpen() const { return m_open; }
    bool wasMissing() const { return m_missing; }
    QString path() const { return m_path; }

    int32_t readCardType();
    // A negative video standard reads as 0.
    ColorValues readChannel(int c);
    bool writeCardType(int32_t type);
    bool writeChannel(int c, const ColorValues& v);
    void close();

private:
    bool readValue(qint64 offset, int32_t* value);
    bool writeValue(qint64 offset, int32_t value);
    bool ensureFile();

    QString m_path;
    QFile m_file;
    bool m_open = false;
    bool m_missing = false;
};
