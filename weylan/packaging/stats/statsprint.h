#pragma once
#include "platform/report/reportcursor.h"
#include "platform/report/reportpage.h"
#include "platform/report/reporttemplate.h"

#include <QList>

// The prints of the packaging line's statistics: the grid report templates the station keeps in
// its Report folder (written by the template generator, changed by the station in the designer)
// and the three fixed print forms.
namespace StatsPrint {
struct Column {
    QString field; // the list column, by its caption
    int width;     // units
    bool number;
};
// A title, header lines (texts with [expressions]), a ruled caption row, one ruled line per row
// and the page number at the foot.
Report::Template layout(const QString& title, const QStringList& headerLines, const QList<Column>& columns);

// Templates of the program folder's Report folder.
inline const QString WorkloadDailyTemplate = QStringLiteral("Report/拣货人员工作量分析日报表.rls");
inline const QString WorkloadSummaryTemplate = QStringLiteral("Report/拣货人员工作量分析汇总报表.rls");
inline const QString ProductErrorTemplate = QStringLiteral("Report/产品出错机率分析报表.rls");
// The default of each (its relative file name and layout), for the template generator.
QList<QPair<QString, Report::Template>> DefaultTemplates();

// What the fixed forms print above the rows.
struct Header {
    QString from, to;      // 验货日期： from--to
    QString pickers;       // 拣货人员： (the forms of the error rates)
    QString operatorName;  // 报表生成人：
    QString summary;       // " 其中：" line (称重情况分析)
    int rows = 0;          // "共" rows "条记录"
};
}

// The print form of 称重情况分析: title "称重情况分析报表", the period, the operator, the pass and
// fail counts and one line per check.
class Tfmlhccmxcx_print {
public:
    explicit Tfmlhccmxcx_print(const StatsPrint::Header& h);
    Report::Template qrepOther;
};

// The print form of the picking error rates by picker: "拣货人员出错率分析报表".
class Tfmlhccl_print {
public:
    explicit Tfmlhccl_print(const StatsPrint::Header& h);
    Report::Template qrepOther;
};

// The print form of the picking error rates by box: "装箱单出错率分析报表".
class Tfmlhccl_axtj_print {
public:
    explicit Tfmlhccl_axtj_print(const StatsPrint::Header& h);
    Report::Template qrepOther;
};
