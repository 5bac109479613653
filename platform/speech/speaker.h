#pragma once
#include <QString>

// Something that speaks prompt texts. speak() returns at once: the text is queued and spoken
// while the caller goes on; nothing a speaker does may hold up a weighing.
class Speaker {
public:
    virtual ~Speaker() = default;
    virtual void speak(const QString& text) = 0;
};
