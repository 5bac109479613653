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

void Preparer::place(const CompiledBand& b, int y, const QVariantList* row)
{
    const EvalContext ctx = context(row);
    Page& page = m_out.pages.last();
    for (const CompiledObject& co : b.objects) {
        const Object& o = *co.object;
        Primitive p;
        p.rect = o.rect.translated(m_area.left(), y);
        p.borders = o.borders;
        p.lineWidth = o.lineWidth;
        switch (o.kind) {
        case ObjectKind::Line:
            p.kind = Primitive::Line;
            break;
        case ObjectKind::Text:
            p.kind = Primitive::Text;
            p.text = co.text.constant ? o.text : TextCompiler::text(co.text, ctx, o.decimals);
            p.font = o.font;
            p.align = o.align;
            p.wordWrap = o.wordWrap;
            if (p.text.isEmpty() && p.borders == NoBorder)
                continue;
            break;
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
        page.items << p;
    }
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
            place(b, m_y, row);
            m_y += b.band->height;
        }
    for (const Bands* bands : {&m_pageHeader, &m_columnHeader})
        for (const CompiledBand& b : *bands) {
            place(b, m_y, row);
            m_y += b.band->height;
        }
    m_bodyTop = m_y;
}

void Preparer::finishPage()
{
    int y = m_bodyBottom;
    const QVariantList* row = m_lastRow.isEmpty() ? nullptr : &m_lastRow;
    for (const CompiledBand& b : m_pageFooter) {
        place(b, y, row);
        y += b.band->height;
    }
    m_pageOpen = false;
}

void Preparer::printBands(const Bands& bands, const QVariantList* row)
{
    for (const CompiledBand& b : bands) {
        if (m_y + b.band->height > m_bodyBottom && m_y > m_bodyTop) {
            finishPage();
            startPage();
        }
        place(b, m_y, row);
        m_y += b.band->height;
    }
}

PreparedReport Preparer::run()
{
    m_now = Clock::now();
    m_out.page = m_t.page;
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
        for (int level = changed; level < rowKeys.size(); ++level) {
            resetSlots(level);
            printBands(m_groupHeaders[level], &m_row);
        }
        keys = rowKeys;

        ++m_line;
        // A row counts on the page where its detail prints.
        if (m_y + heightOf(m_detail) > m_bodyBottom && m_y > m_bodyTop) {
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
