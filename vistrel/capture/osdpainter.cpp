/*
 * Draws overlay text into either an RGB QImage or the planes of a 4:2:0 YUV picture. Both paths
 * share layout(), which scales the style's capture-pixel sizes and position to the picture, and
 * paint(), which draws the box and text. The YUV path renders the text once into a premultiplied
 * ARGB image, keeps it in a small per-thread cache and blends it into luma per pixel and chroma
 * per 2 x 2 block on every call.
 */
#include "vistrel/capture/osdpainter.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

QString OsdPainter::dateTimeText(const QDateTime& t)
{
    return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

namespace {
// The overlay's font and box in a picture of `picture` pixels.
struct Layout {
    QFont font;
    QRect box;
    int ascent = 0;
};

Layout layout(QSize picture, const OsdStyle& style, const QString& text, QSize captureSize)
{
    // A zero capture size falls back to the picture's own size, so scaling becomes 1:1.
    const int cw = captureSize.width() > 0 ? captureSize.width() : picture.width();
    const int ch = captureSize.height() > 0 ? captureSize.height() : picture.height();
    const int w = picture.width(), h = picture.height();

    Layout l;
    QFont& font = l.font;
    const QString face = style.face();
    if (!face.isEmpty())
        font.setFamily(face);
    // Character height 12 on a 576-line capture drawn into a 288-line picture gives 6 pixels,
    // which is also the floor.
    font.setPixelSize(qMax(6, h * style.charHeight / ch));
    // Weights are in the 100..900 scale of the settings; anything below counts as normal.
    const int weight = style.fontWeight >= 100 ? qBound(100, int(style.fontWeight), 900) : 400;
    font.setWeight(QFont::Weight(weight));
    font.setItalic(style.italic != 0);
    font.setUnderline(style.underline != 0);
    font.setStrikeOut(style.strikeOut != 0);
    // Character width relative to a Latin font's natural width of half its height.
    const double height = double(style.charHeight > 0 ? style.charHeight : 12);
    // Width 6 at height 12 gives 100 (natural); width 9 gives 150, and the result is kept within
    // 25..400.
    const int stretch = qBound(25, int(100.0 * 2.0 * style.charWidth / height + 0.5), 400);
    font.setStretch(stretch);
    font.setLetterSpacing(QFont::AbsoluteSpacing, double(w) * style.charSpacing / cw);

    const QFontMetrics fm(font);
    // The box is the text's advance and line height at the scaled position; paint() fills it when
    // the style is not transparent.
    l.box = QRect(w * style.x / cw, h * style.y / ch, fm.horizontalAdvance(text), fm.height());
    l.ascent = fm.ascent();
    return l;
}

void paint(QPainter& p, const Layout& l, QPoint at, const OsdStyle& style, const QString& text)
{
    p.setFont(l.font);
    if (!style.transparent)
        p.fillRect(QRect(at, l.box.size()), OsdStyle::toColor(style.backColor));
    p.setPen(OsdStyle::toColor(style.textColor));
    // drawText takes a baseline, so the ascent moves the text down to start at the box's top.
    p.drawText(at.x(), at.y() + l.ascent, text);
}

// An overlay rendered once (premultiplied ARGB over a transparent box) for blending into YUV.
struct Rendered {
    QByteArray key;
    QImage image;
    QPoint at;
};

const Rendered& rendered(QSize picture, const OsdStyle& style, const QString& text, QSize captureSize)
{
    // The text and date overlays of a channel: two entries per capture thread.
    thread_local Rendered cache[2];
    thread_local int next = 0;
    // The key holds the whole style block, the text and both sizes, so any change in them renders
    // anew.
    QByteArray key = style.toBytes() + text.toUtf8();
    key += QByteArray::number(picture.width()) + 'x' + QByteArray::number(picture.height()) + '/'
        + QByteArray::number(captureSize.width()) + 'x' + QByteArray::number(captureSize.height());
    for (const Rendered& r : cache)
        if (r.key == key)
            return r;
    Rendered& r = cache[next];
    next = 1 - next;
    const Layout l = layout(picture, style, text, captureSize);
    r.key = key;
    r.at = l.box.topLeft();
    // An empty box still yields a 1 x 1 image, so the blending below always has a valid image.
    r.image = QImage(l.box.size().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    r.image.fill(Qt::transparent);
    QPainter p(&r.image);
    paint(p, l, QPoint(0, 0), style, text);
    return r;
}
}

void OsdPainter::burn(QImage& picture, const OsdStyle& style, const QString& text, QSize captureSize)
{
    if (picture.isNull() || text.isEmpty())
        return;
    const Layout l = layout(picture.size(), style, text, captureSize);
    QPainter p(&picture);
    paint(p, l, l.box.topLeft(), style, text);
}

void OsdPainter::burn(const YuvPlanes& picture, const OsdStyle& style, const QString& text, QSize captureSize)
{
    if (!picture.data[0] || picture.size.isEmpty() || text.isEmpty())
        return;
    const Rendered& r = rendered(picture.size, style, text, captureSize);
    // Only the part of the overlay inside the picture is blended.
    const QRect area = QRect(r.at, r.image.size()).intersected(QRect(QPoint(0, 0), picture.size));
    if (area.isEmpty())
        return;
    // Luma per pixel, chroma per 2 x 2 block: premultiplied colour over the picture.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const QRgb* src = reinterpret_cast<const QRgb*>(r.image.constScanLine(y - r.at.y()));
        uint8_t* dst = picture.data[0] + qsizetype(y) * picture.linesize[0];
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb c = src[x - r.at.x()];
            const int a = qAlpha(c);
            if (a == 0)
                continue;
            // BT.601 studio luma of the premultiplied colour: opaque white gives 219, and the 16 *
            // a term below brings it to 235.
            const int yp = (66 * qRed(c) + 129 * qGreen(c) + 25 * qBlue(c) + 128) >> 8;
            // The old luma keeps (255 - a)/255 of its weight, so a fully transparent pixel leaves
            // it unchanged and an opaque one replaces it.
            dst[x] = uint8_t(yp + (16 * a + dst[x] * (255 - a) + 127) / 255);
        }
    }
    // Chroma rows and columns are half the luma ones: a chroma sample covers luma pixels
    // 2cx..2cx+1 by 2cy..2cy+1.
    const int cx0 = area.left() / 2, cx1 = area.right() / 2, cy0 = area.top() / 2, cy1 = area.bottom() / 2;
    const QRect inImage(QPoint(0, 0), r.image.size());
    for (int cy = cy0; cy <= cy1; ++cy) {
        uint8_t* u = picture.data[1] + qsizetype(cy) * picture.linesize[1];
        uint8_t* v = picture.data[2] + qsizetype(cy) * picture.linesize[2];
        for (int cx = cx0; cx <= cx1; ++cx) {
            int a = 0, red = 0, green = 0, blue = 0;
            for (int k = 0; k < 4; ++k) {
                // k 0..3 picks the top-left, top-right, bottom-left and bottom-right pixel of the
                // block.
                const QPoint p(2 * cx + (k & 1) - r.at.x(), 2 * cy + (k >> 1) - r.at.y());
                if (!inImage.contains(p))
                    continue;
                const QRgb c = reinterpret_cast<const QRgb*>(r.image.constScanLine(p.y()))[p.x()];
                a += qAlpha(c);
                red += qRed(c);
                green += qGreen(c);
                blue += qBlue(c);
            }
            if (a == 0)
                continue;
            // The four summed alphas and colours are averaged here and by the division by 4 below.
            a /= 4;
            const int up = (-38 * red - 74 * green + 112 * blue) / 4 / 256;
            const int vp = (112 * red - 94 * green - 18 * blue) / 4 / 256;
            // The chroma offset 128 takes the place of luma's 16; the clamp keeps the sum within a
            // byte.
            u[cx] = uint8_t(qBound(0, up + (128 * a + u[cx] * (255 - a) + 127) / 255, 255));
            v[cx] = uint8_t(qBound(0, vp + (128 * a + v[cx] * (255 - a) + 127) / 255, 255));
        }
    }
}
