/*
 * Builds the built-in ticket templates in code. Sizes are in tenths of a millimetre, so 2410 is
 * the 241 mm form. text() and picture() make single objects, and grid() lays out rows of
 * caption/value cells into a band. Each layout function fills its bands and passes them through
 * ticket(), which attaches the page and the dwmc variable and sets every text object to shrink.
 * all() pairs the four templates with their file names.
 */
#include "tools/ticketlayouts/ticketlayouts.h"

namespace {
using Report::Band;
using Report::BandType;
using Report::Object;
using Report::ObjectKind;

// Paper of continuous ticket forms: 241 mm wide.
constexpr int kFormWidth = 2410;

// Text defaults to no border, left and vertically centred alignment, 10 points and not bold.
Object text(int x, int y, int w, int h, const QString& s, int borders = Report::NoBorder,
            int align = int(Qt::AlignLeft | Qt::AlignVCenter), double points = 10, bool bold = false)
{
    Object o;
    o.kind = ObjectKind::Text;
    o.rect = QRect(x, y, w, h);
    o.text = s;
    o.borders = borders;
    o.align = align;
    o.font.pointSize = points;
    o.font.bold = bold;
    return o;
}

// The picture's name and its pictureField are both the field name. It is always drawn with all
// borders at line width 2.
Object picture(int x, int y, int w, int h, const QString& field)
{
    Object o;
    o.kind = ObjectKind::Picture;
    o.name = field;
    o.rect = QRect(x, y, w, h);
    o.pictureField = field;
    o.borders = Report::AllBorders;
    o.lineWidth = 2;
    return o;
}

// Margins of 80 left and right leave 2410 - 160 = 2250 printable, which is the width the layouts
// fill. Top and bottom margins of 60 leave 1400 - 120 = 1280 for the 1260-high band of the
// standard ticket.
Report::PageSetup customPaper(int width, int height)
{
    Report::PageSetup p;
    p.paperName = QStringLiteral("Custom");
    p.width = width;
    p.height = height;
    p.marginLeft = p.marginRight = 80;
    p.marginTop = p.marginBottom = 60;
    return p;
}

Report::Template ticket(const Report::PageSetup& page, const QVector<Band>& bands)
{
    Report::Template t;
    t.page = page;
    // Declares dwmc, which every layout uses in its "[dwmc]过磅单" title.
    t.variables = {QStringLiteral("dwmc")};
    t.bands = bands;
    // A ticket is a fixed form: a value longer than its cell is written smaller, the form keeps
    // its shape.
    for (Band& b : t.bands)
        for (Object& o : b.objects)
            if (o.kind == ObjectKind::Text)
                o.fit = Report::TextFit::Shrink;
    // Shrink is set after the bands are copied, so it reaches every text object including those
    // made by grid(). Objects added to t.bands after this call would keep their own fit.
    return t;
}

const int kCentre = int(Qt::AlignCenter);

// A grid of caption/value cells: each row holds pairs (caption, value text); a row with one
// pair spans the whole width. Cells are `h` high, captions `cw` wide.
void grid(Band& b, int x, int y, int width, int h, int cw, const QList<QList<QPair<QString, QString>>>& rows,
          int decimals = -1)
{
    for (const auto& row : rows) {
        // Integer division: the last pair takes what is left. With width 1001 and two pairs, the
        // first is 500 wide and the last 501.
        const int pairWidth = width / int(row.size());
        for (int i = 0; i < row.size(); ++i) {
            const int px = x + i * pairWidth;
            // Example from the standard ticket: width 1380 and two pairs give pairWidth 690. The
            // first pair covers 0..690 with its caption at 0..190 and its value at 190..690; the
            // second starts at 690 and is 690 wide.
            const int w = i == row.size() - 1 ? x + width - px : pairWidth;
            b.objects << text(px, y, cw, h, row[i].first, Report::AllBorders, kCentre);
            // The value is written after one space, so it does not touch the left border of its
            // cell.
            Object v = text(px + cw, y, w - cw, h, QLatin1Char(' ') + row[i].second, Report::AllBorders);
            // The test looks at the value text, not the caption. "[金额]", "[单价]" and also
            // "[CapitalMoney([金额])]" get 2 decimals; every other value gets the `decimals`
            // argument.
            v.decimals = row[i].second.contains(QStringLiteral("金额")) || row[i].second.contains(QStringLiteral("单价")) ? 2 : decimals;
            b.objects << v;
        }
        // Rows stack with no gap: 9 rows of 75 from 170 end at 845, just above the signature line
        // at 870.
        y += h;
    }
}

using Pair = QPair<QString, QString>;

// The ticket with its four photographs: one ticket on a 241 x 140 mm form.
Report::Template standard()
{
    Band d;
    d.type = BandType::Detail;
    d.height = 1260;
    d.objects << text(0, 0, 2250, 90, QStringLiteral("[dwmc]过磅单"), Report::NoBorder, kCentre, 16, true);
    d.objects << text(0, 100, 1000, 60, QStringLiteral("磅单号：[磅单号]"));
    d.objects << text(1000, 100, 1250, 60, QStringLiteral("称重日期：[称重日期]"), Report::NoBorder,
                      int(Qt::AlignRight | Qt::AlignVCenter));
    // The grid ends at x 1380, and the photographs start at 1420.
    grid(d, 0, 170, 1380, 75, 190,
         {{Pair{"车号", "[车号]"}, Pair{"品名", "[品名]"}},
          {Pair{"供货单位", "[供货单位]"}, Pair{"规格", "[规格]"}},
          {Pair{"收货单位", "[提货单位]"}, Pair{"运货单位", "[运货单位]"}},
          {Pair{"毛重", "[毛重] [重量单位]"}, Pair{"一次过磅", "[称重时间1]"}},
          {Pair{"皮重", "[皮重] [重量单位]"}, Pair{"二次过磅", "[称重时间2]"}},
          {Pair{"净重", "[净重] [重量单位]"}, Pair{"结算重量", "[结算重量]"}},
          {Pair{"单价", "[单价]"}, Pair{"金额", "[金额]"}},
          {Pair{"金额大写", "[CapitalMoney([金额])]"}},
          {Pair{"备注", "[备注]"}}});
    // the photographs of the first weighing, cameras 1 to 4
    const int px = 1420, pw = 405, ph = 304;
    // Two columns of 405 with a 20 gap, starting at 1420, end at 1420 + 405 + 20 + 405 = 2250, the
    // printable width. The two rows span 170..798.
    d.objects << picture(px, 170, pw, ph, QStringLiteral("图片1"));
    d.objects << picture(px + pw + 20, 170, pw, ph, QStringLiteral("图片2"));
    d.objects << picture(px, 170 + ph + 20, pw, ph, QStringLiteral("图片3"));
    d.objects << picture(px + pw + 20, 170 + ph + 20, pw, ph, QStringLiteral("图片4"));
    d.objects << text(0, 870, 750, 60, QStringLiteral("司磅员：[司磅员1] [司磅员2]"));
    d.objects << text(750, 870, 700, 60, QStringLiteral("驾驶员：[驾驶员]"));
    d.objects << text(1450, 870, 800, 60, QStringLiteral("打印时间：[DATETIME]"), Report::NoBorder,
                      int(Qt::AlignRight | Qt::AlignVCenter));
    return ticket(customPaper(kFormWidth, 1400), {d});
}

// One line per ticket under a caption row: a strip of a 241 x 93 mm form.
Report::Template strip()
{
    Band h;
    h.type = BandType::PageHeader;
    // 230 holds the title, the number/date line and the caption row, which starts at 160 and is 70
    // high.
    h.height = 230;
    h.objects << text(0, 0, 2250, 90, QStringLiteral("[dwmc]过磅单"), Report::NoBorder, kCentre, 14, true);
    h.objects << text(0, 100, 1100, 50, QStringLiteral("磅单号：[磅单号]"));
    h.objects << text(1100, 100, 1150, 50, QStringLiteral("称重日期：[称重日期]"), Report::NoBorder,
                      int(Qt::AlignRight | Qt::AlignVCenter));
    Band d;
    d.type = BandType::Detail;
    d.height = 140;
    // The column widths add up to 2250, the printable width of the form. `values` must hold one
    // entry per column, in the same order, because it is indexed by the columns' index.
    const QList<QPair<QString, int>> columns = {{"车号", 260}, {"品名", 260}, {"供货单位", 380}, {"收货单位", 380},
                                                 {"毛重", 200}, {"皮重", 200}, {"净重", 200}, {"司磅员", 370}};
    const QStringList values = {"[车号]", "[品名]", "[供货单位]", "[提货单位]", "[毛重]", "[皮重]", "[净重]", "[司磅员1]"};
    int x = 0;
    for (int i = 0; i < columns.size(); ++i) {
        // Captions go into the page header and values into the detail band at the same x, so each
        // value sits under its caption.
        h.objects << text(x, 160, columns[i].second, 70, columns[i].first, Report::AllBorders, kCentre);
        d.objects << text(x, 0, columns[i].second, 70, values[i], Report::AllBorders, kCentre);
        x += columns[i].second;
    }
    d.objects << text(0, 80, 1100, 50, QStringLiteral("一次过磅：[称重时间1]"));
    d.objects << text(1100, 80, 1150, 50, QStringLiteral("二次过磅：[称重时间2]"), Report::NoBorder,
                      int(Qt::AlignRight | Qt::AlignVCenter));
    // The page height of 930 minus margins of 120 leaves 810. After the 230-high header, 580
    // remains for detail bands of 140.
    return ticket(customPaper(kFormWidth, 930), {h, d});
}

// Two columns of caption/value rows with every field of the ticket, on a 241 x 140 mm form.
Report::Template twoColumns()
{
    Band d;
    d.type = BandType::Detail;
    d.height = 1200;
    d.objects << text(0, 0, 2250, 90, QStringLiteral("[dwmc]过磅单"), Report::NoBorder, kCentre, 16, true);
    d.objects << text(0, 100, 2250, 60, QStringLiteral("磅单号：[磅单号]"));
    // Caption cells are 220 wide here. The 13 rows of 70 from 170 end at 1080, before the print
    // time at 1100.
    grid(d, 0, 170, 2250, 70, 220,
         {{Pair{"车号", "[车号]"}, Pair{"称重日期", "[称重日期]"}},
          {Pair{"业务类别", "[业务类别]"}, Pair{"品名", "[品名]"}},
          {Pair{"规格", "[规格]"}, Pair{"批号", "[批号]"}},
          {Pair{"供货单位", "[供货单位]"}, Pair{"收货单位", "[提货单位]"}},
          {Pair{"运货单位", "[运货单位]"}, Pair{"计划单号", "[计划单号]"}},
          {Pair{"毛重", "[毛重] [重量单位]"}, Pair{"一次过磅", "[称重时间1]"}},
          {Pair{"皮重", "[皮重] [重量单位]"}, Pair{"二次过磅", "[称重时间2]"}},
          {Pair{"净重", "[净重] [重量单位]"}, Pair{"扣重", "[另扣量]"}},
          {Pair{"结算重量", "[结算重量]"}, Pair{"件数", "[件数]"}},
          {Pair{"单价", "[单价]"}, Pair{"金额", "[金额]"}},
          {Pair{"金额大写", "[CapitalMoney([金额])]"}},
          {Pair{"司磅员", "[司磅员1] [司磅员2]"}, Pair{"驾驶员", "[驾驶员]"}},
          {Pair{"备注", "[备注]"}}});
    d.objects << text(0, 1100, 2250, 60, QStringLiteral("打印时间：[DATETIME]"), Report::NoBorder,
                      int(Qt::AlignRight | Qt::AlignVCenter));
    return ticket(customPaper(kFormWidth, 1400), {d});
}

// Three copies of the ticket one above the other on an A4 sheet (stub, customer, finance),
// inside its margins.
Report::Template threeCopies()
{
    Band d;
    d.type = BandType::Detail;
    // Three copies at a pitch of 920 give a band height of 3 × 920 = 2760.
    d.height = 2760;
    const QStringList copies = {QStringLiteral("第一联 存根"), QStringLiteral("第二联 客户"), QStringLiteral("第三联 财务")};
    for (int i = 0; i < copies.size(); ++i) {
        const int y = i * 920;
        d.objects << text(0, y, 1800, 80, QStringLiteral("[dwmc]过磅单"), Report::NoBorder, kCentre, 14, true);
        d.objects << text(0, y + 90, 900, 55, QStringLiteral("磅单号：[磅单号]"));
        d.objects << text(900, y + 90, 900, 55, QStringLiteral("称重日期：[称重日期]"), Report::NoBorder,
                          int(Qt::AlignRight | Qt::AlignVCenter));
        // 6 rows of 65 from y + 150 end at y + 540, just above the signatures at y + 550.
        grid(d, 0, y + 150, 1800, 65, 200,
             {{Pair{"车号", "[车号]"}, Pair{"品名", "[品名]"}},
              {Pair{"供货单位", "[供货单位]"}, Pair{"收货单位", "[提货单位]"}},
              {Pair{"毛重", "[毛重] [重量单位]"}, Pair{"一次过磅", "[称重时间1]"}},
              {Pair{"皮重", "[皮重] [重量单位]"}, Pair{"二次过磅", "[称重时间2]"}},
              {Pair{"净重", "[净重] [重量单位]"}, Pair{"金额", "[金额]"}},
              {Pair{"备注", "[备注]"}}});
        d.objects << text(0, y + 550, 900, 55, QStringLiteral("司磅员：[司磅员1] [司磅员2]"));
        d.objects << text(900, y + 550, 900, 55, QStringLiteral("驾驶员：[驾驶员]"));
        // The copy label beside the grid is 390 high, the same height as the grid, and word wraps
        // in its narrow 70 width.
        Object copy = text(1820, y + 150, 70, 390, copies[i], Report::NoBorder, kCentre, 9);
        copy.wordWrap = true;
        d.objects << copy;
        // A cut line follows every copy except the last, at y + 870, inside the 920 pitch.
        if (i < copies.size() - 1) {
            Object cut;
            cut.kind = ObjectKind::Line;
            cut.rect = QRect(0, y + 870, 1900, 0);
            cut.lineWidth = 1;
            d.objects << cut;
        }
    }
    // The page is a PageSetup left at its defaults, not customPaper().
    Report::PageSetup a4;
    return ticket(a4, {d});
}
}

QList<TicketLayouts::Layout> TicketLayouts::all()
{
    // The names become the file names: main writes each as name + ".rmf".
    return {{QStringLiteral("过称单"), standard()},
            {QStringLiteral("过称单(横条式)"), strip()},
            {QStringLiteral("过称单(横式两栏多行)"), twoColumns()},
            {QStringLiteral("过称单(竖式三联)"), threeCopies()}};
}
