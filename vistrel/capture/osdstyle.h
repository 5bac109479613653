#pragma once
#include <QByteArray>
#include <QColor>
#include <QString>
#include <bit>
#include <cstddef>
#include <cstdint>

// The overlay style block handed to the capture card: 344 bytes, little-endian, in exactly this
// layout. Texts are zero-terminated in the GB18030 code page, as the station's settings tools
// keep them.
struct OsdStyle {
    int32_t charHeight = 12;
    int32_t charWidth = 6;
    int32_t fontWeight = 30;
    int32_t charSpacing = 4;
    int32_t italic = 0;
    int32_t underline = 0;
    int32_t strikeOut = 0;
    int32_t transparent = 1;
    uint32_t backColor = 0;          // red in the low byte, then green, then blue
    uint32_t textColor = 0x00FFFFFF; // white
    char faceName[32] = {};
    int32_t enabled = 0;
    char text[260] = "NEW_DATE_TIME";
    int32_t x = 0;
    int32_t y = 0;

    // The text overlay (Y 20) and the date/time overlay (Y 0) as a channel starts with them.
    static OsdStyle textDefault();
    static OsdStyle dateTimeDefault();

    QString face() const;
    void setFace(const QString& face);   // cut to 31 bytes on a character boundary
    QString textString() const;
    void setText(const QString& text);   // cut to 259 bytes on a character boundary

    static QColor toColor(uint32_t colorRef);
    static uint32_t fromColor(const QColor& c);

    QByteArray toBytes() const;
    // Missing bytes of a short block keep their defaults.
    static OsdStyle fromBytes(const QByteArray& bytes);
};

static_assert(std::endian::native == std::endian::little, "the style block is little-endian");
static_assert(sizeof(OsdStyle) == 344);
static_assert(offsetof(OsdStyle, backColor) == 32);
static_assert(offsetof(OsdStyle, textColor) == 36);
static_assert(offsetof(OsdStyle, faceName) == 40);
static_assert(offsetof(OsdStyle, enabled) == 72);
static_assert(offsetof(OsdStyle, text) == 76);
static_assert(offsetof(OsdStyle, x) == 336);
static_assert(offsetof(OsdStyle, y) == 340);
