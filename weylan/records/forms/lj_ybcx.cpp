/*
 * Month report dialog: a year and a month spin box pick one month of tickets; both start on the
 * current date.
 */
#include "weylan/records/forms/lj_ybcx.h"

#include "platform/base/clock.h"
#include "weylan/records/reportrun.h"

#include <QSpinBox>

Tfmlj_ybcx::Tfmlj_ybcx(QWidget* parent)
    : TPeriodReportDialog("fmlj_ybcx", QStringLiteral("选择月份查询"), parent)
{
    sp_n = addYear();
    // Month 1 to 12, initialised from today, so on a May date the dialog opens on 5.
    sp_y = addSpin("sp_y", QStringLiteral("月份"), 1, 12, Clock::today().month());
}

QString Tfmlj_ybcx::periodCondition() const
{
    // Year and month are passed together; the month alone would not select a period.
    return MonthCondition(sp_n->value(), sp_y->value());
}

QString Tfmlj_ybcx::periodText() const
{
    return MonthPeriodText(sp_n->value(), sp_y->value());
}
