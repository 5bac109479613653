#pragma once
#include "weylan/records/forms/periodreportdialog.h"

// The quarter report: the tickets of the three months of one quarter (2 at every opening).
class Tfrmbbcx_jbcx : public TPeriodReportDialog {
    Q_OBJECT
public:
    explicit Tfrmbbcx_jbcx(QWidget* parent = nullptr);
    QSpinBox* sp_n; // 年
    QSpinBox* sp_y; // 季度
    QString periodCondition() const override;
    QString periodText() const override;
};
