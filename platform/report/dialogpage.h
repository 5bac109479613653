#pragma once
#include <QPair>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QVector>

class QXmlStreamReader;
class QXmlStreamWriter;

// The dialog page a report may carry: controls shown in a window before the report runs. What
// the operator enters becomes report variables: [name] in the report's texts, and :name in the
// report's statement, where the value is bound (never written into the statement's text).
//
// In the template file the page follows the page setup:
//   <dialog caption="查询条件" width="360" height="200">
//     <control kind="label" name="" caption="货名" x="10" y="12" w="60" h="24" value=""/>
//     <control kind="combo" name="hm" caption="" x="80" y="10" w="200" h="26" value="煤">
//       <item text="煤"/>
//       <item text="沙"/>
//     </control>
//     <control kind="date" name="rq" ... value="today"/>
//   </dialog>
// Kinds: label, edit, combo, date, check, button. Lengths are pixels of the window.
namespace Report {

enum class DialogControlKind { Label, Edit, ComboBox, DateEdit, CheckBox, Button };
inline constexpr int kDialogControlKinds = 6;
QString dialogControlKindName(DialogControlKind k);     // "label", "edit", ...
bool dialogControlKindFromName(const QString& name, DialogControlKind* k);
QString dialogControlCaption(DialogControlKind k);      // Chinese name for the designer

struct DialogControl {
    DialogControlKind kind = DialogControlKind::Edit;
    QString name;        // the variable it sets (edit, combo box, date, check box)
    QString caption;     // label, check box, button: its text
    QStringList items;   // combo box: the choices
    // The value it starts with: an edit's text, the combo box's chosen item, a date
    // "yyyy-MM-dd" or "today", a check box "1" or "0"; a button: "ok" (runs the report) or
    // "cancel" (does not).
    QString value;
    QRect rect;
    // Whether the control sets a variable.
    bool hasValue() const
    {
        return kind == DialogControlKind::Edit || kind == DialogControlKind::ComboBox || kind == DialogControlKind::DateEdit
               || kind == DialogControlKind::CheckBox;
    }
    bool operator==(const DialogControl& o) const = default;
};

struct DialogPage {
    QString caption;
    int width = 360;
    int height = 200;
    QVector<DialogControl> controls;
    // What reading a damaged definition left out, one line each (the page keeps the controls
    // that were whole). Not saved and not compared.
    QStringList damage;

    bool isEmpty() const { return controls.isEmpty(); }
    bool operator==(const DialogPage& o) const
    {
        return caption == o.caption && width == o.width && height == o.height && controls == o.controls;
    }
};

// Whether `name` can name a control's variable: an ASCII letter or "_", then letters, digits
// or "_" (a statement's placeholders take no other names).
bool isDialogName(const QString& name);
// Why a control cannot stand on a page beside `others` (an empty text when it can).
QString checkDialogControl(const DialogControl& c, const QVector<DialogControl>& others);

namespace DialogPageIo {
// Writes the page; nothing for a page without controls.
void write(QXmlStreamWriter& w, const DialogPage& page);
// Reads the page from the reader's <dialog> start element through its end element. A control
// that is damaged (unknown kind, a bad or repeated name, a number that is none, an unknown
// element) is left out with a line in `page->damage`; the rest of the page is kept.
void read(QXmlStreamReader& r, DialogPage* page);
}

// The named placeholders (":name") of a statement, as written, outside quoted texts and names
// ('..', "..", `..`, [..]); "::" (a type cast) is none. The database layer finds them so too.
QStringList statementPlaceholders(const QString& sql);
// The values of the statement's placeholders from `values` (names ignore case), as the
// (":name", value) pairs a dataset binds. Placeholders without a value are left out.
QVector<QPair<QString, QVariant>> statementValues(const QString& sql, const QVariantMap& values);
// Why the statement cannot run with `values`: the placeholders that have none (a database
// would read them as null and find nothing). An empty text when every one has a value.
QString missingStatementValues(const QString& sql, const QVariantMap& values);

}
