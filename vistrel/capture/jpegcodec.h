#pragma once
#include <QByteArray>
#include <QImage>
#include <QString>

#include "vistrel/capture/videoframe.h"

// JPEG through libjpeg-turbo.
namespace JpegCodec {
// The picture as a baseline JPEG of the given quality (1..100); empty on failure.
QByteArray encode(const QImage& image, int quality);
// A camera's packed 4:2:2 picture (YUYV, UYVY; video-range BT.601) as a 4:2:2 JPEG, its YUV
// handed to the encoder as it is (no RGB between); empty for other forms and on failure.
QByteArray encode(const VideoFrame& frame, int quality);
// Decodes a JPEG (RGB32 result); a null image when the data is not a complete JPEG.
QImage decode(const QByteArray& data);
// Writes `bytes` to `path` so that the name only ever shows a complete file: the bytes go to a
// hidden temporary name in the same folder, which is then renamed to `path` (an existing file
// of that name is replaced). False, with a reason in *error and the system's error number in
// *errnum (ENOSPC for a full disk), when it could not be written.
bool writeFileAtomically(const QString& path, const QByteArray& bytes, QString* error = nullptr, int* errnum = nullptr);
}
