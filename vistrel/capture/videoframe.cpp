/*
 * Keeps one captured picture in its source form and describes its bytes to libswscale through
 * avFormat() and planes(). The packed() and i420() factories only check that the bytes cover the
 * whole picture, then share them. Conversion happens only on request: converted() changes the form
 * at the same size, and toImage() gives RGB32 at any size. Each of these keeps its own per-thread
 * cached scaler context, so no two threads share a context.
 */
#include "vistrel/capture/videoframe.h"

extern "C" {
#include <libavutil/mem.h>
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

#include <memory>

VideoFrame::VideoFrame(const QImage& picture)
{
    // A null QImage leaves a null frame with format None.
    if (picture.isNull())
        return;
    // RGB32 and ARGB32 share one byte layout, so both are kept without conversion, as an
    // implicitly shared image. Every other format is converted.
    m_image = picture.format() == QImage::Format_RGB32 || picture.format() == QImage::Format_ARGB32
        ? picture
        : picture.convertToFormat(QImage::Format_RGB32);
    m_format = Rgb32;
    m_size = m_image.size();
}

VideoFrame VideoFrame::packed(Format format, int width, int height, int stride, const QByteArray& bytes)
{
    VideoFrame f;
    // A row needs 4 bytes per pixel pair, with odd widths rounded up: width 5 needs 12 bytes. The
    // last row needs no padding, so width 320, stride 704 and height 2 need 704 + 640 = 1344
    // bytes.
    const qint64 row = qint64((width + 1) / 2) * 4;
    if ((format != Yuyv && format != Uyvy) || width <= 0 || height <= 0 || stride < row
        || bytes.size() < qint64(stride) * (height - 1) + row)
        return f;
    f.m_format = format;
    f.m_size = QSize(width, height);
    f.m_bytes = bytes;
    f.m_stride = stride;
    return f;
}

int VideoFrame::i420Bytes(QSize size)
{
    // The chroma planes are half size, rounded up. A 5 x 3 picture needs 15 + 2 * 3 * 2 = 27
    // bytes.
    const int cw = (size.width() + 1) / 2, ch = (size.height() + 1) / 2;
    return size.width() * size.height() + 2 * cw * ch;
}

VideoFrame VideoFrame::i420(int width, int height, const QByteArray& bytes)
{
    VideoFrame f;
    if (width <= 0 || height <= 0 || bytes.size() < i420Bytes(QSize(width, height)))
        return f;
    f.m_format = I420;
    f.m_size = QSize(width, height);
    f.m_bytes = bytes;
    return f;
}

int VideoFrame::avFormat() const
{
    switch (m_format) {
    case Rgb32: return AV_PIX_FMT_BGRA; // QImage's RGB32 is B, G, R, A in memory (little endian)
    case Yuyv: return AV_PIX_FMT_YUYV422;
    case Uyvy: return AV_PIX_FMT_UYVY422;
    case I420: return AV_PIX_FMT_YUV420P;
    case None: break;
    }
    return AV_PIX_FMT_NONE;
}

void VideoFrame::planes(const uint8_t* data[4], int linesize[4]) const
{
    // Unused planes stay null with a line size of 0, so libswscale reads only the planes this
    // format has.
    for (int i = 0; i < 4; ++i) {
        data[i] = nullptr;
        linesize[i] = 0;
    }
    const auto* bytes = reinterpret_cast<const uint8_t*>(m_bytes.constData());
    switch (m_format) {
    case Rgb32:
        data[0] = m_image.constBits();
        linesize[0] = int(m_image.bytesPerLine());
        break;
    case Yuyv:
    case Uyvy:
        data[0] = bytes;
        linesize[0] = m_stride;
        break;
    case I420: {
        // The planes are tightly packed, one after another. For 320 x 240, U starts at byte 76800
        // and V at byte 96000.
        const int w = m_size.width(), h = m_size.height(), cw = (w + 1) / 2, ch = (h + 1) / 2;
        data[0] = bytes;
        data[1] = bytes + w * h;
        data[2] = bytes + w * h + cw * ch;
        linesize[0] = w;
        linesize[1] = linesize[2] = cw;
        break;
    }
    case None: break;
    }
}

namespace {
// These are extra bytes placed behind every buffer that libswscale writes into.
constexpr int kSlack = 256;

struct FreeSws {
    void operator()(SwsContext* c) const { sws_freeContext(c); }
};
}

VideoFrame VideoFrame::converted(Format format) const
{
    // A null frame or a target of None gives a null frame. Asking for the frame's own format
    // returns a copy that shares the bytes.
    if (isNull() || format == None || format == m_format)
        return format == m_format ? *this : VideoFrame();
    // RGB32 goes through toImage(), which already reads every source form.
    if (format == Rgb32)
        return VideoFrame(toImage());
    const int w = m_size.width(), h = m_size.height();
    // libswscale writes whole vector blocks: rows padded, and room behind the last one.
    const int stride = (((w + 1) / 2) * 4 + 63) & ~63;
    QByteArray bytes((format == I420 ? i420Bytes(m_size) : stride * h) + kSlack, Qt::Uninitialized);
    // The destination frame is built before scaling, so that its planes() supplies the write
    // pointers into the uninitialised buffer, which sws_scale fills completely.
    VideoFrame out = format == I420 ? i420(w, h, bytes) : packed(format, w, h, stride, bytes);
    // Ownership passes to sws_getCachedContext through release(). That call frees the old context
    // itself when it has to build a new one, and reset() takes back whichever context it returns.
    thread_local std::unique_ptr<SwsContext, FreeSws> sws;
    // The size stays the same, so nearest-point sampling is enough; only the pixel format changes.
    sws.reset(sws_getCachedContext(sws.release(), w, h, AVPixelFormat(avFormat()), w, h, AVPixelFormat(out.avFormat()),
                                   SWS_POINT, nullptr, nullptr, nullptr));
    if (!sws)
        return {};
    const uint8_t* src[4];
    int srcStride[4];
    planes(src, srcStride);
    const uint8_t* dst[4];
    int dstStride[4];
    out.planes(dst, dstStride);
    sws_scale(sws.get(), src, srcStride, 0, h, const_cast<uint8_t* const*>(dst), dstStride);
    return out;
}

QImage VideoFrame::toImage(QSize size) const
{
    if (isNull())
        return {};
    // An invalid or empty size means the frame's own size.
    if (!size.isValid() || size.isEmpty())
        size = m_size;
    // RGB32 at its own size comes back shared, with no conversion.
    if (m_format == Rgb32 && size == m_size)
        return m_image;
    // One conversion context per thread that converts (the capture workers, the window). A
    // smaller picture (a preview) averages the pixels it covers, which is also the cheapest
    // proper way down; a larger one is interpolated.
    const bool shrinks = size.width() <= m_size.width() && size.height() <= m_size.height();
    thread_local std::unique_ptr<SwsContext, FreeSws> sws;
    sws.reset(sws_getCachedContext(sws.release(), m_size.width(), m_size.height(), AVPixelFormat(avFormat()),
                                   size.width(), size.height(), AV_PIX_FMT_BGRA,
                                   size == m_size ? SWS_POINT : shrinks ? SWS_AREA : SWS_BILINEAR, nullptr, nullptr, nullptr));
    if (!sws)
        return {};
    // libswscale writes whole vector blocks: rows padded, and room behind the last one.
    const qsizetype stride = (qsizetype(size.width()) * 4 + 63) & ~qsizetype(63);
    auto* buffer = static_cast<uchar*>(av_malloc(size_t(stride * size.height() + kSlack)));
    if (!buffer)
        return {};
    // The QImage wraps the av_malloc buffer, and its cleanup function calls av_free when the last
    // copy of the image is gone.
    QImage out(buffer, size.width(), size.height(), stride, QImage::Format_RGB32, [](void* p) { av_free(p); }, buffer);
    const uint8_t* src[4];
    int srcStride[4];
    planes(src, srcStride);
    uint8_t* dst[4] = {out.bits(), nullptr, nullptr, nullptr};
    const int dstStride[4] = {int(out.bytesPerLine()), 0, 0, 0};
    // The whole source height is passed, and the context scales it to the image's size.
    sws_scale(sws.get(), src, srcStride, 0, m_size.height(), dst, dstStride);
    return out;
}
