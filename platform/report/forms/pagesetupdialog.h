#pragma once
#include "platform/report/reporttemplate.h"

#include <QDialog>

class QComboBox;
class QDoubleSpinBox;

// Paper, orientation and margins of a report, in millimetres; "Custom" paper (ticket paper)
// takes any width and height.
class PageSetupDialog : public QDialog {
    Q_OBJECT
public:
    explicit PageSetupDialog(const Report::PageSetup& setup, QWidget* parent = nullptr);
    Report::PageSetup setup() const;

private:
    void paperChosen();
    QDoubleSpinBox* mmBox(const QString& name, int units, double min);

    Report::PageSetup m_setup;
    QComboBox* m_paper;
    QComboBox* m_orientation;
    QDoubleSpinBox *m_width, *m_height, *m_left, *m_top, *m_right, *m_bottom;
};
