/*
 * Computes where preview cells and windows stand and how overlay text scales from capture pixels
 * to a preview's client size. Each function is independent: it takes sizes and returns rectangles,
 * points or copied style fields, with no state kept between calls.
 */
#include "vistrel/core/previewgeometry.h"

#include <cstring>

namespace PreviewGeometry {

QRect cell(int i, int n, QSize frame, int left)
{
    const int W = frame.width(), H = frame.height();
    if (n <= 1)
        return QRect(left, 0, W, H);
    // Up to four previews stack vertically at full width; for example, n=3 and H=480 give cell 1
    // at y=160 with height 160.
    if (n <= 4)
        return QRect(left, i * H / n, W, H / n);
    if (n <= 9)
        return QRect(W / 3 * (i % 3) + 1, H / 3 * (i / 3), W / 3 + 1, H / 3);
    // From 10 to 16 previews there are 4 columns, and above that 5; rows use the same divisor, so
    // each cell is H/cols high.
    const int cols = n <= 16 ? 4 : 5;
    return QRect(W / cols * (i % cols) + 1, H / cols * (i / cols), W / cols, H / cols);
}

QPoint keepOnScreen(QPoint wanted, QSize size, const QRect& available)
{
    // qMin pulls the window back so that its far edge stays inside, and qMax then wins when the
    // window is larger than `available`. For example, with 0..1920 available, a width of 400 and a
    // wanted x of 1700, x becomes min(1700, 1520) = 1520.
    const int x = qMax(available.left(), qMin(wanted.x(), available.left() + available.width() - size.width()));
    const int y = qMax(available.top(), qMin(wanted.y(), available.top() + available.height() - size.height()));
    return QPoint(x, y);
}

OverlayFont overlayFont(const OsdStyle& style, QSize capture, QSize client)
{
    // A zero or negative capture size counts as 1, so the divisions below never divide by zero.
    const int cw = capture.width() > 0 ? capture.width() : 1;
    const int ch = capture.height() > 0 ? capture.height() : 1;
    const int rw = client.width(), rh = client.height();
    OverlayFont f;
    // Integer scaling rounds down; for example, charHeight 32 on a 576-line capture shown 288
    // pixels high gives 16.
    f.height = rh * style.charHeight / ch;
    f.width = rw * style.charWidth / cw;
    f.spacing = rw * style.charSpacing / cw;
    f.pos = QPoint(rw * style.x / cw, rh * style.y / ch);
    return f;
}

QString dateTimeText(const QDateTime& t)
{
    return t.toString(QStringLiteral("yy-MM-dd HH:mm:ss"));
}

void copyDateTimeLook(const OsdStyle& from, OsdStyle& to)
{
    to.charHeight = from.charHeight;
    to.charWidth = from.charWidth;
    to.fontWeight = from.fontWeight;
    to.charSpacing = from.charSpacing;
    to.italic = from.italic;
    to.underline = from.underline;
    to.strikeOut = from.strikeOut;
    to.transparent = from.transparent;
    to.backColor = from.backColor;
    to.textColor = from.textColor;
    // The face name is copied as a whole array, including any bytes after its terminator.
    std::memcpy(to.faceName, from.faceName, sizeof to.faceName);
}
}
