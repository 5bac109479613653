#pragma once
#include <QString>

enum class SerialParity { None, Odd, Even, Mark, Space };
enum class SerialStopBits { One, OneAndHalf, Two };

// The line settings of one serial port. The rest of the line is fixed for every port: DTR and
// RTS on while open, no hardware handshake, no software flow control (every byte passes,
// 11h and 13h included), no parity checking (bytes with a parity error and NUL bytes are
// delivered as received).
struct SerialSettings {
    QString name;                 // as configured: "COM3", "\\.\COM3", "/dev/ttyUSB0", a pty
    int baud = 9600;
    int dataBits = 8;             // 5 to 8
    SerialParity parity = SerialParity::None;
    SerialStopBits stopBits = SerialStopBits::One;
    int readIntervalMs = 100;     // idle time after which fewer than 8 bytes make a chunk

    // Applies fields 2 to 4 of a line-settings text (parity, data bits, stop bits); see
    // SerialLine::parseProtocl. The baud is not touched.
    void applyProtoclFields(const QString& protocl);
};

namespace SerialLine {
// The fields of a line-settings text "baud,parity,data bits,stop bits" ("4800,Even,7,1").
struct Protocl {
    int baud = -1;                                    // the number before the first comma; -1 when none
    SerialParity parity = SerialParity::None;         // None/Odd/Even/Mark/Space in any case; else None
    int dataBits = 8;                                 // "5" to "8"; else 8
    SerialStopBits stopBits = SerialStopBits::One;    // "1", "1.5", "2"; else 1
};
Protocl parseProtocl(const QString& text);

// The device a configured port name stands for: "COMn" (also "\\.\COMn", any case) is
// /dev/ttyS(n-1); any other name is used as it stands (a device path or a pty).
QString devicePath(const QString& portName);
// True when two configured port names stand for one device: the same device path, or links to
// the same device. Blanks around a name do not count.
bool sameDevice(const QString& a, const QString& b);

// Bits one character takes on the line: start bit, data bits, parity bit, stop bits.
double bitsPerCharacter(const SerialSettings& s);
}
