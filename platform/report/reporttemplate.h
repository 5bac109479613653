#pragma once
#include "platform/report/dialogpage.h"

#include <QRect>
#include <QString>
#include <QStringList>
#include <QVector>

// The report template: one model for ticket templates (".rmf") and statistics templates
// (".rls"); both are saved in the same XML format (see TemplateIo).
//
// Lengths are in tenths of a millimetre ("units"): an A4 page is 2100 x 2970.
//
// A text object mixes literal text and bracketed expressions:
//   [净重]                 a field of the data cursor (case-insensitive), or a variable
//   [dwmc]                 a report variable set by the caller (checked before fields)
//   [DATE] [TIME]          today's date "yyyy-MM-dd", the time "HH:mm:ss" (the program clock)
//   [DATETIME]             "yyyy-MM-dd HH:mm:ss"
//   [PAGE#] [TOTALPAGES]   this page's number, the number of pages (filled in after the last page)
//   [LINE#]                the running number of the current data row (1, 2, ...)
//   [SUM([净重])] [COUNT()] [COUNT([车号])] [AVG([净重])] [MIN(..)] [MAX(..)]
//                          aggregates: in a group footer over the group's rows, in the page
//                          footer over the page's rows, elsewhere over the rows so far (in the
//                          summary and report footer: the whole report)
//   [CapitalMoney([金额])] a function the program registered (ReportFunctions); arguments are
//                          [names], other calls, "quoted texts" or numbers
// A bracket content that names a variable or field exactly is that value even when it looks
// like a call ("净重(吨)" is a field). Numbers (also numeric texts) are written with the
// object's `decimals` (-1: shortest text); COUNT, [LINE#] and page numbers are whole numbers.
namespace Report {

struct Font {
    QString family = QStringLiteral("WenQuanYi Micro Hei");
    double pointSize = 10;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool operator==(const Font& o) const = default;
};

// Text, Line and Picture are the plain objects. The others:
//   Barcode   its `text` (literal text and [expressions], as a text object) encoded as
//             `barcodeType`: "code128", "ean13", "code39" or "qr"; `showText` prints the
//             human-readable text under a linear barcode
//   Chart     `chartType` "bar", "line" or "pie". With `chartLabels` (an expression such as
//             [货名]) one point per row the band covers (as its aggregates: a group footer its
//             group's rows, a page footer the page's, elsewhere the rows so far), the values (of
//             the first expression of `chartValues`) of rows with one label added up; without labels, one point per expression of
//             `chartValues` ("[毛重];[皮重];[净重]") from the current row
//   RichText  its `text` is HTML with [expressions] inside (their values are escaped); grows or
//             shrinks with `fit` like a text object
//   CheckBox  a box ticked when its `text` expression gives true, "1" or a number other than 0
//   Diagonal  a line from corner to corner of its rectangle (`diagonalUp`: from the bottom left to
//             the top right), `lineWidth` wide, drawn in `penStyle` (a Qt::PenStyle)
//   Angled    a text rotated by `angle` degrees (counter-clockwise) about its box's centre,
//             clipped to its box
//   Unknown   an element of a kind this program does not know; kept as it was read (`unknownXml`)
//             and written back unchanged, printed as a marked empty box
enum class ObjectKind { Text, Line, Picture, Barcode, Chart, RichText, CheckBox, Diagonal, Angled, Unknown };

// What a text object does with text that does not fit its rectangle. Text is never dropped
// without a mark: what still does not fit ends in "…".
enum class TextFit {
    Grow,    // wraps and grows downwards; its band grows with it (page header and footer: no)
    Shrink,  // the font shrinks (down to kMinShrinkPoints), then wraps inside the rectangle
};
inline constexpr double kMinShrinkPoints = 5.0;

// Border sides of a text or picture object (a frame: a text object with no text and all sides).
enum Border { NoBorder = 0, Left = 1, Top = 2, Right = 4, Bottom = 8, AllBorders = 15 };

struct Object {
    ObjectKind kind = ObjectKind::Text;
    QString name;
    QRect rect;                 // units, relative to the band's top-left corner
    QString text;               // Text: literal text and [expressions]
    Font font;
    int align = int(Qt::AlignLeft | Qt::AlignVCenter);  // Qt::AlignmentFlag bits
    bool wordWrap = false;
    TextFit fit = TextFit::Grow;
    int decimals = -1;          // numbers in the text; -1 = shortest text
    int borders = NoBorder;     // Border bits
    int lineWidth = 3;          // units, for lines and borders
    QString pictureField;       // Picture: the image bytes of this field ...
    QString pictureFile;        // ... or of this file (relative names: to the template's folder)
    bool keepAspect = true;     // Picture: scaled keeping its proportions (else stretched)
    QString barcodeType = QStringLiteral("code128");  // Barcode
    bool showText = true;       // Barcode: the human-readable text
    QString chartType = QStringLiteral("bar");        // Chart
    QString chartValues;        // Chart: value expressions, separated by ";"
    QString chartLabels;        // Chart: the label expression of the rows (empty: a field list)
    bool diagonalUp = false;    // Diagonal
    int penStyle = int(Qt::SolidLine);   // Diagonal
    double angle = 0;           // Angled: degrees
    QString unknownXml;         // Unknown: the element as it was read
    bool operator==(const Object& o) const = default;
};

// A text object: `align` is the horizontal alignment (vertically centred), `points` the size.
inline Object textObject(const QRect& rect, const QString& text, int align, int borders = NoBorder, bool bold = false,
                         double points = 10)
{
    Object o;
    o.rect = rect;
    o.text = text;
    o.align = align | Qt::AlignVCenter;
    o.borders = borders;
    o.font.bold = bold;
    o.font.pointSize = points;
    return o;
}

enum class BandType {
    ReportHeader, PageHeader, ColumnHeader, GroupHeader, Detail, GroupFooter,
    Summary, ReportFooter, PageFooter
};
QString bandTypeName(BandType t);                     // "ReportHeader", ...
bool bandTypeFromName(const QString& name, BandType* t);
QString bandCaption(BandType t);                      // Chinese caption for the designer

struct Band {
    BandType type = BandType::Detail;
    int height = 80;            // units
    QString groupExpression;    // group bands: the group changes when this text changes ("[货名]")
    QVector<Object> objects;
    bool operator==(const Band& o) const = default;
};

enum class Orientation { Portrait, Landscape };

struct PageSetup {
    QString paperName = QStringLiteral("A4");  // "A4", "A5", "B5", "Letter" or "Custom"
    int width = 2100;          // units, of the paper as held in portrait
    int height = 2970;
    Orientation orientation = Orientation::Portrait;
    int marginLeft = 100, marginTop = 100, marginRight = 100, marginBottom = 100;
    // The page as printed (width and height swapped in landscape).
    QSize pageSize() const;
    QRect printableRect() const;
    // Known paper sizes in units (portrait); false for an unknown name.
    static bool paperSize(const QString& name, int* width, int* height);
    static QStringList paperNames();
    bool operator==(const PageSetup& o) const = default;
};

struct Template {
    QString fileName;          // where it was loaded from or will be saved to
    PageSetup page;
    QStringList variables;     // variable names the template uses (shown by the designer)
    QVector<Band> bands;
    DialogPage dialog;         // shown before the report runs (none without controls)

    // A new empty layout: a page header, a detail band and a page footer.
    static Template emptyLayout(const QString& fileName);
    // Puts every object back inside its band (and the printable width) where it stands out,
    // moving it first and shrinking it only where it is larger than the band. True when an
    // object was changed.
    bool keepObjectsInBands();
    // Bands of one type in their order.
    QVector<const Band*> bandsOf(BandType t) const;
    const Band* firstBand(BandType t) const;
    // Distinct group expressions, outer group first: group headers in their order (outer
    // first), groups with only a footer outside them (footers stand inner first).
    QStringList groupExpressions() const;
    bool operator==(const Template& o) const
    {
        return page == o.page && variables == o.variables && bands == o.bands && dialog == o.dialog;
    }
};

}
