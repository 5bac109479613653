#pragma once
#include "platform/speech/speaker.h"

#include <QString>
#include <QStringList>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// Mandarin speech through libespeak-ng (voice "cmn-latn-pinyin") on a worker thread of its own.
// speak() puts the text in a queue and returns at once; the worker reads the numbers in it out
// in Chinese (ChineseNumerals::spoken) and speaks the texts one after the other.
// When the engine or the sound device cannot be used, that is logged once and later texts are
// dropped; callers never notice.
class EspeakSpeaker : public Speaker {
public:
    enum class Output {
        SoundDevice, // play through the machine's sound device
        Discard,     // synthesise and drop the samples (checks the engine without a device)
    };
    using Log = std::function<void(const QString&)>;

    // `log` receives the one message about an unusable engine or device (default: qWarning).
    explicit EspeakSpeaker(Output output = Output::SoundDevice, Log log = {});
    ~EspeakSpeaker() override; // texts not yet spoken are dropped
    EspeakSpeaker(const EspeakSpeaker&) = delete;
    EspeakSpeaker& operator=(const EspeakSpeaker&) = delete;

    void speak(const QString& text) override;

    // Waits until every queued text has been handled (tests). False on time-out.
    bool waitIdle(int timeoutMs);
    // True once the engine or the device failed (texts are dropped from then on).
    bool unusable() const { return m_unusable; }
    // The engine's or the device's own message once it failed.
    QString problem() const override;
    // Samples produced so far in Discard mode.
    qint64 samples() const { return m_samples; }

private:
    void run();
    bool startEngine();
    void say(const QString& text);
    void fail(const QString& message);

    const Output m_output;
    const Log m_log;
    std::thread m_worker;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake, m_idle;
    QStringList m_queue;
    bool m_busy = false;
    bool m_stop = false;
    std::atomic<bool> m_unusable{false};
    QString m_problem; // under m_mutex
    std::atomic<qint64> m_samples{0};
};
