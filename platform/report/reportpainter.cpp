#include "platform/report/reportpainter.h"

#include "platform/report/textfit.h"

#include <QFont>
#include <QPainter>
#include <QPen>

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
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    for (const Primitive& p : page.items) {
        switch (p.kind) {
        case Primitive::Line:
            painter.setPen(QPen(Qt::black, qMax(1.0, p.lineWidth * s), Qt::SolidLine, Qt::FlatCap));
            painter.drawLine(QPointF(p.rect.x() * s, p.rect.y() * s),
                             QPointF((p.rect.x() + p.rect.width()) * s, (p.rect.y() + p.rect.height()) * s));
            break;
        case Primitive::Text:
            if (!p.text.isEmpty()) {
                painter.setFont(fontAt(p.font, s));
                painter.setPen(Qt::black);
                const int pad = TextFitter::padding(p.rect);
                painter.drawText(scaled(p.rect.adjusted(pad, 0, -pad, 0), s),
                                 p.align | (p.wordWrap ? int(Qt::TextWordWrap) : 0), p.text);
            }
            drawBorders(painter, p, s);
            break;
        case Primitive::Image:
            if (!p.image.isNull()) {
                QRectF target = scaled(p.rect, s);
                if (p.keepAspect) {
                    QSizeF size = QSizeF(p.image.size()).scaled(target.size(), Qt::KeepAspectRatio);
                    target = QRectF(target.center().x() - size.width() / 2, target.center().y() - size.height() / 2,
                                    size.width(), size.height());
                }
                painter.drawImage(target, p.image);
            }
            drawBorders(painter, p, s);
            break;
        }
    }
    painter.restore();
}

}
