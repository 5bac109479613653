#pragma once
// The controls of the weighing screen that a layout may change, by component name, with the kind
// of control each is and what the designer's list of hidden controls shows for it. A name that is
// not here (the screen's own containers, scroll areas and helpers) is never touched by a layout.
#include <QList>
#include <QString>
#include <optional>
#include <span>

namespace Layout {

enum class Kind {
    Label,
    Edit,
    ComboBox,
    Memo,
    RichEdit,
    Button,
    ToolButton,
    CheckBox,
    RadioButton,
    GroupBox,
    Panel,
    Image,
    Grid,
};

// Which properties a kind of control has; a property it lacks is skipped without an error.
struct Publishes {
    bool caption = false, font = false, color = false, readOnly = false, transparent = false;
};
Publishes publishes(Kind k);
// The category shown in the designer's list (the dict_sx column lb).
QString kindCategory(Kind k);
// dict_sx's apply handles these kinds only (not images or memos).
bool tableHandles(Kind k);
// kjsz.ini's apply handles every kind but tool buttons.
bool iniHandles(Kind k);
// The designer drags these (all but tool buttons).
bool designerDrags(Kind k);
// The designer seeds 标题 and 透明 for these (labels and buttons).
bool seedsCaption(Kind k);

// Controls that the screen's design hides until a layout shows them (可视 "true"): the piece-weight
// command and the ticket number with its label. Any other control hidden by design stays hidden
// whatever a store says, since the screen shows it itself when it is needed.
bool waitsForLayout(const QString& name);

// The screen's tool bar, left to right: each button's component name and caption.
struct ToolButton {
    const char* name;
    const char* caption;
};
std::span<const ToolButton> toolBar();

struct ScreenControl {
    QString name;
    Kind kind = Kind::Label;
    QString mc; // display name (dict_sx column mc)
};

// The weighing screen's controls, in the screen's component order.
const QList<ScreenControl>& weighingScreenControls();
std::optional<ScreenControl> screenControl(const QString& name);
}
