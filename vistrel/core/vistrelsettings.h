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
namespace VistrelSettings {
QString fileName();
bool synthetic();
QStringList devicePaths();
bool debugTrace();
// The capture backend the settings ask for.
std::unique_ptr<CaptureBackend> makeBackend();
}
