#pragma once
#include "platform/report/reporttemplate.h"

#include <QDialog>
#include <QHash>
#include <QVariantMap>

// The window of a report's dialog page, shown before the report runs: its controls where the
// page puts them, and 确定 / 取消 below them when the page has no button of its own that runs
// the report.
class DialogForm : public QDialog {
    Q_OBJECT
public:
    explicit DialogForm(const Report::DialogPage& page, QWidget* parent = nullptr);
    // The variables the controls set: an edit's or a combo box's text, a date "yyyy-MM-dd", a
    // check box 1 or 0.
    QVariantMap values() const;
    // The control that sets `name` (its object name is the name too).
    QWidget* control(const QString& name) const { return m_controls.value(name.toLower()); }

    // Shows the template's dialog page, when it has one, and adds what the operator entered to
    // `variables`. False when the operator cancelled: the report is then not run (and nothing
    // is said). A damaged page is announced once, naming the template file; its whole controls
    // are shown.
    static bool ask(const Report::Template& t, QVariantMap* variables, QWidget* parent = nullptr);
    // The same for the template in `path`; a template that cannot be read has no page here (the
    // run that reads it later says why).
    static bool askFromFile(const QString& path, QVariantMap* variables, QWidget* parent = nullptr);

private:
    Report::DialogPage m_page;
    QHash<QString, QWidget*> m_controls;
};
