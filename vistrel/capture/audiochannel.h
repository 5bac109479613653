#pragma once
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "vistrel/capture/audioencoder.h"
#include "vistrel/capture/audiosource.h"
#include "vistrel/capture/capturetypes.h"

// What a channel's sound thread calls (each may be empty): raw blocks (audio mode 1), compressed
// frames (MPEG audio modes 1 and 2), the question whether anybody wants the compressed frames
// now (without it: always) and whether they may be made for it (the file's are made anyway).
struct AudioFunctions {
    AudioFrameFn raw;
    AudioPacketFn mpeg;
    StreamDemandFn demand;
    AllowFn allow;
};

// The channel's recording file as its sound thread sees it (each may be empty).
struct AudioFileFunctions {
    // The sound track of the file being recorded now: 0 none (or no file), 1 PCM, 2 MP2.
    std::function<int()> track;
    // PCM: a block as it was taken.
    std::function<void(const AudioBlock&)> block;
    // MP2: frames of the channel's compressed sound; the decoded sound of a frame whose pts is
    // p starts at `zero` + p samples on the capture clock.
    std::function<void(const std::vector<AudioPacket>& frames, std::chrono::steady_clock::time_point zero)> frames;
    // How far ahead of their capture the channel's pictures are stamped (microseconds), so the
    // compressed frames' time stamps for the network match the pictures'.
    std::function<qint64()> pictureLead;
};

// The sound capture of one channel: between start() and stop() a thread reads the channel's
// source and hands each block on: to the station's output while the channel is listened to,
// to the raw function (audio mode 1), and to the channel's recording file, whose sound track the
// modes decide when the file starts (see fileTrack()). The sound is compressed to MP2 once, on
// the capture clock, whenever the file's track or the compressed-frame function (MPEG audio
// modes 1 and 2, unless raw) wants it: both take the same frames.
//
// Audio modes: 0 no capture (the sound runs for listening only), 1 raw, 2 compressed.
// MPEG audio modes: 0 into the file, 1 to the function, 2 both.
class AudioChannel {
public:
    AudioChannel(int ch, std::unique_ptr<AudioSource> source, AudioFileFunctions file = {});
    ~AudioChannel();
    AudioChannel(const AudioChannel&) = delete;
    AudioChannel& operator=(const AudioChannel&) = delete;

    // Starts (or restarts with new modes) the capture.
    bool start(int audioMode, int mpegAudioMode);
    // Stops the capture; when it returns, none of the functions runs any more.
    bool stop();
    bool running() const { return m_running; }
    // The sound track a recording file started now gets: 0 none, 1 PCM (audio mode 1), 2 MP2
    // (audio mode 2 with MPEG audio mode 0 or 2); 0 while the capture does not run.
    int fileTrack() const;
    QString describe() const { return m_source->describe(); }

    void changeFunctions(const std::function<void(AudioFunctions&)>& edit);
    // The output the channel plays to while it is listened to (null: not listened to).
    void setOutput(AudioSink* sink) { m_output = sink; }

private:
    void run();
    // Hands a block on: output, raw function, recording file, compressed function.
    void handle(const AudioBlock& block);
    // Compresses a block for the file (`toFile`) and the network (`fns`, null: not wanted).
    void compress(const AudioBlock& block, bool toFile, const AudioFunctions* fns);
    // Hands compressed frames on: to the file, and bundled to the network.
    void send(const std::vector<AudioPacket>& packets, bool toFile, const AudioFunctions* fns, bool all = false);
    // Hands the network's frames over a few at a time (`all`: everything waiting, now).
    void deliver(const std::vector<AudioPacket>& packets, const AudioFunctions& fns, bool all = false);
    // Ends the compressed sound: what the compressor holds goes out (completed with silence).
    void finishCompressed(bool toFile, const AudioFunctions* fns);
    // When the encoder's decoded sound starts on the capture clock.
    AudioSource::Clock::time_point decodedZero() const;

    const int m_index;
    std::unique_ptr<AudioSource> m_source;
    AudioFileFunctions m_file;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_running{false};
    std::atomic<int> m_audioMode{0};
    std::atomic<int> m_mpegMode{0};
    std::atomic<AudioSink*> m_output{nullptr};
    mutable std::mutex m_lock; // guards m_functions
    std::shared_ptr<const AudioFunctions> m_functions = std::make_shared<const AudioFunctions>();
    // thread only
    AudioEncoder m_encoder;
    AudioSource::Clock::time_point m_anchor; // when the encoder's first sample was taken
    std::vector<AudioPacket> m_bundle;        // compressed frames not yet handed to the network
};
