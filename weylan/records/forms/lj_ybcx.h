#pragma once
#include "weylan/records/forms/periodreportdialog.h"

// The month report: the tickets of one month of a year (this month at opening).
class Tfmlj_ybcx : public TPeriodReportDialog {
    Q_OBJECT
public:
    explicit Tfmlj_ybcx(QWidget* parent = nullptr);
    QSpinBox* sp_n; // 年
    QSpinBox* sp_y; // 月份
    QString periodCondition() const override;
    QString periodText() const override;
};
