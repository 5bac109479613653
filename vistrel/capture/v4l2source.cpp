/*
 * Captures a Video4Linux2 device by memory-mapped streaming. nextVideoFrame() opens the device on
 * demand and tries again at most every two seconds after a failure or unplug. It polls the device
 * together with an eventfd that interrupt() writes to, dequeues a filled buffer, copies or decodes
 * it and queues it again. openDevice() checks capabilities, sets the standard, agrees a format at
 * the standard's size, reads the frame rate, maps and queues the buffers, starts streaming and
 * then applies colour settings made earlier. closeDevice() undoes this at any stage, and
 * setStandard() calls it so the next picture reopens at the new size.
 */
#include "vistrel/capture/v4l2source.h"

#include "vistrel/capture/v4l2convert.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/videodev2.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {
int xioctl(int fd, unsigned long request, void* arg)
{
    // A call cut short by a signal is repeated rather than reported as a failure.
    int r;
    do
        r = ::ioctl(fd, request, arg);
    while (r == -1 && errno == EINTR);
    return r;
}

// Indexed by the picture control kind, in the same order as m_colors.
constexpr unsigned kControlIds[5] = {V4L2_CID_BRIGHTNESS, V4L2_CID_CONTRAST, V4L2_CID_SATURATION, V4L2_CID_HUE,
                                     V4L2_CID_SHARPNESS};
}

V4l2Source::V4l2Source(const QString& devicePath)
    : m_path(devicePath)
{
    for (int k = 0; k < 5; ++k)
        m_colors[k] = PictureControl::standardValue(k);
    // On failure this is -1; interrupt() then does nothing.
    m_wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
}

V4l2Source::~V4l2Source()
{
    closeDevice();
    if (m_wakeFd >= 0)
        ::close(m_wakeFd);
}

QSize V4l2Source::standardSize() const
{
    // Once open, the size is the one the driver agreed, which can differ from the standard's.
    if (m_fd >= 0 && m_width > 0)
        return QSize(m_width, m_height);
    return m_standard == 1 ? QSize(704, 480) : QSize(704, 576);
}

void V4l2Source::interrupt()
{
    if (m_wakeFd >= 0) {
        const uint64_t one = 1;
        (void)!::write(m_wakeFd, &one, sizeof one);
    }
}

bool V4l2Source::openDevice()
{
    const QByteArray path = QFile::encodeName(m_path);
    // Non-blocking, so VIDIOC_DQBUF returns EAGAIN instead of hanging; all waiting is done in
    // poll.
    m_fd = ::open(path.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (m_fd < 0)
        return false;
    v4l2_capability cap{};
    if (xioctl(m_fd, VIDIOC_QUERYCAP, &cap) < 0) {
        closeDevice();
        return false;
    }
    // When V4L2_CAP_DEVICE_CAPS is set, device_caps describes this node rather than the whole
    // device.
    const unsigned caps = (cap.capabilities & V4L2_CAP_DEVICE_CAPS) ? cap.device_caps : cap.capabilities;
    if (!(caps & V4L2_CAP_VIDEO_CAPTURE) || !(caps & V4L2_CAP_STREAMING)) {
        closeDevice();
        return false;
    }
    // The standard is set first, since the size asked for below follows it.
    applyStandard();
    const QSize want = m_standard == 1 ? QSize(704, 480) : QSize(704, 576);
    bool formatOk = false;
    for (unsigned fourcc : {unsigned(V4L2_PIX_FMT_YUYV), unsigned(V4L2_PIX_FMT_UYVY), unsigned(V4L2_PIX_FMT_MJPEG)}) {
        v4l2_format fmt{};
        fmt.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        fmt.fmt.pix.width = unsigned(want.width());
        fmt.fmt.pix.height = unsigned(want.height());
        fmt.fmt.pix.pixelformat = fourcc;
        fmt.fmt.pix.field = V4L2_FIELD_ANY;
        // Drivers may answer with another pixel format; a format counts only when kept, and the
        // size is taken as the driver reports it.
        if (xioctl(m_fd, VIDIOC_S_FMT, &fmt) == 0 && fmt.fmt.pix.pixelformat == fourcc) {
            m_pixelFormat = fourcc;
            m_width = int(fmt.fmt.pix.width);
            m_height = int(fmt.fmt.pix.height);
            // A bytesperline that is too small, such as 0, becomes the packed row size: 1408 for a
            // width of 704.
            m_bytesPerLine = V4l2Convert::rowBytes(fourcc, m_width, int(fmt.fmt.pix.bytesperline));
            formatOk = true;
            break;
        }
    }
    if (!formatOk) {
        closeDevice();
        return false;
    }
    v4l2_streamparm parm{};
    parm.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (xioctl(m_fd, VIDIOC_G_PARM, &parm) == 0 && parm.parm.capture.timeperframe.numerator > 0)
        m_fps = qMax(1, int(parm.parm.capture.timeperframe.denominator / parm.parm.capture.timeperframe.numerator));
    else
        m_fps = m_standard == 1 ? 30 : 25;
    v4l2_requestbuffers req{};
    req.count = 4;
    req.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    req.memory = V4L2_MEMORY_MMAP;
    // The driver may grant a different count; fewer than two buffers cannot stream.
    if (xioctl(m_fd, VIDIOC_REQBUFS, &req) < 0 || req.count < 2) {
        closeDevice();
        return false;
    }
    for (unsigned i = 0; i < req.count; ++i) {
        v4l2_buffer buf{};
        buf.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        buf.memory = V4L2_MEMORY_MMAP;
        buf.index = i;
        if (xioctl(m_fd, VIDIOC_QUERYBUF, &buf) < 0) {
            closeDevice();
            return false;
        }
        void* start = ::mmap(nullptr, buf.length, PROT_READ | PROT_WRITE, MAP_SHARED, m_fd, buf.m.offset);
        if (start == MAP_FAILED) {
            closeDevice();
            return false;
        }
        // The mapping is recorded before queueing, so closeDevice() unmaps it if VIDIOC_QBUF
        // fails.
        m_buffers.push_back({start, buf.length});
        if (xioctl(m_fd, VIDIOC_QBUF, &buf) < 0) {
            closeDevice();
            return false;
        }
    }
    v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (xioctl(m_fd, VIDIOC_STREAMON, &type) < 0) {
        closeDevice();
        return false;
    }
    // Only controls set through setColor() are sent; the rest keep the device's own values.
    for (int k = 0; k < 5; ++k)
        if (m_colorSet[k])
            applyColor(k);
    // A signal is assumed until inputHasSignal() first asks the device.
    m_signalSeen = true;
    return true;
}

void V4l2Source::closeDevice()
{
    if (m_fd >= 0) {
        v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        // Streaming stops before the buffers are unmapped.
        xioctl(m_fd, VIDIOC_STREAMOFF, &type);
    }
    for (const Buffer& b : m_buffers)
        ::munmap(b.start, b.length);
    m_buffers.clear();
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

void V4l2Source::applyStandard()
{
    if (m_fd < 0 || (m_standard != 0 && m_standard != 1))
        return;
    v4l2_std_id id = m_standard == 1 ? V4L2_STD_NTSC : V4L2_STD_PAL;
    xioctl(m_fd, VIDIOC_S_STD, &id); // devices without standards refuse; that is fine
}

void V4l2Source::setStandard(int standard)
{
    if (standard == m_standard)
        return;
    m_standard = standard;
    if (m_fd >= 0) {
        // The picture size follows the standard: start the device again.
        closeDevice();
        // Clearing the retry time lets the next nextVideoFrame() reopen at once.
        m_retryAt = {};
    }
}

void V4l2Source::applyColor(int kind)
{
    if (m_fd < 0)
        return;
    v4l2_queryctrl q{};
    q.id = kControlIds[kind];
    if (xioctl(m_fd, VIDIOC_QUERYCTRL, &q) < 0 || (q.flags & V4L2_CTRL_FLAG_DISABLED))
        return;
    const int lo = PictureControl::minimum(kind), hi = PictureControl::maximum(kind);
    const int v = qBound(lo, m_colors[kind], hi);
    v4l2_control c{};
    c.id = q.id;
    // The control's range is mapped linearly onto the device's, with a 64-bit product. For a range
    // of 0 to 255 with value 128 and a device range of -64 to 64, this gives -64 + 16384 / 255 =
    // 0.
    c.value = q.minimum + int((long long)(v - lo) * (q.maximum - q.minimum) / (hi - lo));
    xioctl(m_fd, VIDIOC_S_CTRL, &c);
}

void V4l2Source::setColor(int kind, int value)
{
    if (kind < 0 || kind > 4)
        return;
    // The value is kept even while closed; m_colorSet makes openDevice() send it.
    m_colors[kind] = value;
    m_colorSet[kind] = true;
    applyColor(kind);
}

bool V4l2Source::inputHasSignal()
{
    const auto now = std::chrono::steady_clock::now();
    // The device is asked at most every 500 ms; in between the last answer stands.
    if (now < m_signalCheckAt)
        return m_signalSeen;
    m_signalCheckAt = now + std::chrono::milliseconds(500);
    int index = 0;
    if (xioctl(m_fd, VIDIOC_G_INPUT, &index) < 0)
        return m_signalSeen = true;
    v4l2_input in{};
    in.index = unsigned(index);
    if (xioctl(m_fd, VIDIOC_ENUMINPUT, &in) < 0)
        return m_signalSeen = true;
    return m_signalSeen = !(in.status & (V4L2_IN_ST_NO_SIGNAL | V4L2_IN_ST_NO_POWER));
}

bool V4l2Source::waitReadable(int timeoutMs, bool* woken)
{
    pollfd fds[2] = {{m_fd, POLLIN, 0}, {m_wakeFd, POLLIN, 0}};
    // With the device closed only the eventfd is polled, so interrupt() still ends the wait.
    const int nfds = m_fd >= 0 ? 2 : 1;
    pollfd* first = m_fd >= 0 ? fds : fds + 1;
    const int r = ::poll(first, nfds_t(nfds), timeoutMs);
    *woken = false;
    if (r <= 0)
        return false;
    // A wake-up wins over a ready device; reading resets the counter so the next poll waits again.
    if (fds[1].revents & POLLIN) {
        uint64_t v;
        (void)!::read(m_wakeFd, &v, sizeof v);
        *woken = true;
        return false;
    }
    // Errors and hang-ups count as readable, so VIDIOC_DQBUF reports them and the device gets
    // closed.
    return m_fd >= 0 && (fds[0].revents & (POLLIN | POLLERR | POLLHUP));
}

bool V4l2Source::nextFrame(QImage& frame, int timeoutMs)
{
    VideoFrame f;
    if (!nextVideoFrame(f, timeoutMs))
        return false;
    frame = f.toImage();
    // A JPEG that fails to decode gives a null image.
    return !frame.isNull();
}

bool V4l2Source::nextVideoFrame(VideoFrame& frame, int timeoutMs)
{
    bool woken = false;
    if (m_fd < 0) {
        const auto now = std::chrono::steady_clock::now();
        // Opening is tried at most every two seconds.
        if (now >= m_retryAt) {
            m_retryAt = now + std::chrono::seconds(2);
            openDevice();
        }
        if (m_fd < 0) {
            // With no device the wait still takes up to the timeout, so a caller looping on this
            // does not spin.
            waitReadable(timeoutMs, &woken);
            return false;
        }
    }
    if (!waitReadable(timeoutMs, &woken))
        return false;
    v4l2_buffer buf{};
    buf.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    buf.memory = V4L2_MEMORY_MMAP;
    if (xioctl(m_fd, VIDIOC_DQBUF, &buf) < 0) {
        // EAGAIN only means no buffer is filled yet; any other error closes the device.
        if (errno != EAGAIN) {
            closeDevice(); // unplugged or broken: try again later
            m_retryAt = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        }
        return false;
    }
    bool ok = false;
    // A buffer with a bad index, an error flag or no input signal is dropped, but it is still
    // queued again below.
    if (buf.index < m_buffers.size() && !(buf.flags & V4L2_BUF_FLAG_ERROR) && inputHasSignal()) {
        frame = convert(static_cast<const unsigned char*>(m_buffers[buf.index].start), buf.bytesused);
        ok = !frame.isNull();
    }
    // Each dequeued buffer goes back to the driver; the frame no longer points into it.
    xioctl(m_fd, VIDIOC_QBUF, &buf);
    return ok;
}

VideoFrame V4l2Source::convert(const unsigned char* data, size_t length) const
{
    const bool yuyv = m_pixelFormat == V4L2_PIX_FMT_YUYV;
    if (!yuyv && m_pixelFormat != V4L2_PIX_FMT_UYVY)
        return VideoFrame(V4l2Convert::toImage(m_pixelFormat, m_width, m_height, m_bytesPerLine, data, length));
    const int stride = V4l2Convert::rowBytes(m_pixelFormat, m_width, m_bytesPerLine);
    // `whole` leaves out the padding behind the last row, matching the length check in
    // V4l2Convert::toImage().
    const qsizetype whole = qsizetype(stride) * (m_height - 1) + ((m_width + 1) / 2) * 4;
    if (!data || m_height <= 0 || qsizetype(length) < whole)
        return {};
    // The bytes are copied out of the mapped buffer, so the frame stays valid after the buffer is
    // queued again.
    return VideoFrame::packed(yuyv ? VideoFrame::Yuyv : VideoFrame::Uyvy, m_width, m_height, stride,
                              QByteArray(reinterpret_cast<const char*>(data), whole));
}

V4l2Backend::V4l2Backend(const QStringList& devicePaths)
    : m_paths(devicePaths)
{
}

QString V4l2Backend::devicePath(int ch) const
{
    const QString p = m_paths.value(ch).trimmed();
    // An empty or missing entry falls back to /dev/video followed by the channel number.
    return p.isEmpty() ? QStringLiteral("/dev/video%1").arg(ch) : p;
}

int V4l2Backend::deviceCount()
{
    int n = 0;
    // Only channels 0 to 3 are counted, and a gap does not stop the count.
    for (int c = 0; c < 4; ++c)
        if (QFileInfo::exists(devicePath(c)))
            ++n;
    return n;
}

std::unique_ptr<FrameSource> V4l2Backend::open(int ch)
{
    // The device is opened only on the first picture, so this always returns a source.
    return std::make_unique<V4l2Source>(devicePath(ch));
}
