#pragma once
// The layout stores applied to the weighing screen's widgets (and read back from them for the
// designer). Only the controls of Layout::weighingScreenControls() are touched, each as the kind
// of control it is there, whatever widget class stands in for it.
#include "weylan/weighing/layout/layoutstore.h"
#include "weylan/weighing/layout/screencontrols.h"

#include <QColor>
#include <QPalette>

class DbConnection;
class QProgressBar;
class QWidget;

namespace Layout {

// A colour number as the screen shows it (system colours from the application's palette).
QColor toColor(const Colour& c);
std::int32_t colourNumber(const QColor& c);
// The palette roles a control paints its text (字体及颜色) and its background (填允颜色) with.
QPalette::ColorRole textRole(const QWidget* w);
QPalette::ColorRole backgroundRole(const QWidget* w);

// Applies what a store asks of one control. `design`: 可视 "true" also shows the control (the
// designer, and on the weighing screen the controls that wait for a layout); on the weighing
// screen any other control hidden by design stays hidden. A layout never makes a read-only control
// writable.
void applyToWidget(QWidget* w, Kind kind, const ControlLayout& l, bool design = false);

// The values of a control as the designer seeds them, in the order of its rows: position, size,
// font, colours, for labels and buttons 标题 and 透明 "1", 只读 for controls that have it, 可视
// and 可用.
QList<Entry> seedValues(const QWidget* w, Kind kind);
// The caption a control shows (label, button, check box, panel title).
QString captionText(const QWidget* w);

struct PassResult {
    bool applied = false;        // a store was read and applied
    int handled = 0;             // controls handled
    QList<Problem> problems;     // values skipped
    QString notice;              // the store could not be read: what the operator is told
};

// kjsz.ini (`path`) applied to the controls under `form`: a control without 可视=true is hidden.
// A missing file changes nothing (result.notice says so). `skip` names controls left alone.
PassResult ApplyIniLayout(QWidget* form, const QString& path, bool design = false, const QStringList& skip = {});
// dict_sx applied to the controls under `form`; `progress` (may be null) counts the controls.
PassResult ApplyTableLayout(QWidget* form, DbConnection& c, QProgressBar* progress);
// The rows of one control applied at once (the designer after every change).
PassResult ApplyControlRows(QWidget* form, const QString& control, DbConnection& c, bool design);

// The weighing screen's layout at creation: kjsz.ini when `scaleMode` is "1", dict_sx when "2",
// nothing otherwise. Skipped values are shown in one box; a store that cannot be read leaves the
// designed layout, says so in the screen's status line and in ErrorLog.txt.
void ApplyScreenLayout(QWidget* form, const QString& scaleMode);
}
