#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

#include "weylan/lane/controlbox.h"

// A lane control box as the station sees it on its port: commands in (ESC, device, command,
// CR), replies out (ESC, the two code bytes, CR). The infrared check answers as told.
class BoxSimulator {
public:
    enum class Infrared { Valid, Invalid, Silent };
    void setInfrared(Infrared i) { m_infrared = i; }
    Infrared infrared() const { return m_infrared; }
    // The confirmation signal: "3344" when present, "0000" when not.
    void setConfirmation(bool present) { m_confirm = present; }
    // A box that answers nothing at all (switched off, cable pulled).
    void setMute(bool mute) { m_mute = mute; }

    // Bytes from the line; returns the replies to send. Each whole frame adds one line to
    // *log: "got <hex> <command>" and, when answered, " -> <hex> <reply text>".
    QByteArray receive(const QByteArray& bytes, QStringList* log = nullptr);
    // The reply to one command (empty: none).
    QByteArray replyTo(ControlBox::Command c) const;

    static bool infraredOf(const QString& word, Infrared* out);  // "valid", "invalid", "silent"

private:
    ControlBox::ReplyFramer m_framer;  // commands are framed from ESC to CR like replies
    Infrared m_infrared = Infrared::Valid;
    bool m_confirm = true;
    bool m_mute = false;
};
