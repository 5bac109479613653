#pragma once
#include "weylan/records/forms/periodreportdialog.h"

// The year report: the tickets of one year (this year at opening).
class Tfrmlj_bbcx_nb : public TPeriodReportDialog {
    Q_OBJECT
public:
    explicit Tfrmlj_bbcx_nb(QWidget* parent = nullptr);
    QSpinBox* sp_n; // 年
    QString periodCondition() const override;
    QString periodText() const override;
};
