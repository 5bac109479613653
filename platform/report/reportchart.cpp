/*
 * Paints bar, line and pie charts of a primitive's values and labels into a box. The pie branch
 * splits the box into a pie and a legend and returns early. Bar and line charts share a value
 * range that always includes zero, a plot area inset from the box by plotArea, and a mapping of
 * values to heights by yOf. All sizes grow with `scale`, and the painter's state is saved and
 * restored around the drawing.
 */
#include "platform/report/reportchart.h"

#include "platform/report/reportpainter.h"
#include "platform/report/textexpression.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace Report::Charts {

namespace {
const QColor kColours[] = {QColor(0x4e, 0x79, 0xa7), QColor(0xf2, 0x8e, 0x2b), QColor(0xe1, 0x57, 0x59),
                           QColor(0x76, 0xb7, 0xb2), QColor(0x59, 0xa1, 0x4f), QColor(0xed, 0xc9, 0x48),
                           QColor(0xb0, 0x7a, 0xa1), QColor(0xff, 0x9d, 0xa7), QColor(0x9c, 0x75, 0x5f)};
QColor colour(int i)
{
    // Colours repeat after nine: colour(9) is colour(0).
    return kColours[i % int(std::size(kColours))];
}

// The value range the plot shows: always including zero.
void range(const QVector<double>& values, double* low, double* high)
{
    *low = 0;
    *high = 0;
    // For {3, -2, 7} the range is -2 to 7; with empty or all-zero values it becomes 0 to 1, so yOf
    // never divides by zero.
    for (double v : values) {
        *low = qMin(*low, v);
        *high = qMax(*high, v);
    }
    if (*high - *low <= 0)
        *high = *low + 1;
}

double yOf(const QRectF& plot, double low, double high, double v)
{
    // The low value maps to the plot's bottom and the high value to its top, linearly between.
    return plot.bottom() - (v - low) / (high - low) * plot.height();
}
}

QStringList types()
{
    return {QStringLiteral("bar"), QStringLiteral("line"), QStringLiteral("pie")};
}

bool isType(const QString& type)
{
    return types().contains(type.trimmed(), Qt::CaseInsensitive);
}

QRectF plotArea(const QRectF& box, double scale)
{
    // Room for the value labels above, the category labels below, the axis at the left.
    const double label = 45 * scale;
    // At scale 1 the plot is inset 18 at the left, 45 at the top and bottom, and 9 at the right.
    return box.adjusted(label * 0.4, label, -label * 0.2, -label);
}

QVector<QRectF> barRects(const QRectF& plot, const QVector<double>& values)
{
    QVector<QRectF> out;
    if (values.isEmpty())
        return out;
    double low, high;
    range(values, &low, &high);
    const double slot = plot.width() / values.size();
    const double zero = yOf(plot, low, high, 0);
    for (int i = 0; i < values.size(); ++i) {
        const double y = yOf(plot, low, high, values[i]);
        // Each bar fills the middle 60% of its slot and reaches from the value to the zero line,
        // so negatives hang below it; a 600-wide plot with three values puts the first bar at 40
        // to 160.
        out << QRectF(QPointF(plot.left() + slot * (i + 0.2), qMin(y, zero)),
                      QPointF(plot.left() + slot * (i + 0.8), qMax(y, zero)));
    }
    return out;
}

void paint(QPainter& painter, const QRectF& box, const Primitive& p, double scale)
{
    painter.save();
    // The clip intersects any existing clip, so a chart never draws past its box.
    painter.setClipRect(box, Qt::IntersectClip);
    Font small = p.font;
    painter.setFont(Painter::fontAt(small, scale));
    const QFontMetricsF fm(painter.font());
    auto valueText = [&](double v) { return TextCompiler::format(v, p.decimals); };
    const QString type = p.chartType.trimmed().toLower();
    const int n = int(p.values.size());
    if (type == QLatin1String("pie")) {
        double total = 0;
        // Negative values count as zero in the pie and its shares.
        for (double v : p.values)
            total += qMax(0.0, v);
        // The legend takes the right 40% of the box; the pie fills 90% of the remaining square.
        const double legendWidth = box.width() * 0.4;
        const double d = qMin(box.width() - legendWidth, box.height()) * 0.9;
        const QRectF pie(box.left() + (box.width() - legendWidth - d) / 2, box.top() + (box.height() - d) / 2, d, d);
        // Angles are in sixteenths of a degree; slices start at the top and run clockwise through
        // negative spans.
        double start = 90 * 16;
        painter.setPen(QPen(Qt::white, qMax(1.0, 2 * scale)));
        for (int i = 0; i < n && total > 0; ++i) {
            const double span = qMax(0.0, p.values[i]) / total * 360 * 16;
            painter.setBrush(colour(i));
            painter.drawPie(pie, qRound(start), -qRound(span));
            start -= span;
        }
        const double row = fm.height() * 1.3;
        double y = box.top() + qMax(0.0, (box.height() - row * n) / 2);
        painter.setPen(Qt::black);
        for (int i = 0; i < n; ++i, y += row) {
            const QRectF swatch(box.right() - legendWidth, y + row * 0.2, row * 0.6, row * 0.6);
            painter.fillRect(swatch, colour(i));
            // Shares are percentages of the positive total with one decimal, and 0 when the total
            // is not positive.
            const double share = total > 0 ? qMax(0.0, p.values[i]) / total * 100 : 0;
            painter.drawText(QRectF(swatch.right() + row * 0.3, y, legendWidth - row, row), Qt::AlignLeft | Qt::AlignVCenter,
                             QStringLiteral("%1 %2 (%3%)").arg(p.labels.value(i), valueText(p.values[i]),
                                                                TextCompiler::format(share, 1)));
        }
        painter.restore();
        return;
    }
    const QRectF plot = plotArea(box, scale);
    double low, high;
    range(p.values, &low, &high);
    // With no values the slot is the whole width, avoiding a division by zero.
    const double slot = n ? plot.width() / n : plot.width();
    const double zero = yOf(plot, low, high, 0);
    painter.setPen(Qt::black);
    const QVector<QRectF> bars = barRects(plot, p.values);
    if (type == QLatin1String("bar")) {
        for (int i = 0; i < n; ++i)
            painter.fillRect(bars[i], colour(0));
    } else {
        QPainterPath path;
        for (int i = 0; i < n; ++i) {
            const QPointF pt(plot.left() + slot * (i + 0.5), yOf(plot, low, high, p.values[i]));
            i ? path.lineTo(pt) : path.moveTo(pt);
        }
        painter.setPen(QPen(colour(0), qMax(1.0, 6 * scale)));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(path);
        painter.setBrush(colour(0));
        for (int i = 0; i < n; ++i)
            painter.drawEllipse(QPointF(plot.left() + slot * (i + 0.5), yOf(plot, low, high, p.values[i])), 12 * scale, 12 * scale);
        painter.setPen(Qt::black);
    }
    // Axes, the value of each point above it, its label below the plot.
    painter.setPen(QPen(Qt::black, qMax(1.0, 2 * scale)));
    painter.drawLine(QPointF(plot.left(), plot.top()), QPointF(plot.left(), plot.bottom()));
    // The horizontal axis is drawn at zero, not at the plot's bottom.
    painter.drawLine(QPointF(plot.left(), zero), QPointF(plot.right(), zero));
    for (int i = 0; i < n; ++i) {
        const double x = plot.left() + slot * i;
        const double y = yOf(plot, low, high, p.values[i]);
        const double h = fm.height();
        // Value labels go above non-negative points and below negative ones; a missing label reads
        // as empty text.
        painter.drawText(QRectF(x, p.values[i] >= 0 ? y - h : y, slot, h), Qt::AlignCenter, valueText(p.values[i]));
        painter.drawText(QRectF(x, plot.bottom(), slot, box.bottom() - plot.bottom()), Qt::AlignHCenter | Qt::AlignTop,
                         p.labels.value(i));
    }
    painter.restore();
}

}
