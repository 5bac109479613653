#pragma once
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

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
    // Each option's value; nullopt: no button of a choice is chosen (nothing is written).
    QMap<QString, std::optional<QString>> options;
    QString counterAtOpen;       // 0416 as the screen showed it when opened
    Cycle cycle, cycleAtOpen;
};
struct Outcome {
    bool ok = false;
    QString message;  // why nothing was saved
    QString code;     // the option a range check refused
};
// The range checks: 0404 and 0411 0 to 5, 0406 "1" or "2", 5102 0 to 60 seconds.
std::optional<Outcome> CheckRanges(const Values& v);
// Checks the ranges and writes in one transaction: the customer name when it differs from the
// start, every option shown (a choice only when chosen), the counter 0416 and the ticket cycle
// only when the operator changed them (another station may have counted since). A missing
// 0302 row is inserted. Nothing is written when anything fails.
Outcome SaveOptions(DbConnection& c, const Values& v);

// The station files: [DB] of LocPara.ini and [SysSet] Decimal of ConfigFile.ini.
struct StationFiles {
    QString path;      // [DB] path
    QString dbType;    // [DB] dbtype: "1" server, else embedded
    bool cardReader1 = false, controlBox1 = false, controlBox2 = false, infrared = false, cardReader2 = false,
         printPrompt = false; // kh, kzx1, kzx2, hw, sx, showprint
};
StationFiles ReadStationFiles();
// Writes both files (the decimals only with `decimals`) and puts the device switches into the
// shared texts; an empty text on success, else which file failed (the decimals are put back
// and nothing shared is changed then).
QString SaveStationFiles(const StationFiles& f, const std::optional<QString>& decimals);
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
