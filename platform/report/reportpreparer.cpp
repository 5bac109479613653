/*
 * Turns a template and the cursor's rows into positioned pages. run compiles each band once and
 * then walks the rows, snapshotting each one and comparing group keys level by level to print
 * footers and headers. It adds every row to the aggregate slots and prints the detail, breaking
 * the page when a band does not fit the body. layout evaluates one band against a row, fits the
 * texts that grow and moves or stretches the rest; put places the result at a y.
 */
#include "platform/report/reportpreparer.h"

#include "platform/base/clock.h"
#include "platform/report/reportbarcode.h"
#include "platform/report/reportchart.h"
#include "platform/report/reportrichtext.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <cmath>

namespace Report {

namespace {
// Keys are trimmed and lower-cased so that templates can name variables in any case. Keys that
// differ only in case collapse into one, and the later key in map order wins.
QHash<QString, QVariant> lowerKeys(const QVariantMap& m)
{
    QHash<QString, QVariant> out;
    for (auto it = m.begin(); it != m.end(); ++it)
        out.insert(it.key().trimmed().toLower(), it.value());
    return out;
}
// Scopes of compiled expressions and aggregate slots. Group levels are 0 and up, so these negative
// values never collide with a level.
const int kPageScope = -2;
const int kReportScope = -1;

// An expression as written in a chart ("[净重]" or "净重"), without its brackets.
QString bare(const QString& e)
{
    const QString t = e.trimmed();
    // Only one pair of outer brackets is removed; for example, " [ x ] " gives x.
    return t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']')) ? t.mid(1, t.size() - 2).trimmed() : t;
}

// A check box's value: true, "1", "true" or a number other than zero.
bool isTicked(const QVariant& v)
{
    // A Bool is taken as it is. Anything else goes through its text, so "yes", an empty value and
    // "0.0" all count as unticked.
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    const QString t = v.toString().trimmed();
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    bool ok = false;
    const double d = t.toDouble(&ok);
    return ok && d != 0;
}

QString unknownTag(const QString& xml)
{
    // The first tag name of the unknown object's XML, used in its message. For example, "<Foo
    // a=1/>" gives Foo; text that does not start with a tag gives an empty name.
    static const QRegularExpression re(QStringLiteral("^\\s*<([^\\s/>]+)"));
    return re.match(xml).captured(1);
}
}

Preparer::Preparer(const Template& t, Cursor& cursor, const QVariantMap& variables)
    : m_t(t), m_cursor(cursor), m_vars(lowerKeys(variables)),
      m_compiler(cursor.fieldNames(), m_vars, t.variables)
{
}

Preparer::Bands Preparer::compile(BandType type, int scope, const QString& group)
{
    Bands out;
    const QString dir = QFileInfo(m_t.fileName).absolutePath();
    for (const Band* b : m_t.bandsOf(type)) {
        // A null group takes every band of the type. Otherwise only the bands whose trimmed group
        // expression equals it are taken, so each group level gets its own header and footer
        // bands.
        if (!group.isNull() && b->groupExpression.trimmed() != group)
            continue;
        CompiledBand cb;
        cb.band = b;
        for (const Object& o : b->objects) {
            CompiledObject co;
            co.object = &o;
            // The band's scope travels with each object; chartPoints uses it to find the first row
            // a chart covers.
            co.scope = scope;
            switch (o.kind) {
            case ObjectKind::Text: case ObjectKind::Barcode: case ObjectKind::CheckBox: case ObjectKind::Angled:
                co.text = m_compiler.compile(o.text, scope);
                break;
            case ObjectKind::RichText:
                // Damaged rich text is never compiled; its fault makes it print as a marked box.
                co.fault = RichText::check(o.text);
                if (co.fault.isEmpty())
                    co.text = m_compiler.compile(o.text, scope);
                else
                    co.fault = QStringLiteral("格式文本有误：") + co.fault;
                break;
            case ObjectKind::Chart:
                if (!Charts::isType(o.chartType))
                    co.fault = QStringLiteral("图表类型无效：%1").arg(o.chartType);
                // Chart values form a list separated by ";". Empty entries and bare brackets are
                // skipped, and each entry that is kept compiles as an expression whose bare text
                // labels its point.
                for (const QString& v : o.chartValues.split(QLatin1Char(';'), Qt::SkipEmptyParts))
                    if (!bare(v).isEmpty()) {
                        co.chartValues << m_compiler.compileExpr(bare(v), scope);
                        co.chartValueNames << bare(v);
                    }
                // An invalid chart type keeps its own message instead of the "no values" one.
                if (co.fault.isEmpty() && co.chartValues.isEmpty())
                    co.fault = QStringLiteral("图表没有数值");
                if (!o.chartLabels.trimmed().isEmpty()) {
                    co.chartLabels = m_compiler.compile(o.chartLabels, scope);
                    // With a label expression, the points gather over many rows, so run keeps a
                    // copy of each row in m_rows.
                    m_keepRows = true;
                }
                break;
            default:
                break;
            }
            if (o.kind == ObjectKind::Barcode && !Barcodes::types().contains(o.barcodeType.trimmed(), Qt::CaseInsensitive))
                co.fault = QStringLiteral("条码类型无效：%1").arg(o.barcodeType);
            if (o.kind == ObjectKind::Unknown)
                co.fault = QStringLiteral("未知的对象类型：%1").arg(unknownTag(o.unknownXml));
            if (o.kind == ObjectKind::Picture && !o.pictureField.trimmed().isEmpty())
                co.pictureField = m_compiler.compileExpr(o.pictureField, scope);
            if (o.kind == ObjectKind::Picture && !o.pictureFile.trimmed().isEmpty()) {
                const QString f = o.pictureFile.trimmed();
                // A file that fails to load leaves fileImage null, so the picture prints only its
                // borders, or nothing.
                co.fileImage.load(QFileInfo(f).isAbsolute() ? f : dir + QLatin1Char('/') + f);
            }
            cb.objects << co;
        }
        out << cb;
    }
    return out;
}

void Preparer::problem(const Object& o, const QString& what)
{
    // Each object is reported once per run, however often it is laid out. The key is the address
    // of the template object.
    if (m_reported.contains(&o))
        return;
    m_reported.insert(&o);
    m_out.problems << QStringLiteral("报表格式文件 %1 中的对象 %2 无法打印：%3")
                          .arg(m_t.fileName.isEmpty() ? QStringLiteral("(未保存)") : m_t.fileName,
                               o.name.isEmpty() ? QStringLiteral("(未命名)") : o.name, what);
}

bool Preparer::chartPoints(const CompiledObject& co, const QVariantList* row, Primitive* p, QString* why) const
{
    // A null or blank value counts as 0. Any other text must parse as a number, or the whole chart
    // fails with a message naming the value.
    auto number = [&](const QVariant& v, double* out) {
        if (v.isNull() || v.toString().trimmed().isEmpty()) {
            *out = 0;
            return true;
        }
        bool ok = false;
        *out = v.toString().trimmed().toDouble(&ok);
        if (!ok)
            *why = QStringLiteral("图表的值不是数字：%1").arg(v.toString());
        return ok;
    };
    if (co.chartLabels.pieces.isEmpty()) {
        // A field list: one point per value expression of the current row.
        if (!row) {
            *why = QStringLiteral("图表没有数据行");
            return false;
        }
        const EvalContext ctx = context(row);
        for (int i = 0; i < co.chartValues.size(); ++i) {
            double v = 0;
            if (!number(TextCompiler::evaluate(co.chartValues[i], ctx), &v))
                return false;
            p->labels << co.chartValueNames[i];
            p->values << v;
        }
        return true;
    }
    // The rows the band covers, the values of one label added up, in the order labels appear.
    const int start = co.scope == kPageScope ? m_pageRowStart
        : co.scope >= 0                       ? m_groupRowStart.value(co.scope)
                                              : 0;
    // For example, rows labelled A, B, A with values 1, 2, 3 give the points A = 4 and B = 2, in
    // that order.
    for (int r = start; r < m_rows.size(); ++r) {
        const EvalContext ctx = context(&m_rows[r]);
        const QString label = TextCompiler::text(co.chartLabels, ctx, -1);
        double v = 0;
        if (!number(TextCompiler::evaluate(co.chartValues[0], ctx), &v))
            return false;
        const int at = int(p->labels.indexOf(label));
        if (at < 0) {
            p->labels << label;
            p->values << v;
        } else {
            p->values[at] += v;
        }
    }
    if (p->labels.isEmpty()) {
        *why = QStringLiteral("图表没有数据行");
        return false;
    }
    return true;
}

void Preparer::fitRichText(Primitive& p, TextFit mode, int maxHeight)
{
    // Without a way to measure text, the box keeps its template size.
    if (!TextFitter::canMeasure())
        return;
    const int pad = TextFitter::padding(p.rect);
    const double width = p.rect.width() - 2 * pad;
    const double need = RichText::heightFor(p.text, p.font, width);
    if (need <= p.rect.height())
        return;
    if (mode == TextFit::Grow) {
        // Growth stops at maxHeight, or at the current height when maxHeight is below it. For
        // example, need 137.4, height 80 and maxHeight 120 give 120.
        p.rect.setHeight(qMin(maxHeight < p.rect.height() ? p.rect.height() : maxHeight, int(std::ceil(need))));
        return;
    }
    // Shrink: the largest scale (in steps of 2 %) at which the text fits the box.
    double scale = 1;
    // Every mode other than Grow shrinks. Each step lays the text out at width / scale and scales
    // the height back, so the shrunk text still fills the real width. The loop stops near 0.3 even
    // if the text still overflows.
    while (scale > 0.3 && RichText::heightFor(p.text, p.font, width / scale) * scale > p.rect.height())
        scale -= 0.02;
    p.textScale = scale;
}

int Preparer::heightOf(const Bands& bands)
{
    int h = 0;
    for (const CompiledBand& b : bands)
        h += b.band->height;
    return h;
}

EvalContext Preparer::context(const QVariantList* row) const
{
    EvalContext c;
    c.row = row;
    c.variables = &m_vars;
    c.aggregates = &m_compiler.aggregates();
    // The page number is the count of pages started so far, so it is 1 while the first page is
    // being built.
    c.page = int(m_out.pages.size());
    c.line = m_line;
    c.now = m_now;
    return c;
}

void Preparer::resetSlots(int scope)
{
    // The page's aggregates, or the aggregates of a group level and the levels inside it.
    for (AggregateSlot& s : m_compiler.aggregates())
        if (scope == kPageScope ? s.scope == kPageScope : s.scope >= scope)
            s.reset();
}

QString Preparer::groupKey(int level, const QVariantList& row) const
{
    // Rows group by the expression's text, so values that print the same fall into one group.
    return TextCompiler::text(m_groupExprs[level], context(&row), -1);
}

Preparer::Laid Preparer::layout(const CompiledBand& b, const QVariantList* row, bool mayGrow)
{
    const EvalContext ctx = context(row);
    Laid out;
    out.height = b.band->height;
    // A text may grow down to the foot of an otherwise empty page body.
    const int room = qMax(0, (m_bodyBottom - m_bodyTop) - b.band->height);
    int grown = 0;      // how much the band grows
    int cut = 0;        // the original foot of the text that grows most
    QVector<QRect> original;
    for (const CompiledObject& co : b.objects) {
        const Object& o = *co.object;
        Primitive p;
        // Template x is relative to the printable area's left edge and is shifted here; y stays
        // relative to the band until put adds the band's position.
        p.rect = o.rect.translated(m_area.left(), 0);
        p.borders = o.borders;
        p.lineWidth = o.lineWidth;
        if (!co.fault.isEmpty()) {
            problem(o, co.fault);
            p.kind = Primitive::Marked;
            out.items << p;
            original << p.rect;
            continue;
        }
        switch (o.kind) {
        case ObjectKind::Line:
            p.kind = Primitive::Line;
            break;
        case ObjectKind::Diagonal:
            p.kind = Primitive::Line;
            p.penStyle = o.penStyle;
            if (o.diagonalUp)
                p.rect = QRect(p.rect.x(), p.rect.y() + p.rect.height(), p.rect.width(), -p.rect.height());
            break;
        case ObjectKind::Text:
        case ObjectKind::RichText: {
            const bool rich = o.kind == ObjectKind::RichText;
            p.kind = rich ? Primitive::RichText : Primitive::Text;
            p.text = co.text.constant ? o.text : TextCompiler::text(co.text, ctx, o.decimals, rich);
            p.font = o.font;
            p.align = o.align;
            p.wordWrap = o.wordWrap;
            // Empty text with no borders has nothing to draw; it is dropped before it can make the
            // band grow.
            if (p.text.isEmpty() && p.borders == NoBorder)
                continue;
            const int before = p.rect.height();
            if (rich)
                fitRichText(p, o.fit, mayGrow ? before + room : before);
            else
                m_fitter.fit(p, o.fit, mayGrow ? before + room : before);
            // The text that grows most sets both the growth and the cut, its template foot. For
            // example, cells growing by 30 and 50 move everything below the cut down by 50.
            if (p.rect.height() - before > grown) {
                grown = p.rect.height() - before;
                cut = o.rect.bottom() + 1;
            }
            break;
        }
        case ObjectKind::Angled:
            p.kind = Primitive::Angled;
            p.text = co.text.constant ? o.text : TextCompiler::text(co.text, ctx, o.decimals);
            p.font = o.font;
            p.align = o.align;
            p.angle = o.angle;
            break;
        case ObjectKind::Barcode: {
            p.kind = Primitive::Barcode;
            p.text = TextCompiler::text(co.text, ctx, o.decimals);
            p.barcodeType = o.barcodeType.trimmed().toLower();
            p.showText = o.showText;
            p.font = o.font;
            const QString why = Barcodes::check(p.barcodeType, p.text);
            if (!why.isEmpty()) {
                problem(o, why);
                p.kind = Primitive::Marked;
            }
            break;
        }
        case ObjectKind::CheckBox: {
            p.kind = Primitive::CheckBox;
            const bool single = co.text.pieces.size() == 1 && co.text.pieces[0].isExpr;
            // A check box whose text is one expression is judged by that value, so a Bool field
            // works; any other text is judged by its string.
            p.checked = isTicked(single ? TextCompiler::evaluate(co.text.pieces[0].expr, ctx)
                                        : QVariant(TextCompiler::text(co.text, ctx, -1)));
            break;
        }
        case ObjectKind::Chart: {
            p.kind = Primitive::Chart;
            p.chartType = o.chartType.trimmed().toLower();
            p.font = o.font;
            p.decimals = o.decimals;
            QString why;
            if (!chartPoints(co, row, &p, &why)) {
                problem(o, why);
                p.kind = Primitive::Marked;
            }
            break;
        }
        case ObjectKind::Unknown:
            break;
        case ObjectKind::Picture: {
            p.kind = Primitive::Image;
            p.keepAspect = o.keepAspect;
            const QVariant bytes = TextCompiler::evaluate(co.pictureField, ctx);
            // A non-empty byte array from the field is decoded as an image. The file image is used
            // only when no field expression is set, so an empty field prints no picture.
            if (bytes.typeId() == QMetaType::QByteArray && !bytes.toByteArray().isEmpty())
                p.image = QImage::fromData(bytes.toByteArray());
            else if (co.pictureField.kind == Expr::Empty)
                p.image = co.fileImage;
            if (p.image.isNull() && p.borders == NoBorder)
                continue;
            break;
        }
        }
        out.items << p;
        original << p.rect;
        // Texts keep their template height here, because the cut and the stretching below are
        // measured against the layout before fitting.
        if (o.kind == ObjectKind::Text || o.kind == ObjectKind::RichText)
            original.last().setHeight(o.rect.height());
    }
    if (grown > 0) {
        // What starts below the grown text moves down; what reaches across its foot (the
        // other cells of its row, frames, rules, the grown text itself) stretches with it.
        for (int i = 0; i < out.items.size(); ++i) {
            Primitive& p = out.items[i];
            const QRect& was = original[i];
            const bool line = p.kind == Primitive::Line;
            // A line's height may be negative, so its extent runs between its two end y's. For
            // example, y 50 with height −20 spans 30 to 50.
            const int top = line ? qMin(was.top(), was.top() + was.height()) : was.top();
            const int bottom = line ? qMax(was.top(), was.top() + was.height()) : was.bottom() + 1;
            // For example, with cut 100 and growth 40, a cell spanning 60–100 stretches to 60–140,
            // and a rule at 120 moves to 160.
            if (top >= cut)
                p.rect.translate(0, grown);
            else if (bottom >= cut && line && was.height() != 0)
                p.rect.setHeight(was.height() + (was.height() > 0 ? grown : -grown));
            else if (bottom >= cut && !line)
                p.rect.setHeight(was.height() + grown);
        }
        out.height += grown;
    }
    return out;
}

void Preparer::put(const Laid& laid, int y)
{
    // Items always go onto the last page, so startPage must already have run.
    Page& page = m_out.pages.last();
    for (Primitive p : laid.items) {
        p.rect.translate(0, y);
        page.items << p;
    }
}

int Preparer::layoutHeight(const Bands& bands, const QVariantList* row)
{
    int h = 0;
    for (const CompiledBand& b : bands)
        h += layout(b, row, true).height;
    return h;
}

void Preparer::startPage()
{
    Page page;
    page.size = m_t.page.pageSize();
    m_out.pages << page;
    m_pageOpen = true;
    resetSlots(kPageScope);
    // Chart rows for page-scope bands start at this page's first kept row.
    m_pageRowStart = int(m_rows.size());
    m_y = m_area.top();
    const QVariantList* row = m_row.isEmpty() ? nullptr : &m_row;
    // The report header prints only at the top of the first page, above the page header.
    if (m_out.pages.size() == 1)
        for (const CompiledBand& b : m_reportHeader) {
            const Laid laid = layout(b, row, true);
            put(laid, m_y);
            m_y += laid.height;
        }
    for (const Bands* bands : {&m_pageHeader, &m_columnHeader})
        for (const CompiledBand& b : *bands) {
            const Laid laid = layout(b, row, bands != &m_pageHeader);
            put(laid, m_y);
            m_y += laid.height;
        }
    // The body runs from here down to m_bodyBottom, above the page footers' template height.
    m_bodyTop = m_y;
}

void Preparer::finishPage()
{
    // Footers print downward from the fixed body bottom at their template height, because they may
    // not grow.
    int y = m_bodyBottom;
    const QVariantList* row = m_lastRow.isEmpty() ? nullptr : &m_lastRow;
    for (const CompiledBand& b : m_pageFooter) {
        const Laid laid = layout(b, row, false);
        put(laid, y);
        y += laid.height;
    }
    m_pageOpen = false;
}

void Preparer::printBands(const Bands& bands, const QVariantList* row)
{
    for (const CompiledBand& b : bands) {
        Laid laid = layout(b, row, true);
        // A band that does not fit moves to a new page, but not when the page body is still empty.
        // This keeps a band taller than the body from starting pages forever.
        if (m_y + laid.height > m_bodyBottom && m_y > m_bodyTop) {
            finishPage();
            startPage();
            // The band is laid out again because the page number and the page aggregates have
            // changed.
            laid = layout(b, row, true);
        }
        put(laid, m_y);
        m_y += laid.height;
    }
}

PreparedReport Preparer::run()
{
    m_now = Clock::now();
    m_out.page = m_t.page;
    m_out.title = QFileInfo(m_t.fileName).completeBaseName();
    m_area = m_t.page.printableRect();
    m_reportHeader = compile(BandType::ReportHeader, kReportScope);
    m_pageHeader = compile(BandType::PageHeader, kPageScope);
    m_columnHeader = compile(BandType::ColumnHeader, kReportScope);
    m_detail = compile(BandType::Detail, kReportScope);
    m_summary = compile(BandType::Summary, kReportScope);
    m_reportFooter = compile(BandType::ReportFooter, kReportScope);
    m_pageFooter = compile(BandType::PageFooter, kPageScope);
    const QStringList groups = m_t.groupExpressions();
    for (int level = 0; level < groups.size(); ++level) {
        m_groupExprs << m_compiler.compile(groups[level], kReportScope);
        m_groupHeaders << compile(BandType::GroupHeader, kReportScope, groups[level]);
        // Group footers take their level as scope, so chart rows and slots follow their group; the
        // headers use report scope.
        m_groupFooters << compile(BandType::GroupFooter, level, groups[level]);
    }
    // For example, a printable area whose bottom is 2869, with footers 100 high, gives a body
    // ending at 2770.
    m_bodyBottom = m_area.bottom() + 1 - heightOf(m_pageFooter);
    m_groupRowStart.fill(0, groups.size());

    const int fieldCount = int(m_cursor.fieldNames().size());
    m_cursor.first();
    // Each row is copied out of the cursor, because the cursor moves on before the group footers
    // that use the row print.
    auto snapshot = [&] {
        QVariantList row;
        row.reserve(fieldCount);
        for (int i = 0; i < fieldCount; ++i)
            row << m_cursor.value(i);
        return row;
    };
    if (!m_cursor.eof())
        m_row = snapshot();
    startPage();

    QStringList keys;
    const QVector<Expr>& aggregateArgs = m_compiler.aggregateArgs();
    while (!m_cursor.eof()) {
        QStringList rowKeys;
        for (int level = 0; level < m_groupExprs.size(); ++level)
            rowKeys << groupKey(level, m_row);
        int changed = 0;
        if (!keys.isEmpty()) {
            // changed becomes the first level whose key differs. For example, keys (A, X) followed
            // by (A, Y) give 1, so only level 1 closes and reopens.
            while (changed < rowKeys.size() && rowKeys[changed] == keys[changed])
                ++changed;
            // Inner levels close first, and their footers see the previous row, the last one of
            // the group being closed.
            for (int level = int(m_groupExprs.size()) - 1; level >= changed; --level)
                printBands(m_groupFooters[level], &m_lastRow);
        }
        // The headers of the new groups stay on one page with the group's first row.
        if (changed < rowKeys.size()) {
            int headers = 0;
            for (int level = changed; level < rowKeys.size(); ++level)
                headers += layoutHeight(m_groupHeaders[level], &m_row);
            // When the new headers and the first detail do not fit together, the page breaks
            // before the headers, so they never end a page alone.
            if (m_y + headers + layoutHeight(m_detail, &m_row) > m_bodyBottom && m_y > m_bodyTop) {
                finishPage();
                startPage();
            }
        }
        for (int level = changed; level < rowKeys.size(); ++level) {
            resetSlots(level);
            m_groupRowStart[level] = int(m_rows.size());
            printBands(m_groupHeaders[level], &m_row);
        }
        keys = rowKeys;

        ++m_line;
        // A row counts on the page where its detail prints.
        if (m_y + layoutHeight(m_detail, &m_row) > m_bodyBottom && m_y > m_bodyTop) {
            finishPage();
            startPage();
        }
        // The row is kept after any page break, so the new page's charts start with it.
        if (m_keepRows)
            m_rows << m_row;
        const EvalContext ctx = context(&m_row);
        for (AggregateSlot& s : m_compiler.aggregates())
            s.add(s.argExpr < 0 ? QVariant() : TextCompiler::evaluate(aggregateArgs[s.argExpr], ctx));
        printBands(m_detail, &m_row);
        m_lastRow = m_row;
        m_cursor.next();
        // The next row is snapshotted now, so its group keys and fit checks can be worked out
        // before it prints.
        if (!m_cursor.eof())
            m_row = snapshot();
    }
    const QVariantList* last = m_lastRow.isEmpty() ? nullptr : &m_lastRow;
    // Group footers close only if some row printed. With no rows, only the summary, the report
    // footer and the page footer print.
    if (!keys.isEmpty())
        for (int level = int(m_groupExprs.size()) - 1; level >= 0; --level)
            printBands(m_groupFooters[level], last);
    printBands(m_summary, last);
    printBands(m_reportFooter, last);
    finishPage();

    // The page total is known only now, so the marker is replaced in every item's text; for
    // example, a 3-page report shows 3 everywhere.
    const QString total = QString::number(m_out.pages.size());
    for (Page& p : m_out.pages)
        for (Primitive& item : p.items)
            if (item.text.contains(totalPagesMarker()))
                item.text.replace(totalPagesMarker(), total);
    return m_out;
}

}
