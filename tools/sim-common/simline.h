#pragma once
#include <QByteArray>
#include <QObject>
#include <QSocketNotifier>
#include <QString>

class SerialPort;

namespace SimLine {
// Opens `device` with the line settings text `protocl` ("9600,None,8,1"); on failure prints
// "<tool>: <device>: <reason>" and returns false. When the device goes away later, prints it
// and ends the program with exit code 1 (*exitCode).
bool open(SerialPort& port, const QString& tool, const QString& device, const QString& protocl, int readIntervalMs,
          int* exitCode);
}

// Lines typed on standard input, one signal each (trimmed, without the line end).
class StdinLines : public QObject {
    Q_OBJECT
public:
    explicit StdinLines(QObject* parent = nullptr);

signals:
    void line(const QString& text);
    void closed();

private:
    QSocketNotifier m_notifier;
    QByteArray m_pending;
};
