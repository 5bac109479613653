#pragma once
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

// The packaging line's fourteen data screens (reference tables, the two reason dictionaries and
// the two scan screens) are one screen; this description says what each of them is: the table it
// writes and the list it shows, the key, the fields with their kinds and checks, the texts of the
// delete question, what 添加 and 删除 empty, the Enter order, the switch, the date window and
// which of the named hooks it takes.
struct PackDescription {
    enum class Kind {
        Text,   // a plain edit
        Number, // a decimal number edit (four decimals, 0 to 99999999.9999)
        Whole,  // a whole number of at least 1 (digits only)
        From,   // the 起始时间 picker of the date window
        To,     // the 截止时间 picker
        Choice, // two choices stored as "W" and "P"
        Names,  // an editable list of the employees' names
        Shown,  // a name shown beside its code, never written
    };
    enum class Lookup { None, Product, Employee };
    enum class Hook {
        None,
        DeliveryNote, // 订单号, 箱号, 整箱重量 and 单件重量 derived from the typed line
        Sweep,        // returnable box to standard box scans: one open pairing per box
        Recheck,      // re-check scans
        BoxNumber,    // the returnable-box number: a scanned label becomes its short form
    };
    enum class Finder { FindDialog, CombinedQuery };

    struct Field {
        QString name;           // the control's object name and label
        QString column;         // the written table's column; empty: not written
        Kind kind = Kind::Text;
        int maxLength = 0;      // input limit (texts); 0: the column's width
        QString emptyMessage{}; // required: the warning when empty
        bool inUpdate = true;   // an update writes it (a code that identifies the row does not)
        QString listColumn{};   // the list source's column it is loaded from (empty: `column`)
        Lookup lookup = Lookup::None;
        QString lookupTarget{}; // the field the looked-up name goes to
        QString zeroMessage{};  // a number that must not be 0
        bool disabled = false;
        QString fixedText{};    // the text the field starts with (and keeps on 添加)

        QString loadColumn() const { return listColumn.isEmpty() ? column : listColumn; }
    };

    QString formClass;  // "Tfmtscpwcsz": also the main window's command name
    QString formName;   // object name
    QString caption;
    QString table;      // written
    QString listSource; // listed and loaded from
    QStringList key;    // the written table's columns that identify a row
    bool numberedKey = false; // 序号, given by the database
    QList<Field> fields;      // tab order
    QString duplicateMessage{}; // before an insert, when the typed key is taken
    QString keyField{};         // the field typed as the key (tables whose key is typed)
    bool dateWindow = false;
    bool startsEmpty = false;   // the list shows no row until 刷新
    bool newestFirst = false;   // 刷新 lists the highest 序号 first
    QString switchCode{};       // InforCode switch behind the 启用 box
    bool switchEnabled = false;
    Finder finder = Finder::FindDialog;
    int importMember = -1;      // PackImport::Member of the 导入 button; -1: hidden
    QString importCaption = QStringLiteral("导入");
    QString noRowMessage = QStringLiteral("对不起，请您先选中要删除的记录！");
    QString questionSuffix = QStringLiteral("”记录吗？");
    QString deleteNameField{};  // the field the delete question names; empty: the loaded key
    QStringList addClears{};    // fields 添加 empties ("*": every field)
    QStringList deleteClears{}; // fields a delete empties
    QString addFocus{};
    QString showFocus{};
    QMap<QString, QString> enterNext{}; // Enter in a field moves to the next one
    QString lockedWhenLoaded{};         // a code field locked while a row is loaded
    QString opColumn{}, dateColumn{};   // scans: who scanned and when (written on every save)
    QString rowCountLabel{};            // a panel showing the table's row count
    Hook hook = Hook::None;

    const Field* field(const QString& name) const;
    bool hasNumbers() const;
};

namespace PackDescriptions {
const QList<PackDescription>& all();
const PackDescription* byFormClass(const QString& formClass);
}

// A standard box label: at least 28 characters whose characters 4-11 are the company prefix
// "69270431"; it is kept as order number (characters 17-24) "-" box number (25-28).
namespace BoxLabel {
inline constexpr int MinLength = 28;
QString prefix();
// The short form of a scanned label; nothing when the text is no label.
std::optional<QString> shortForm(const QString& scanned);
// What a field that takes both hand-typed numbers and scanned labels stores: a text of up to 25
// characters as it is (trimmed), a label as its short form; nothing for a longer text that is no
// label (a misread or a foreign label).
std::optional<QString> stored(const QString& typed);
}
