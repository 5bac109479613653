#pragma once
#include <QString>

struct AVCodecContext;
struct AVCodecParameters;
struct AudioPacket;
struct AVFormatContext;
struct AVPacket;
struct AVStream;
struct EncodedFrame;

// A recording file: the compressed frames of one capture in an AVI file, written through
// libavformat. close() writes the index (the trailer); a file that was never closed is not
// playable, so every capture stop closes its file.
//
// A full disk never leaves a broken file: the writer holds the room of the next frame, of the
// index of every frame so far and of the trailer on the disk before it hands a frame on
// (allocated ahead, in steps). A frame that finds no room is refused, and so is every frame after
// it: close() then writes the index into the room held, and the file plays to its last frame.
// Where the file system cannot hold room, or a write fails all the same, every frame is on the
// disk whole before the next one is written, and close() cuts the file back to its last whole
// frame.
class AviWriter {
public:
    AviWriter() = default;
    ~AviWriter();
    AviWriter(const AviWriter&) = delete;
    AviWriter& operator=(const AviWriter&) = delete;

    // Creates `path` (and its missing folders) for the stream of `encoder`. False, with the
    // reason naming the file in errorString(), when it cannot be created.
    // `audio`: the form of the file's sound track (null: the file has none).
    bool open(const QString& path, const AVCodecContext* encoder, const AVCodecParameters* audio = nullptr);
    // Appends one frame (its pts in the encoder's frame units). False on a write error or when
    // the disk has no room for it (the file is cut there: later frames are refused too).
    bool write(const EncodedFrame& frame);
    // Writes the trailer and closes the file, giving back the room held and not used. False (with
    // the reason) when that failed; the file then ends with its last whole frame.
    bool close();
    // Appends a piece of the sound track (its pts and length in samples); it is on the disk
    // with the next frame written (or the close). False on a write error.
    bool writeAudio(const AudioPacket& packet);
    bool hasAudio() const { return m_audio != nullptr; }
    bool isOpen() const { return m_ctx != nullptr; }
    QString path() const { return m_path; }
    qint64 framesWritten() const { return m_frames; }
    QString errorString() const { return m_error; }

private:
    void discard();
    bool fail(const QString& what, int code);
    // Adds the sound track's stream (before the header is written).
    bool addAudioStream(const AVCodecParameters* audio);
    // Holds room on the disk for `bytes` more of the file, its index and trailer; false when the
    // disk has none.
    bool holdRoom(qint64 bytes);
    // Hands m_packet to the muxer and puts it on the disk whole; false (with the reason) if not.
    // Not `whole`: it goes to the disk with the next packet that is.
    bool writePacket(bool whole = true);
    // Closes the second handle, first cutting the file to `size` (-1: to what it holds).
    void releaseFile(qint64 size);

    AVFormatContext* m_ctx = nullptr;
    AVStream* m_stream = nullptr;
    AVStream* m_audio = nullptr;
    qint64 m_lastAudioPts = -1;
    AVPacket* m_packet = nullptr;
    int m_timeBaseDen = 1;
    qint64 m_lastPts = -1;
    qint64 m_frames = 0;
    qint64 m_packets = 0;
    int m_fd = -1;             // a second handle on the file: room held, length checked
    qint64 m_heldTo = 0;       // room is held on the disk up to here
    bool m_holdsRoom = true;   // false where the file system holds no room ahead
    qint64 m_wholeEnd = 0;     // the file holds whole frames up to here
    bool m_cut = false;        // a frame found no room: the file ends before it
    bool m_writeFailed = false; // a write failed: the muxer's index holds a frame the file lacks
    QString m_path;
    QString m_error;
};
