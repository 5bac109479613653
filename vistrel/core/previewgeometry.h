#pragma once
#include <QDateTime>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include "vistrel/capture/osdstyle.h"

// Where the previews stand and how their overlays scale.
namespace PreviewGeometry {
// The cell of preview i among n in a frame of the given size: one above the other for up to four
// channels, then grids of 3, 4 and 5 columns. `left` is the x of the first column.
QRect cell(int i, int n, QSize frame, int left = 0);

// Where a window of `size` that should stand at `wanted` goes so that it lies wholly within
// `available` (a screen less its panels): moved left or up only as far as it must; a window
// larger than `available` keeps its top-left corner on it.
QPoint keepOnScreen(QPoint wanted, QSize size, const QRect& available);

// An overlay drawn over a preview: style sizes and positions are in capture pixels and scale with
// the preview's client size.
struct OverlayFont {
    int height = 0;
    int width = 0;    // average character width
    int spacing = 0;
    QPoint pos;
};
OverlayFont overlayFont(const OsdStyle& style, QSize capture, QSize client);
// The date/time overlay's text on the preview: "yy-MM-dd HH:mm:ss".
QString dateTimeText(const QDateTime& t);

// The look of the date/time overlay that one channel hands to the others: sizes, weight,
// spacing, italic, underline, strike-out, transparency, colours and face. The enabled flag, the
// text and the position stay the target's own.
void copyDateTimeLook(const OsdStyle& from, OsdStyle& to);
}
