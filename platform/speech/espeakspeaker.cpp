/*
 * Runs speech synthesis on one worker thread fed by a queue guarded by a mutex. speak appends a
 * text and wakes the worker. run takes the texts one at a time, starts the engine on the first
 * text under a lock shared by the whole process, and say converts the numbers and synthesises
 * synchronously. Any engine error goes through fail, which keeps the first message and sets
 * m_unusable, after which speak and run drop texts. waitIdle and the destructor rely on run
 * signalling m_idle whenever the queue is empty and nothing is being spoken.
 */
#include "platform/speech/espeakspeaker.h"

#include "platform/speech/chinesenumerals.h"

#include <QDebug>
#include <espeak-ng/espeak_ng.h>

namespace {
const char kVoice[] = "cmn-latn-pinyin";

// The engine is one per process: its calls are serialised here.
std::mutex& engineMutex()
{
    // Function-local static, so every EspeakSpeaker in the process shares one lock on the single
    // engine.
    static std::mutex m;
    return m;
}

// The synthesis callback gets no pointer to the speaker, so the Discard speaker's counter is
// reached through this global. run sets it and clears it under engineMutex.
std::atomic<qint64>* g_sampleCounter = nullptr;

int discardSamples(short*, int count, espeak_EVENT*)
{
    if (g_sampleCounter && count > 0)
        *g_sampleCounter += count;
    // Returning 0 lets the engine go on synthesising.
    return 0;
}

QString statusText(espeak_ng_STATUS status)
{
    // Zeroed, so the text is terminated even if the call writes nothing.
    char buf[512] = {};
    espeak_ng_GetStatusCodeMessage(status, buf, sizeof buf);
    return QString::fromLocal8Bit(buf);
}
}

EspeakSpeaker::EspeakSpeaker(Output output, Log log)
    : m_output(output)
    , m_log(log ? std::move(log) : Log([](const QString& m) { qWarning().noquote() << m; }))
{
    // The thread is started in the body, after every member exists, because run uses the mutex,
    // the condition variables and the queue at once.
    m_worker = std::thread([this] { run(); });
}

EspeakSpeaker::~EspeakSpeaker()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
        // The queue is cleared under the lock, so the woken worker sees m_stop and drops unspoken
        // texts; join then waits only for a text already being spoken.
        m_queue.clear();
    }
    m_wake.notify_all();
    m_worker.join();
}

void EspeakSpeaker::speak(const QString& text)
{
    // Blank texts, and every text after a failure, are dropped here without taking the lock.
    if (text.trimmed().isEmpty() || m_unusable)
        return;
    {
        std::lock_guard lock(m_mutex);
        m_queue.append(text);
    }
    m_wake.notify_one();
}

bool EspeakSpeaker::waitIdle(int timeoutMs)
{
    std::unique_lock lock(m_mutex);
    // Both conditions are needed: the queue empties as soon as the worker takes a text, but m_busy
    // stays true until that text has been spoken.
    return m_idle.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return m_queue.isEmpty() && !m_busy; });
}

void EspeakSpeaker::fail(const QString& message)
{
    {
        std::lock_guard lock(m_mutex);
        // Only the first failure's message is kept, trimmed; an empty one is replaced by a fixed
        // notice.
        if (m_problem.isEmpty())
            m_problem = message.trimmed().isEmpty() ? QStringLiteral("语音引擎没有说明原因") : message.trimmed();
    }
    // exchange makes sure the log line is written only once, even when several calls fail.
    if (!m_unusable.exchange(true))
        m_log(QStringLiteral("语音播报不可用：") + message);
}

QString EspeakSpeaker::problem() const
{
    std::lock_guard lock(m_mutex);
    return m_problem;
}

bool EspeakSpeaker::startEngine()
{
    // Loaded once per process and kept to its end: the library does not start again cleanly
    // after it was terminated.
    static const espeak_ng_STATUS loaded = [] {
        espeak_ng_InitializePath(nullptr);
        espeak_ng_ERROR_CONTEXT context = nullptr;
        const espeak_ng_STATUS s = espeak_ng_Initialize(&context);
        if (context)
            espeak_ng_ClearErrorContext(&context);
        return s;
    }();
    // A failed load is cached as well, so every later speaker fails at once with the same message.
    espeak_ng_STATUS s = loaded;
    if (s != ENS_OK) {
        fail(statusText(s));
        return false;
    }
    // Synchronous mode makes say return only after the text has been rendered. The audio flag is
    // added only for SoundDevice, so Discard never uses a sound device.
    const int mode = ENOUTPUT_MODE_SYNCHRONOUS | (m_output == Output::SoundDevice ? ENOUTPUT_MODE_SPEAK_AUDIO : 0);
    s = espeak_ng_InitializeOutput(espeak_ng_OUTPUT_MODE(mode), 0, nullptr);
    if (s == ENS_OK) {
        // The global points at this speaker's counter only in Discard mode; a speaker that starts
        // later replaces it.
        g_sampleCounter = m_output == Output::Discard ? &m_samples : nullptr;
        espeak_SetSynthCallback(m_output == Output::Discard ? discardSamples : nullptr);
    }
    if (s == ENS_OK)
        s = espeak_ng_SetVoiceByName(kVoice);
    if (s != ENS_OK) {
        fail(statusText(s));
        return false;
    }
    return true;
}

void EspeakSpeaker::say(const QString& text)
{
    const QByteArray utf8 = ChineseNumerals::spoken(text).toUtf8();
    // The length counts the terminating NUL, which QByteArray keeps after its data.
    espeak_ng_STATUS s = espeak_ng_Synthesize(utf8.constData(), size_t(utf8.size()) + 1, 0, POS_CHARACTER, 0,
                                              espeakCHARS_UTF8, nullptr, nullptr);
    if (s == ENS_OK)
        s = espeak_ng_Synchronize();
    if (s != ENS_OK)
        fail(statusText(s));
}

void EspeakSpeaker::run()
{
    bool started = false;
    for (;;) {
        QString text;
        {
            std::unique_lock lock(m_mutex);
            // Reached after each text. Clearing m_busy and signalling m_idle when the queue is
            // empty is what waitIdle waits for.
            m_busy = false;
            if (m_queue.isEmpty())
                m_idle.notify_all();
            m_wake.wait(lock, [this] { return m_stop || !m_queue.isEmpty(); });
            if (m_stop)
                break;
            text = m_queue.takeFirst();
            m_busy = true;
        }
        // After a failure, texts are still taken off the queue, so waitIdle can return true.
        if (m_unusable)
            continue;
        std::lock_guard engine(engineMutex());
        // When the start fails, fail has set m_unusable, so later texts skip this step and the
        // start is never retried.
        if (!started)
            started = startEngine();
        if (started && !m_unusable)
            say(text);
    }
    if (started) {
        std::lock_guard engine(engineMutex());
        // The global is cleared only if it still points here, because m_samples is destroyed with
        // this object.
        if (g_sampleCounter == &m_samples)
            g_sampleCounter = nullptr;
    }
    std::lock_guard lock(m_mutex);
    // This last signal wakes any waitIdle still waiting when the worker stops.
    m_busy = false;
    m_idle.notify_all();
}
