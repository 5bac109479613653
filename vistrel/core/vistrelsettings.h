#pragma once
#include <QString>
#include <QStringList>
#include <memory>

#include "vistrel/core/mediafloor.h"

class CaptureBackend;

// Vistrel.ini beside the program (every key optional):
//   [Capture]
//   Source=device       video devices (default); "synthetic" shows a moving test pattern
//   Device0=/dev/video0 the device of channel 0 (likewise Device1..Device3; default /dev/video<c>)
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
}
