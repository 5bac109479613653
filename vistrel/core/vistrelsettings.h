#pragma once
#include <QString>
#include <QStringList>
#include <memory>

class CaptureBackend;

// Vistrel.ini beside the program (every key optional):
//   [Capture]
//   Source=device       video devices (default); "synthetic" shows a moving test pattern
//   Device0=/dev/video0 the device of channel 0 (likewise Device1..Device3; default /dev/video<c>)
//   [Settings]
//   DebugTrace=1        0 turns the trace log off
//   TransmitPort=7000   the TCP port of the network forwarding
namespace VistrelSettings {
constexpr quint16 DefaultTransmitPort = 7000;
QString fileName();
bool synthetic();
QStringList devicePaths();
bool debugTrace();
// [Settings] TransmitPort; the default when missing or not a port number (1 to 65535).
quint16 transmitPort();
// The capture backend the settings ask for.
std::unique_ptr<CaptureBackend> makeBackend();
}
