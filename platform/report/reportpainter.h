#pragma once
#include "platform/report/reportpage.h"

class QFont;
class QPainter;

// Draws prepared pages with QPainter: the screen preview, the printer and PDF files share it.
namespace Report::Painter {
// Draws `page` with its top-left corner at the painter's origin; `scale` is device pixels per
// unit (0.1 mm): a device of D dots per inch has D / 254.
void paintPage(QPainter& painter, const Page& page, double scale);
// The wrapping flags of a text primitive.
inline int textFlags(const Primitive& p)
{
    return p.wordWrap ? int(p.wrapAnywhere ? Qt::TextWrapAnywhere : Qt::TextWordWrap) : 0;
}
// The font of a text run at that scale (pixel size from its point size).
QFont fontAt(const Font& font, double scale);
}
