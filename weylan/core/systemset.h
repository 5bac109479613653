#pragma once
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>
#include "platform/base/ruleoutcome.h"

class DbConnection;

// The system options of InforCode as the parameter screen reads and writes them, the ticket
// cycle row and the station files the screen edits. Values are bound; ranges are checked
// before anything is written; the database writes run in one transaction.
namespace SystemSet {
enum class Kind {
    Text,   // an edit or list: the text
    Check,  // a check box: onValue ticked, offValue not
    Choice, // radio buttons: values[i] for button i
};
struct Option {
    QString code;
    QString caption;      // names the field in messages
    Kind kind = Kind::Text;
    QStringList values;   // Choice: the value of each button; Check: {on, off}
    bool alwaysWrites = false; // a two-button choice writes the second value when the first is not chosen
    QString whenMissing;  // what the control shows without a row ("" for a choice: none chosen)
};
// The options of the screen in the order they are saved (0302 apart); 0416 is the counter.
const QList<Option>& options();
const Option* option(const QString& code);
inline const QString kCustomerCode = QStringLiteral("0302");
inline const QString kCounterCode = QStringLiteral("0416");

// The stored options (code -> Infor); a missing row is absent. Raises DbError.
QMap<QString, QString> ReadOptions(DbConnection& c);
// What the control of `o` shows for the stored options.
QString shownValue(const Option& o, const QMap<QString, QString>& stored);

// Row '5' of ZY_SYSINFO.
struct Cycle {
    QString begin = QStringLiteral("1"), end = QStringLiteral("1000"), now = QStringLiteral("502");
    bool operator==(const Cycle&) const = default;
};
std::optional<Cycle> ReadCycle(DbConnection& c);

// Everything the screen saves to the database.
struct Values {
    QString customerName;        // edtUser
    QString customerNameAtStart; // what the station showed when the screen opened
    // Each option as its control stands: a text, a check box's on or off value, the chosen
    // button's value (nullopt: no button chosen).
    QMap<QString, std::optional<QString>> options;
    // The same as the controls stood when the screen opened (or was last saved). An option whose
    // control still stands so is not written: the stored text stays exactly as it is, even one
    // the control cannot show (another station may also have changed it meanwhile).
    QMap<QString, std::optional<QString>> optionsAtOpen;
    Cycle cycle, cycleAtOpen;
};
// True when the operator changed the control of option `code`.
bool Changed(const Values& v, const QString& code);
struct [[nodiscard]] Outcome : RuleOutcome {
    QString code;     // the option a range check refused
};
// The range checks of the options the operator changed: 0404 and 0411 0 to 5, 0406 "1" or "2",
// 5102 0 to 60 seconds, and with the counter rule chosen (0415 "2") a counter 0416 of digits.
// A stored value the operator did not touch is not checked: it is not written either.
std::optional<Outcome> CheckRanges(const Values& v);
// Checks the ranges and writes in one transaction: the customer name when it differs from the
// start, and each option the operator changed (a choice only when chosen; the two-button
// choices 0403 and 0810 their second value when neither is chosen). The ticket cycle only when
// changed (another station may have counted since). A missing 0302 row is inserted. Nothing is
// written when anything fails.
Outcome SaveOptions(DbConnection& c, const Values& v);

// The station files: [DB] of LocPara.ini and [SysSet] Decimal of ConfigFile.ini.
struct StationFiles {
    QString path;      // [DB] path
    QString dbType;    // [DB] dbtype: "1" server, else embedded
    bool cardReader1 = false, controlBox1 = false, controlBox2 = false, infrared = false, cardReader2 = false,
         printPrompt = false; // kh, kzx1, kzx2, hw, sx, showprint
    bool operator==(const StationFiles&) const = default;
};
StationFiles ReadStationFiles();
// Writes to LocPara.ini the device switches and the database type that differ from `opened`
// (a key is written only when its value changed; a file without a change is not written), and
// the decimals, when given, to ConfigFile.ini. An empty text on success, else which file failed
// (the decimals are put back then).
QString SaveStationFiles(const StationFiles& f, const StationFiles& opened, const std::optional<QString>& decimals);
// Puts the device switches that differ from `opened` into the shared texts, for the screens
// opened later in this run.
void ShareSwitches(const StationFiles& f, const StationFiles& opened);
// The bytes of both station files as they are now, to put them back when the options cannot
// be saved after the files were.
class StationFilesBackup {
public:
    StationFilesBackup();
    // Empty on success, else which file could not be put back.
    QString restore() const;

private:
    struct File {
        QString path;
        bool existed = false;
        QByteArray bytes;
    };
    QList<File> m_files;
};

// What an indicator's digits, sent without a point, read as with `decimals` (0 to 5; other
// decimals show the digits as they came): 32040 with 2 reads "320.40".
QString ReadingOfDigits(qint64 digits, int decimals);
}

// The captions the parameter screen renames.
namespace SystemSet {
struct Named {
    QString name, caption;
};
// The tables whose captions can be renamed: display name (zwm) and table (bm), in dictionary order.
QList<Named> CaptionTables(DbConnection& c);
struct FieldCaption {
    QString column, caption, jump; // jdywmc, jdzwmc, tzm
};
QList<FieldCaption> FieldCaptionsOf(DbConnection& c, const QString& table);
// Why `caption` cannot name `column` of `table` (empty: it can). The lists of the table use the
// captions as column names: a caption must not be blank nor be another column's caption there.
// Raises DbError.
QString FieldCaptionProblem(DbConnection& c, const QString& table, const QString& column, const QString& caption);
// Renames one column of one table; false when no such row. Raises DbError.
bool SaveFieldCaption(DbConnection& c, const QString& table, const QString& column, const QString& caption,
                      const QString& jump);
// The menu items (菜单名称) and their captions in use (现用名称), as operator "0000" has them.
QList<Named> MenuCaptions(DbConnection& c);
// Renames a menu item for every operator; false when no operator has it. Raises DbError.
bool SaveMenuCaption(DbConnection& c, const QString& menu, const QString& caption);
}
