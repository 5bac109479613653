#pragma once
#include "platform/report/reportpage.h"

class QFont;
class QPainter;
class QPainterPath;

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
// The outline of text as it is drawn on a device of whole dots: every point on a whole dot. On a
// fine device (600 dots an inch and more: a PDF's 1200, a printer's) each curve whose control
// points lie within one dot of its chord is drawn as that straight line, which strays from the
// curve by at most three quarters of a dot, about what putting its ends on whole dots does:
// nothing a reader sees changes, and a PDF page has a fifth less to write and to pack (its bold
// outlines are most of a report page). On a coarser one (the screen, pictures) curves stay.
QPainterPath deviceOutline(const QPainterPath& path, int dotsPerInch);
// The font of a text run at that scale (pixel size from its point size).
QFont fontAt(const Font& font, double scale);
}
