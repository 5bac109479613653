// Preparing reports: text expressions, group subtotals and report totals, page breaks of the
// detail band with repeated headers and "page N of M", an empty dataset, pictures.
#include "reportfixture.h"

#include "platform/base/clock.h"
#include "platform/report/memorycursor.h"
#include "platform/report/reportengine.h"
#include "platform/report/reportfunctions.h"
#include "platform/report/reportpainter.h"
#include "platform/report/textfit.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QImage>
#include <QtTest>

using namespace Report;
using namespace Fixture;

// Qt Test runs each private slot as one test: initTestCase before all of them and cleanupTestCase
// after all of them, and each slot ending in _data supplies the rows for the slot of the same
// name.
class TstReportPreparer : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void expressions_data();
    void expressions();
    void groupTotals();
    void pageBreaks();
    void bandTallerThanPage();
    void textThatDoesNotFit();
    void groupHeaderKeepsWithFirstRow();
    void emptyDataset();
    void pictures();
};

void TstReportPreparer::initTestCase()
{
    // Pins the engine's clock so that the date-and-time row of expressions can expect one fixed
    // printed value; cleanupTestCase unpins it by passing a null QDateTime.
    Clock::pin(QDateTime(QDate(2026, 12, 12), QTime(8, 30, 5)));
    // Registers Join for the function rows. It turns every argument into a string and joins them
    // with '|'. A nested Join(1,2) therefore arrives as the single argument "1|2", and the quoted
    // "a,b" stays one argument despite its comma.
    Functions::add(QStringLiteral("Join"), [](const QVariantList& args) {
        QStringList parts;
        for (const QVariant& a : args)
            parts << a.toString();
        return QVariant(parts.join(QLatin1Char('|')));
    });
}

void TstReportPreparer::cleanupTestCase()
{
    // Undoes both steps of initTestCase, so the function table and the clock are left as they were
    // before this test class ran.
    Functions::remove(QStringLiteral("Join"));
    Clock::pin(QDateTime());
}

void TstReportPreparer::expressions_data()
{
    // text is the object's template, decimals is -1 where the row sets no rounding, and printed is
    // the single text the page must show, or "" when nothing prints.
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("printed");
    QTest::newRow("field") << "车号：[车号]" << -1 << "车号：苏A12345";
    QTest::newRow("field ignores case") << "[opno]" << -1 << "0007";
    // 32.125 rounded to 2 decimals gives 32.13, because the half rounds up. The next row shows
    // that with -1 the shortest form 32.125 prints unchanged.
    QTest::newRow("decimals round half up") << "[净重]" << 2 << "32.13";
    QTest::newRow("shortest") << "[净重]" << -1 << "32.125";
    // The field holds the string "1234.5", yet the decimals still apply and give 1234.50, so
    // numeric text is formatted like a number.
    QTest::newRow("numeric text with decimals") << "[金额]" << 2 << "1234.50";
    QTest::newRow("whole number with decimals") << "[车数]" << 2 << "3.00";
    // With 1 decimal only the field 车数 becomes 3.0; COUNT(), LINE# and PAGE# still print 1.
    QTest::newRow("counts stay whole") << "[COUNT()] [LINE#] [PAGE#] [车数]" << 1 << "1 1 1 3.0";
    QTest::newRow("variable") << "[dwmc]过磅单" << -1 << "某某公司过磅单";
    QTest::newRow("variable ignores case") << "[DWMC]" << -1 << "某某公司";
    // The brackets hold a field whose name contains parentheses, so it is looked up as a field
    // (30.0 prints 30) and not run as a call.
    QTest::newRow("field named like a call") << "[净重(吨)]" << -1 << "30";
    QTest::newRow("unknown name") << "a[无此字段]b" << -1 << "ab";
    QTest::newRow("null field") << "<[备注]>" << -1 << "<>";
    // 车号 is declared in t.variables but gets no value in prepare, so the field of the same name
    // supplies 苏A12345. 司机 has neither a value nor a field, so it prints "".
    QTest::newRow("declared variable without value yields to field") << "[车号]" << -1 << "苏A12345";
    QTest::newRow("declared variable without value") << "[司机]" << -1 << "";
    QTest::newRow("function with arguments") << "[Join([车号], \"a,b\", 2.5, [dwmc], Join(1,2))]" << -1
                                             << "苏A12345|a,b|2.5|某某公司|1|2";
    QTest::newRow("function name ignores case") << "[join([车号])]" << -1 << "苏A12345";
    QTest::newRow("unregistered function") << "[Nope([车号])]" << -1 << "";
    QTest::newRow("date and time") << "[DATE] [TIME]|[DATETIME]" << -1 << "2026-12-12 08:30:05|2026-12-12 08:30:05";
    // Without a closing bracket the text is kept as written, with no lookup.
    QTest::newRow("unclosed bracket") << "a[车号" << -1 << "a[车号";
    QTest::newRow("line and page") << "[LINE#]/[PAGE#]/[TOTALPAGES]" << -1 << "1/1/1";
    // Over the single row, SUM of 32.125 at 1 decimal gives 32.1, and AVG of the text "1234.5"
    // gives 1234.5.
    QTest::newRow("aggregates of one row") << "[SUM([净重])] [COUNT()] [AVG([金额])]" << 1 << "32.1 1 1234.5";
}

void TstReportPreparer::expressions()
{
    QFETCH(QString, text);
    QFETCH(int, decimals);
    QFETCH(QString, printed);
    // One row. The column OpNo is matched by [opno], and 备注 is null.
    MemoryCursor rows({"车号", "OpNo", "净重", "金额", "车数", "净重(吨)", "备注"},
                      {{"苏A12345", "0007", 32.125, "1234.5", 3, 30.0, QVariant()}});
    Template t = Template::emptyLayout(QString());
    t.variables = QStringList{"车号", "司机"};
    t.bands = {line(BandType::Detail, 80, text, decimals)};
    // The last argument supplies variable values; dwmc fills both [dwmc] and [DWMC].
    const PreparedReport r = ReportEngine::prepare(t, rows, {{"dwmc", "某某公司"}});
    QCOMPARE(r.pages.size(), 1);
    QVERIFY(texts(r).size() <= 1); // an object that prints nothing is left out
    // value(0) gives an empty string when nothing printed, so rows that expect "" pass with no
    // primitive at all.
    QCOMPARE(texts(r).value(0), printed);
}

void TstReportPreparer::groupTotals()
{
    // Two group levels, 货名 then 单位. 单位 乙 occurs under both 煤 and 沙, so a change in the outer key
    // must also restart the inner group. Row E has a null 净重.
    MemoryCursor rows({"货名", "单位", "车号", "净重"},
                      {{"煤", "甲", "A", 10.5}, {"煤", "甲", "B", 20.25}, {"煤", "乙", "C", 5},
                       {"沙", "乙", "D", 7}, {"沙", "乙", "E", QVariant()}});
    Template t = Template::emptyLayout(QString());
    // Group headers are listed from the outer level to the inner, and group footers from the inner
    // level to the outer.
    t.bands = {
        line(BandType::GroupHeader, 80, "货名：[货名]", -1, "[货名]"),
        line(BandType::GroupHeader, 80, "单位：[单位]", -1, "[单位]"),
        line(BandType::Detail, 80, "[LINE#] [车号] [净重]", 2),
        line(BandType::GroupFooter, 80, "单位小计 [单位] [COUNT()] [SUM([净重])]", 2, "[单位]"),
        line(BandType::GroupFooter, 80, "货名小计 [货名] [COUNT()] [COUNT([净重])] [SUM([净重])] [AVG([净重])]", 2, "[货名]"),
        line(BandType::Summary, 80, "合计 [COUNT()] [SUM([净重])] [MAX([净重])]", 2),
    };
    const PreparedReport r = ReportEngine::prepare(t, rows, {});
    // Worked totals: 甲 gives 10.5+20.25=30.75. 煤 gives 35.75 over 3 rows, and AVG 11.916… prints
    // 11.92. In 沙, COUNT() is 2 but COUNT([净重]) is 1, because the null is skipped, and AVG is 7.00
    // over that one value. Row E prints "5 E " with the null left blank. LINE# runs 1 to 5 across
    // the groups. The grand totals are 42.75 and MAX 20.25.
    const QStringList expected = {
        "货名：煤", "单位：甲", "1 A 10.50", "2 B 20.25", "单位小计 甲 2 30.75",
        "单位：乙", "3 C 5.00", "单位小计 乙 1 5.00", "货名小计 煤 3 3 35.75 11.92",
        "货名：沙", "单位：乙", "4 D 7.00", "5 E ", "单位小计 乙 2 7.00", "货名小计 沙 2 1 7.00 7.00",
        "合计 5 42.75 20.25",
    };
    QCOMPARE(texts(r), expected);
}

// A 1000-unit page with 100-unit margins leaves 800: page header 100, column header 50 and
// page footer 50 leave 600 for six 100-unit detail rows (five on page 1 under the report
// header). 23 rows fill four pages; the summary starts a fifth.
void TstReportPreparer::pageBreaks()
{
    QVector<QVariantList> data;
    for (int i = 1; i <= 23; ++i)
        data << QVariantList{QStringLiteral("车%1").arg(i)};
    MemoryCursor rows({"车号"}, data);
    Template t = Template::emptyLayout(QString());
    // A custom 1500×1000 paper, so that the page heights in the comment above hold.
    t.page.paperName = QStringLiteral("Custom");
    t.page.width = 1500;
    t.page.height = 1000;
    t.bands = {
        line(BandType::ReportHeader, 100, "标题"),
        line(BandType::PageHeader, 100, "表头"),
        line(BandType::ColumnHeader, 50, "栏目"),
        line(BandType::Detail, 100, "[LINE#]:[车号]"),
        line(BandType::Summary, 100, "合计[COUNT()]"),
        band(BandType::PageFooter, 50, {text("第[PAGE#]页 共[TOTALPAGES]页", QRect(0, 0, 700, 50)),
                                        text("本页[COUNT()]", QRect(700, 0, 700, 50))}),
    };
    const PreparedReport r = ReportEngine::prepare(t, rows, {});
    QCOMPARE(r.pages.size(), 5);
    // The count of detail rows on each page: 5+6+6+6 = 23. The fifth page carries only the summary
    // between its repeated headers and the footer.
    const int perPage[] = {5, 6, 6, 6, 0};
    int next = 1;
    for (int p = 0; p < r.pages.size(); ++p) {
        const QStringList page = texts(r.pages[p]);
        // Page 1 starts with the report header, which shifts its repeated headers and rows by one.
        const int first = p == 0 ? 1 : 0;
        if (p == 0)
            QCOMPARE(page.first(), QStringLiteral("标题"));
        QCOMPARE(page.mid(first, 2), (QStringList{"表头", "栏目"}));
        QStringList expected;
        for (int k = 0; k < perPage[p]; ++k, ++next)
            expected << QStringLiteral("%1:车%1").arg(next);
        QCOMPARE(page.mid(first + 2, perPage[p]), expected);
        // The footer's last two texts are checked. "共5页" already appears on page 1, so TOTALPAGES
        // needs the final page count. 本页[COUNT()] counts only that page's rows, giving 0 on page
        // 5.
        QCOMPARE(page.mid(page.size() - 2),
                 (QStringList{QStringLiteral("第%1页 共5页").arg(p + 1), QStringLiteral("本页%1").arg(perPage[p])}));
        // Both footer texts start at 850, and every other item ends at or above 850, so no band
        // overlaps the footer.
        for (const Primitive& item : r.pages[p].items) {
            if (item.text.startsWith(QStringLiteral("第")) || item.text.startsWith(QStringLiteral("本页")))
                QCOMPARE(item.rect.top(), 850);
            else
                QVERIFY2(item.rect.top() + item.rect.height() <= 850, qPrintable(item.text));
        }
    }
    // On page 5 the summary follows the page header and column header, and its COUNT() covers all
    // 23 rows.
    QCOMPARE(texts(r.pages[4]).mid(2, 1), QStringList{"合计23"});
}

// A band that cannot fit on any page prints once per page (cut at the page's foot) instead of
// asking for new pages forever.
void TstReportPreparer::bandTallerThanPage()
{
    // Each 2000-unit detail band gets a page of its own, cut at the foot, so three rows make
    // exactly three pages.
    MemoryCursor rows({"车号"}, {{"A"}, {"B"}, {"C"}});
    Template t = Template::emptyLayout(QString());
    t.page.width = 1500;
    t.page.height = 1000;
    t.bands = {line(BandType::PageHeader, 100, "表头"), line(BandType::Detail, 2000, "[车号]"),
               line(BandType::PageFooter, 50, "[PAGE#]/[TOTALPAGES]")};
    const PreparedReport r = ReportEngine::prepare(t, rows, {});
    QCOMPARE(r.pages.size(), 3);
    QCOMPARE(texts(r.pages[2]), (QStringList{"表头", "C", "3/3"}));
}

namespace {
// Returns the first text primitive whose text starts with start, or nullptr if there is none. The
// pointer points into page.items, so it is valid only while that page is.
const Primitive* itemWith(const Page& page, const QString& start)
{
    for (const Primitive& p : page.items)
        if (p.kind == Primitive::Text && p.text.startsWith(start))
            return &p;
    return nullptr;
}
// The text drawn in the primitive's font takes no more room than its rectangle.
bool drawnInside(const Primitive& p)
{
    // Measures at the same factor 8.0 that it passes to fontAt. The width is the rectangle less
    // the padding on both sides, and the height is unlimited, so the measured height shows how
    // tall the wrapped text really is.
    const QFontMetricsF fm(Painter::fontAt(p.font, 8.0));
    const int pad = TextFitter::padding(p.rect);
    const QRectF room(0, 0, (p.rect.width() - 2 * pad) * 8.0, 1e9);
    const QRectF need = fm.boundingRect(room, Painter::textFlags(p), p.text);
    // Allows 1 unit of slack in width and 4 in height for rounding in the measurement.
    return need.width() <= room.width() + 1 && need.height() <= p.rect.height() * 8.0 + 4;
}
}

// A remark longer than its cell: a growing cell wraps and its band grows (the cell beside it
// stretches, the rule under it and the next row move down); a shrinking cell keeps its size
// with a smaller font; what cannot fit at all ends in "…"; the page footer never grows.
void TstReportPreparer::textThatDoesNotFit()
{
    const QString remark = QStringLiteral("备注：") + QString(QStringLiteral("雨天路滑，车辆减速慢行。")).repeated(8);
    QCOMPARE(remark.size(), 99);
    MemoryCursor rows({"备注"}, {{remark}, {QStringLiteral("短")}});
    // Builds a bordered text cell with the given fit; both the long cell and the short cell beside
    // it use the same fit.
    auto cell = [](const QString& text, const QRect& r, TextFit fit) {
        Object o = Fixture::text(text, r);
        o.fit = fit;
        o.borders = AllBorders;
        return o;
    };
    // A line with zero height at y 80, under the cells, used to show whether the row's later
    // objects move when the band grows.
    Object rule;
    rule.kind = ObjectKind::Line;
    rule.rect = QRect(0, 80, 1200, 0);
    // The same layout is prepared twice, once with each fit, and each run must still fit on one
    // page.
    for (TextFit fit : {TextFit::Grow, TextFit::Shrink}) {
        Template t = Template::emptyLayout(QString());
        t.bands = {
            band(BandType::Detail, 100, {cell("[备注]", QRect(0, 0, 800, 80), fit), cell("旁", QRect(800, 0, 400, 80), fit), rule}),
            band(BandType::PageFooter, 60, {cell("页脚：" + remark, QRect(0, 0, 600, 60), TextFit::Grow)}),
        };
        const PreparedReport r = ReportEngine::prepare(t, rows, {});
        QCOMPARE(r.pages.size(), 1);
        const Page& page = r.pages[0];
        const Primitive* long_ = itemWith(page, QStringLiteral("备注"));
        const Primitive* beside = itemWith(page, QStringLiteral("旁"));
        const Primitive* next = itemWith(page, QStringLiteral("短"));
        QVERIFY(long_ && beside && next);
        QCOMPARE(long_->text, remark);
        QVERIFY(long_->wordWrap);
        QVERIFY(drawnInside(*long_));
        // Keeps the top of the first line primitive, which is the rule of the first row.
        int ruleY = -1;
        for (const Primitive& p : page.items)
            if (p.kind == Primitive::Line)
                ruleY = ruleY < 0 ? p.rect.top() : ruleY;
        if (fit == TextFit::Grow) {
            QCOMPARE(long_->font.pointSize, 10.0);
            QVERIFY2(long_->rect.height() > 80, qPrintable(QString::number(long_->rect.height())));
            const int grown = long_->rect.height() - 80;
            QCOMPARE(beside->rect.height(), long_->rect.height());
            // Both the rule and the next row move down by the same amount the long cell grew:
            // 80+grown and 100+grown below its top.
            QCOMPARE(ruleY - long_->rect.top(), 80 + grown);
            QCOMPARE(next->rect.top() - long_->rect.top(), 100 + grown);
        } else {
            QVERIFY2(long_->font.pointSize < 10.0, qPrintable(QString::number(long_->font.pointSize)));
            // Shrinking stops at kMinShrinkPoints; the height stays 80, so the next row is still
            // 100 below.
            QVERIFY(long_->font.pointSize >= kMinShrinkPoints);
            QCOMPARE(long_->rect.height(), 80);
            QCOMPARE(next->rect.top() - long_->rect.top(), 100);
        }
        const Primitive* footer = itemWith(page, QStringLiteral("页脚"));
        QVERIFY(footer);
        QCOMPARE(footer->rect.height(), 60);
        QVERIFY2(footer->text.endsWith(QStringLiteral("…")), qPrintable(footer->text));
        // Removes the 3-character "页脚：" and the trailing mark; what remains must be the start of
        // the remark.
        QVERIFY(remark.startsWith(footer->text.mid(3).chopped(1)));
        QVERIFY(drawnInside(*footer));
    }

    // One word wider than its cell (an e-mail address) breaks inside the word instead of
    // being cut.
    {
        Template t = Template::emptyLayout(QString());
        // Only the rectangle is set on this object; the checks expect it to wrap anywhere and grow
        // past 70.
        t.bands = {band(BandType::Detail, 70, {Fixture::text("[Email]", QRect(0, 0, 260, 70))})};
        MemoryCursor mail({"Email"}, {{"someone.far.away@example.com"}});
        const PreparedReport r = ReportEngine::prepare(t, mail, {});
        const Primitive& p = r.pages[0].items[0];
        QCOMPARE(p.text, QStringLiteral("someone.far.away@example.com"));
        QVERIFY(p.wordWrap && p.wrapAnywhere);
        QVERIFY(p.rect.height() > 70);
        QVERIFY(drawnInside(p));
    }

    // A cell too small for the text even at the smallest font: cut with the mark.
    Template tiny = Template::emptyLayout(QString());
    // Even at the smallest font a 300×40 cell cannot hold 99 characters, so the text is cut.
    Object o = Fixture::text("[备注]", QRect(0, 0, 300, 40));
    o.fit = TextFit::Shrink;
    tiny.bands = {band(BandType::Detail, 40, {o})};
    MemoryCursor one({"备注"}, {{remark}});
    const PreparedReport r = ReportEngine::prepare(tiny, one, {});
    const QString cut = texts(r).value(0);
    // The cut must keep more than three characters, end in the mark, and otherwise be the start of
    // the remark.
    QVERIFY2(cut.endsWith(QStringLiteral("…")) && cut.size() > 3 && remark.startsWith(cut.chopped(1)), qPrintable(cut));
    QVERIFY(drawnInside(r.pages[0].items[0]));
}

// A group header at the foot of a page moves to the next page with its first row.
void TstReportPreparer::groupHeaderKeepsWithFirstRow()
{
    // 1000-unit page, 100 margins: 800 for bands. Four 150-unit rows of 煤 take 600, leaving
    // 200: room for the 100-unit header of 沙 but not for it and its first row.
    QVector<QVariantList> data;
    for (int i = 0; i < 4; ++i)
        data << QVariantList{"煤", i};
    // The single 沙 row starts a new group at the foot of page 1.
    data << QVariantList{"沙", 9};
    MemoryCursor rows({"货名", "序"}, data);
    Template t = Template::emptyLayout(QString());
    t.page.width = 1500;
    t.page.height = 1000;
    // The 煤 header and four 150-unit rows fill page 1, so the 100-unit 沙 header would fit there
    // alone but not together with its 150-unit row; both move to page 2.
    t.bands = {line(BandType::GroupHeader, 100, "货名：[货名]", -1, "[货名]"), line(BandType::Detail, 150, "[货名][序]")};
    const PreparedReport r = ReportEngine::prepare(t, rows, {});
    QCOMPARE(r.pages.size(), 2);
    QCOMPARE(texts(r.pages[0]).last(), QStringLiteral("煤3"));
    QCOMPARE(texts(r.pages[1]), (QStringList{"货名：沙", "沙9"}));
}

void TstReportPreparer::emptyDataset()
{
    // No rows. Group headers, group footers and detail print nothing, while page bands and the
    // summary still print.
    MemoryCursor rows({"货名", "净重"}, {});
    Template t = Template::emptyLayout(QString());
    t.bands = {
        line(BandType::PageHeader, 100, "明细"),
        line(BandType::ColumnHeader, 50, "货名 净重"),
        line(BandType::GroupHeader, 80, "货名：[货名]", -1, "[货名]"),
        line(BandType::Detail, 80, "[货名] [净重]"),
        line(BandType::GroupFooter, 80, "小计 [SUM([净重])]", 2, "[货名]"),
        line(BandType::Summary, 80, "合计 [COUNT()] [SUM([净重])] [AVG([净重])]", 2),
        line(BandType::PageFooter, 80, "第[PAGE#]页 共[TOTALPAGES]页"),
    };
    const PreparedReport r = ReportEngine::prepare(t, rows, {});
    QCOMPARE(r.pages.size(), 1);
    // The summary over no rows gives COUNT 0 and SUM 0.00; AVG has no value and prints nothing,
    // which leaves the trailing space.
    QCOMPARE(texts(r), (QStringList{"明细", "货名 净重", "合计 0 0.00 ", "第1页 共1页"}));
}

void TstReportPreparer::pictures()
{
    QTemporaryDir dir;
    QImage logo(30, 10, QImage::Format_RGB32);
    logo.fill(Qt::blue);
    // logo.png is saved next to ticket.rmf, and the object names it by a relative path, so the
    // file is found beside the template.
    QVERIFY(logo.save(dir.filePath(QStringLiteral("logo.png"))));
    QImage photo(40, 20, QImage::Format_RGB32);
    photo.fill(Qt::red);
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    // The photo is carried in the field as PNG bytes.
    photo.save(&buf, "PNG");

    // Row A holds a PNG, row B null, and row C bytes that are not an image; B and C still draw
    // their bordered frame.
    MemoryCursor rows({"车号", "照片"}, {{"A", png}, {"B", QVariant()}, {"C", QByteArray("not an image")}});
    Object logoObject;
    logoObject.kind = ObjectKind::Picture;
    logoObject.pictureFile = QStringLiteral("logo.png");
    logoObject.rect = QRect(0, 0, 300, 100);
    Object photoObject;
    photoObject.kind = ObjectKind::Picture;
    photoObject.pictureField = QStringLiteral("照片");
    photoObject.rect = QRect(500, 0, 400, 200);
    photoObject.borders = AllBorders;
    Template t = Template::emptyLayout(dir.filePath(QStringLiteral("ticket.rmf")));
    t.bands = {band(BandType::ReportHeader, 100, {logoObject}), band(BandType::Detail, 200, {photoObject})};
    const PreparedReport r = ReportEngine::prepare(t, rows, {});
    QVector<QSize> sizes;
    for (const Primitive& p : r.pages[0].items) {
        // Every primitive, the frames of B and C included, is an Image; a frame with no picture
        // has an image of size 0×0.
        QCOMPARE(p.kind, Primitive::Image);
        sizes << p.image.size();
    }
    // The logo; row A's photo; rows B and C: their frames only.
    QCOMPARE(sizes, (QVector<QSize>{QSize(30, 10), QSize(40, 20), QSize(0, 0), QSize(0, 0)}));
    QCOMPARE(r.pages[0].items[1].image.pixelColor(0, 0), QColor(Qt::red));
    // The object at x 500 lands at 600, and row A's band sits below the 100-unit report header at
    // y 200, with the size kept as 400×200.
    QCOMPARE(r.pages[0].items[1].rect, QRect(600, 200, 400, 200));
}

// QTEST_MAIN provides an application with GUI support, which fonts, QFontMetricsF and the painter
// need.
QTEST_MAIN(TstReportPreparer)
#include "tst_reportpreparer.moc"
