/*
 * Reads and writes the picture values of four channels in a fixed 200-byte file, each value a
 * 4-byte little-endian integer at the offset channelOffset gives. open() keeps the path and either
 * opens an existing regular file for reading and writing or marks the path missing. Reads go
 * through readValue, which fails while the file is missing or too short, so readChannel keeps the
 * ColorValues defaults. Writes go through writeValue, which first calls ensureFile to create a
 * missing file filled with the defaults and then pads a short file to Size.
 */
#include "vistrel/core/colorsavefile.h"

#include <QFileInfo>
#include <QtEndian>

ColorSaveFile::~ColorSaveFile()
{
    close();
}

bool ColorSaveFile::open(const QString& path, QString* error)
{
    // A second open() releases the previous file first, so m_open reflects only the new path.
    close();
    m_path = path;
    const QFileInfo fi(path);
    // A missing path still counts as open: m_missing lets ensureFile create it later, and reads
    // fail meanwhile because m_file stays closed.
    if (!fi.exists()) {
        m_missing = true;
        m_open = true;
        return true;
    }
    m_file.setFileName(path);
    // ExistingOnly keeps this open from creating a file; a directory at the path gets its own
    // reason, since errorString would not describe it.
    if (!fi.isFile() || !m_file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly)) {
        if (error)
            *error = QStringLiteral("无法打开文件 %1：%2")
                         .arg(QFileInfo(path).fileName(), fi.isFile() ? m_file.errorString() : QStringLiteral("不是一个文件"));
        return false;
    }
    m_missing = false;
    m_open = true;
    return true;
}

void ColorSaveFile::close()
{
    if (m_file.isOpen()) {
        m_file.flush();
        m_file.close();
    }
    m_open = false;
}

bool ColorSaveFile::readValue(qint64 offset, int32_t* value)
{
    // Channel 3's video standard sits at 8+144+40 = 192, so it needs a file of at least 196 bytes;
    // a shorter file fails here.
    if (!m_file.isOpen() || offset + 4 > m_file.size() || !m_file.seek(offset))
        return false;
    char b[4];
    if (m_file.read(b, 4) != 4)
        return false;
    *value = qFromLittleEndian<qint32>(b);
    return true;
}

bool ColorSaveFile::ensureFile()
{
    if (m_file.isOpen())
        return true;
    // Only a path that was missing at open() is created; a failed or absent open() leaves every
    // write failing.
    if (!m_open || !m_missing)
        return false;
    // The file was missing at the start: it is made now, at its first write.
    m_file.setFileName(m_path);
    if (!m_file.open(QIODevice::ReadWrite))
        return false;
    m_missing = false;
    // A new file holds the standard values wherever nothing else is written.
    QByteArray image(Size, '\0');
    const ColorValues standard;
    const int32_t fields[6] = {standard.sharpness, standard.saturation, standard.hue,
                               standard.contrast, standard.brightness, standard.videoStandard};
    // Channel 1's contrast (field 3), for example, lands at 8+48+24 = 80.
    for (int c = 0; c < 4; ++c)
        for (int f = 0; f < 6; ++f)
            qToLittleEndian<qint32>(fields[f], image.data() + channelOffset(c, f));
    return m_file.write(image) == Size;
}

bool ColorSaveFile::writeValue(qint64 offset, int32_t value)
{
    if (!ensureFile())
        return false;
    // A short (or new) file grows to its full size with zero bytes.
    if (m_file.size() < Size && !m_file.resize(Size))
        return false;
    if (!m_file.seek(offset))
        return false;
    char b[4];
    qToLittleEndian<qint32>(value, b);
    return m_file.write(b, 4) == 4;
}

int32_t ColorSaveFile::readCardType()
{
    int32_t v = 0;
    return readValue(0, &v) ? v : 0;
}

ColorValues ColorSaveFile::readChannel(int c)
{
    ColorValues v;
    int32_t* fields[6] = {&v.sharpness, &v.saturation, &v.hue, &v.contrast, &v.brightness, &v.videoStandard};
    for (int f = 0; f < 6; ++f) {
        int32_t x;
        // Each field is read on its own: a 100-byte file gives stored values for channels 0 and 1
        // (the last at 96) and defaults for channels 2 and 3.
        if (readValue(channelOffset(c, f), &x))
            *fields[f] = x;
    }
    if (v.videoStandard < 0)
        v.videoStandard = 0;
    return v;
}

bool ColorSaveFile::writeCardType(int32_t type)
{
    return writeValue(0, type);
}

bool ColorSaveFile::writeChannel(int c, const ColorValues& v)
{
    const int32_t fields[6] = {v.sharpness, v.saturation, v.hue, v.contrast, v.brightness, v.videoStandard};
    bool ok = true;
    for (int f = 0; f < 6; ++f)
        ok = writeValue(channelOffset(c, f), fields[f]) && ok;
    return ok;
}
