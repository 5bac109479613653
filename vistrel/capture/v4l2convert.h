#pragma once
#include <QImage>
#include <cstddef>

// Pictures of Video4Linux2 capture buffers as RGB32 images.
namespace V4l2Convert {
// True for the pixel formats toImage() reads: YUYV, UYVY (packed 4:2:2) and MJPEG/JPEG.
bool supported(unsigned fourcc);
// The bytes of one row of a packed format: the driver's bytesperline, or width x 2 when the
// driver reports less (some report 0).
int rowBytes(unsigned fourcc, int width, int bytesPerLine);
// One captured buffer of `length` bytes as a picture; null when the buffer is shorter than a
// whole picture, is not a complete JPEG, or the format is not supported. Rows of packed
// formats start every rowBytes() bytes (the padding behind each row is skipped); an odd width
// gives its last pixel from the last pair. MJPEG frames without Huffman tables (as many
// cameras send them) decode with the standard tables.
QImage toImage(unsigned fourcc, int width, int height, int bytesPerLine, const unsigned char* data, size_t length);
}
