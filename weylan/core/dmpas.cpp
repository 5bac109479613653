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

void writeFormat(TIniFile& ini, const TjlPortStruct& p, int n)
{
    const QString df = QStringLiteral("DataFormat");
    ini.WriteInteger(df, key("ReceiveNumber", n), p.ReceiveNumber);
    ini.WriteInteger(df, key("StartTag", n), p.StartTag);
    ini.WriteInteger(df, key("SpaceNumber", n), p.SpaceNumber);
    ini.WriteInteger(df, key("ValidNumber", n), p.ValidNumber);
    ini.WriteInteger(df, key("StoreFormat", n), p.StoreFormat);
    ini.WriteBool(df, key("Serial", n), p.Serial);
}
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
    c.Ports[1].Decimal = byteOf(ini.ReadInteger(QStringLiteral("SysSet"), QStringLiteral("Decimal"), 3));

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

void TdmFrm::SavePortConfig()
{
    TIniFile ini(configFile());
    const QString sp = QStringLiteral("SysPort");
    const QString df = QStringLiteral("DataFormat");
    const TjlNodeStruct& c = StationConfig;
    ini.WriteString(sp, QStringLiteral("gybbh1"), c.gybbh1);
    ini.WriteString(sp, QStringLiteral("gybbh2"), c.gybbh2);
    for (int n = 1; n <= 4; ++n) {
        const TjlPortStruct& p = c.Ports[n];
        ini.WriteString(sp, key("Port", n), p.Port);
        ini.WriteString(sp, key("Protocl", n), p.Protocl);
        ini.WriteString(sp, key("TimeOut", n), p.TimeOut);
        ini.WriteInteger(sp, key("ReadNum", n), p.ReadNum);
        writeFormat(ini, p, n);
        if (n == 1) {
            ini.WriteString(df, QStringLiteral("intime"), InTime);
            ini.WriteString(df, QStringLiteral("outime"), OutTime);
        } else if (n == 2) {
            ini.WriteString(df, QStringLiteral("intime2"), InTime2);
            ini.WriteString(df, QStringLiteral("outime2"), OutTime2);
        }
    }
    for (int n = 5; n <= 6; ++n) {
        ini.WriteString(sp, key("Port", n), c.Ports[n].Port);
        ini.WriteString(sp, key("Protocl", n), c.Ports[n].Protocl);
    }
}

void TdmFrm::LoadSysSet()
{
    QString caption = DefaultCustomerCaption();
    // Offline, the query fails: the error box shows and the title keeps the program's default.
    bool failed = true;
    Msg::guard([&] {
        failed = OpenQuery(DM->adqRead, QStringLiteral("select * from InforCode where Code=?"), {QStringLiteral("0302")});
        if (!failed && !DM->adqRead.isEmpty())
            caption = DM->adqRead.fieldByName(QStringLiteral("Infor")).asString();
    });
    const TIniFile ini(configFile());
    StationConfig.Ports[1].Decimal = byteOf(ini.ReadInteger(QStringLiteral("SysSet"), QStringLiteral("Decimal"), 3));
    if (!failed)
        Msg::setApplicationTitle(ApplicationTitleFor(caption));
}
