/*
 * Day report dialog: a single calendar date, defaulting to today, becomes the period condition and
 * printed period text of the shared report run.
 */
#include "weylan/records/forms/lj_bbcx.h"

#include "platform/base/clock.h"
#include "platform/ui/named.h"
#include "weylan/records/reportrun.h"

#include <QDateEdit>
#include <QFormLayout>

Tfrmbbcx::Tfrmbbcx(QWidget* parent)
    : TPeriodReportDialog("frmbbcx", QStringLiteral("选择日期查询"), parent)
{
    dtpDateFr = Ui::named<QDateEdit>(this, "dtpDateFr");
    dtpDateFr->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    dtpDateFr->setCalendarPopup(true);
    // A fresh dialog always starts on the current day, never on the date chosen in an earlier
    // opening.
    dtpDateFr->setDate(Clock::today());
    fields()->addRow(QStringLiteral("日期"), dtpDateFr);
}

QString Tfrmbbcx::periodCondition() const
{
    // The condition covers only the selected calendar day.
    return DayCondition(dtpDateFr->date());
}

QString Tfrmbbcx::periodText() const
{
    return DayPeriodText(dtpDateFr->date());
}
