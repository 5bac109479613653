#pragma once
#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// Two connected pseudo-terminals made by socat: what is written on one side is read on the
// other, byte for byte. The test holds side A itself (writeA/readA); the code under test opens
// side B by its path like any serial device. stop() ends socat, as a peer that dies: both
// paths go away. start() makes a new pair on the same two paths, as a device that comes back.
class PtyPair {
public:
    PtyPair();
    ~PtyPair();
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    static bool socatAvailable();
    // False when socat is missing or the pair did not come up; error() says why.
    bool ok() const { return m_ok; }
    QString error() const { return m_error; }
    QString pathA() const { return m_dir.path() + QStringLiteral("/A"); }
    QString pathB() const { return m_dir.path() + QStringLiteral("/B"); }

    // Writes on side A and waits until the bytes have left it. True when all were written.
    bool writeA(const QByteArray& bytes);
    // Reads what side A received within `waitMs` (stops early once `atLeast` bytes came).
    QByteArray readA(int waitMs, int atLeast = 1);
    // Ends socat: both sides hang up and both paths go away.
    void stop();
    // A new pair on the same paths (after stop()). True when it came up; error() says why not.
    bool start();

private:
    QTemporaryDir m_dir;
    QProcess m_socat;
    int m_fdA = -1;
    bool m_ok = false;
    QString m_error;
};
