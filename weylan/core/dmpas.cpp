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

const QString kUnset = QStringLiteral("####");

// The key of port n: no suffix for port 1, the port number for the others.
QString key(const char* base, int n)
{
    return QString::fromLatin1(base) + (n == 1 ? QString() : QString::number(n));
}

std::uint8_t byteOf(int v)
{
    return std::uint8_t(v & 0xFF);
}

void readFormat(const TIniFile& ini, TjlPortStruct& p, int n)
{
    const QString df = QStringLiteral("DataFormat");
    p.ReceiveNumber = byteOf(ini.ReadInteger(df, key("ReceiveNumber", n), 8));
    p.StartTag = byteOf(ini.ReadInteger(df, key("StartTag", n), 27));
    p.SpaceNumber = byteOf(ini.ReadInteger(df, key("SpaceNumber", n), 0));
    p.ValidNumber = byteOf(ini.ReadInteger(df, key("ValidNumber", n), 7));
    p.StoreFormat = byteOf(ini.ReadInteger(df, key("StoreFormat", n), 0));
    p.Serial = ini.ReadBool(df, key("Serial", n), true);
}

void writeFormat(QList<TIniFile::Value>& out, const TjlPortStruct& p, int n)
{
    const QString df = QStringLiteral("DataFormat");
    out.append({df, key("ReceiveNumber", n), QString::number(p.ReceiveNumber)});
    out.append({df, key("StartTag", n), QString::number(p.StartTag)});
    out.append({df, key("SpaceNumber", n), QString::number(p.SpaceNumber)});
    out.append({df, key("ValidNumber", n), QString::number(p.ValidNumber)});
    out.append({df, key("StoreFormat", n), QString::number(p.StoreFormat)});
    out.append({df, key("Serial", n), p.Serial ? QStringLiteral("1") : QStringLiteral("0")});
}
}

int ReadingDecimals()
{
    const TIniFile ini(configFile());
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
    CmmType = data.ReadString(QStringLiteral("QVKD_CardSet"), QStringLiteral("cmmtype"), QStringLiteral("0"));
    LoadPortConfig();
    LoadSysSet();
}

void TdmFrm::LoadPortConfig()
{
    const TIniFile ini(configFile());
    const QString sp = QStringLiteral("SysPort");
    TjlNodeStruct& c = StationConfig;
    c.Ports[1].Decimal = std::uint8_t(ReadingDecimals());

    for (int n = 1; n <= 4; ++n) {
        TjlPortStruct& p = c.Ports[n];
        p.Port = ini.ReadString(sp, key("Port", n), kUnset);
        if (p.Port == kUnset)
            prompt(QStringLiteral("请设置端口名称!"));
        if (n == 1) {
            c.gybbh1 = ini.ReadString(sp, QStringLiteral("gybbh1"), QString());
            c.gybbh2 = ini.ReadString(sp, QStringLiteral("gybbh2"), QString());
        }
        p.Protocl = ini.ReadString(sp, key("Protocl", n), kUnset);
        if (p.Protocl == kUnset)
            prompt(QStringLiteral("请设置通讯协议!"));
        p.TimeOut = ini.ReadString(sp, key("TimeOut", n), kUnset);
        if (p.TimeOut == kUnset)
            prompt(QStringLiteral("请设置读数时间间隔!"));
        p.ReadNum = byteOf(ini.ReadInteger(sp, key("ReadNum", n), 1));
        if (n == 1) {
            const QString df = QStringLiteral("DataFormat");
            InTime = ini.ReadString(df, QStringLiteral("intime"), QStringLiteral("200"));
            OutTime = ini.ReadString(df, QStringLiteral("outime"), QStringLiteral("200"));
            InTime2 = ini.ReadString(df, QStringLiteral("intime2"), QStringLiteral("200"));
            OutTime2 = ini.ReadString(df, QStringLiteral("outime2"), QStringLiteral("200"));
        }
        readFormat(ini, p, n);
    }
    for (int n = 5; n <= 6; ++n) {
        TjlPortStruct& p = c.Ports[n];
        p.Port = ini.ReadString(sp, key("Port", n), kUnset);
        if (p.Port == kUnset)
            prompt(QStringLiteral("请设置端口名称!"));
        p.Protocl = ini.ReadString(sp, key("Protocl", n), kUnset);
        if (p.Protocl == kUnset)
            prompt(QStringLiteral("请设置通讯协议!"));
    }
}

bool TdmFrm::SavePortConfig(QString* error, const QList<TIniFile::Value>& extra)
{
    const QString sp = QStringLiteral("SysPort");
    const QString df = QStringLiteral("DataFormat");
    const TjlNodeStruct& c = StationConfig;
    QList<TIniFile::Value> v;
    v.append({sp, QStringLiteral("gybbh1"), c.gybbh1});
    v.append({sp, QStringLiteral("gybbh2"), c.gybbh2});
    for (int n = 1; n <= 4; ++n) {
        const TjlPortStruct& p = c.Ports[n];
        v.append({sp, key("Port", n), p.Port});
        v.append({sp, key("Protocl", n), p.Protocl});
        v.append({sp, key("TimeOut", n), p.TimeOut});
        v.append({sp, key("ReadNum", n), QString::number(p.ReadNum)});
        writeFormat(v, p, n);
        if (n == 1) {
            v.append({df, QStringLiteral("intime"), InTime});
            v.append({df, QStringLiteral("outime"), OutTime});
        } else if (n == 2) {
            v.append({df, QStringLiteral("intime2"), InTime2});
            v.append({df, QStringLiteral("outime2"), OutTime2});
        }
    }
    for (int n = 5; n <= 6; ++n) {
        v.append({sp, key("Port", n), c.Ports[n].Port});
        v.append({sp, key("Protocl", n), c.Ports[n].Protocl});
    }
    v += extra;
    TIniFile ini(configFile());
    if (ini.WriteStrings(v))
        return true;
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
        failed = !QueryOpened(DM->adqRead, QStringLiteral("select * from InforCode where Code=?"), {QStringLiteral("0302")});
        if (!failed && !DM->adqRead.isEmpty())
            caption = DM->adqRead.fieldByName(QStringLiteral("Infor")).asString();
    });
    StationConfig.Ports[1].Decimal = std::uint8_t(ReadingDecimals());
    if (!failed)
        Msg::setApplicationTitle(ApplicationTitleFor(caption));
}
