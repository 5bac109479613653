/*
 * Loads the station's port configuration from ConfigFile.ini into the global StationConfig and
 * timing texts, writes it back, and sets the application title from the database. Port 1's keys
 * carry no suffix and ports 2 to 6 carry their number. Ports 1 to 4 have port, timing and frame
 * keys, while ports 5 and 6 have only Port and Protocl. Saving goes through ChangedValues, which
 * compares each record value with what the file would load and collects only the keys that differ.
 * The TdmFrm constructor reads data.INI, then the ports, then the title.
 */
#include "weylan/core/dmpas.h"

#include "platform/base/apppaths.h"
#include "platform/base/clock.h"
#include "platform/db/dberror.h"
#include "platform/ini/inifile.h"
#include "platform/base/msg.h"
#include "weylan/core/mdpublic.h"
#include "weylan/core/unitdm.h"

#include <QCoreApplication>

namespace {
QString configFile()
{
    return AppPaths::file(QStringLiteral("ConfigFile.ini"));
}

void prompt(const QString& text)
{
    Msg::box(QStringLiteral("提示"), text, Msg::Ok);
}

// A string key that loads as this marker counts as unset and makes LoadPortConfig prompt the
// operator.
const QString kUnset = QStringLiteral("####");

// The key of port n: no suffix for port 1, the port number for the others.
QString key(const char* base, int n)
{
    // For example, key("Port", 1) gives "Port" and key("Port", 3) gives "Port3".
    return QString::fromLatin1(base) + (n == 1 ? QString() : QString::number(n));
}

std::uint8_t byteOf(int v)
{
    // Keeps the low eight bits: 300 gives 44 and -1 gives 255.
    return std::uint8_t(v & 0xFF);
}

const QString kSysPort = QStringLiteral("SysPort");
const QString kDataFormat = QStringLiteral("DataFormat");

// The frame keys of a port block with the values a missing key loads as.
constexpr int kReceiveNumberDefault = 8, kStartTagDefault = 27, kSpaceNumberDefault = 0, kValidNumberDefault = 7,
              kStoreFormatDefault = 0, kReadNumDefault = 1;
constexpr bool kSerialDefault = true;
const QString kTimingDefault = QStringLiteral("200");

// A missing frame key loads as its default constant, reduced to a byte like any written value.
void readFormat(const TIniFile& ini, TjlPortStruct& p, int n)
{
    p.ReceiveNumber = byteOf(ini.ReadInteger(kDataFormat, key("ReceiveNumber", n), kReceiveNumberDefault));
    p.StartTag = byteOf(ini.ReadInteger(kDataFormat, key("StartTag", n), kStartTagDefault));
    p.SpaceNumber = byteOf(ini.ReadInteger(kDataFormat, key("SpaceNumber", n), kSpaceNumberDefault));
    p.ValidNumber = byteOf(ini.ReadInteger(kDataFormat, key("ValidNumber", n), kValidNumberDefault));
    p.StoreFormat = byteOf(ini.ReadInteger(kDataFormat, key("StoreFormat", n), kStoreFormatDefault));
    p.Serial = ini.ReadBool(kDataFormat, key("Serial", n), kSerialDefault);
}

// The values of a save that the file does not hold yet. A key that already loads as the record's
// value is left as it is written ("050", "$32", "300" for a byte of 44, "2" for true, a quoted
// text, a missing key that loads as its default): a save without a change rewrites nothing.
class ChangedValues {
public:
    explicit ChangedValues(const TIniFile& ini)
        : m_ini(ini)
    {
    }
    void text(const QString& section, const QString& k, const QString& value, const QString& def)
    {
        // The comparison uses the same default as loading, so a missing key whose default equals
        // the value is not written.
        if (m_ini.ReadString(section, k, def) != value)
            m_values.append({section, k, value});
    }
    void byte(const QString& section, const QString& k, std::uint8_t value, int def)
    {
        // A changed byte is written as plain decimal text.
        if (byteOf(m_ini.ReadInteger(section, k, def)) != value)
            m_values.append({section, k, QString::number(value)});
    }
    void flag(const QString& section, const QString& k, bool value, bool def)
    {
        // A changed flag is written as "1" or "0".
        if (m_ini.ReadBool(section, k, def) != value)
            m_values.append({section, k, value ? QStringLiteral("1") : QStringLiteral("0")});
    }
    const QList<TIniFile::Value>& values() const { return m_values; }

private:
    const TIniFile& m_ini;
    QList<TIniFile::Value> m_values;
};

void writeFormat(ChangedValues& out, const TjlPortStruct& p, int n)
{
    out.byte(kDataFormat, key("ReceiveNumber", n), p.ReceiveNumber, kReceiveNumberDefault);
    out.byte(kDataFormat, key("StartTag", n), p.StartTag, kStartTagDefault);
    out.byte(kDataFormat, key("SpaceNumber", n), p.SpaceNumber, kSpaceNumberDefault);
    out.byte(kDataFormat, key("ValidNumber", n), p.ValidNumber, kValidNumberDefault);
    out.byte(kDataFormat, key("StoreFormat", n), p.StoreFormat, kStoreFormatDefault);
    out.flag(kDataFormat, key("Serial", n), p.Serial, kSerialDefault);
}
}

int ReadingDecimals()
{
    const TIniFile ini(configFile());
    // A missing Decimal reads as 3.
    return byteOf(ini.ReadInteger(QStringLiteral("SysSet"), QStringLiteral("Decimal"), 3));
}

QString DefaultCustomerCaption()
{
    return QStringLiteral("称重管理系统");
}

QString ApplicationTitleFor(const QString& customerName)
{
    return customerName + QStringLiteral("      ") + Clock::dateText();
}

TdmFrm::TdmFrm()
{
    const TIniFile data(AppPaths::file(QStringLiteral("data.INI")));
    // A missing cmmtype gives "0".
    CmmType = data.ReadString(QStringLiteral("QVKD_CardSet"), QStringLiteral("cmmtype"), QStringLiteral("0"));
    LoadPortConfig();
    LoadSysSet();
}

void TdmFrm::LoadPortConfig()
{
    const TIniFile ini(configFile());
    TjlNodeStruct& c = StationConfig;
    // Decimal is read here and read again in LoadSysSet.
    c.Ports[1].Decimal = std::uint8_t(ReadingDecimals());

    for (int n = 1; n <= 4; ++n) {
        TjlPortStruct& p = c.Ports[n];
        // Each missing Port, Protocl or TimeOut shows its own prompt, so several missing keys give
        // several boxes in turn.
        p.Port = ini.ReadString(kSysPort, key("Port", n), kUnset);
        if (p.Port == kUnset)
            prompt(QStringLiteral("请设置端口名称!"));
        if (n == 1) {
            c.gybbh1 = ini.ReadString(kSysPort, QStringLiteral("gybbh1"), QString());
            c.gybbh2 = ini.ReadString(kSysPort, QStringLiteral("gybbh2"), QString());
        }
        p.Protocl = ini.ReadString(kSysPort, key("Protocl", n), kUnset);
        if (p.Protocl == kUnset)
            prompt(QStringLiteral("请设置通讯协议!"));
        p.TimeOut = ini.ReadString(kSysPort, key("TimeOut", n), kUnset);
        if (p.TimeOut == kUnset)
            prompt(QStringLiteral("请设置读数时间间隔!"));
        p.ReadNum = byteOf(ini.ReadInteger(kSysPort, key("ReadNum", n), kReadNumDefault));
        if (n == 1) {
            // All four timing texts are read on port 1's pass, while SavePortConfig writes intime2
            // and outime2 on port 2's pass; both reach the same keys.
            InTime = ini.ReadString(kDataFormat, QStringLiteral("intime"), kTimingDefault);
            OutTime = ini.ReadString(kDataFormat, QStringLiteral("outime"), kTimingDefault);
            InTime2 = ini.ReadString(kDataFormat, QStringLiteral("intime2"), kTimingDefault);
            OutTime2 = ini.ReadString(kDataFormat, QStringLiteral("outime2"), kTimingDefault);
        }
        readFormat(ini, p, n);
    }
    // For ports 5 and 6 only Port and Protocl are read, and their other fields keep what they
    // held.
    for (int n = 5; n <= 6; ++n) {
        TjlPortStruct& p = c.Ports[n];
        p.Port = ini.ReadString(kSysPort, key("Port", n), kUnset);
        if (p.Port == kUnset)
            prompt(QStringLiteral("请设置端口名称!"));
        p.Protocl = ini.ReadString(kSysPort, key("Protocl", n), kUnset);
        if (p.Protocl == kUnset)
            prompt(QStringLiteral("请设置通讯协议!"));
    }
}

bool TdmFrm::SavePortConfig(QString* error, const QList<TIniFile::Value>& extra)
{
    const TjlNodeStruct& c = StationConfig;
    TIniFile ini(configFile());
    // Compares against the file as it is before any write.
    ChangedValues v(ini);
    v.text(kSysPort, QStringLiteral("gybbh1"), c.gybbh1, QString());
    v.text(kSysPort, QStringLiteral("gybbh2"), c.gybbh2, QString());
    for (int n = 1; n <= 4; ++n) {
        const TjlPortStruct& p = c.Ports[n];
        v.text(kSysPort, key("Port", n), p.Port, kUnset);
        v.text(kSysPort, key("Protocl", n), p.Protocl, kUnset);
        v.text(kSysPort, key("TimeOut", n), p.TimeOut, kUnset);
        v.byte(kSysPort, key("ReadNum", n), p.ReadNum, kReadNumDefault);
        writeFormat(v, p, n);
        if (n == 1) {
            v.text(kDataFormat, QStringLiteral("intime"), InTime, kTimingDefault);
            v.text(kDataFormat, QStringLiteral("outime"), OutTime, kTimingDefault);
        } else if (n == 2) {
            v.text(kDataFormat, QStringLiteral("intime2"), InTime2, kTimingDefault);
            v.text(kDataFormat, QStringLiteral("outime2"), OutTime2, kTimingDefault);
        }
    }
    for (int n = 5; n <= 6; ++n) {
        v.text(kSysPort, key("Port", n), c.Ports[n].Port, kUnset);
        v.text(kSysPort, key("Protocl", n), c.Ports[n].Protocl, kUnset);
    }
    // The port values and `extra` go to the file in one WriteStrings call.
    if (ini.WriteStrings(v.values() + extra))
        return true;
    // The error text is optional; it is filled only when the caller passes a place for it.
    if (error)
        *error = ini.errorString();
    return false;
}

void TdmFrm::LoadSysSet()
{
    QString caption = DefaultCustomerCaption();
    // Offline, the query fails: the error box shows and the title keeps the program's default.
    bool failed = true;
    // without the data module there is no database to ask: the title keeps what it has
    Msg::guard([&] {
        if (!DM)
            return;
        // Option 0302 holds the customer caption. A query that opens with no rows keeps the
        // default caption but still sets the title, for example the default caption, six blanks
        // and the date.
        failed = !QueryOpened(DM->adqRead, QStringLiteral("select * from InforCode where Code=?"), {QStringLiteral("0302")});
        if (!failed && !DM->adqRead.isEmpty())
            caption = DM->adqRead.fieldByName(QStringLiteral("Infor")).asString();
    });
    // Read again after the query, so Decimal matches ConfigFile.ini at the end of each load.
    StationConfig.Ports[1].Decimal = std::uint8_t(ReadingDecimals());
    // Only a query that opened changes the title.
    if (!failed)
        Msg::setApplicationTitle(ApplicationTitleFor(caption));
}
