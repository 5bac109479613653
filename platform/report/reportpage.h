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
    // Marked: an object that could not be drawn (an unknown kind, a value its barcode cannot
    // encode, a chart without data, damaged rich text): an empty box with a cross through it.
    enum Kind { Text, Line, Image, Barcode, Chart, RichText, CheckBox, Angled, Marked };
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
    int penStyle = Qt::SolidLine;  // Line
    QString barcodeType; // Barcode: its value in `text`
    bool showText = true;
    QString chartType;   // Chart: the points (label, value) in their order
    QStringList labels;
    QVector<double> values;
    int decimals = -1;   // Chart: how its values are written
    double textScale = 1; // RichText: the HTML in `text`, drawn at this scale (shrunk to fit)
    bool checked = false; // CheckBox
    double angle = 0;    // Angled: degrees counter-clockwise
};

struct Page {
    QSize size;          // units
    QVector<Primitive> items;
};

struct PreparedReport {
    QString title;       // the document's title in PDF files (a ticket number, a report's name)
    PageSetup page;
    QVector<Page> pages;
    // One line per object that printed as a marked box, naming the object, the template file and
    // what is wrong.
    QStringList problems;
};

}
