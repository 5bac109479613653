#pragma once
#include "platform/report/reportpage.h"

#include <QRectF>
#include <QVector>

class QPainter;

// Charts of report objects, drawn with QPainter (vectors in a PDF, no widget or scene behind
// them): bars, a line through the points, or a pie with a legend.
namespace Report::Charts {
// "bar", "line", "pie".
QStringList types();
bool isType(const QString& type);
// The plot area inside the object's box (device coordinates) and, for bars, each bar's
// rectangle: from the zero line up (or down for negative values) by value / range of the plot.
QRectF plotArea(const QRectF& box, double scale);
QVector<QRectF> barRects(const QRectF& plot, const QVector<double>& values);
// Draws the chart of a Chart primitive into `box`; `scale` is device pixels per unit.
void paint(QPainter& painter, const QRectF& box, const Primitive& p, double scale);
}
