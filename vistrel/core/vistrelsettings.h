#pragma once
#include <QString>
#include <QStringList>
#include <memory>

#include "vistrel/core/mediafloor.h"

class AudioBackend;
class CaptureBackend;

// Vistrel.ini beside the program (every key optional):
//   [Capture]
//   Source=device       video devices (default); "synthetic" shows a moving test pattern
//   Device0=/dev/video0 the device of channel 0 (likewise Device1..Device3; default /dev/video<c>)
//   Sound=device        the channels' sound: "device" (ALSA; the default unless Source=synthetic),
//                       "synthetic" (a tone per channel; the default with Source=synthetic), "none"
//   SoundDevice0=hw:1   the ALSA capture device of channel 0 (likewise 1..3); "none" for no sound;
//                       default: the sound card on the same PCI or USB device as the video device
//   SoundOutput=default the ALSA device the channel listened to plays on
//   [Settings]
//   DebugTrace=1        0 turns the trace log off
//   TransmitPort=7000   the TCP port of the network forwarding
//   [Recording]
//   MinFreePercent=10   the free space kept on the disk of Media, in per cent of the disk (0: none)
//   RemoveOldest=1      below it the oldest recordings are removed; 0: recording stops there
namespace VistrelSettings {
constexpr quint16 DefaultTransmitPort = 7000;
QString fileName();
bool synthetic();
QStringList devicePaths();
bool debugTrace();
// [Settings] TransmitPort; the default when missing or not a port number (1 to 65535).
quint16 transmitPort();
// [Recording] MinFreePercent and RemoveOldest; the defaults for a missing key or a value out of
// range (a percentage from 0 to 90; 0 or 1).
constexpr int DefaultMinFreePercent = 10;
MediaFloor::Settings mediaFloor();
// The capture backend the settings ask for.
std::unique_ptr<CaptureBackend> makeBackend();
// The sound backend the settings ask for (null for Sound=none).
std::unique_ptr<AudioBackend> makeAudioBackend();
QString soundOutput();
}
