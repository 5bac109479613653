#pragma once
#include <QDialog>

class QPushButton;
class QSpinBox;
class QFormLayout;

// What the day, month, quarter and year dialogs share: the buttons 查询 and 关闭, and the run.
// The run reads the report being run (ReportSql, ReportFieldList, ReportTemplateFile), puts the
// tickets of the chosen period through the report's statement into this connection's scratch
// table and shows the report over it; the dialog then closes. A failing statement is shown with
// the database's message and the dialog stays open.
class TPeriodReportDialog : public QDialog {
    Q_OBJECT
public:
    QPushButton* btnQuery;  // 查询
    QPushButton* btnClose;  // 关闭

    void RunPeriodReport();
    // The period condition of the controls as they are now.
    virtual QString periodCondition() const = 0;
    // The period as the report prints it ("2024年5月").
    virtual QString periodText() const = 0;

protected:
    TPeriodReportDialog(const char* formName, const QString& caption, QWidget* parent);
    // A year edit "年" (1993 to 2055, this year) on the form.
    QSpinBox* addYear();
    QSpinBox* addSpin(const char* name, const QString& label, int low, int high, int value);
    QFormLayout* fields() const { return m_fields; }

private:
    QFormLayout* m_fields;
};
