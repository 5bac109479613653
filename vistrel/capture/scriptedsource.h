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

    // A backend over this card (the card lives as long as the backend or the test holds it).
    std::unique_ptr<CaptureBackend> backend();

private:
    ScriptedCard() = default;
    std::weak_ptr<ScriptedCard> m_self;
    std::unique_ptr<Channel> m_channels[16];
    mutable std::mutex m_lock;
};
