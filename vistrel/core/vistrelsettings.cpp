/*
 * Reads Vistrel.ini afresh on every call, so each function sees the file as it is now, and turns
 * its keys into typed values, falling back to defaults for missing or out-of-range entries. The
 * two factories build on these readers: makeBackend picks the video backend from Source, and
 * makeAudioBackend picks the sound backend from Sound, whose default follows Source.
 */
#include "vistrel/core/vistrelsettings.h"

#include "platform/base/apppaths.h"
#include "platform/ini/inifile.h"
#include "vistrel/capture/alsaaudio.h"
#include "vistrel/capture/syntheticaudio.h"
#include "vistrel/capture/syntheticsource.h"
#include "vistrel/capture/v4l2source.h"

QString VistrelSettings::fileName()
{
    return AppPaths::file(QStringLiteral("Vistrel.ini"));
}

bool VistrelSettings::synthetic()
{
    const TIniFile ini(fileName());
    // Case and surrounding spaces are ignored, so " Synthetic " selects the synthetic source; any
    // other value, a missing one included, means devices.
    return ini.ReadString(QStringLiteral("Capture"), QStringLiteral("Source"), QStringLiteral("device"))
               .trimmed()
               .compare(QLatin1String("synthetic"), Qt::CaseInsensitive)
        == 0;
}

QStringList VistrelSettings::devicePaths()
{
    const TIniFile ini(fileName());
    QStringList paths;
    // There are always four entries, one per channel; a missing key gives an empty string at that
    // index, so channel c stays at position c.
    for (int c = 0; c < 4; ++c)
        paths << ini.ReadString(QStringLiteral("Capture"), QStringLiteral("Device%1").arg(c), QString()).trimmed();
    return paths;
}

bool VistrelSettings::debugTrace()
{
    return TIniFile(fileName()).ReadInteger(QStringLiteral("Settings"), QStringLiteral("DebugTrace"), 1) != 0;
}

quint16 VistrelSettings::transmitPort()
{
    const int port = TIniFile(fileName()).ReadInteger(QStringLiteral("Settings"), QStringLiteral("TransmitPort"),
                                                      DefaultTransmitPort);
    // A value out of range, such as 0 or 70000, gives 7000 instead of wrapping into quint16.
    return port >= 1 && port <= 65535 ? quint16(port) : DefaultTransmitPort;
}

MediaFloor::Settings VistrelSettings::mediaFloor()
{
    const TIniFile ini(fileName());
    const QString section = QStringLiteral("Recording");
    MediaFloor::Settings s;
    const int percent = ini.ReadInteger(section, QStringLiteral("MinFreePercent"), DefaultMinFreePercent);
    // For example 95 or -1 gives 10, while 0 and 90 are kept.
    s.percent = percent >= 0 && percent <= 90 ? percent : DefaultMinFreePercent;
    const int remove = ini.ReadInteger(section, QStringLiteral("RemoveOldest"), 1);
    // Any nonzero value turns removal on, not only 1.
    s.removeOldest = remove != 0;
    return s;
}

std::unique_ptr<CaptureBackend> VistrelSettings::makeBackend()
{
    if (synthetic())
        return std::make_unique<SyntheticBackend>(4);
    return std::make_unique<V4l2Backend>(devicePaths());
}

std::unique_ptr<AudioBackend> VistrelSettings::makeAudioBackend()
{
    const TIniFile ini(fileName());
    // The Sound default depends on Source, so Source=synthetic alone also makes the sound
    // synthetic.
    const QString kind = ini.ReadString(QStringLiteral("Capture"), QStringLiteral("Sound"),
                                        synthetic() ? QStringLiteral("synthetic") : QStringLiteral("device"))
                             .trimmed()
                             .toLower();
    if (kind == QLatin1String("none"))
        return nullptr;
    if (kind == QLatin1String("synthetic"))
        return std::make_unique<SyntheticAudioBackend>();
    QStringList devices;
    for (int c = 0; c < 4; ++c)
        devices << ini.ReadString(QStringLiteral("Capture"), QStringLiteral("SoundDevice%1").arg(c), QString()).trimmed();
    QStringList video = devicePaths();
    // Empty video paths are filled in, so the ALSA backend gets a path for every channel; an empty
    // Device2, for example, becomes /dev/video2.
    for (int c = 0; c < video.size(); ++c)
        if (video[c].isEmpty())
            video[c] = QStringLiteral("/dev/video%1").arg(c);
    return std::make_unique<AlsaAudioBackend>(devices, video);
}

QString VistrelSettings::soundOutput()
{
    const QString device = TIniFile(fileName()).ReadString(QStringLiteral("Capture"), QStringLiteral("SoundOutput"), QString()).trimmed();
    // An empty or missing SoundOutput gives the ALSA device name "default".
    return device.isEmpty() ? QStringLiteral("default") : device;
}
