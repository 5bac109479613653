/*
 * Keeps the indicator preset lists and moves the simple port setup between the station files and
 * the running configuration. import fills the frame settings of a port block from a preset file,
 * but only for a model found in the offered list. read takes the ports from StationConfig blocks 1
 * and 2 and takes models and mode from [DB] of ConfigFile.ini. save changes the blocks in
 * StationConfig, writes LocPara.ini, then writes ConfigFile.ini through SavePortConfig. It
 * restores StationConfig, and LocPara.ini when needed, if either write fails, and sets ScaleMode
 * only after both succeed.
 */
#include "weylan/weighing/simplesetup.h"

#include "platform/base/apppaths.h"
#include "platform/ini/inifile.h"
#include "platform/serial/serialsettings.h"
#include "weylan/core/dmpas.h"
#include "weylan/core/mdpublic.h"

namespace IndicatorPresets {
// Built once on the first call and returned by reference, so every caller sees the same list in
// the same order.
const QStringList& simpleModels()
{
    static const QStringList models = {
        QStringLiteral("耀华3YH-T3（DB2，1（T），2（G））"), QStringLiteral("耀华3190"),
        QStringLiteral("耀华3190A1A9D9"),                      QStringLiteral("耀华3190A9（D9）"),
        QStringLiteral("耀华3190D2+"),                         QStringLiteral("耀华3190D6（DB15，7（T），8（G））")};
    return models;
}

const QStringList& detailedFiles()
{
    static const QStringList files = {
        QStringLiteral("耀华3190A1A9D9.Pam"),
        QStringLiteral("耀华3190D2+.Pam"),
        QStringLiteral("耀华3190A9（D9）.Pam"),
        QStringLiteral("耀华3190D6（DB15，7（T），8（G））.Pam"),
        QStringLiteral("耀华3YH-T3（DB2，1（T），2（G））.Pam"),
        QStringLiteral("远东XK3130A4(1200bps).Pam"),
        QStringLiteral("远东XK3130D2(9600bps).Pam"),
        QStringLiteral("志美PT650F.Pam"),
        QStringLiteral("HT9800B（C）（232接法：3，7，DB9孔）.Pam"),
        QStringLiteral("WS-822（杭州万博F04，6；232接法：4，8，DB15针）.Pam"),
        QStringLiteral("济南金钟3102（DB9针，3（T），5（G）；F-17设成连续方式）.Pam"),
        QStringLiteral("三积分T3805（DB15，15（T），13（G）；标定程序第15步设成8位）.Pam"),
        QStringLiteral("三积分T3817（6，8）（DB15，1（T），3（G））.Pam"),
        QStringLiteral("上海唐衡T9901（DB9针，3（T），5（G））.Pam"),
        QStringLiteral("上海友声XK3100D（DB15，1（T），3（G））.Pam"),
        QStringLiteral("托利多8142（仪表F5.1设成2连续；232接法：2，7，DB25针）.Pam"),
        QStringLiteral("托利多8142.Pam"),
    };
    return files;
}

// The simple models come first in their own order, then each detailed model not yet present; a
// detailed file whose name without ".Pam" equals a simple model adds nothing. contains() compares
// case-sensitively.
QStringList allModels()
{
    QStringList out = simpleModels();
    for (const QString& f : detailedFiles())
        if (!out.contains(modelOfFile(f)))
            out << modelOfFile(f);
    return out;
}

QString modelOfFile(const QString& fileName)
{
    // The suffix is matched case-insensitively and its four characters are dropped, so "X.PAM"
    // gives "X"; a name without the suffix comes back unchanged.
    return fileName.endsWith(QLatin1String(".Pam"), Qt::CaseInsensitive) ? fileName.left(fileName.size() - 4) : fileName;
}

QString fileOf(const QString& model)
{
    return AppPaths::file(QStringLiteral("PortParams/") + model + QStringLiteral(".Pam"));
}

void import(const QString& model, const QStringList& offered, const QString& protocol, TjlPortStruct& block)
{
    // a name that is not offered never names a file (it could name any path)
    const TIniFile ini(offered.contains(model) ? fileOf(model) : QString());
    const QString s = QStringLiteral("PortParams");
    // Only the low eight bits of the integer are kept: 300 gives 44 and -1 gives 255.
    auto byte = [&](const char* key, int def) {
        return std::uint8_t(ini.ReadInteger(s, QString::fromLatin1(key), def) & 0xFF);
    };
    block.TimeOut = ini.ReadString(s, QStringLiteral("TimeOut"), QStringLiteral("1"));
    block.ReceiveNumber = byte("ReceiveNumber", 4);
    block.StartTag = byte("StartTag", 27);
    block.SpaceNumber = byte("SpaceNumber", 3);
    block.ValidNumber = byte("ValidNumber", 8);
    block.StoreFormat = byte("StoreFormat", 0);
    // Any nonzero integer counts as true.
    block.Serial = ini.ReadInteger(s, QStringLiteral("Serial"), 0) != 0;
    // The caller's `protocol` is the fallback, so each scale gets its own default line settings
    // when the preset has no Protocl key.
    block.Protocl = ini.ReadString(s, QStringLiteral("Protocl"), protocol);
}
}

namespace {
QString configFile()
{
    return AppPaths::file(QStringLiteral("ConfigFile.ini"));
}
const QString kDb = QStringLiteral("DB");
}

SimpleSetup SimpleSetup::read(bool* typeFound)
{
    if (dmFrm)
        dmFrm->LoadPortConfig();
    const TIniFile ini(configFile());
    SimpleSetup s;
    s.port1 = StationConfig.Ports[1].Port;
    s.port2 = StationConfig.Ports[2].Port;
    s.model1 = ini.ReadString(kDb, QStringLiteral("meter1"), QString());
    s.model2 = ini.ReadString(kDb, QStringLiteral("meter2"), QString());
    // The text is trimmed, so " 2 " means two scales; any other value, including a missing key,
    // leaves one scale with use1 set.
    const QString type = ini.ReadString(kDb, QStringLiteral("type"), QString()).trimmed();
    if (typeFound)
        *typeFound = type == QLatin1String("1") || type == QLatin1String("2");
    s.use1 = true;
    s.use2 = type == QLatin1String("2");
    return s;
}

QString SimpleSetup::save(const SimpleSetup* shown) const
{
    const bool two = use1 && use2;
    const bool shownTwo = shown && shown->use1 && shown->use2;
    const QString p1 = port1.trimmed(), p2 = port2.trimmed();
    // The clash check runs only in two-scale mode, where both scales are in use; it compares the
    // trimmed port names.
    if (two && SerialLine::sameDevice(p1, p2))
        return QStringLiteral("主,副设备的串口号不能相同，请为两台秤选择不同的串口！");
    // Both refusals return before anything is changed, so StationConfig and the files stay as they
    // were.
    if (!dmFrm)
        return QStringLiteral("参数没有保存：串口设置没有载入。");
    // the blocks are changed on a copy: a failed write leaves the running setup as it was
    const TjlNodeStruct before = StationConfig;
    // a model kept as shown keeps the block's frame settings (they may have been set by hand
    // since the preset was imported)
    if (use1 && (!shown || !shown->use1 || model1 != shown->model1))
        IndicatorPresets::import(model1, IndicatorPresets::simpleModels(), QStringLiteral("4800,None,8,1"),
                                 StationConfig.Ports[1]);
    if (use2 && (!shown || !shown->use2 || model2 != shown->model2))
        IndicatorPresets::import(model2, IndicatorPresets::simpleModels(), QStringLiteral("4800,Even,7,1"),
                                 StationConfig.Ports[2]);
    // The port is compared untrimmed with the shown one but stored trimmed, so adding only spaces
    // still rewrites the port.
    if (!shown || port1 != shown->port1)
        StationConfig.Ports[1].Port = p1;
    if (!shown || port2 != shown->port2)
        StationConfig.Ports[2].Port = p2;
    // The type key is always written, even when nothing else changed.
    const QString type = two ? QStringLiteral("2") : QStringLiteral("1");
    QList<TIniFile::Value> db{{kDb, QStringLiteral("type"), type}};
    if (!shown || model1 != shown->model1)
        db.append({kDb, QStringLiteral("meter1"), model1});
    // Switching from two scales to one writes meter2 as an empty text. In one-scale mode, a
    // changed model2 alone writes nothing.
    if (!shown || two != shownTwo || (two && model2 != shown->model2))
        db.append({kDb, QStringLiteral("meter2"), two ? model2 : QString()});
    // LocPara.ini first (the next start takes the mode from it), then ports, models and mode in
    // one rewrite of ConfigFile.ini; a failure of that rewrite puts LocPara.ini back
    TIniFile loc(AppPaths::file(QStringLiteral("LocPara.ini")));
    // Whether the key existed and its old text are kept so that a failure can put back exactly
    // what was there, or remove the key again.
    const bool hadType = loc.ValueExists(kDb, QStringLiteral("type"));
    const QString oldType = loc.ReadString(kDb, QStringLiteral("type"), QString());
    if (!loc.WriteString(kDb, QStringLiteral("type"), type)) {
        StationConfig = before;
        return loc.errorString();
    }
    QString error;
    if (!dmFrm->SavePortConfig(&error, db)) {
        StationConfig = before;
        if (hadType)
            loc.WriteString(kDb, QStringLiteral("type"), oldType);
        else
            loc.DeleteKey(kDb, QStringLiteral("type"));
        return error;
    }
    // The running mode changes only after both files were written.
    ScaleMode = type;
    return QString();
}
