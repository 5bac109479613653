#pragma once
#include <QObject>
#include <functional>

class QSocketNotifier;

// SIGTERM and SIGINT become a call of `onStop` on the user-interface thread (the signal handler
// only writes a byte to a pipe).
class StopSignals : public QObject {
    Q_OBJECT
public:
    explicit StopSignals(std::function<void(int signal)> onStop, QObject* parent = nullptr);
    ~StopSignals() override;

private:
    static void handler(int signal);
    std::function<void(int)> m_onStop;
    QSocketNotifier* m_notifier = nullptr;
};
