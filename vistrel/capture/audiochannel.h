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
// now (without it: always) and whether they may be made.
struct AudioFunctions {
    AudioFrameFn raw;
    AudioPacketFn mpeg;
    StreamDemandFn demand;
    AllowFn allow;
};

// The sound capture of one channel: between start() and stop() a thread reads the channel's
// source and hands each block on: to the station's output while the channel is listened to,
// to the raw function (audio mode 1), compressed to the compressed-frame function (MPEG audio
// modes 1 and 2, unless raw) and to the channel's recording file, whose sound track the modes
// decide when the file starts (see fileTrack()).
//
// Audio modes: 0 no capture (the sound runs for listening only), 1 raw, 2 compressed.
// MPEG audio modes: 0 into the file, 1 to the function, 2 both.
class AudioChannel {
public:
    using FileFn = std::function<void(const AudioBlock&)>;
    using LeadFn = std::function<qint64()>;
    // `toFile`: hands a block to the channel's recording file; `pictureLead`: how far ahead of
    // their capture the channel's pictures are stamped (microseconds), so the compressed
    // frames' time stamps match the pictures'.
    AudioChannel(int ch, std::unique_ptr<AudioSource> source, FileFn toFile, LeadFn pictureLead = nullptr);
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
    // Hands a block on: output, raw function, compressed function, recording file.
    void handle(const AudioBlock& block);
    void compress(const AudioBlock& block, const AudioFunctions& fns);
    // Hands the compressed frames over a few at a time (`all`: everything waiting, now).
    void deliver(const std::vector<AudioPacket>& packets, const AudioFunctions& fns, bool all = false);
    void finishCompressed();

    const int m_index;
    std::unique_ptr<AudioSource> m_source;
    FileFn m_toFile;
    LeadFn m_pictureLead;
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
    std::vector<AudioPacket> m_bundle;        // compressed frames not yet handed over
};
