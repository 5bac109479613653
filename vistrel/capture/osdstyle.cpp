/*
 * Reads and writes the style block's texts and colours. Texts travel as zero-terminated GB18030 in
 * fixed arrays, and colours as red, green and blue in the low three bytes. The whole struct is
 * copied byte for byte into and out of a QByteArray.
 */
#include "vistrel/capture/osdstyle.h"

#include "platform/base/textcodec.h"

#include <algorithm>
#include <cstring>

namespace {
// GB18030 bytes of `text`, whole characters only, at most `maxBytes` of them.
QByteArray encodeCut(const QString& text, int maxBytes)
{
    QByteArray out;
    const auto ucs4 = text.toUcs4();
    for (char32_t cp : ucs4) {
        // The arrays are zero-terminated, so text after an embedded NUL could never be read back.
        if (cp == 0)
            break;
        const QByteArray one = TextCodec::toGb18030(QString::fromUcs4(&cp, 1));
        // A character taking two or four GB18030 bytes is dropped whole rather than split.
        if (out.size() + one.size() > maxBytes)
            break;
        out += one;
    }
    return out;
}

QString decodeZ(const char* bytes, int size)
{
    const int n = int(std::find(bytes, bytes + size, '\0') - bytes);
    return TextCodec::fromGb18030(QByteArray(bytes, n));
}

void storeZ(char* dest, int size, const QString& text)
{
    // One byte less than the array leaves room for the terminator; the memset zero-fills the rest.
    const QByteArray b = encodeCut(text, size - 1);
    std::memset(dest, 0, size);
    std::memcpy(dest, b.constData(), b.size());
}
}

OsdStyle OsdStyle::textDefault()
{
    OsdStyle s;
    s.y = 20;
    return s;
}

OsdStyle OsdStyle::dateTimeDefault()
{
    return OsdStyle();
}

QString OsdStyle::face() const
{
    return decodeZ(faceName, sizeof faceName);
}

void OsdStyle::setFace(const QString& f)
{
    storeZ(faceName, sizeof faceName, f);
}

QString OsdStyle::textString() const
{
    return decodeZ(text, sizeof text);
}

void OsdStyle::setText(const QString& t)
{
    storeZ(text, sizeof text, t);
}

QColor OsdStyle::toColor(uint32_t c)
{
    // 0x0000FF is red and 0xFF0000 is blue.
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

uint32_t OsdStyle::fromColor(const QColor& c)
{
    return uint32_t(c.red()) | (uint32_t(c.green()) << 8) | (uint32_t(c.blue()) << 16);
}

QByteArray OsdStyle::toBytes() const
{
    return QByteArray(reinterpret_cast<const char*>(this), sizeof(OsdStyle));
}

OsdStyle OsdStyle::fromBytes(const QByteArray& bytes)
{
    OsdStyle s;
    std::memcpy(&s, bytes.constData(), std::min<size_t>(bytes.size(), sizeof(OsdStyle)));
    // The last byte is forced to zero, so both texts end inside their arrays even when the given
    // bytes had no terminator.
    s.faceName[sizeof s.faceName - 1] = 0;
    s.text[sizeof s.text - 1] = 0;
    return s;
}
