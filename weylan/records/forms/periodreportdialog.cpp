/*
 * Holds what the day, month, quarter and year report dialogs share: the 查询 and 关闭 buttons, spin
 * box helpers and the report run. A subclass adds its period controls in its constructor and
 * supplies periodCondition and periodText. 查询 asks the template's own questions, builds the
 * statement for the chosen period, fills the report scratch table while the operator watches, and
 * shows the report; only a shown report closes the dialog with accept.
 */
#include "weylan/records/forms/periodreportdialog.h"

#include "platform/db/longwork.h"

#include "platform/base/clock.h"
#include "platform/base/msg.h"
#include "platform/report/dialogpage.h"
#include "platform/report/forms/dialogform.h"
#include "platform/ui/named.h"
#include "weylan/core/mdpublic.h"
#include "weylan/core/unitdm.h"
#include "weylan/records/forms/statisticsreportview.h"
#include "weylan/records/reportrun.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

TPeriodReportDialog::TPeriodReportDialog(const char* formName, const QString& caption, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QString::fromLatin1(formName));
    setWindowTitle(caption);
    auto* lay = new QVBoxLayout(this);
    m_fields = new QFormLayout;
    lay->addLayout(m_fields);
    auto* buttons = new QHBoxLayout;
    btnQuery = Ui::button(this, "btnQuery", QStringLiteral("查询"));
    btnClose = Ui::button(this, "btnClose", QStringLiteral("关闭"));
    buttons->addStretch();
    buttons->addWidget(btnQuery);
    buttons->addWidget(btnClose);
    lay->addLayout(buttons);
    // As default button, 查询 also runs when Enter is pressed in the dialog.
    btnQuery->setDefault(true);
    // The run is wrapped in Msg::guard so its errors are reported from the click handler instead
    // of escaping it.
    connect(btnQuery, &QPushButton::clicked, this, [this] { Msg::guard([this] { RunPeriodReport(); }); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

QSpinBox* TPeriodReportDialog::addSpin(const char* name, const QString& label, int low, int high, int value)
{
    auto* s = Ui::named<QSpinBox>(this, name);
    // The range is set before the value because QSpinBox clamps to its current range, which by
    // default tops out at 99; the other order would turn 2024 into 99.
    s->setRange(low, high);
    s->setValue(value);
    m_fields->addRow(label, s);
    return s;
}

QSpinBox* TPeriodReportDialog::addYear()
{
    // Every period dialog's year uses the name sp_n, the label 年 and this range.
    return addSpin("sp_n", QStringLiteral("年"), 1993, 2055, Clock::today().year());
}

void TPeriodReportDialog::RunPeriodReport()
{
    // a report over years may take the server long: the operator watches it and may cancel
    QVariantMap variables{{ReportPeriodVariable(), periodText()}};
    // Cancelling the template's questions ends the run with no database work.
    if (!DialogForm::askFromFile(ReportTemplateFile, &variables, this))
        return;
    const QString statement = PeriodReportStatement(ReportSql, periodCondition());
    // A statement that needs values the variables lack is refused with the message before anything
    // runs.
    const QString missing = Report::missingStatementValues(statement, variables);
    if (!missing.isEmpty()) {
        Msg::showMessage(missing);
        return;
    }
    // If the fill fails or the operator cancels, the dialog stays open for another try.
    if (!LongWork::open(DM->adqreport, QStringLiteral("正在统计报表数据"), ReportScratchSelect(ReportFieldList),
                        [&statement, &variables](DbConnection& c) { FillReportScratch(c, ReportFieldList, statement, variables); }))
        return;
    // accept only when the view reports success, so a report that fails to show keeps the dialog
    // open.
    if (StatisticsReportView::show(ReportTemplateFile, DM->adqreport, this, variables))
        accept();
}
