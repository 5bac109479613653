#pragma once
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include "platform/base/ruleoutcome.h"

class DbConnection;

// The twelve master-data screens differ only in what this description says of them: the table,
// its key and name columns, the fields of the edit panel, the save checks, the texts of the
// delete question, what 添加 and 删除 empty, the Enter order, the input limits, the function
// right and whether saves are audited.
struct MasterDescription {
    enum class Check { Code, Name, Mnemonic, Duplicate, PieceWeight };
    enum class Numeric { None, Decimal };
    struct Field {
        QString column;
        QString label;      // shown until the field dictionary gives a caption
        int maxLength = 0;  // 0: the column's width
        Numeric numeric = Numeric::None;
        QString editName;   // the edit's object name when it is not the family's numbering
    };

    QString formClass;  // "Tfmghdw"
    QString formName;   // "fmghdw" (object name)
    QString caption;    // "供货单位设置"
    QString table;
    QString keyColumn;
    QString nameColumn;
    QString rightCode;  // function right of the edit commands
    QString menuCode;   // main-window command that opens the screen
    QList<Field> fields; // panel order; [0] the key (code edit), [1] the name
    QList<Check> checks{};
    QString codeMessage;     // "编码不能为空，请输入!"
    QString nameMessage;
    bool confirmShowsName = false; // the delete question quotes the name edit (else the code edit)
    QString confirmSuffix{}; // "”供货单位吗？"
    QStringList deleteEmpties; // columns emptied after a delete ("*" every field)
    QStringList addEmpties;    // columns emptied by 添加 ("*" every field)
    QStringList enterOrder;    // columns; Enter in the last one saves
    bool audited = false;      // audit rows 0409/0410
    bool quotedImport = false; // the province screen's tool bar: 导入 (hidden) and 导出

    const Field* field(const QString& column) const;
    int indexOf(const QString& column) const;
};

namespace MasterDescriptions {
// The twelve screens, in the order of the main window's menu.
const QList<MasterDescription>& all();
const MasterDescription* byMenuCode(const QString& code);
const MasterDescription* byFormClass(const QString& formClass);
}

// Reading and writing one master table for its screen. Values are bound; the key is compared
// trimmed; numbers are checked before anything is written.
class MasterRecords {
public:
    MasterRecords(DbConnection& connection, const MasterDescription& d)
        : m_conn(connection), m_d(d) {}

    // The row whose key is `key` (trimmed), column -> text; empty when there is none.
    QMap<QString, QString> load(const QString& key) const;
    // True when a row other than `exceptKey` (a loaded key, or empty) has the trimmed `key`.
    bool keyTaken(const QString& key, const QString& exceptKey = QString()) const;

    struct [[nodiscard]] Outcome : RuleOutcome {
        QString focus;     // the column whose edit gets the focus
        bool inserted = false;
        QMap<QString, QString> corrected; // edits to show changed (an empty piece weight -> "0")
    };
    // Checks the typed values in the screen's order and writes them: an insert when `loadedKey`
    // is empty, else an update of the row loaded under that key (its key may change, unless
    // another row has the new one); refused when several rows have that key. Writes the audit
    // row of audited screens.
    Outcome save(const QMap<QString, QString>& typed, const QString& loadedKey) const;
    // Deletes the row loaded under `loadedKey`, refused when several rows have that key; empty
    // text on success, else the failure.
    QString remove(const QString& loadedKey) const;

private:
    // The condition that addresses the row of a key only when it is the one row of that key
    // (binds the key twice).
    QString onlyRowOfKey() const;
    // Why no row of `key` was written: it is gone, or several rows have it.
    QString notOneRow(const QString& key, const QString& verb) const;
    DbConnection& m_conn;
    const MasterDescription& m_d;
};
