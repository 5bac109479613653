#include "vistrel/capture/osdpainter.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

QString OsdPainter::dateTimeText(const QDateTime& t)
{
    return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

void OsdPainter::burn(QImage& picture, const OsdStyle& style, const QString& text, QSize captureSize)
{
    if (picture.isNull() || text.isEmpty())
        return;
    const int cw = captureSize.width() > 0 ? captureSize.width() : picture.width();
    const int ch = captureSize.height() > 0 ? captureSize.height() : picture.height();
    const int w = picture.width(), h = picture.height();

    QFont font;
    const QString face = style.face();
    if (!face.isEmpty())
        font.setFamily(face);
    font.setPixelSize(qMax(6, h * style.charHeight / ch));
    // Weights are in the 100..900 scale of the settings; anything below counts as normal.
    const int weight = style.fontWeight >= 100 ? qBound(100, int(style.fontWeight), 900) : 400;
    font.setWeight(QFont::Weight(weight));
    font.setItalic(style.italic != 0);
    font.setUnderline(style.underline != 0);
    font.setStrikeOut(style.strikeOut != 0);
    // Character width relative to a Latin font's natural width of half its height.
    const double height = double(style.charHeight > 0 ? style.charHeight : 12);
    const int stretch = qBound(25, int(100.0 * 2.0 * style.charWidth / height + 0.5), 400);
    font.setStretch(stretch);
    font.setLetterSpacing(QFont::AbsoluteSpacing, double(w) * style.charSpacing / cw);

    const int x = w * style.x / cw;
    const int y = h * style.y / ch;
    QPainter p(&picture);
    p.setFont(font);
    const QFontMetrics fm(font);
    const QRect box(x, y, fm.horizontalAdvance(text), fm.height());
    if (!style.transparent)
        p.fillRect(box, OsdStyle::toColor(style.backColor));
    p.setPen(OsdStyle::toColor(style.textColor));
    p.drawText(x, y + fm.ascent(), text);
}
