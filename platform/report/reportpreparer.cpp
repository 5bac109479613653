#include "platform/report/reportpreparer.h"

#include "platform/base/clock.h"

#include <QFileInfo>

namespace Report {

namespace {
QHash<QString, QVariant> lowerKeys(const QVariantMap& m)
{
    QHash<QString, QVariant> out;
    for (auto it = m.begin(); it != m.end(); ++it)
        out.insert(it.key().trimmed().toLower(), it.value());
    return out;
}
const int kPageScope = -2;
const int kReportScope = -1;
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
        if (!group.isNull() && b->groupExpression.trimmed() != group)
            continue;
        CompiledBand cb;
        cb.band = b;
        for (const Object& o : b->objects) {
            CompiledObject co;
            co.object = &o;
            if (o.kind == ObjectKind::Text)
                co.text = m_compiler.compile(o.text, scope);
            if (o.kind == ObjectKind::Picture && !o.pictureField.trimmed().isEmpty())
                co.pictureField = m_compiler.compileExpr(o.pictureField, scope);
            if (o.kind == ObjectKind::Picture && !o.pictureFile.trimmed().isEmpty()) {
                const QString f = o.pictureFile.trimmed();
                co.fileImage.load(QFileInfo(f).isAbsolute() ? f : dir + QLatin1Char('/') + f);
            }
            cb.objects << co;
        }
        out << cb;
    }
    return out;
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
        p.rect = o.rect.translated(m_area.left(), 0);
        p.borders = o.borders;
        p.lineWidth = o.lineWidth;
        switch (o.kind) {
        case ObjectKind::Line:
            p.kind = Primitive::Line;
            break;
        case ObjectKind::Text: {
            p.kind = Primitive::Text;
            p.text = co.text.constant ? o.text : TextCompiler::text(co.text, ctx, o.decimals);
            p.font = o.font;
            p.align = o.align;
            p.wordWrap = o.wordWrap;
            if (p.text.isEmpty() && p.borders == NoBorder)
                continue;
            const int before = p.rect.height();
            m_fitter.fit(p, o.fit, mayGrow ? before + room : before);
            if (p.rect.height() - before > grown) {
                grown = p.rect.height() - before;
                cut = o.rect.bottom() + 1;
            }
            break;
        }
        case ObjectKind::Picture: {
            p.kind = Primitive::Image;
            p.keepAspect = o.keepAspect;
            const QVariant bytes = TextCompiler::evaluate(co.pictureField, ctx);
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
        if (o.kind == ObjectKind::Text)
            original.last().setHeight(o.rect.height());
    }
    if (grown > 0) {
        // What starts below the grown text moves down; what reaches across its foot (the
        // other cells of its row, frames, rules, the grown text itself) stretches with it.
        for (int i = 0; i < out.items.size(); ++i) {
            Primitive& p = out.items[i];
            const QRect& was = original[i];
            const bool line = p.kind == Primitive::Line;
            const int top = line ? qMin(was.top(), was.top() + was.height()) : was.top();
            const int bottom = line ? qMax(was.top(), was.top() + was.height()) : was.bottom() + 1;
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
    m_y = m_area.top();
    const QVariantList* row = m_row.isEmpty() ? nullptr : &m_row;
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
    m_bodyTop = m_y;
}

void Preparer::finishPage()
{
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
        if (m_y + laid.height > m_bodyBottom && m_y > m_bodyTop) {
            finishPage();
            startPage();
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
        m_groupFooters << compile(BandType::GroupFooter, level, groups[level]);
    }
    m_bodyBottom = m_area.bottom() + 1 - heightOf(m_pageFooter);

    const int fieldCount = int(m_cursor.fieldNames().size());
    m_cursor.first();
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
            while (changed < rowKeys.size() && rowKeys[changed] == keys[changed])
                ++changed;
            for (int level = int(m_groupExprs.size()) - 1; level >= changed; --level)
                printBands(m_groupFooters[level], &m_lastRow);
        }
        // The headers of the new groups stay on one page with the group's first row.
        if (changed < rowKeys.size()) {
            int headers = 0;
            for (int level = changed; level < rowKeys.size(); ++level)
                headers += layoutHeight(m_groupHeaders[level], &m_row);
            if (m_y + headers + layoutHeight(m_detail, &m_row) > m_bodyBottom && m_y > m_bodyTop) {
                finishPage();
                startPage();
            }
        }
        for (int level = changed; level < rowKeys.size(); ++level) {
            resetSlots(level);
            printBands(m_groupHeaders[level], &m_row);
        }
        keys = rowKeys;

        ++m_line;
        // A row counts on the page where its detail prints.
        if (m_y + layoutHeight(m_detail, &m_row) > m_bodyBottom && m_y > m_bodyTop) {
            finishPage();
            startPage();
        }
        const EvalContext ctx = context(&m_row);
        for (AggregateSlot& s : m_compiler.aggregates())
            s.add(s.argExpr < 0 ? QVariant() : TextCompiler::evaluate(aggregateArgs[s.argExpr], ctx));
        printBands(m_detail, &m_row);
        m_lastRow = m_row;
        m_cursor.next();
        if (!m_cursor.eof())
            m_row = snapshot();
    }
    const QVariantList* last = m_lastRow.isEmpty() ? nullptr : &m_lastRow;
    if (!keys.isEmpty())
        for (int level = int(m_groupExprs.size()) - 1; level >= 0; --level)
            printBands(m_groupFooters[level], last);
    printBands(m_summary, last);
    printBands(m_reportFooter, last);
    finishPage();

    const QString total = QString::number(m_out.pages.size());
    for (Page& p : m_out.pages)
        for (Primitive& item : p.items)
            if (item.kind == Primitive::Text && item.text.contains(totalPagesMarker()))
                item.text.replace(totalPagesMarker(), total);
    return m_out;
}

}
