#pragma once
#include <QByteArray>
#include <QImage>
#include <QSize>
#include <cstdint>

// One captured picture in the form its source gave it: packed 4:2:2 bytes (YUYV, UYVY) or
// planar 4:2:0 bytes (I420) as a camera delivers them, or an RGB32 image (pictures decoded from
// JPEG, the scripts of tests). Copies share the bytes. A picture is converted only where it is
// needed: once, straight to the encoder's format, for compressing; to RGB at the size asked for
// previews, snapshots and raw callbacks.
class VideoFrame {
public:
    enum Format { None, Rgb32, Yuyv, Uyvy, I420 };

    VideoFrame() = default;
    // An RGB picture (any QImage format; kept as RGB32).
    explicit VideoFrame(const QImage& picture);
    // Packed 4:2:2 rows (YUYV or UYVY) of `stride` bytes each. A null frame when the bytes do not
    // hold the whole picture.
    static VideoFrame packed(Format format, int width, int height, int stride, const QByteArray& bytes);
    // Planar 4:2:0: the Y plane (width x height), then U and V (half width and height, rounded
    // up), tightly packed. A null frame when the bytes do not hold the whole picture.
    static VideoFrame i420(int width, int height, const QByteArray& bytes);
    // The bytes I420 needs for a picture of `size`.
    static int i420Bytes(QSize size);

    bool isNull() const { return m_format == None; }
    Format format() const { return m_format; }
    QSize size() const { return m_size; }

    // As an RGB32 picture of `size` (the frame's own size when not valid).
    QImage toImage(QSize size = QSize()) const;
    // The same picture in another form (same size; YUV rows tightly packed).
    VideoFrame converted(Format format) const;

    // What libswscale reads: the AVPixelFormat and up to three planes with their line sizes.
    int avFormat() const;
    void planes(const uint8_t* data[4], int linesize[4]) const;

private:
    Format m_format = None;
    QSize m_size;
    QImage m_image;   // Rgb32
    QByteArray m_bytes; // the YUV forms
    int m_stride = 0;   // packed forms
};
