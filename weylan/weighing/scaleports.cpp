/*
 * Turns the station record's port blocks into serial openings for the weighing screen, and moves
 * the port setup between the record and the two scale panels. Scale ports 1 and 2 get a baud range
 * check and a read interval taken from their TimeOut text. Device ports 3 to 6 follow their
 * switches and use a fixed interval. PortPanelOf shows a block as texts, and ApplyPortPanel writes
 * back only what differs from that view. SavePortPanels applies both panels to copies and touches
 * StationConfig only after both pass.
 */
#include "weylan/weighing/scaleports.h"

#include "platform/serial/serialport.h"
#include "platform/base/msg.h"
#include "weylan/core/dmpas.h"
#include "weylan/core/mdpublic.h"

#include <QStringList>

ScalePorts::DeviceSwitches ScalePorts::DeviceSwitches::current()
{
    return {CardReader1On, CardReader2On, ControlBox1On, ControlBox2On};
}

bool ScalePorts::ScalePortUsed(int scale, const QString& scaleMode)
{
    // Any scale number other than 1 or 2 gives false, as does scale 2 in any mode but "2".
    return scale == 1 || (scale == 2 && scaleMode == QLatin1String("2"));
}

std::optional<int> ScalePorts::WholeNumber(const QString& text)
{
    bool ok = false;
    // Surrounding blanks are trimmed, so " 12 " gives 12, while "12a" or an empty text gives
    // nothing.
    const int v = text.trimmed().toInt(&ok);
    if (!ok)
        return std::nullopt;
    return v;
}

QString ScalePorts::NotAnIntegerMessage(const QString& text)
{
    return QStringLiteral("“%1”不是有效的整数").arg(text);
}

std::optional<ScalePorts::Opening> ScalePorts::ScalePortOpening(const TjlPortStruct& block, int port)
{
    if (block.Port.isEmpty())
        return std::nullopt;
    const SerialLine::Protocl p = SerialLine::parseProtocl(block.Protocl);
    // A baud of 100 or 1000000 returns nothing, so the port stays closed without a message.
    if (p.baud < kMinScaleBaud || p.baud > kMaxScaleBaud)
        return std::nullopt;
    Opening o;
    o.port = port;
    o.settings.name = block.Port;
    o.settings.baud = p.baud;
    const std::optional<int> interval = WholeNumber(block.TimeOut);
    // A bad time-out still returns an Opening, but with the error set and without the interval or
    // the other Protocl fields applied.
    if (!interval) {
        o.error = NotAnIntegerMessage(block.TimeOut);
        return o;
    }
    o.settings.readIntervalMs = *interval;
    o.settings.applyProtoclFields(block.Protocl);
    return o;
}

QList<ScalePorts::Opening> ScalePorts::DevicePortOpenings(const TjlNodeStruct& config, const DeviceSwitches& on)
{
    // Indexed by port - 3: port 3 reads cardReader1, and port 6 reads controlBox2.
    const QString switches[] = {on.cardReader1, on.cardReader2, on.controlBox1, on.controlBox2};
    QList<Opening> list;
    for (int port = 3; port <= 6; ++port) {
        if (switches[port - 3] != QLatin1String("1"))
            continue;
        const TjlPortStruct& block = config.Ports[size_t(port)];
        // This is break, not continue: with every switch "1" and port 4 unnamed, ports 5 and 6 are
        // skipped even when they have names.
        if (block.Port.isEmpty())
            break;
        Opening o;
        o.port = port;
        o.settings.name = block.Port;
        o.settings.baud = SerialLine::parseProtocl(block.Protocl).baud;
        o.settings.readIntervalMs = kDeviceReadIntervalMs;
        o.settings.applyProtoclFields(block.Protocl);
        list.append(o);
    }
    return list;
}

namespace {
QString matchOf(const QString& field, const QStringList& entries)
{
    // Returns the list's own spelling, so "none" shows as "None"; a missing field or no match
    // gives an empty text.
    for (const QString& e : entries)
        if (e.compare(field, Qt::CaseInsensitive) == 0)
            return e;
    return QString();
}
}

ScalePorts::PortPanel ScalePorts::PortPanelOf(const TjlNodeStruct& config, int scale)
{
    // Any scale other than 2 reads block 1 and gybbh1.
    PortPanel p = PortPanelOf(config.Ports[scale == 2 ? 2 : 1]);
    p.IndicatorNo = scale == 2 ? config.gybbh2 : config.gybbh1;
    return p;
}

ScalePorts::PortPanel ScalePorts::PortPanelOf(const TjlPortStruct& b)
{
    // Missing fields read as empty: "9600" alone gives Baud "9600" and empty Parity, DataBits and
    // StopBits.
    const QStringList f = b.Protocl.split(',');
    PortPanel p;
    p.Port = b.Port;
    p.Baud = f.value(0);
    p.Parity = matchOf(f.value(1), {QStringLiteral("None"), QStringLiteral("Odd"), QStringLiteral("Even"),
                                    QStringLiteral("Mark"), QStringLiteral("Space")});
    p.DataBits = matchOf(f.value(2), {QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("8")});
    p.StopBits = matchOf(f.value(3), {QStringLiteral("1"), QStringLiteral("1.5"), QStringLiteral("2")});
    p.ReceiveNumber = QString::number(b.ReceiveNumber);
    p.StartTag = QString::number(b.StartTag);
    p.SpaceNumber = QString::number(b.SpaceNumber);
    p.ValidNumber = QString::number(b.ValidNumber);
    p.StoreFormat = b.StoreFormat == 0 ? 0 : 1;
    p.Serial = b.Serial;
    return p;
}

QString ScalePorts::ApplyPortPanel(const PortPanel& panel, TjlPortStruct& block, QString& indicatorNo)
{
    // All four numbers are checked before anything is written, so a failure leaves the block
    // untouched.
    std::uint8_t values[4] = {};
    const QString* texts[] = {&panel.ReceiveNumber, &panel.StartTag, &panel.SpaceNumber, &panel.ValidNumber};
    for (int k = 0; k < 4; ++k) {
        const std::optional<int> v = WholeNumber(*texts[k]);
        if (!v)
            return NotAnIntegerMessage(*texts[k]);
        // the fields are bytes: a larger number would be stored cut to its lowest 8 bits
        if (*v < 0 || *v > 255)
            return QStringLiteral("数值 %1 超出范围（0-255）").arg(*v);
        values[k] = std::uint8_t(*v);
    }
    // The panel shows the block through its lists: a parity or bit count no list entry matches
    // shows empty, a store format other than 0 shows as BCD. What the operator left as shown
    // keeps the block's own text and number; only what was changed is written.
    const PortPanel shown = PortPanelOf(block);
    // A difference in blanks alone keeps the stored name.
    if (panel.Port.trimmed() != shown.Port.trimmed())
        block.Port = panel.Port.trimmed();
    const QString typed[] = {panel.Baud, panel.Parity, panel.DataBits, panel.StopBits};
    const QString was[] = {shown.Baud, shown.Parity, shown.DataBits, shown.StopBits};
    QStringList protocl = block.Protocl.split(QLatin1Char(','));
    bool protoclChanged = false;
    // With Protocl "9600,even,8,1", the panel shows "Even"; left as shown, "even" stays, and
    // changing only the baud gives "19200,even,8,1".
    for (int k = 0; k < 4; ++k) {
        if (typed[k] == was[k])
            continue;
        // Pads a short Protocl with empty fields so that index k exists.
        while (protocl.size() <= k)
            protocl << QString();
        protocl[k] = typed[k];
        protoclChanged = true;
    }
    if (protoclChanged)
        block.Protocl = protocl.join(QLatin1Char(','));
    block.ReceiveNumber = values[0];
    block.StartTag = values[1];
    block.SpaceNumber = values[2];
    block.ValidNumber = values[3];
    // A stored format of 2 shows as 1 and stays 2 unless the operator changes it.
    if (panel.StoreFormat != shown.StoreFormat)
        block.StoreFormat = std::uint8_t(panel.StoreFormat == 0 ? 0 : 1);
    block.Serial = panel.Serial;
    indicatorNo = panel.IndicatorNo;
    return QString();
}

bool ScalePorts::SavePortPanels(const PortPanel& scale1, const PortPanel& scale2)
{
    // Works on copies, so a failure on the second panel leaves StationConfig unchanged.
    TjlPortStruct b1 = StationConfig.Ports[1], b2 = StationConfig.Ports[2];
    QString no1, no2;
    QString error = ApplyPortPanel(scale1, b1, no1);
    if (error.isEmpty())
        error = ApplyPortPanel(scale2, b2, no2);
    if (!error.isEmpty()) {
        Msg::showError(error);
        return false;
    }
    // Without dmFrm, the function returns false without a message or any change.
    if (!dmFrm)
        return false;
    StationConfig.Ports[1] = b1;
    StationConfig.Ports[2] = b2;
    StationConfig.gybbh1 = no1;
    StationConfig.gybbh2 = no2;
    // The record is updated before the file is written, so a failed write keeps the new values in
    // memory.
    if (!dmFrm->SavePortConfig(&error)) {
        Msg::showError(QStringLiteral("参数保存失败：") + error);
        return false;
    }
    Msg::box(QStringLiteral("提示"), QStringLiteral("参数保存成功!"), Msg::Ok);
    return true;
}

void ScalePorts::InstallSerialErrorLog()
{
    SerialPort::setLogHook([](const QString& routine, const QString& message) {
        WriteErrorLog(std::nullopt, routine, message);
    });
}
