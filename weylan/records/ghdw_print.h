#pragma once
#include "platform/report/reportcursor.h"
#include "platform/report/reportpage.h"
#include "platform/report/reporttemplate.h"

// The supplier list print form: the running number and the supplier fields (编码, 供货单位,
// 助记符, 地址, 联系人, 电话, Email, 开户行, 帐号, 税号, 备注) of the list a screen shows.
// Lives for one print.
class Tfmghdw_print {
public:
    Tfmghdw_print();
    // The title "供货单位明细信息"; the sum label shows `summary` (the calling screen's summary
    // text), or the number of rows when it is empty.
    void SetReportTitle(const QString& summary = QString());
    Report::PreparedReport prepare(Report::Cursor& rows) const;

    Report::Template qrepOther;
};
