#pragma once
#include <QString>
#include <array>
#include <cstdint>

#include "platform/ini/inifile.h"

// One serial port block of the station record. Ports 1 and 2 are the scale indicators, 3 and 4
// the card readers, 5 and 6 the control boxes (which use only Port and Protocl).
struct TjlPortStruct {
    QString Port;
    QString Protocl;
    QString TimeOut;
    std::uint8_t ReadNum = 0;
    std::uint8_t Decimal = 0;       // block 1 only
    std::uint8_t ReceiveNumber = 0;
    std::uint8_t StartTag = 0;
    std::uint8_t SpaceNumber = 0;
    std::uint8_t ValidNumber = 0;
    bool Serial = false;
    std::uint8_t StoreFormat = 0;
};

// The station record loaded from ConfigFile.ini.
struct TjlNodeStruct {
    QString gybbh1, gybbh2;
    std::array<TjlPortStruct, 7> Ports; // indexed 1 to 6; [0] unused
};

inline TjlNodeStruct StationConfig;
// The card setting of data.INI [QVKD_CardSet] cmmtype.
inline QString CmmType = QStringLiteral("0");
// The timing texts of the detailed port setup ([DataFormat] intime, outime, intime2, outime2).
inline QString InTime = QStringLiteral("200"), OutTime = QStringLiteral("200");
inline QString InTime2 = QStringLiteral("200"), OutTime2 = QStringLiteral("200");

// The configuration data module: station files into the station record, and the title.
class TdmFrm {
public:
    // Reads data.INI, then LoadPortConfig, then LoadSysSet.
    TdmFrm();
    void LoadPortConfig();
    // Writes the port keys in one rewrite of ConfigFile.ini: true when every key was written;
    // else false with the reason (naming the file) in *error and the file as it was.
    // `extra` values (other keys of ConfigFile.ini) go into the same rewrite. Only keys that do
    // not already load as the record's value are written: the others keep their text as it
    // stands, and a record that holds what the file holds leaves the file untouched.
    bool SavePortConfig(QString* error = nullptr, const QList<TIniFile::Value>& extra = {});
    void LoadSysSet();
};

inline TdmFrm* dmFrm = nullptr;

// The decimals the station reads an indicator's digits with when they come without a point:
// ConfigFile.ini [SysSet] Decimal as the station record loads it (3 when missing).
int ReadingDecimals();

// The customer caption used in the title when option 0302 is missing.
QString DefaultCustomerCaption();
// The application title: the customer name, six blanks and today's date.
QString ApplicationTitleFor(const QString& customerName);
