#pragma once
#include <QByteArray>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>
#include <QVector>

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
// The sound and pictures of a file (or stream) as FFmpeg reads them back: its audio streams,
// the sound decoded (mono, 16-bit, 32000 a second) and the pictures' mean brightness, one
// value per frame at `fps` (a constant rate, so frame n lies at n / fps seconds).
struct AudioStream {
    QString codec;
    int sampleRate = 0;
    int channels = 0;
};
struct Media {
    QString error;
    QList<AudioStream> audio;
    QVector<qint16> samples;      // the first audio stream, decoded
    QVector<int> brightness;      // the first video stream: mean luma (0..255) per frame
    int fps = 0;
    double audioStart = 0;        // when the first audio and video streams start (seconds)
    double videoStart = 0;
    double audioSeconds() const { return samples.size() / 32000.0; }
    double videoSeconds() const { return fps > 0 ? double(brightness.size()) / fps : 0; }
    // The first sample whose magnitude reaches `level` (-1: none), and the first frame at least
    // as bright as `luma`.
    int firstLoudSample(int level) const;
    int firstBrightFrame(int luma) const;
    // The tone's frequency between two samples, from its zero crossings.
    double toneHz(int from, int to) const;
};
Media media(const QString& path, int fps);
// Decodes MPEG-4 (ISO 14496-2) frames with libavcodec; the size of each decoded picture.
QList<QSize> decodeMpeg4(const QList<QByteArray>& frames);
// The same, the decoded pictures as RGB.
QList<QImage> decodeMpeg4Pictures(const QList<QByteArray>& frames);
}
