#pragma once
#include "weylan/core/forms/conditiondialogbase.h"

// The report condition dialog: the ticket conditions of TConditionDialogBase, "完成" chosen at
// opening, spliced into the statement of the report being run (ReportSql); 确定 opens the
// result on ADOQuery_cx and shows the report (ReportTemplateFile) over it, then closes.
class Tfmzhacx_fz : public TConditionDialogBase {
    Q_OBJECT
public:
    explicit Tfmzhacx_fz(QWidget* parent = nullptr);

    using Row = ConditionRow;

    // The statement the controls give with ReportSql.
    QString statement() const;
    // 确定: runs the statement and shows the report; the dialog closes when it was shown.
    void run();
};
