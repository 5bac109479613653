#pragma once
#include "platform/report/reporttemplate.h"

#include <QRectF>
#include <QString>

class QPainter;

// Rich text of report objects: HTML (Qt's rich-text subset) laid out by QTextDocument. The
// layout is made once at 96 dots per inch, whatever the device, and drawn scaled, so the lines
// break in the same places on the screen, the printer and in a PDF.
namespace Report::RichText {
// An empty text when the HTML is well formed (every element closed in order, except the empty
// elements br, hr, img, meta, col, input), else what is wrong.
QString check(const QString& html);
// The height (units) the HTML needs at `width` units with `font` as its default font.
double heightFor(const QString& html, const Font& font, double width);
// Draws it into `box` (device coordinates), `scale` device pixels per unit, its own size
// multiplied by `textScale`; clipped to the box.
void paint(QPainter& painter, const QRectF& box, const QString& html, const Font& font, double scale,
           double textScale);
}
