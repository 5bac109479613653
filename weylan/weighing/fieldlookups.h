#pragma once
#include <QString>
#include <QStringList>
#include <vector>

class Dataset;

// How the weighing screen's ticket fields take their values from the master data: the
// drop-down lists, the "---" picker buttons, Enter by code or mnemonic, and the jump to the next
// field that the field dictionary names. The controls (db_…, bt_…) and the ticket columns come
// from the ticket-field table; the screen binds them.
namespace FieldLookups {

// A drop-down list: the value column of every row of the statement, in its order.
struct ComboList {
    QString field;       // db_…
    const char* sql;
    const char* column;
    bool trimmed;
};
const std::vector<ComboList>& comboLists();

// What a picked row gives its field.
enum class PickFill {
    Whole,        // the picked text as it is
    Trimmed,      // without surrounding blanks
    BeforeSlash,  // a goods name: the text before the first "/", trimmed
    PieceWeight,  // a piece weight: see pieceWeightOfPick
};

// A "---" button beside a field: the picker over `table` with its code, name and mnemonic
// columns (mnemonic "" for none), the field it fills and the column whose jump follows.
struct PickerButton {
    QString button;      // bt_…
    const char* code;
    const char* name;
    const char* mnemonic;
    const char* table;
    QString field;       // db_…
    QString next;
    PickFill fill;
};
const std::vector<PickerButton>& pickerButtons();

// Enter in a look-up field: the rows of `table` whose code or mnemonic holds the typed text.
// `button` is the field's "---" button ("" when it has none).
struct EnterLookup {
    QString field;       // db_…
    const char* table;
    const char* code;
    const char* name;
    const char* mnemonic;
    QString next;
    QString button;
};
const std::vector<EnterLookup>& enterLookups();

// Enter in a number field only moves on to the field after `column`.
struct EnterMove {
    QString field;       // db_…
    QString column;
};
const std::vector<EnterMove>& enterMoves();

// The field that receives the focus for a ticket column named as a jump target; "" for a column
// that is no target.
QString fieldOfColumn(const QString& column);
// Every column a jump may name.
QStringList targetColumns();

// The rows found by a code or mnemonic.
struct Match {
    enum Kind { None, One, Several, Failed } kind = None;
    QString name;  // the name column of the one row
};
// The rows of `table` whose code column holds the trimmed code text or whose mnemonic column
// holds the trimmed mnemonic text, letter case ignored; the texts are bound, never part of the
// statement. Runs on `q` through OpenQuery: a failing statement is shown with the database's
// message (Failed, or the error passes to the handler guard).
Match LookupByMnemonic(Dataset& q, const QString& table, const QString& codeColumn, const QString& nameColumn,
                       const QString& codeText, const QString& mnemonicColumn, const QString& mnemonicText);

// The column whose field follows `column` on the ticket: the jump name (tzm) of the column's
// one row in the ticket's field dictionary; "" for no row or several rows.
QString nextColumn(Dataset& q, const QString& column);

// The goods name of a picked goods text ("name/…" gives "name"), trimmed.
QString goodsNameOfPick(const QString& picked);
// The piece weight of a picked goods: the number after the first "/" of the picked text when
// there is one, otherwise the picked row's own piece weight `rowPieceWeight` (the goods name
// itself is no weight). "" when neither is a number: the field keeps its value.
QString pieceWeightOfPick(const QString& picked, const QString& rowPieceWeight);
}
