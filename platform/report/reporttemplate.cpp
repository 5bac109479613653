/*
 * Looks up band names, captions and paper sizes in fixed tables, and works out page geometry. It
 * also gives the template's helpers for finding bands, ordering group expressions and pulling
 * objects back inside their bands. Every lookup is a linear scan of a small table.
 */
#include "platform/report/reporttemplate.h"

#include <QMap>

namespace Report {

namespace {
struct BandInfo {
    BandType type;
    const char* name;
    const char* caption;
};
// One row per BandType: the name is used by bandTypeName and bandTypeFromName, the caption by
// bandCaption.
const BandInfo kBands[] = {
    {BandType::ReportHeader, "ReportHeader", "报表头"},
    {BandType::PageHeader, "PageHeader", "页眉"},
    {BandType::ColumnHeader, "ColumnHeader", "栏头"},
    {BandType::GroupHeader, "GroupHeader", "分组头"},
    {BandType::Detail, "Detail", "明细"},
    {BandType::GroupFooter, "GroupFooter", "分组尾"},
    {BandType::Summary, "Summary", "合计"},
    {BandType::ReportFooter, "ReportFooter", "报表尾"},
    {BandType::PageFooter, "PageFooter", "页脚"},
};

struct Paper {
    const char* name;
    int width, height;
};
// Portrait sizes in units; A4 matches PageSetup's default 2100 x 2970.
const Paper kPapers[] = {
    {"A3", 2970, 4200}, {"A4", 2100, 2970}, {"A5", 1480, 2100},
    {"B5", 1760, 2500}, {"Letter", 2159, 2794},
};
}

QString bandTypeName(BandType t)
{
    for (const BandInfo& b : kBands)
        if (b.type == t)
            return QLatin1String(b.name);
    return QString();
}

// Case-insensitive; `*t` is left untouched when no name matches.
bool bandTypeFromName(const QString& name, BandType* t)
{
    for (const BandInfo& b : kBands)
        if (name.compare(QLatin1String(b.name), Qt::CaseInsensitive) == 0) {
            *t = b.type;
            return true;
        }
    return false;
}

QString bandCaption(BandType t)
{
    for (const BandInfo& b : kBands)
        if (b.type == t)
            return QString::fromUtf8(b.caption);
    return QString();
}

QSize PageSetup::pageSize() const
{
    // Landscape swaps the sides: A4 becomes 2970 x 2100.
    return orientation == Orientation::Portrait ? QSize(width, height) : QSize(height, width);
}

QRect PageSetup::printableRect() const
{
    const QSize s = pageSize();
    // With the default margins of 100 on A4 portrait this is QRect(100, 100, 1900, 2770).
    return QRect(marginLeft, marginTop, s.width() - marginLeft - marginRight,
                 s.height() - marginTop - marginBottom);
}

// "Custom" is not in the table, so it gives false and leaves the outputs untouched.
bool PageSetup::paperSize(const QString& name, int* width, int* height)
{
    for (const Paper& p : kPapers)
        if (name.compare(QLatin1String(p.name), Qt::CaseInsensitive) == 0) {
            *width = p.width;
            *height = p.height;
            return true;
        }
    return false;
}

QStringList PageSetup::paperNames()
{
    QStringList names;
    for (const Paper& p : kPapers)
        names << QLatin1String(p.name);
    names << QStringLiteral("Custom");
    return names;
}

Template Template::emptyLayout(const QString& fileName)
{
    Template t;
    t.fileName = fileName;
    for (BandType type : {BandType::PageHeader, BandType::Detail, BandType::PageFooter}) {
        Band b;
        b.type = type;
        t.bands << b;
    }
    return t;
}

QVector<const Band*> Template::bandsOf(BandType t) const
{
    QVector<const Band*> out;
    // The pointers point into `bands` and are only good while that vector is not changed.
    for (const Band& b : bands)
        if (b.type == t)
            out << &b;
    return out;
}

const Band* Template::firstBand(BandType t) const
{
    for (const Band& b : bands)
        if (b.type == t)
            return &b;
    return nullptr;
}

QStringList Template::groupExpressions() const
{
    // Group headers stand outer first; footers stand inner first, so a group that has only a
    // footer is taken in reverse order, outside the groups that have headers.
    QStringList headers, footersOnly;
    for (const Band& b : bands) {
        const QString e = b.groupExpression.trimmed();
        // Blank and repeated expressions are skipped, compared after trimming.
        if (b.type == BandType::GroupHeader && !e.isEmpty() && !headers.contains(e))
            headers << e;
    }
    for (const Band& b : bands) {
        const QString e = b.groupExpression.trimmed();
        if (b.type == BandType::GroupFooter && !e.isEmpty() && !headers.contains(e) && !footersOnly.contains(e))
            footersOnly.prepend(e);
    }
    // Headers A, B and footers B, C, D give footersOnly [D, C] (B has a header) and the result D,
    // C, A, B.
    return footersOnly + headers;
}

bool Template::keepObjectsInBands()
{
    const int width = page.printableRect().width();
    bool changed = false;
    for (Band& b : bands)
        for (Object& o : b.objects) {
            // A line runs from its corner by (w, h), either way; the others are boxes.
            const QRect box = o.kind != ObjectKind::Line
                ? o.rect
                : QRect(qMin(o.rect.x(), o.rect.x() + o.rect.width()), qMin(o.rect.y(), o.rect.y() + o.rect.height()),
                        qAbs(o.rect.width()), qAbs(o.rect.height()));
            // The size is cut only to the printable width and the band height (a negative band
            // height counts as 0), then the position is moved to keep it inside. In a 1900 wide
            // area, x 1800 with w 300 moves to x 1600; in an 80 high band, y 50 with h 100 becomes
            // y 0, h 80.
            const int w = qBound(0, box.width(), width);
            const int h = qBound(0, box.height(), qMax(0, b.height));
            const int x = qBound(0, box.x(), width - w);
            const int y = qBound(0, box.y(), qMax(0, b.height) - h);
            if (QRect(x, y, w, h) == box)
                continue;
            changed = true;
            if (o.kind == ObjectKind::Line) {
                const int sw = o.rect.width() < 0 ? -1 : 1, sh = o.rect.height() < 0 ? -1 : 1;
                // A line keeps its direction: rect(500, 10, -200, 0) stays with its start at the
                // right end, width -200.
                o.rect = QRect(sw < 0 ? x + w : x, sh < 0 ? y + h : y, sw * w, sh * h);
            } else {
                o.rect = QRect(x, y, w, h);
            }
        }
    return changed;
}

}
