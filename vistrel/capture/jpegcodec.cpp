#include "vistrel/capture/jpegcodec.h"

#include <QFileInfo>
#include <algorithm>
#include <array>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <unistd.h>
#include <vector>

#include <jpeglib.h>

namespace {
struct ErrorJump {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

void onError(j_common_ptr info)
{
    auto* e = reinterpret_cast<ErrorJump*>(info->err);
    std::longjmp(e->jump, 1);
}

// Warnings are counted (a truncated file is one), never printed.
void onMessage(j_common_ptr info, int level)
{
    if (level < 0)
        ++info->err->num_warnings;
}

// Compresses a picture into memory. `form` sets what differs from the defaults for the given
// quality (sampling, raw input), `rows` hands libjpeg the picture. An error of libjpeg jumps
// back here: what the two callables hold while libjpeg runs must need no destruction.
template <class Form, class Rows>
QByteArray compress(int width, int height, int components, J_COLOR_SPACE space, int quality, Form form, Rows rows)
{
    // Everything the error jump may leave behind lives on the heap, reached by a pointer that
    // does not change after setjmp.
    struct State {
        jpeg_compress_struct info;
        ErrorJump err;
        unsigned char* buffer = nullptr;
        unsigned long size = 0;
    };
    const std::unique_ptr<State> s = std::make_unique<State>();
    s->info.err = jpeg_std_error(&s->err.mgr);
    s->err.mgr.error_exit = onError;
    s->err.mgr.emit_message = onMessage;
    if (setjmp(s->err.jump)) {
        jpeg_destroy_compress(&s->info);
        free(s->buffer);
        return {};
    }
    jpeg_create_compress(&s->info);
    jpeg_mem_dest(&s->info, &s->buffer, &s->size);
    s->info.image_width = JDIMENSION(width);
    s->info.image_height = JDIMENSION(height);
    s->info.input_components = components;
    s->info.in_color_space = space;
    jpeg_set_defaults(&s->info);
    jpeg_set_quality(&s->info, qBound(1, quality, 100), TRUE);
    form(s->info);
    jpeg_start_compress(&s->info, TRUE);
    rows(s->info);
    jpeg_finish_compress(&s->info);
    QByteArray out(reinterpret_cast<const char*>(s->buffer), qsizetype(s->size));
    jpeg_destroy_compress(&s->info);
    free(s->buffer);
    return out;
}
}

QByteArray JpegCodec::encode(const QImage& image, int quality)
{
    if (image.isNull())
        return {};
    const QImage src = image.format() == QImage::Format_RGB32 ? image : image.convertToFormat(QImage::Format_RGB32);
    // RGB32 lies in memory as blue, green, red, unused on a little-endian machine.
    return compress(src.width(), src.height(), 4, JCS_EXT_BGRX, quality, [](jpeg_compress_struct&) {},
                    [&src](jpeg_compress_struct& info) {
                        while (info.next_scanline < info.image_height) {
                            JSAMPROW row = const_cast<JSAMPROW>(src.constScanLine(int(info.next_scanline)));
                            jpeg_write_scanlines(&info, &row, 1);
                        }
                    });
}

QByteArray JpegCodec::encode(const VideoFrame& frame, int quality)
{
    if (frame.format() != VideoFrame::Yuyv && frame.format() != VideoFrame::Uyvy)
        return {};
    const int w = frame.size().width(), h = frame.size().height();
    const uint8_t* data[4];
    int stride[4];
    frame.planes(data, stride);
    // Video range (Y 16..235, U and V 16..240) to the full range a JPEG holds.
    static const auto range = [] {
        std::array<std::array<JSAMPLE, 256>, 2> t{};
        for (int v = 0; v < 256; ++v) {
            t[0][size_t(v)] = JSAMPLE(qBound(0, ((v - 16) * 255 * 2 + 219) / (219 * 2), 255));
            t[1][size_t(v)] = JSAMPLE(qBound(0, 128 + ((v - 128) * 255 * 2 + (v >= 128 ? 224 : -224)) / (224 * 2), 255));
        }
        return t;
    }();
    const int yAt = frame.format() == VideoFrame::Yuyv ? 0 : 1, uAt = frame.format() == VideoFrame::Yuyv ? 1 : 0;
    // One row of 8 blocks at a time; rows padded to whole blocks (the last pixel repeated).
    const int cw = (w + 1) / 2, cwPad = (cw + 7) & ~7, wPad = cwPad * 2;
    std::vector<JSAMPLE> rows(size_t(8 * (wPad + 2 * cwPad)));
    JSAMPROW yRows[8], uRows[8], vRows[8];
    for (int r = 0; r < 8; ++r) {
        yRows[r] = rows.data() + r * wPad;
        uRows[r] = rows.data() + 8 * wPad + r * cwPad;
        vRows[r] = rows.data() + 8 * wPad + 8 * cwPad + r * cwPad;
    }
    JSAMPARRAY planes[3] = {yRows, uRows, vRows};

    const auto form = [](jpeg_compress_struct& info) {
        info.raw_data_in = TRUE;
        info.comp_info[0].h_samp_factor = 2;
        info.comp_info[0].v_samp_factor = 1;
        for (int c = 1; c < 3; ++c)
            info.comp_info[c].h_samp_factor = info.comp_info[c].v_samp_factor = 1;
    };
    const auto write = [&](jpeg_compress_struct& info) {
        for (int top = 0; top < h; top += 8) {
            for (int r = 0; r < 8; ++r) {
                const uint8_t* src = data[0] + qsizetype(qMin(top + r, h - 1)) * stride[0];
                JSAMPLE *y = yRows[r], *u = uRows[r], *v = vRows[r];
                for (int i = 0; i < cw; ++i) {
                    const uint8_t* p = src + 4 * i;
                    y[2 * i] = range[0][p[yAt]];
                    y[2 * i + 1] = range[0][p[yAt + 2]];
                    u[i] = range[1][p[uAt]];
                    v[i] = range[1][p[uAt + 2]];
                }
                // An odd width's last pair holds one pixel only.
                std::fill(y + w, y + wPad, y[w - 1]);
                std::fill(u + cw, u + cwPad, u[cw - 1]);
                std::fill(v + cw, v + cwPad, v[cw - 1]);
            }
            jpeg_write_raw_data(&info, planes, 8);
        }
    };
    return compress(w, h, 3, JCS_YCbCr, quality, form, write);
}

QImage JpegCodec::decode(const QByteArray& data)
{
    if (data.size() < 4)
        return {};
    // Everything the error jump may leave behind lives on the heap, reached by a pointer that
    // does not change after setjmp.
    struct State {
        jpeg_decompress_struct info;
        ErrorJump err;
        QImage out;
        bool ok = false;
    };
    State* const s = new State;
    s->info.err = jpeg_std_error(&s->err.mgr);
    s->err.mgr.error_exit = onError;
    s->err.mgr.emit_message = onMessage;
    if (setjmp(s->err.jump)) {
        jpeg_destroy_decompress(&s->info);
        delete s;
        return {};
    }
    jpeg_create_decompress(&s->info);
    jpeg_mem_src(&s->info, reinterpret_cast<const unsigned char*>(data.constData()), (unsigned long)data.size());
    if (jpeg_read_header(&s->info, TRUE) == JPEG_HEADER_OK) {
        s->info.out_color_space = JCS_EXT_BGRX;
        jpeg_start_decompress(&s->info);
        s->out = QImage(int(s->info.output_width), int(s->info.output_height), QImage::Format_RGB32);
        while (s->info.output_scanline < s->info.output_height) {
            JSAMPROW row = s->out.scanLine(int(s->info.output_scanline));
            jpeg_read_scanlines(&s->info, &row, 1);
        }
        // A truncated file makes libjpeg warn and pad; count that as broken.
        s->ok = s->err.mgr.num_warnings == 0;
        jpeg_finish_decompress(&s->info);
    }
    jpeg_destroy_decompress(&s->info);
    const QImage result = s->ok ? s->out : QImage();
    delete s;
    return result;
}

bool JpegCodec::writeFileAtomically(const QString& path, const QByteArray& bytes, QString* error, int* errnum)
{
    const QFileInfo fi(path);
    const QString tmp = fi.absolutePath() + QStringLiteral("/.") + fi.fileName() + QStringLiteral(".part");
    const QByteArray tmpName = QFile::encodeName(tmp);
    const QByteArray finalName = QFile::encodeName(fi.absoluteFilePath());
    auto fail = [&](const char* what) {
        const int e = errno;
        if (errnum)
            *errnum = e;
        if (error)
            *error = QString::fromUtf8(what) + QStringLiteral(" ") + path + QStringLiteral(": ")
                + QString::fromLocal8Bit(std::strerror(e));
        return false;
    };
    const int fd = ::open(tmpName.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return fail("cannot write");
    const char* p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail("cannot write");
            ::close(fd);
            ::unlink(tmpName.constData());
            return false;
        }
        p += n;
        left -= n;
    }
    if (::close(fd) != 0) {
        fail("cannot write");
        ::unlink(tmpName.constData());
        return false;
    }
    if (::rename(tmpName.constData(), finalName.constData()) != 0) {
        fail("cannot rename");
        ::unlink(tmpName.constData());
        return false;
    }
    return true;
}
