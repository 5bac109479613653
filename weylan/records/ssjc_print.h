#pragma once
#include "platform/report/reportcursor.h"
#include "platform/report/reportpage.h"
#include "platform/report/reporttemplate.h"

// The general list print form: the running number and the fields 省市简称 and 省市名称 of the
// list a screen shows (a list without those fields prints empty cells). Lives for one print.
class Tfmssjc_print {
public:
    Tfmssjc_print();
    // The title "省市简称明细信息" (whichever screen prints).
    void SetReportTitle();
    // The report of the list's rows (from the first; the cursor is left at its end).
    Report::PreparedReport prepare(Report::Cursor& rows) const;

    Report::Template qrepOther;
};
