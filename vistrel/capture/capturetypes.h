#pragma once
#include <QImage>
#include <QSize>
#include <QString>
#include <functional>

// Functions a channel calls on its worker thread.
// A raw picture (capture mode 1).
using VideoFrameFn = std::function<void(int ch, const QImage& frame)>;
// A compressed picture: its bytes, their length and whether it is a key frame.
using MpegFrameFn = std::function<void(int ch, const char* data, int length, int keyFrame)>;
// A compressed picture with when it was taken: the start of its frame slot on the capture
// clock, in 90 kHz ticks (so consecutive frames are exactly one frame time apart).
struct CompressedFrame {
    const char* data = nullptr;
    int length = 0;
    bool key = false;
    qint64 ticks90k = 0;
};
using MpegPacketFn = std::function<void(int ch, const CompressedFrame& frame)>;
// Asked, when a compressed frame is due, whether the callback wants it: 0 no (nobody watches:
// a capture without a file then compresses nothing), 1 yes, 2 yes and as a key frame.
using StreamDemandFn = std::function<int(int ch)>;
// A block of sound: its bytes and their length.
using AudioFrameFn = std::function<void(int ch, const char* data, int length)>;
// Compressed sound (MP2 frames, one after the other; a few at a time, so the hand-over costs
// little) with when its first sample was taken on the capture clock, in 90 kHz ticks (the
// pictures' clock).
struct CompressedAudio {
    const char* data = nullptr;
    int length = 0;
    qint64 ticks90k = 0;
};
using AudioPacketFn = std::function<void(int ch, const CompressedAudio& frame)>;
// Asked before each compressed frame: 1 lets it be made and handed on, 0 holds it back.
using AllowFn = std::function<int(int ch)>;
// The alarm input reached the level being watched.
using IoAlertFn = std::function<void(int ch)>;
// Motion state changed: state nonzero while something moves; the blocks that moved, the block
// count of the picture and a reserved 0.
using MotionFn = std::function<void(int ch, int state, int movingBlocks, int blockCount, int reserved)>;

// Capture modes: 0 off, 1 raw pictures, 2 MPEG4 stream, 3 XVID stream, 6 WMV9 stream.
// MPEG modes: 0 save to file, 1 hand frames to the callback, 2 both.
// The parameters a capture runs with, taken from the channel's settings when it starts.
struct CaptureParams {
    QSize size{320, 240};
    int frameRate = 15;
    int frameRateArg = 0;
    int bitRate = 256;
    int keyFrameInterval = 250;
    int xvidQuality = 7;
    int xvidQualityArg = 1;
    int xvidMode = 1;
    int captureMode = 0;
    int mpegMode = 0;
    QString path;
    // The recording file's sound track: 0 none, 1 raw samples (PCM), 2 MP2; the channel's sound
    // capture decides it when the capture starts.
    int audioTrack = 0;
};

// What a channel's compressed capture has done since it started.
struct RecordingStatus {
    bool running = false;
    QString path;              // the recording file; empty when the capture writes no file
    int fps = 0;               // the frame rate the capture runs at
    QSize size;                // the size the frames are compressed at
    QString note;              // what the capture changed of its settings (a size the encoder rounds)
    qint64 framesEncoded = 0;  // compressed frames made (file and callback)
    qint64 framesWritten = 0;  // frames in the file
    QString error;             // the first error of the capture (encoder, file), empty if none
};
