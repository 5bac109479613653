#pragma once
#include <QString>

// Something that speaks prompt texts. speak() returns at once: the text is queued and spoken
// while the caller goes on; nothing a speaker does may hold up a weighing.
class Speaker {
public:
    virtual ~Speaker() = default;
    virtual void speak(const QString& text) = 0;
    // Why texts are not heard (the speech engine or the sound device cannot be used); empty
    // while they are, or while that is not known yet. Safe to call from any thread.
    virtual QString problem() const { return QString(); }
};
