/*
 * Renders the primitives of a prepared page with QPainter, turning units into device pixels by
 * multiplying by the scale. paintPage picks a helper by primitive kind, or hands the primitive to
 * the barcode, chart or rich-text modules. Bold text in a family with no bold face is drawn as
 * regular text plus a stroked outline. That outline comes from painting the same text onto a
 * throwaway device whose engine collects glyph paths; deviceOutline then puts the path on whole
 * dots.
 */
#include "platform/report/reportpainter.h"

#include "platform/report/reportbarcode.h"
#include "platform/report/reportchart.h"
#include "platform/report/reportrichtext.h"
#include "platform/report/textfit.h"

#include <QFont>
#include <QFontDatabase>
#include <QHash>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QTextItem>
#include <cmath>
#include <QtMath>

namespace Report::Painter {

namespace {
QRectF scaled(const QRect& r, double s)
{
    return QRectF(r.x() * s, r.y() * s, r.width() * s, r.height() * s);
}

void drawBorders(QPainter& painter, const Primitive& p, double s)
{
    if (p.borders == NoBorder)
        return;
    // The pen is lineWidth units times the scale, and never thinner than one device pixel. For
    // example, lineWidth 3 at 1200 dpi (scale ≈ 4.72) gives a pen about 14 dots wide.
    painter.setPen(QPen(Qt::black, qMax(1.0, p.lineWidth * s), Qt::SolidLine, Qt::SquareCap));
    const QRectF r = scaled(p.rect, s);
    if (p.borders & Left)
        painter.drawLine(r.topLeft(), r.bottomLeft());
    if (p.borders & Top)
        painter.drawLine(r.topLeft(), r.topRight());
    if (p.borders & Right)
        painter.drawLine(r.topRight(), r.bottomRight());
    if (p.borders & Bottom)
        painter.drawLine(r.bottomLeft(), r.bottomRight());
}

// Whether the family has a bold face of its own. Without one the window system makes bold by
// drawing the text twice, which PDF readers then find twice.
bool hasBoldFace(const QString& family)
{
    // Results are cached per family for the life of the process, so QFontDatabase is asked only
    // once per family.
    static QHash<QString, bool> known;
    auto it = known.constFind(family);
    if (it != known.constEnd())
        return *it;
    bool bold = false;
    // A family counts as having a bold face when any of its styles weighs DemiBold or more.
    for (const QString& style : QFontDatabase::styles(family))
        bold = bold || QFontDatabase::weight(family, style) >= QFont::DemiBold;
    return *known.insert(family, bold);
}

// A paint device that keeps the outlines of the text drawn on it, placed as QPainter lays the
// text out: what bold text needs around its one real run of text.
class OutlineDevice : public QPaintDevice {
public:
    QPainterPath path;
    QPaintEngine* paintEngine() const override { return &m_engine; }

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        // The surface is 2^20 pixels each way, large enough that text laid out anywhere on a page
        // lands on it.
        case PdmWidth: case PdmHeight: return 1 << 20;
        case PdmWidthMM: case PdmHeightMM: return (1 << 20) / 4;
        case PdmDpiX: case PdmDpiY: case PdmPhysicalDpiX: case PdmPhysicalDpiY: return 96;
        case PdmDepth: return 32;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        default: return 1;
        }
    }

private:
    class Engine : public QPaintEngine {
    public:
        explicit Engine(OutlineDevice* d) : m_d(d) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        // This is the only drawing that is captured: each text item becomes glyph outlines in the
        // device's path, at the point where QPainter placed it. Pixmaps and state changes are
        // ignored.
        void drawTextItem(const QPointF& p, const QTextItem& ti) override { m_d->path.addText(p, ti.font(), ti.text()); }
        Type type() const override { return User; }

    private:
        OutlineDevice* m_d;
    };
    // paintEngine() is const but hands out a non-const engine, hence mutable; the engine writes
    // into this device's path through its back-pointer.
    mutable Engine m_engine{this};
};

// A box with a cross through it: an object that could not be drawn.
void drawMarked(QPainter& painter, const QRectF& r, double s)
{
    painter.save();
    // A dashed dark-red pen 3 units wide (at least one pixel) sets the mark apart from the solid
    // black borders and rules.
    painter.setPen(QPen(QColor(0xc0, 0, 0), qMax(1.0, 3 * s), Qt::DashLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(r);
    painter.drawLine(r.topLeft(), r.bottomRight());
    painter.drawLine(r.bottomLeft(), r.topRight());
    painter.restore();
}

void drawCheckBox(QPainter& painter, const QRectF& r, bool checked, double s)
{
    // The square takes 80 % of the shorter side and is centred. For example, a 200 × 100 box at
    // the origin gets an 80-pixel square at (60, 10).
    const double side = qMin(r.width(), r.height()) * 0.8;
    const QRectF box(r.center().x() - side / 2, r.center().y() - side / 2, side, side);
    painter.save();
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::black, qMax(1.0, 3 * s)));
    painter.drawRect(box);
    if (checked) {
        // The tick's pen is an eighth of the side, so it thickens with the box; its three points
        // are fixed fractions of the side.
        painter.setPen(QPen(Qt::black, qMax(1.0, side / 8), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        QPainterPath tick;
        tick.moveTo(box.left() + side * 0.2, box.top() + side * 0.52);
        tick.lineTo(box.left() + side * 0.42, box.top() + side * 0.75);
        tick.lineTo(box.left() + side * 0.8, box.top() + side * 0.25);
        painter.drawPath(tick);
    }
    painter.restore();
}

void drawText(QPainter& painter, const QRectF& r, int flags, const QString& text, QFont font)
{
    if (!font.bold() || hasBoldFace(font.family())) {
        painter.setFont(font);
        painter.drawText(r, flags, text);
        return;
    }
    // One run of text in the regular face, its outline drawn around it.
    font.setBold(false);
    painter.setFont(font);
    painter.drawText(r, flags, text);
    // The text is laid out again with the same rect, flags and font, so its outline falls where
    // the run was just drawn. The path is in logical coordinates, so drawing it with the main
    // painter applies the same transform, including the rotation of Angled text.
    OutlineDevice outlines;
    {
        QPainter p(&outlines);
        p.setFont(font);
        p.drawText(r, flags, text);
    }
    painter.save();
    painter.setBrush(Qt::NoBrush);
    // The outline uses the current pen's colour, and its width is a 24th of the pixel size with a
    // minimum of half a pixel. For example, a 167-pixel font (10 pt at 1200 dpi) gets a stroke of
    // about 7 pixels.
    painter.setPen(QPen(painter.pen().color(), qMax(0.5, font.pixelSize() / 24.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // A painter without a device passes 0 dpi, so every curve is kept.
    painter.drawPath(deviceOutline(outlines.path, painter.device() ? painter.device()->logicalDpiY() : 0));
    painter.restore();
}
}

QPainterPath deviceOutline(const QPainterPath& path, int dotsPerInch)
{
    const bool straighten = dotsPerInch >= 600;
    const auto whole = [](const QPointF& p) { return QPointF(std::round(p.x()), std::round(p.y())); };
    // how far `p` lies from the line through `from` and `to` (from `from` when they meet)
    const auto offLine = [](const QPointF& p, const QPointF& from, const QPointF& to) {
        const QPointF d = to - from;
        const double length = std::hypot(d.x(), d.y());
        // This is the cross product of (p − from) and the chord, divided by the chord's length.
        // For example, p = (1, 2) against the chord (0, 0)–(4, 0) gives |1·0 − 2·4| / 4 = 2.
        return length == 0 ? std::hypot(p.x() - from.x(), p.y() - from.y())
                           : std::abs((p.x() - from.x()) * d.y() - (p.y() - from.y()) * d.x()) / length;
    };
    QPainterPath out;
    // Holds the current point, the last end point written, where the next curve's chord starts.
    QPointF at;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        const QPointF p = whole(e);
        if (e.isMoveTo()) {
            out.moveTo(p);
        } else if (e.isLineTo()) {
            out.lineTo(p);
        } else if (e.isCurveTo() && i + 2 < path.elementCount()) {
            const QPointF c1 = p, c2 = whole(path.elementAt(i + 1)), end = whole(path.elementAt(i + 2));
            i += 2;
            if (straighten && qMax(offLine(c1, at, end), offLine(c2, at, end)) <= 1)
                out.lineTo(end);
            else
                out.cubicTo(c1, c2, end);
            at = end;
            // continue skips the assignment below, which would otherwise make the first control
            // point the current point.
            continue;
        }
        at = p;
    }
    return out;
}

QFont fontAt(const Font& font, double scale)
{
    QFont f(font.family);
    // 1 pt = 25.4 / 72 mm = 254 / 72 units.
    f.setPixelSize(qMax(1, qRound(font.pointSize * 254.0 / 72.0 * scale)));
    f.setBold(font.bold);
    f.setItalic(font.italic);
    f.setUnderline(font.underline);
    return f;
}

void paintPage(QPainter& painter, const Page& page, double s)
{
    // save and restore keep the page's render hints, pens, fonts and transforms from leaking into
    // the caller's painter.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    for (const Primitive& p : page.items) {
        switch (p.kind) {
        case Primitive::Line:
            // Flat caps end a rule exactly at its end point. A Line's width or height may be
            // negative (an upward diagonal); the end is always topLeft plus (w, h).
            painter.setPen(QPen(Qt::black, qMax(1.0, p.lineWidth * s), Qt::PenStyle(p.penStyle), Qt::FlatCap));
            painter.drawLine(QPointF(p.rect.x() * s, p.rect.y() * s),
                             QPointF((p.rect.x() + p.rect.width()) * s, (p.rect.y() + p.rect.height()) * s));
            break;
        case Primitive::Text:
            if (!p.text.isEmpty()) {
                painter.setPen(Qt::black);
                // The text is inset horizontally by TextFitter::padding of its rect, but the
                // borders below still use the full rect.
                const int pad = TextFitter::padding(p.rect);
                drawText(painter, scaled(p.rect.adjusted(pad, 0, -pad, 0), s),
                         p.align | textFlags(p), p.text, fontAt(p.font, s));
            }
            drawBorders(painter, p, s);
            break;
        case Primitive::Image:
            if (!p.image.isNull()) {
                QRectF target = scaled(p.rect, s);
                if (p.keepAspect) {
                    // With keepAspect the image takes the largest size that fits and is centred.
                    // For example, a 200 × 100 image in a 100 × 100 target is drawn 100 × 50, 25
                    // pixels down.
                    QSizeF size = QSizeF(p.image.size()).scaled(target.size(), Qt::KeepAspectRatio);
                    target = QRectF(target.center().x() - size.width() / 2, target.center().y() - size.height() / 2,
                                    size.width(), size.height());
                }
                painter.drawImage(target, p.image);
            }
            drawBorders(painter, p, s);
            break;
        case Primitive::Barcode:
            // When Barcodes::paint returns false, a marked box takes the barcode's place; the
            // borders are ruled either way.
            if (!Barcodes::paint(painter, scaled(p.rect, s), p.barcodeType, p.text, p.showText, p.font.family))
                drawMarked(painter, scaled(p.rect, s), s);
            drawBorders(painter, p, s);
            break;
        case Primitive::Chart:
            Charts::paint(painter, scaled(p.rect, s), p, s);
            drawBorders(painter, p, s);
            break;
        case Primitive::RichText: {
            const int pad = TextFitter::padding(p.rect);
            // Rich text gets the same horizontal inset and is drawn at textScale, the shrink the
            // preparer chose.
            RichText::paint(painter, scaled(p.rect.adjusted(pad, 0, -pad, 0), s), p.text, p.font, s, p.textScale);
            drawBorders(painter, p, s);
            break;
        }
        case Primitive::CheckBox:
            drawCheckBox(painter, scaled(p.rect, s), p.checked, s);
            drawBorders(painter, p, s);
            break;
        case Primitive::Angled: {
            // Rotated about the box's centre, along the longest line through the centre at that
            // angle that stays inside the box (the box's width at 0 degrees).
            const QRectF box = scaled(p.rect, s);
            // With absolute values, an angle and its mirror image give the same length. A
            // component under 1e-9 counts as zero, leaving the other side as the only limit. For
            // example, 45 degrees on a 400 × 100 box gives min(566, 141) = 141; 90 degrees gives
            // 100.
            const double c = std::abs(std::cos(qDegreesToRadians(p.angle))), sn = std::abs(std::sin(qDegreesToRadians(p.angle)));
            const double length = qMin(c > 1e-9 ? box.width() / c : 1e12, sn > 1e-9 ? box.height() / sn : 1e12);
            // The text's box is one and a half pixel sizes high, centred on the line.
            const double height = fontAt(p.font, s).pixelSize() * 1.5;
            painter.save();
            // The clip keeps the rotated text box, which can reach past the object's box, inside
            // it.
            painter.setClipRect(box, Qt::IntersectClip);
            painter.translate(box.center());
            // On a device whose y axis points down, a positive QPainter rotation turns clockwise,
            // so the angle is negated to turn counter-clockwise.
            painter.rotate(-p.angle);
            painter.setPen(Qt::black);
            drawText(painter, QRectF(-length / 2, -height / 2, length, height),
                     (p.align & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter, p.text, fontAt(p.font, s));
            painter.restore();
            drawBorders(painter, p, s);
            break;
        }
        case Primitive::Marked:
            drawMarked(painter, scaled(p.rect, s), s);
            break;
        }
    }
    painter.restore();
}

}
