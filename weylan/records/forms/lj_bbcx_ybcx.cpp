/*
 * Quarter report dialog: a year and a quarter spin box together choose the three months the report
 * covers.
 */
#include "weylan/records/forms/lj_bbcx_ybcx.h"

#include "weylan/records/reportrun.h"

#include <QSpinBox>

Tfrmbbcx_jbcx::Tfrmbbcx_jbcx(QWidget* parent)
    : TPeriodReportDialog("frmbbcx_jbcx", QStringLiteral("选择季度查询"), parent)
{
    sp_n = addYear();
    // The quarter runs from 1 to 4 and opens on 2 each time, whatever the current date.
    sp_y = addSpin("sp_y", QStringLiteral("季度"), 1, 4, 2);
}

QString Tfrmbbcx_jbcx::periodCondition() const
{
    // Both values are read at run time, so changes made after opening take effect.
    return QuarterCondition(sp_n->value(), sp_y->value());
}

QString Tfrmbbcx_jbcx::periodText() const
{
    return QuarterPeriodText(sp_n->value(), sp_y->value());
}
