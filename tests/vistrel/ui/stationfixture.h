#pragma once
// A station for the companion's dialog tests: the hand-off database, the Photo folder, a settings
// file with recognisable values, and the program over a scripted card.
#include "tests/testkit/station.h"
#include "tests/testkit/testdb.h"
#include "vistrel/capture/capturecard.h"
#include "vistrel/capture/scriptedsource.h"
#include "vistrel/capture/syntheticaudio.h"
#include "vistrel/ui/captureapp.h"
#include "vistrel/ui/capturemaindlg.h"
#include "vistrel/core/channelrecorder.h"
#include "vistrel/core/tracelog.h"

#include <QDir>
#include <QFile>
#include <QtEndian>
#include <QtTest>
#include <memory>

namespace vistreltest {
inline qint32 at(const QByteArray& b, int offset)
{
    return qFromLittleEndian<qint32>(b.constData() + offset);
}

// A settings file whose every slot holds a recognisable value and whose gaps hold 0x5A.
inline QByteArray settingsFile()
{
    QByteArray b(200, char(0x5A));
    qToLittleEndian<qint32>(0, b.data());
    for (int c = 0; c < 4; ++c) {
        const qint32 v[6] = {-2 - c, 10 + c, 20 + c, 30 + c, 100 + c, c == 3 ? 1 : 0};
        for (int k = 0; k < 6; ++k)
            qToLittleEndian<qint32>(v[k], b.data() + 8 + 48 * c + 8 * k);
    }
    return b;
}

// A station with the hand-off database, the Photo folder and the settings file, and the
// companion over a scripted card.
struct Station {
    TestStation st;
    std::shared_ptr<ScriptedCard> card = ScriptedCard::create();
    std::unique_ptr<TestDatabase> db;
    std::unique_ptr<CCaptureApp> app;
    // The channels' sound: none unless set (then each channel has its synthetic tone), and the
    // ALSA output the channel listened to plays on.
    std::shared_ptr<SyntheticSound> sound;
    QString soundOutput = QStringLiteral("null");

    explicit Station(bool withDatabase = true)
    {
        TraceLog::reset();
        if (withDatabase)
            db = std::make_unique<TestDatabase>(TestDatabase::Kind::Handoff, DbKind::Sqlite,
                                                st.path(QStringLiteral("DBAccessStandradWeight/bangdan.db")));
        QDir().mkpath(st.path(QStringLiteral("Photo")));
        st.writeFile(QStringLiteral("ColorSaveFile.dat"), settingsFile());
        // How full the disk of the machine running the tests is never holds a recording back;
        // the tests of the free-space floor set their own.
        st.writeText(QStringLiteral("Vistrel.ini"), QStringLiteral("[Recording]\r\nMinFreePercent=0\r\n"));
        // The processor-load check reads statistics of the station's own, which stand still: the
        // load of the machine running the tests never holds the channels back.
        setProcessorTimes(1000, 1000);
        ChannelRecorder::setCpuStatPath(st.path(QStringLiteral("cpu.stat")));
    }
    // The processor statistics the program reads next: total and idle time of all processors.
    void setProcessorTimes(qint64 total, qint64 idle)
    {
        st.writeFile(QStringLiteral("cpu.stat"),
                     QStringLiteral("cpu  %1 0 0 %2 0 0 0 0 0 0\n").arg(total - idle).arg(idle).toLatin1());
    }
    CCaptureMainDlg* start(quint16 port = 0)
    {
        CCaptureApp::Options o;
        auto c = card;
        o.backend = [c] { return c->backend(); };
        o.transmitPort = port;
        if (auto snd = sound) {
            o.audioBackend = [snd] { return std::make_unique<SyntheticAudioBackend>(snd); };
            o.audioOutput = soundOutput;
        }
        app = std::make_unique<CCaptureApp>(o);
        app->InitInstance();
        waitForPictures();
        return app->mainDlg();
    }
    // Until every open channel that has a signal delivered its first picture.
    void waitForPictures() const
    {
        CCaptureMainDlg* dlg = app->mainDlg();
        const bool up = QTest::qWaitFor([&] {
            for (int c = 0; c < 4; ++c) {
                const ChannelRecord* r = dlg->record(c);
                if (r && r->openMarker && card->channel(c).signal && app->card()->getVidFieldFrq(c) == 2)
                    return false;
            }
            return true;
        }, 10000);
        if (!up)
            qWarning("a channel with signal gave no picture within 10 s");
    }
    QStringList photos() const
    {
        return QDir(st.path(QStringLiteral("Photo"))).entryList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name);
    }
};

template <typename T>
T* child(QWidget* w, const char* name)
{
    return w->findChild<T*>(QString::fromLatin1(name));
}

inline QString traceText()
{
    QFile f(TraceLog::fileName());
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}
} // namespace vistreltest
