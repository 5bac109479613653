#pragma once
#include <QList>
#include <QString>
#include <optional>

#include "platform/serial/serialsettings.h"

struct TjlPortStruct;
struct TjlNodeStruct;

// Which of the weighing screen's six ports open when, and with which settings.
// Port 1 scale 1, 2 scale 2, 3 card reader 1, 4 card reader 2, 5 control box 1, 6 control box 2.
namespace ScalePorts {

// One port to open: its number and settings, or the message to show instead of opening it.
struct Opening {
    int port = 0;
    SerialSettings settings;
    QString error;
};

// The device switches of ports 3 to 6 ("1" on).
struct DeviceSwitches {
    QString cardReader1, cardReader2, controlBox1, controlBox2;
    // CardReader1On, CardReader2On, ControlBox1On, ControlBox2On as they stand.
    static DeviceSwitches current();
};

constexpr int kMinScaleBaud = 110;
constexpr int kMaxScaleBaud = 921600;
constexpr int kDeviceReadIntervalMs = 100;

// Scale 2 reads only in two-scale mode ("2"); scale 1 always.
bool ScalePortUsed(int scale, const QString& scaleMode);

// Opening a scale port (1 or 2) from its port block. Nothing (the port stays closed without a
// word) when the name is empty or the baud is below 110 or above 921600. A time-out that is no
// whole number gives the conversion message and no opening.
std::optional<Opening> ScalePortOpening(const TjlPortStruct& block, int port);

// The device ports to open, in the order 3, 4, 5, 6: each only when its switch is "1"; an empty
// name of a switched-on port stops it and every later port. No range check of the baud (a
// baud that is no number is -1, which the port refuses with its own message).
QList<Opening> DevicePortOpenings(const TjlNodeStruct& config, const DeviceSwitches& on);

// A whole number as the conversion accepts it (blanks around, a sign); else nothing.
std::optional<int> WholeNumber(const QString& text);
// The message of a text that is no whole number: "“abc”不是有效的整数".
QString NotAnIntegerMessage(const QString& text);

// The screen's copies of the port setup controls of ports 1 and 2 (kept on a panel the
// operator does not reach): what they show, as texts.
struct PortPanel {
    QString Port, Baud, Parity, DataBits, StopBits;
    QString ReceiveNumber, StartTag, SpaceNumber, ValidNumber;
    int StoreFormat = 0;   // 0 ASCII, 1 BCD
    bool Serial = true;    // true in order, false reversed
    QString IndicatorNo;   // gybbh1 / gybbh2
};
// The panel of scale 1 or 2 filled from the station record (screen creation): the parity,
// data-bit and stop-bit lists select the field of Protocl that matches a list entry without
// regard to case, else nothing.
PortPanel PortPanelOf(const TjlNodeStruct& config, int scale);
// The same for any port block (the indicator number left empty).
PortPanel PortPanelOf(const TjlPortStruct& block);

// Checks a panel and writes it into a port block (and the indicator number). An empty text
// on success, else the message to show; the block is then unchanged.
QString ApplyPortPanel(const PortPanel& panel, TjlPortStruct& block, QString& indicatorNo);

// "保存参数": both panels into port blocks 1 and 2 of StationConfig (what was left as shown keeps
// the block's own value), saved to ConfigFile.ini
// through dmFrm->SavePortConfig(); then "参数保存成功!" (caption "提示"). A field that is no
// whole number shows its message and nothing of the panels is applied; a file that could not
// be written shows "参数保存失败：" with the reason naming ConfigFile.ini (the record keeps the
// panels for this run, the file stays as it was). True only when every key was written.
bool SavePortPanels(const PortPanel& scale1, const PortPanel& scale2);

// Routes the serial layer's error-log entries to ErrorLog.txt (idempotent).
void InstallSerialErrorLog();
}
