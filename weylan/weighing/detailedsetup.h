#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <array>

#include "weylan/weighing/scaleports.h"

class DbConnection;
class TIniFile;
struct TjlNodeStruct;
struct TjlPortStruct;

// The rules of the detailed port setup (通迅端口设置（详细）): what its six device tabs show of
// the station record, how a save writes them back, the indicator numbers, and the card
// registration of the card-reader tabs.
namespace DetailedSetup {

// Tab n (1 to 6) edits port block n: 1 and 2 the scales, 3 and 4 the card readers, 5 and 6
// the control boxes.
constexpr int kTabs = 6;

// What the screen shows, as texts. Tabs 3 and 4 edit only ReceiveNumber and ValidNumber of
// their frame (with format and order; tab 3 also keeps its start byte and skip count in hidden
// edits); tabs 5 and 6 only the line settings: the other fields round-trip as loaded.
struct Screen {
    std::array<ScalePorts::PortPanel, kTabs + 1> tabs; // [1] to [6]
    QString timeOut1;             // Edit21: TimeOut of block 1
    QString timeOut2;             // Edit15: TimeOut of blocks 2, 3 and 4
    QString readNum1;             // Edit3 (hidden): ReadNum of block 1
    QString readNum2;             // Edit5 (hidden): ReadNum of blocks 2, 3 and 4
    QString inTime, outTime;      // Edit18, Edit19 (hidden)
    QString inTime2, outTime2;    // Edit16, Edit17 (hidden)
    QString indicatorNo1;         // cb_ybbh
    QString indicatorNo2;         // cb_ybbh2
    QString indicatorName2;       // cb_ybmc2: without a name, scale 2 has no indicator number
};

// Which tabs the operator sees ([1] to [6]).
using Visible = std::array<bool, kTabs + 1>;

// Ranges of the numeric fields.
constexpr int kByteMax = 255;      // the frame fields and ReadNum
constexpr int kTimeOutMax = 60000; // the read intervals, milliseconds

// A tab of port block `block` as it stands: a field of Protocl that no list entry matches
// shows its text as it is (no entry chosen), and StoreFormat keeps any value (the radios hold
// only 0 and 1).
ScalePorts::PortPanel PanelOf(const TjlPortStruct& block);

// The screen filled from the station record (and the timing texts InTime ... OutTime2). With
// the station's ConfigFile.ini, a numeric field shows the text the file holds when it loads as
// the record's value ("050", "$1B", "300" for a byte of 44, an empty entry that loads as its
// default), so the operator sees what is stored.
Screen ScreenOf(const TjlNodeStruct& config, const TIniFile* stored = nullptr);

// True when `text` is a whole number from `min` to `max`.
bool InRange(const QString& text, int min, int max);

// The screen written into `config`: only the fields the operator changed from `shown` (the
// screen as it was filled or last saved), and only on the tabs he sees; every other field keeps
// the record's value, so a save stores exactly what it loaded. Edit15 and Edit5 (on tab 2)
// go to the blocks among 2, 3 and 4 whose tabs are shown. An empty text, else the message of
// the first changed field that is no whole number (or out of its range), or of the two scales
// of a two-scale station on one device; `config` is then unchanged.
QString Apply(const Screen& screen, const Screen& shown, const Visible& visible, TjlNodeStruct& config);

// "保存仪表参数": Apply into StationConfig (and the changed timing texts), ConfigFile.ini
// written where it does not hold the values yet (one rewrite), then "参数保存成功!". A
// field that is no whole number shows its message and nothing is changed; a file that cannot be
// written shows "参数保存失败：" and the reason, and StationConfig keeps what it held. True
// only when everything was written.
bool Save(const Screen& screen, const Screen& shown, const Visible& visible);

// One indicator of JL_YBXX: its number, name and usual port.
struct Indicator {
    QString number, name, port;
};
// The station's indicators in number order; empty when the table cannot be read (a database
// not brought up to this release).
QList<Indicator> Indicators(DbConnection& c);

// The entries of an indicator-number list and its name list: the station's indicators, and a
// stored number that is not among them as an entry of its own (named by itself), so a save
// keeps it. `selected` is the index of the stored number (-1 when it is empty).
struct IndicatorChoice {
    QStringList numbers, names;
    int selected = -1;
};
IndicatorChoice IndicatorChoiceOf(const QList<Indicator>& indicators, const QString& stored);

// The length the plan table's 卡号 column holds.
constexpr int kCardNumberLength = 30;

// What the registration of a card list did.
struct CardRegistration {
    QStringList stored;        // new plan rows
    QStringList alreadyThere;  // cards with a plan row before
    QStringList tooLong;       // refused: longer than 卡号 holds
    QString error;             // the database refused: nothing of this registration was stored
    // Every entry that is a card (not empty) has its plan row now.
    bool complete() const { return error.isEmpty() && tooLong.isEmpty(); }
    // What the operator is told: "将卡号导入到数据库中保存成功!" only when complete.
    QString message() const;
};

// "将卡号导入到数据库中": each entry of the card list, trimmed; empty entries are skipped, a
// card longer than 卡号 is refused; every other card without a plan row gets one carrying only
// its number (a card listed twice gets one). All rows in one transaction.
CardRegistration RegisterCards(DbConnection& c, const QStringList& entries);
}
