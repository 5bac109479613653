/*
 * Builds the report templates of the statistics prints from one generic grid layout. layout turns
 * a title, header lines and columns into page header, caption, detail and footer bands.
 * DefaultTemplates makes the three templates written to the Report folder, and each of the three
 * print form classes builds its fixed template in its constructor from a Header. Bracketed texts
 * such as [DATE], [PAGE#] or a column caption are expressions the report fills when it prints.
 */
#include "weylan/packaging/stats/statsprint.h"

namespace StatsPrint {
namespace {
using namespace Report;

// The defaults give a plain borderless 9-point text, so most calls pass only a rectangle, a text
// and an alignment.
Object text(const QRect& r, const QString& t, int align, int borders = NoBorder, bool bold = false, double size = 9)
{
    return textObject(r, t, align, borders, bold, size);
}

// The picker range is left out when pickers is false, as in the weighing form. [DATE] stays an
// expression for the print date.
QString header(const Header& h, bool pickers)
{
    QString s = QStringLiteral("验货日期：") + h.from + QStringLiteral("--") + h.to;
    if (pickers)
        s += QStringLiteral("    拣货人员：") + h.pickers;
    return s + QStringLiteral("    报表生成人：") + h.operatorName + QStringLiteral("    生成日期：[DATE]");
}

QString count(const Header& h)
{
    return QStringLiteral("共") + QString::number(h.rows) + QStringLiteral("条记录");
}
}

Template layout(const QString& title, const QStringList& headerLines, const QList<Column>& columns)
{
    // Only the page setup of the empty layout is kept; its bands are replaced below.
    Template t = Template::emptyLayout(QString());
    t.bands.clear();
    int total = 0;
    for (const Column& c : columns)
        total += c.width;
    // The sum of the column widths is compared with a default page's printable width. A wider set
    // of columns turns the page to landscape before the real width is read.
    if (total > PageSetup().printableRect().width())
        t.page.orientation = Orientation::Landscape;
    const int width = t.page.printableRect().width();
    auto band = [&](BandType type, int height) {
        Band b;
        b.type = type;
        b.height = height;
        t.bands << b;
        return &t.bands.last();
    };
    // The title is 100 high, then each header line takes 60. With two lines the band is 230, and
    // the lines start at 105 and 165 and end by 220.
    Band* head = band(BandType::PageHeader, 110 + 60 * int(headerLines.size()));
    head->objects << text({0, 0, width, 100}, title, Qt::AlignHCenter, NoBorder, true, 16);
    for (int i = 0; i < headerLines.size(); ++i)
        head->objects << text({0, 105 + 60 * i, width, 55}, headerLines[i], Qt::AlignLeft);
    Band* caps = band(BandType::ColumnHeader, 70);
    Band* rows = band(BandType::Detail, 60);
    int x = 0;
    for (const Column& c : columns) {
        // scaled to the printable width
        const int w = c.width * width / qMax(total, width);
        caps->objects << text({x, 0, w, 70}, c.field, Qt::AlignHCenter, AllBorders, true);
        // The detail cell shows the field named by the caption; number columns are right-aligned.
        rows->objects << text({x, 0, w, 60}, QLatin1Char('[') + c.field + QLatin1Char(']'),
                              c.number ? int(Qt::AlignRight) : int(Qt::AlignLeft), AllBorders);
        x += w;
    }
    Band* foot = band(BandType::PageFooter, 60);
    foot->objects << text({0, 0, width, 60}, QStringLiteral("第[PAGE#]页 共[TOTALPAGES]页"), Qt::AlignHCenter);
    return t;
}

QList<QPair<QString, Template>> DefaultTemplates()
{
    const QList<Column> workload{{QStringLiteral("验货日期"), 220, false},     {QStringLiteral("拣货员工工号"), 220, false},
                                 {QStringLiteral("姓名"), 220, false},         {QStringLiteral("负责库位数量"), 250, true},
                                 {QStringLiteral("实出货库位数量"), 270, true}, {QStringLiteral("应拣货物数量"), 250, true},
                                 {QStringLiteral("实际拣货数量"), 250, true}};
    const QStringList workloadHeader{QStringLiteral("统计期间：[kssj]"), QStringLiteral("报表生成人：[bbscr]    打印日期：[DATE]")};
    // The daily and summary workload reports share columns and header lines; only their titles
    // differ.
    Template daily = layout(QStringLiteral("拣货人员工作量分析日报表"), workloadHeader, workload);
    Template summary = layout(QStringLiteral("拣货人员工作量分析汇总报表"), workloadHeader, workload);
    // Both carry the same variable names; the header expressions [kssj] and [bbscr] refer to them.
    daily.variables = summary.variables = QStringList{QStringLiteral("kssj"), QStringLiteral("ksgh"), QStringLiteral("bbscr")};
    Template product = layout(QStringLiteral("产品出错机率分析报表"),
                              {QStringLiteral("统计期间：[kssj]"), QStringLiteral("报表生成人：[czy]    打印日期：[DATE]")},
                              {{QStringLiteral("产品编码"), 200, false},
                               {QStringLiteral("产品名称"), 300, false},
                               {QStringLiteral("所在库位"), 300, false},
                               {QStringLiteral("负责人姓名"), 300, false},
                               {QStringLiteral("总出货数量"), 220, true},
                               {QStringLiteral("出错数量"), 200, true},
                               {QStringLiteral("出错率"), 180, true}});
    product.variables = QStringList{QStringLiteral("kssj"), QStringLiteral("czy")};
    // Each template is paired with the relative file it is written to.
    return {{WorkloadDailyTemplate, daily}, {WorkloadSummaryTemplate, summary}, {ProductErrorTemplate, product}};
}
}

using StatsPrint::Column;

// The first header line leaves out the picker range. The second puts the row count, the summary
// and the page number on one line.
Tfmlhccmxcx_print::Tfmlhccmxcx_print(const StatsPrint::Header& h)
    : qrepOther(StatsPrint::layout(QStringLiteral("称重情况分析报表"),
                                   {StatsPrint::header(h, false),
                                    StatsPrint::count(h) + QStringLiteral(" 其中：") + h.summary + QStringLiteral("    第[PAGE#]页")},
                                   {{QStringLiteral("验货日期"), 200, false},
                                    {QStringLiteral("发货单号"), 260, false},
                                    {QStringLiteral("验货区间"), 260, false},
                                    {QStringLiteral("判断结果"), 160, false},
                                    {QStringLiteral("实际重量"), 190, true},
                                    {QStringLiteral("理论重量"), 190, true},
                                    {QStringLiteral("低于应该重量最低值"), 330, true},
                                    {QStringLiteral("高于应该重量最高值"), 330, true}}))
{
}

// The header shows the picker range, and the row count stands on its own line.
Tfmlhccl_print::Tfmlhccl_print(const StatsPrint::Header& h)
    : qrepOther(StatsPrint::layout(QStringLiteral("拣货人员出错率分析报表"),
                                   {StatsPrint::header(h, true), StatsPrint::count(h)},
                                   {{QStringLiteral("验货日期"), 220, false},
                                    {QStringLiteral("拣货员工工号"), 240, false},
                                    {QStringLiteral("姓名"), 240, false},
                                    {QStringLiteral("数量出错率"), 240, true},
                                    {QStringLiteral("出错货物数量"), 260, true},
                                    {QStringLiteral("实际拣货数量"), 260, true}}))
{
}

Tfmlhccl_axtj_print::Tfmlhccl_axtj_print(const StatsPrint::Header& h)
    : qrepOther(StatsPrint::layout(QStringLiteral("装箱单出错率分析报表"),
                                   {StatsPrint::header(h, true), StatsPrint::count(h)},
                                   {{QStringLiteral("验货日期"), 220, false},
                                    {QStringLiteral("总出货单数"), 240, true},
                                    {QStringLiteral("总出货箱数"), 240, true},
                                    {QStringLiteral("实际验货箱数"), 260, true},
                                    {QStringLiteral("出错箱数"), 220, true},
                                    {QStringLiteral("出错率"), 200, true}}))
{
}
