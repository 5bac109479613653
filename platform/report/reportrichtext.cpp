/*
 * Lays out report HTML in a QTextDocument at a fixed 96 dots per inch so it can be checked,
 * measured or drawn. heightFor and paint share setUp, so both measure the same layout; paint then
 * scales the painter to the device. check is a separate scan for tags that do not balance.
 */
#include "platform/report/reportrichtext.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QRegularExpression>
#include <QTextDocument>

namespace Report::RichText {

namespace {
// Pixels per unit of the layout: 96 dots per inch.
const double kLayoutScale = 96.0 / 254.0;

// A unit is a tenth of a millimetre, so an inch is 254 units: an A4 width of 2100 units lays out
// 793.7 pixels wide whatever device draws it. A zero margin keeps the text at the box's edge and
// the height free of padding.
void setUp(QTextDocument& doc, const QString& html, const Font& font, double widthUnits)
{
    QFont f(font.family);
    f.setPointSizeF(font.pointSize);
    f.setBold(font.bold);
    f.setItalic(font.italic);
    f.setUnderline(font.underline);
    doc.setDefaultFont(f);
    doc.setDocumentMargin(0);
    doc.setHtml(html);
    doc.setTextWidth(widthUnits * kLayoutScale);
}
}

QString check(const QString& html)
{
    // A bare "<" that starts no tag, comment or doctype reports its 1-based position; comments and
    // doctypes match with no name and are skipped below.
    static const QRegularExpression tag(QStringLiteral("<(/?)([A-Za-z][A-Za-z0-9]*)([^<>]*)>|<!--.*?-->|<!DOCTYPE[^>]*>|<"),
                                        QRegularExpression::DotMatchesEverythingOption);
    static const QStringList empty = {"br", "hr", "img", "meta", "col", "input"};
    QStringList open;
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.captured(0) == QLatin1String("<"))
            return QStringLiteral("第 %1 个字符处的“<”没有结束").arg(m.capturedStart(0) + 1);
        if (m.captured(2).isEmpty())
            continue;
        const QString name = m.captured(2).toLower();
        if (m.captured(1).isEmpty()) {
            // Start tags are pushed unless empty or self-closed ("<p/>"). For "<b><i>x</b></i>",
            // </b> meets "i" on top and the mismatch names both.
            if (!empty.contains(name) && !m.captured(3).trimmed().endsWith(QLatin1Char('/')))
                open << name;
        } else if (empty.contains(name)) {
            continue;
        } else if (open.isEmpty() || open.last() != name) {
            return open.isEmpty() ? QStringLiteral("多余的 </%1>").arg(name)
                                  : QStringLiteral("<%1> 未结束就出现 </%2>").arg(open.last(), name);
        } else {
            open.removeLast();
        }
    }
    // The innermost unclosed element is named.
    if (!open.isEmpty())
        return QStringLiteral("<%1> 没有结束").arg(open.last());
    return QString();
}

double heightFor(const QString& html, const Font& font, double width)
{
    QTextDocument doc;
    setUp(doc, html, font, width);
    return doc.size().height() / kLayoutScale;
}

void paint(QPainter& painter, const QRectF& box, const QString& html, const Font& font, double scale,
           double textScale)
{
    QTextDocument doc;
    // For one device pixel per unit and a textScale of 1 the factor is 2.65. The layout width is
    // divided by textScale, so text drawn at half size wraps in twice the width and still fills
    // the box.
    const double factor = scale / kLayoutScale * textScale;
    setUp(doc, html, font, box.width() / scale / textScale);
    painter.save();
    painter.setClipRect(box, Qt::IntersectClip);
    painter.translate(box.topLeft());
    painter.scale(factor, factor);
    QAbstractTextDocumentLayout::PaintContext ctx;
    ctx.palette.setColor(QPalette::Text, Qt::black);
    // The clip is in layout coordinates, after the painter's scaling.
    ctx.clip = QRectF(0, 0, box.width() / factor, box.height() / factor);
    doc.documentLayout()->draw(&painter, ctx);
    painter.restore();
}

}
