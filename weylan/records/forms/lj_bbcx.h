#pragma once
#include "weylan/records/forms/periodreportdialog.h"

class QDateEdit;

// The day report: the tickets of one date (today at opening).
class Tfrmbbcx : public TPeriodReportDialog {
    Q_OBJECT
public:
    explicit Tfrmbbcx(QWidget* parent = nullptr);
    QDateEdit* dtpDateFr;
    QString periodCondition() const override;
    QString periodText() const override;
};
