/*
 * Year report dialog: one year spin box feeds the year condition and period text of the shared
 * report run.
 */
#include "weylan/records/forms/lj_bbcx_nb.h"

#include "weylan/records/reportrun.h"

#include <QSpinBox>

Tfrmlj_bbcx_nb::Tfrmlj_bbcx_nb(QWidget* parent)
    : TPeriodReportDialog("frmlj_bbcx_nb", QStringLiteral("选择年查询"), parent)
{
    // addYear supplies the 1993 to 2055 range and starts on the current year.
    sp_n = addYear();
}

QString Tfrmlj_bbcx_nb::periodCondition() const
{
    return YearCondition(sp_n->value());
}

QString Tfrmlj_bbcx_nb::periodText() const
{
    return YearPeriodText(sp_n->value());
}
