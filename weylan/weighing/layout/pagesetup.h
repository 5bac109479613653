#pragma once
// The page setup's rules: which field groups of the weighing screen show, at which font size, and
// the names of the six spare ticket fields. It writes both layout stores and the field captions
// of dict_sz; the layout rows it changes must exist (it never adds one), the ini keys are always
// written.
#include "weylan/weighing/layout/layoutstore.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <array>

class DbConnection;

namespace Layout {

// The spare ticket fields the page setup shows and names: 备用字段1 to 备用字段6.
inline constexpr int kSpareFields = 6;

struct FieldGroup {
    QString showBox;   // chk_mz ...
    QString keyBox;    // chk_mzzd ... (caption "重点")
    QString caption;   // 毛重 ...
    QString label, field, third; // third may be empty
    QStringList controls() const;
};
// The groups in the order they are processed.
const QList<FieldGroup>& fieldGroups();

// The labels of the six spare fields (lb_by1 to lb_by6): the page setup writes their 标题.
QStringList spareFieldLabels();

struct PageSetupState {
    QList<bool> shown;                  // per group: its field's 可视 row is "true"
    std::array<std::optional<QString>, kSpareFields> spareNames; // 备用字段1..6 of DICT_CZJL when exactly one row
    std::optional<QString> goodsCaption, customerCaption; // 品名, 提货单位 of DICT_CZJL
    // The 字体大小 values of the shown groups' controls in dict_sx, the commonest first.
    QStringList fontSizes;
};
// What the page setup shows when it opens. Throws DbError when the database cannot be read.
PageSetupState loadPageSetup(DbConnection& c);

struct PageSetupChoice {
    QList<bool> show, key;  // per group
    QString fontSize;       // text of the font size field
    std::array<QString, kSpareFields> spareNames;
};
// Why the spare names of `choice` cannot be saved (empty: they can). Only the names that differ
// from `before` are checked: each must not be blank, nor the caption of another column in a
// table whose caption it becomes (compared without the blanks around it and without case, as
// lists find their columns). Throws DbError when the dictionary cannot be read.
QString spareNameProblem(DbConnection& c, const PageSetupChoice& choice, const PageSetupChoice& before);
// Saves what the operator changed from `before` (the choice as the page showed it): a group
// shown (show or 重点 box ticked) whose boxes changed, or every shown group when the font size
// changed, gets 可视 true and the font size on its controls; a group whose boxes changed to
// hidden gets 可视 false;
// a changed spare name goes into dict_sz (备用字段1 of every table that has it, 2 to 6 of
// DICT_CZJL only) and into its label lb_by1..lb_by6. Nothing else is written: a page saved as it
// opened leaves both stores as they were. Every statement is tried; the result lists what failed
// (empty: all saved).
QStringList savePageSetup(DbConnection& c, const QString& iniFile, const PageSetupChoice& choice,
                          const PageSetupChoice& before);
}
