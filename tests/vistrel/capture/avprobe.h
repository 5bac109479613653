#pragma once
#include <QByteArray>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

// Reading back what the capture and forwarding layers produce, with FFmpeg's own tools.
namespace AvProbe {
struct Stream {
    QString error;         // empty when the file could be read
    QString codec;         // ffprobe's codec name ("mpeg4")
    QString tag;           // the codec's container tag ("FMP4", "XVID")
    QString container;     // ffprobe's format name ("avi", "mpegts")
    QSize size;
    QList<bool> keyFlags;  // one entry per video packet, in order
    QList<qint64> dts;     // the packets' decoding time stamps (stream time base), in order
    int frames() const { return int(keyFlags.size()); }
    QList<int> keyIndexes() const;
};
// Runs ffprobe on a file (or a URL; `packets` > 0 reads only that many packets of it) and lists
// its video packets.
Stream probe(const QString& path, int packets = 0);
// The pictures FFmpeg decodes from the video of a file (-1 when it cannot be read).
int decodedPictures(const QString& path);
// The duration ffprobe gives a file, in seconds (-1 when it gives none: "N/A").
double duration(const QString& path);
// What `ffmpeg -v error` says while it decodes the whole file (empty when it decodes cleanly).
QString decodeErrors(const QString& path);
// Decodes MPEG-4 (ISO 14496-2) frames with libavcodec; the size of each decoded picture.
QList<QSize> decodeMpeg4(const QList<QByteArray>& frames);
// The same, the decoded pictures as RGB.
QList<QImage> decodeMpeg4Pictures(const QList<QByteArray>& frames);
}
