#pragma once
#include <QDateTime>
#include <QImage>
#include <QSize>

#include "vistrel/capture/osdstyle.h"

// Burns the text and date/time overlays into a picture. Style sizes and positions are in
// capture pixels and are scaled to the picture, so an overlay covers the same part of the
// picture whatever its size.
namespace OsdPainter {
// The date/time overlay's text.
QString dateTimeText(const QDateTime& t);
// Draws `text` with `style` at the style's position. captureSize: the channel's capture size.
void burn(QImage& picture, const OsdStyle& style, const QString& text, QSize captureSize);
}
