// weylan-reportgen <folder>: writes one template per default report definition into <folder>
// and prints the definitions' seed rows for the schema; then the packaging line's statistics
// templates.
#include "platform/db/sqltext.h"
#include "platform/report/reportengine.h"
#include "weylan/records/reportdefinition.h"
#include "weylan/records/reportrun.h"
#include "weylan/packaging/stats/statsprint.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTextStream>

namespace {
// type is the report type code as text, and is also written as bblxbh in the seed row. period()
// holds for codes 1 to 4: "5" gives false, and those reports get no period line.
struct Default {
    const char* type;
    const char* name;
    const char* description;
    ReportChoice choice;
    bool period() const { return QByteArray(type).toInt() <= 4; } // day, month, quarter, year
};

// The seven default reports. BuildReportSql turns each choice into the query whose field list
// becomes the template's columns.
QList<Default> defaults()
{
    auto cols = [](std::initializer_list<const char*> l) {
        QStringList s;
        for (const char* c : l)
            s << QString::fromUtf8(c);
        return s;
    };
    return {
        {"1", "称重日报表", "当日每张完成磅单的明细", {cols({"磅单号", "车号", "品名", "供货单位", "毛重", "皮重", "净重", "称重时间1"}), false, false}},
        {"2", "称重月报表", "按货物汇总当月的车数与重量", {cols({"品名", "毛重", "皮重", "净重"}), true, true}},
        {"3", "称重季报表", "按供货单位与货物汇总当季的车数、净重与金额", {cols({"供货单位", "品名", "净重", "金额"}), true, true}},
        {"4", "称重年报表", "按货物汇总全年的车数、净重与金额", {cols({"品名", "净重", "金额"}), true, true}},
        {"5", "磅单明细查询", "按条件列出磅单明细", {cols({"磅单号", "车号", "品名", "供货单位", "毛重", "皮重", "净重", "称重时间2"}), false, false}},
        {"6", "车辆汇总查询", "按条件汇总每辆车的车数与净重", {cols({"车号", "净重"}), true, true}},
        {"7", "业务分类统计", "按条件分业务类别与货物统计", {cols({"业务类别", "品名", "净重", "结算重量"}), true, true}},
    };
}

// The count column and every known report column that is not a Group column are numbers. A name no
// column matches counts as text.
bool isNumber(const QString& field)
{
    if (field == ReportCountColumn())
        return true;
    for (const ReportColumn& c : ReportColumns())
        if (field == QString::fromUtf8(c.name))
            return c.kind != ReportColumnKind::Group;
    return false;
}

Report::Object text(const QRect& r, const QString& t, int align, int borders = Report::NoBorder, bool bold = false,
                    double size = 10)
{
    return Report::textObject(r, t, align, borders, bold, size);
}

// A title, the period a period report covers and the print date, the column captions (text
// columns first), one ruled row per record and the totals of the number columns.
Report::Template layout(const QString& file, const QString& title, const QStringList& columns, bool period)
{
    // Splits the columns into text and number columns, keeping their order, then puts the numbers
    // last. For example, A, n1, B becomes A, B, n1.
    QStringList fields, numbers;
    for (const QString& c : columns)
        (isNumber(c) ? numbers : fields) << c;
    fields += numbers;
    Report::Template t = Report::Template::emptyLayout(file);
    t.bands.clear();
    // More than 6 columns switches the page to landscape. This happens before the width is read,
    // so the cells use the landscape width.
    if (fields.size() > 6)
        t.page.orientation = Report::Orientation::Landscape;
    const int width = t.page.printableRect().width();
    // Every column gets the same integer width, and any remainder is left unused at the right. A
    // width of 1000 over 7 columns gives 142 each, with 6 left over.
    const int cell = width / int(fields.size());
    // Appends a band of the given type and height to the template and returns it so objects can be
    // added.
    auto band = [&](Report::BandType type, int height) {
        Report::Band b;
        b.type = type;
        b.height = height;
        t.bands << b;
        return &t.bands.last();
    };
    Report::Band* head = band(Report::BandType::ReportHeader, 160);
    head->objects << text({0, 0, width, 100}, title, Qt::AlignHCenter, Report::NoBorder, true, 16)
                  << text({0, 100, width, 60}, QStringLiteral("打印日期：[DATE]"), Qt::AlignRight);
    // The period text takes the left half of the print-date row. Listing the variable in
    // t.variables lets the engine fill it in when the report runs.
    if (period) {
        head->objects << text({0, 100, width / 2, 60}, ReportPeriodVariable() + QStringLiteral("：[")
                                                          + ReportPeriodVariable() + ']', Qt::AlignLeft);
        t.variables << ReportPeriodVariable();
    }
    Report::Band* cols = band(Report::BandType::ColumnHeader, 70);
    Report::Band* rows = band(Report::BandType::Detail, 60);
    Report::Band* sum = band(Report::BandType::Summary, 70);
    for (int i = 0; i < fields.size(); ++i) {
        const QString& f = fields[i];
        // Each cell starts with height 0 and is stretched to the height of the band it goes into.
        const QRect r(i * cell, 0, cell, 0);
        const int align = isNumber(f) ? int(Qt::AlignRight) : int(Qt::AlignLeft);
        cols->objects << text(r.adjusted(0, 0, 0, 70), f, Qt::AlignHCenter, Report::AllBorders, true);
        Report::Object v = text(r.adjusted(0, 0, 0, 60), '[' + f + ']', align, Report::AllBorders);
        // Number values are shown with 2 decimals. The count column keeps its default.
        if (isNumber(f) && f != ReportCountColumn())
            v.decimals = 2;
        rows->objects << v;
        Report::Object s = text(r.adjusted(0, 0, 0, 70), QString(), align, Report::AllBorders, true);
        // The totals row: the first column says 合计 when it is a text column, number columns get a
        // SUM of their field, and the other text columns stay empty.
        if (i == 0 && !isNumber(f))
            s.text = QStringLiteral("合计");
        else if (isNumber(f))
            s.text = QStringLiteral("[SUM([") + f + QStringLiteral("])]");
        s.decimals = f == ReportCountColumn() ? 0 : 2;
        sum->objects << s;
    }
    Report::Band* foot = band(Report::BandType::PageFooter, 60);
    foot->objects << text({0, 0, width, 60}, QStringLiteral("第[PAGE#]页 共[TOTALPAGES]页"), Qt::AlignHCenter);
    return t;
}
}

// Writes the templates into the folder and the seed rows to stdout. It stops with 1 at the first
// template that cannot be saved.
int main(int argc, char** argv)
{
    // fonts are measured, nothing is shown: no display is needed
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTextStream out(stdout);
    if (argc < 2) {
        out << "usage: weylan-reportgen <folder>\n";
        return 2;
    }
    QDir().mkpath(QString::fromLocal8Bit(argv[1]));
    for (const Default& d : defaults()) {
        const QString name = QString::fromUtf8(d.name);
        // The template's columns come from the statement's field list, the same list stored as jdm
        // in the seed row.
        const ReportStatement st = BuildReportSql(d.choice);
        const QString file = QDir(QString::fromLocal8Bit(argv[1])).filePath(name + QStringLiteral(".rls"));
        QString error;
        if (!ReportEngine::saveTemplate(layout(file, name, st.fieldList.split(','), d.period()), file, &error)) {
            out << error << '\n';
            return 1;
        }
        // One seed row per report. bblj is the relative path Report/<name>.rls, whatever folder
        // the file was written to.
        out << "insert into JL_BBGL(bblxbh, bbmc, bbms, bbsql, bblj, jdm) values ("
            << SqlText::quote(QString::fromUtf8(d.type)) << ", " << SqlText::quote(name) << ", "
            << SqlText::quote(QString::fromUtf8(d.description)) << ", " << SqlText::quote(st.sql) << ", "
            << SqlText::quote(QStringLiteral("Report/") + name + QStringLiteral(".rls")) << ", "
            << SqlText::quote(st.fieldList) << ");\n";
    }
    // the packaging line's statistics templates
    for (const auto& [relative, layout] : StatsPrint::DefaultTemplates()) {
        // Only the file name of each packaging template is kept. The template is saved directly in
        // the folder, and its fileName is set to the new path before saving.
        const QString file = QDir(QString::fromLocal8Bit(argv[1])).filePath(QFileInfo(relative).fileName());
        Report::Template t = layout;
        t.fileName = file;
        QString error;
        if (!ReportEngine::saveTemplate(t, file, &error)) {
            out << error << '\n';
            return 1;
        }
    }
    return 0;
}
