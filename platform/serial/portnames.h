#pragma once
#include <QStringList>

// The serial ports a station may name: the machine's serial devices (/dev/ttyS*, /dev/ttyUSB*,
// /dev/ttyACM* under `devDir`, in number order) and the names COM1 to COM16 of older stations.
QStringList SerialPortNames(const QString& devDir = QStringLiteral("/dev"));
