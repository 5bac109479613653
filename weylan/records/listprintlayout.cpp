/*
 * Builds the band template of a list print, then finds its two named labels again. build() lays
 * the columns side by side from x = 0, each caption cell above a detail cell of the same x and
 * width, so values line up under their captions. title() and sumLabel() look labels up by name
 * across every band. Only those two objects get names in build().
 */
#include "weylan/records/listprintlayout.h"

namespace {
using namespace Report;

Object label(const QString& name, const QRect& r, const QString& text, int align = int(Qt::AlignLeft | Qt::AlignVCenter))
{
    Object o;
    o.name = name;
    o.rect = r;
    o.text = text;
    o.align = align;
    o.font.pointSize = 9;
    return o;
}

// Searches the bands in order and returns the first object with that name, or nullptr when none
// has it; the pointer points into t's band lists.
Object* named(Template& t, const QString& name)
{
    for (Band& b : t.bands)
        for (Object& o : b.objects)
            if (o.name == name)
                return &o;
    return nullptr;
}
}

Template ListPrintLayout::build(const QList<Column>& columns, int pageWidth, int pageHeight, const QString& sumText)
{
    Template t;
    t.page.paperName = QStringLiteral("Custom");
    t.page.width = pageWidth;
    t.page.height = pageHeight;
    t.page.orientation = Orientation::Portrait;
    // Title, rule and summary widths use the printable width, not the page width.
    const int width = t.page.printableRect().width();

    Band header;
    header.type = BandType::PageHeader;
    header.height = 120;
    Object title = label(QStringLiteral("qlblTitle"), QRect(0, 0, width, 100), QString(), int(Qt::AlignCenter));
    title.font.pointSize = 16;
    title.font.bold = true;
    header.objects << title;

    Band captions;
    captions.type = BandType::ColumnHeader;
    captions.height = 70;
    Band detail;
    detail.type = BandType::Detail;
    detail.height = 60;
    // x accumulates the column widths: columns of 80, 200 and 120 units start at 0, 80 and 280.
    int x = 0;
    for (const Column& c : columns) {
        Object caption = label(QString(), QRect(x, 0, c.width, 60), c.caption, int(Qt::AlignCenter));
        caption.font.bold = true;
        captions.objects << caption;
        // A column without a field prints the running number [LINE#]; otherwise the field name in
        // brackets, e.g. field 编码 gives [编码].
        Object value = label(QString(), QRect(x, 0, c.width, 60), c.field.isEmpty() ? QStringLiteral("[LINE#]")
                                                                                   : QLatin1Char('[') + c.field + QLatin1Char(']'));
        value.wordWrap = true;
        detail.objects << value;
        x += c.width;
    }
    Object rule;
    rule.kind = ObjectKind::Line;
    // A zero-height line at y 65, below the 60-high captions and inside the 70-high band, rules
    // the caption row.
    rule.rect = QRect(0, 65, width, 0);
    captions.objects << rule;

    Band summary;
    summary.type = BandType::Summary;
    summary.height = 80;
    // The fixed caption takes the first 200 units and the sum label the rest of the printable
    // width.
    summary.objects << label(QString(), QRect(0, 10, 200, 60), QStringLiteral("合计数"));
    summary.objects << label(QStringLiteral("qlblSum"), QRect(200, 10, width - 200, 60), sumText);

    Band footer;
    footer.type = BandType::PageFooter;
    footer.height = 70;
    // The footer is split in half: print time on the left, page count right-aligned.
    footer.objects << label(QString(), QRect(0, 10, width / 2, 60), QStringLiteral("打印时间：[DATETIME]"));
    footer.objects << label(QString(), QRect(width / 2, 10, width / 2, 60), QStringLiteral("共[PAGE#]页"),
                            int(Qt::AlignRight | Qt::AlignVCenter));

    t.bands = {header, captions, detail, summary, footer};
    return t;
}

Object* ListPrintLayout::title(Template& t)
{
    return named(t, QStringLiteral("qlblTitle"));
}

Object* ListPrintLayout::sumLabel(Template& t)
{
    return named(t, QStringLiteral("qlblSum"));
}
