#pragma once
#include <QProcess>
#include <QStringList>

// A device simulator (indicator, control box, card reader) run as its own process for a test:
// started at once, told things on its standard input, and ended when the test is done ("quit",
// then killed when it does not end).
class SimProcess {
public:
    SimProcess(const QString& program, const QStringList& args)
    {
        m_p.setProgram(program);
        m_p.setArguments(args);
        m_p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_p.setStandardOutputFile(QProcess::nullDevice());
        m_p.start();
    }
    ~SimProcess() { stop(); }
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;

    bool started() { return m_p.waitForStarted(10000); }
    void say(const QByteArray& line) { m_p.write(line + '\n'); }
    // Ends the simulator (harmless when it has ended).
    void stop()
    {
        if (m_p.state() == QProcess::NotRunning)
            return;
        m_p.write("quit\n");
        m_p.closeWriteChannel();
        if (!m_p.waitForFinished(3000)) {
            m_p.kill();
            m_p.waitForFinished(5000);
        }
    }
    // Ends it at once, as a device that is switched off.
    void kill()
    {
        if (m_p.state() == QProcess::NotRunning)
            return;
        m_p.kill();
        m_p.waitForFinished(5000);
    }

private:
    QProcess m_p;
};
