#pragma once
#include <QDateTime>
#include <QImage>
#include <QSize>
#include <cstdint>

#include "vistrel/capture/osdstyle.h"

// Burns the text and date/time overlays into a picture. Style sizes and positions are in
// capture pixels and are scaled to the picture, so an overlay covers the same part of the
// picture whatever its size.
namespace OsdPainter {
// The date/time overlay's text.
QString dateTimeText(const QDateTime& t);
// Draws `text` with `style` at the style's position. captureSize: the channel's capture size.
void burn(QImage& picture, const OsdStyle& style, const QString& text, QSize captureSize);

// The planes of a 4:2:0 picture (Y, U, V; studio-range BT.601) being compressed.
struct YuvPlanes {
    uint8_t* data[3] = {};
    int linesize[3] = {};
    QSize size;
};
// The same overlay drawn into a 4:2:0 picture: it looks as burn() makes it look in RGB. The
// rendered text is kept for the next picture, so an unchanged overlay costs only the blending.
void burn(const YuvPlanes& picture, const OsdStyle& style, const QString& text, QSize captureSize);
}
