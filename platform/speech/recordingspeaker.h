#pragma once
#include "platform/speech/speaker.h"

#include <QMutex>
#include <QStringList>

// A speaker that keeps the texts it was given, in order, instead of speaking them (tests, and
// stations that run without sound). Safe to use from several threads.
class RecordingSpeaker : public Speaker {
public:
    void speak(const QString& text) override;
    QStringList spoken() const;
    void clear();

private:
    mutable QMutex m_mutex;
    QStringList m_spoken;
};
