#pragma once
#include "platform/report/reporttemplate.h"

#include <QImage>
#include <QRect>
#include <QString>
#include <QVector>

// A prepared report: device-independent pages of positioned primitives, in units (0.1 mm)
// from the page's top-left corner. Renderers (screen, printer, PDF, xlsx) draw only this.
namespace Report {

struct Primitive {
    enum Kind { Text, Line, Image };
    Kind kind = Text;
    QRect rect;          // Line: from rect.topLeft() to rect.topLeft() + (w, h)
    QString text;        // Text
    Font font;
    int align = 0;       // Qt::AlignmentFlag bits
    bool wordWrap = false;
    bool wrapAnywhere = false; // with wordWrap: also inside a word longer than the line
    int borders = NoBorder; // Text and Image: the sides ruled around rect
    int lineWidth = 3;
    QImage image;        // Image
    bool keepAspect = true;
};

struct Page {
    QSize size;          // units
    QVector<Primitive> items;
};

struct PreparedReport {
    QString title;       // the document's title in PDF files (a ticket number, a report's name)
    PageSetup page;
    QVector<Page> pages;
};

}
