#pragma once
#include <QRectF>
#include <QString>
#include <QStringList>

class QPainter;

// Barcodes of report objects, encoded by libzint and drawn as filled rectangles (vectors in a
// PDF). A value the symbology cannot encode is refused with the reason; nothing is drawn for it.
namespace Report::Barcodes {
// "code128", "ean13", "code39", "qr".
QStringList types();
// An empty text when `value` encodes as `type`, else what is wrong (in Chinese).
QString check(const QString& type, const QString& value);
// The human-readable text printed under the symbol (EAN-13 with its check digit).
QString humanText(const QString& type, const QString& value);
// Draws the symbol into `box` (device coordinates); the human-readable text in `family` below it
// when `showText`. Linear symbols fill the box's width, matrix symbols stay square. False (and
// nothing drawn) when the value does not encode.
bool paint(QPainter& painter, const QRectF& box, const QString& type, const QString& value, bool showText,
           const QString& family);
}
