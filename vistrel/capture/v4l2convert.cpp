/*
 * Turns Video4Linux2 capture buffers into RGB32 pictures. JPEG formats go to JpegCodec; YUYV and
 * UYVY are unpacked two pixels at a time with the BT.601 integer formulas. toImage() checks the
 * buffer length against the row layout given by rowBytes() before reading any pixel.
 */
#include "vistrel/capture/v4l2convert.h"

#include "vistrel/capture/jpegcodec.h"

#include <linux/videodev2.h>

namespace {
inline int clip(int v)
{
    return v < 0 ? 0 : (v > 255 ? 255 : v);
}

// BT.601 studio range to RGB.
inline QRgb yuvToRgb(int y, int u, int v)
{
    const int c = y - 16, d = u - 128, e = v - 128;
    // Studio white (235 with U and V at 128) gives 255 in each colour, and black (16) gives 0.
    return qRgb(clip((298 * c + 409 * e + 128) >> 8), clip((298 * c - 100 * d - 208 * e + 128) >> 8),
                clip((298 * c + 516 * d + 128) >> 8));
}

bool isJpeg(unsigned fourcc)
{
    return fourcc == V4L2_PIX_FMT_MJPEG || fourcc == V4L2_PIX_FMT_JPEG;
}
}

bool V4l2Convert::supported(unsigned fourcc)
{
    return fourcc == V4L2_PIX_FMT_YUYV || fourcc == V4L2_PIX_FMT_UYVY || isJpeg(fourcc);
}

int V4l2Convert::rowBytes(unsigned fourcc, int width, int bytesPerLine)
{
    if (isJpeg(fourcc))
        return 0;
    // A row is rounded up to whole pairs of 4 bytes: a width of 5 needs 12 bytes.
    const int packed = ((width + 1) / 2) * 4;
    return bytesPerLine < packed ? packed : bytesPerLine;
}

QImage V4l2Convert::toImage(unsigned fourcc, int width, int height, int bytesPerLine, const unsigned char* data,
                            size_t length)
{
    if (!data || width <= 0 || height <= 0 || !supported(fourcc))
        return {};
    if (isJpeg(fourcc))
        return JpegCodec::decode(QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(length)));
    const size_t stride = size_t(rowBytes(fourcc, width, bytesPerLine));
    const size_t lastRow = size_t((width + 1) / 2) * 4;
    // The last row needs only its pixels, not the padding behind it: at 704 x 576 with a stride of
    // 1408, that is 1408 x 575 + 1408 bytes.
    if (length < stride * size_t(height - 1) + lastRow)
        return {};
    QImage out(width, height, QImage::Format_RGB32);
    const bool yuyv = fourcc == V4L2_PIX_FMT_YUYV;
    for (int y = 0; y < height; ++y) {
        const unsigned char* s = data + size_t(y) * stride;
        QRgb* d = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < width; x += 2, s += 4) {
            // YUYV holds Y0 U Y1 V and UYVY holds U Y0 V Y1; both pixels of a pair share U and V.
            const int y0 = yuyv ? s[0] : s[1], y1 = yuyv ? s[2] : s[3];
            const int u = yuyv ? s[1] : s[0], v = yuyv ? s[3] : s[2];
            d[x] = yuvToRgb(y0, u, v);
            // For an odd width the second pixel of the last pair is beyond the row and is dropped.
            if (x + 1 < width)
                d[x + 1] = yuvToRgb(y1, u, v);
        }
    }
    return out;
}
