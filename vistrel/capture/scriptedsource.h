#pragma once
#include <QImage>
#include <QSet>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "vistrel/capture/framesource.h"

// A capture card a test controls: whether it starts, how many devices it reports, which
// channels refuse to open, and per channel the picture, the signal, the alarm input, and what
// the card was told (picture controls, standard, alarm output).
//
// A channel runs free (a picture every intervalMs of real time, on the steady clock) or, once
// pinned, on a clock of its own that stands still: it then gives out only the pictures step()
// hands it, the first at the channel's clock 0 and each next one intervalMs later, so what a
// capture makes of them does not depend on how busy the machine is.
class ScriptedCard {
public:
    struct Channel {
        mutable std::mutex lock;
        std::condition_variable wake;
        QImage picture;          // delivered every intervalMs while signal is true
        bool signal = true;
        int intervalMs = 5;
        int alarmInput = -1;     // -1: none
        int alarmOutput = -1;    // last level driven
        int standard = -1;       // last standard asked for
        int colors[5] = {-1000, -1000, -1000, -1000, -1000};
        bool interrupted = false;
        bool pinned = false;
        int queued = 0;          // pinned: pictures handed to step() and not yet given out
        bool waiting = false;    // pinned: the capture waits for a picture and none is queued
        qint64 clockUs = 0;      // pinned: the channel's clock
        std::condition_variable idle;
        std::atomic<int> frames{0};
        std::atomic<int> opened{0};
    };

    static std::shared_ptr<ScriptedCard> create(int devices = 4);

    bool initialiseOk = true;
    int devices = 4;
    QSet<int> refuseOpen;

    Channel& channel(int ch);
    // Picture, signal and alarm input of a channel (thread-safe).
    void setPicture(int ch, const QImage& picture);
    void setSignal(int ch, bool on);
    void setAlarmInput(int ch, int level);
    int color(int ch, int kind) const;
    int standard(int ch) const;
    int alarmOutput(int ch) const;
    int framesDelivered(int ch) const;
    // Pins the channel's clock at 0 (call before the channel opens).
    void pin(int ch);
    // Pinned: `pictures` more pictures for the capture. False when the capture did not take them
    // all and come back for the next one within `timeoutMs` (the capture is stuck).
    bool step(int ch, int pictures, int timeoutMs = 60000);
    // Pinned: the channel's clock (microseconds from its start).
    qint64 clockUs(int ch) const;

    // A backend over this card (the card lives as long as the backend or the test holds it).
    std::unique_ptr<CaptureBackend> backend();

private:
    ScriptedCard() = default;
    std::weak_ptr<ScriptedCard> m_self;
    std::unique_ptr<Channel> m_channels[16];
    mutable std::mutex m_lock;
};
