#include "weylan/records/forms/zhacx_fz.h"

#include "platform/base/clock.h"
#include "platform/base/msg.h"
#include "platform/ui/modal.h"
#include "platform/ui/named.h"
#include "weylan/core/forms/unitcx.h"
#include "weylan/core/mdpublic.h"
#include "weylan/core/unitdm.h"
#include "weylan/records/forms/statisticsreportview.h"
#include "weylan/records/reportrun.h"
#include "weylan/records/ticketcolumncaption.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// The controls of each condition row (in the order of TicketQueryRows()), the list it offers
// and its picker (table, code, name, mnemonic).
struct RowControls {
    const char *label, *caption, *join, *input, *picker, *list, *table, *code, *name, *mnemonic;
};
const RowControls kRows[] = {
    {"sp_ch", "车   号：", "spt_ch", "db_biahao", nullptr, "select 省市简称 from Dict_SSJC order by 省市名称", "", "", "", ""},
    {"sp_hydw", "供货单位:", "spt_ghdw", "db_ghdw", "spb_ghdw", "select 供货单位 from Dict_DWName order by 编码", "Dict_DWName", "编码", "供货单位", "助记符"},
    {"sp_hhmc", "货物名称：", "spt_hwmc", "db_pinming", "spb_hw", "select 品名 from Dict_HWName order by 编码", "Dict_HWName", "编码", "品名", "助记符"},
    {"sp_yhdw", "运货单位:", "spt_hydw", "db_yhdw", "spb_yhdw", "select 运货单位 from Dict_WHName order by 编码", "Dict_WHName", "编码", "运货单位", "助记符"},
    {"sp_gg", "货品规格：", "spt_pm", "db_gg", "spb_hm", "select 规格 from dict_gg order by 品名", "Dict_gg", "品名", "规格", ""},
    {"sp_dldw", "代理单位:", "spt_dldw", "db_dldw", "spb_dldw", "select 单位名称 from Dict_DLSName order by 单位编码", "Dict_DLSName", "单位编码", "单位名称", "助记符"},
    {"sp_hw", "货位名称：", "spt_hw", "db_hw", "spb_hwmc", "select 货位 from Dict_CWName order by 编码", "Dict_CWName", "编码", "货位", "助记符"},
    {"sp_shdw", "收货单位:", "spt_shdw", "db_thdw", "spb_shdw", "select 提货单位 from Dict_THName order by 单位编码", "Dict_THName", "单位编码", "提货单位", "助记符"},
    {"sp_bc", "班次：", "spt_bc", "db_bc", "spb_bc", "select cBanCi from Dict_BanCi order by cID", "Dict_BanCi", "cID", "cBanCi", ""},
    {"sp_ywlb", "业务类别:", "spt_ywlb", "db_yiewulaibi", "spb_ywlb", "select 业务类别 from DICT_YWLX order by 编码", "DICT_YWLX", "编码", "业务类别", "助记符"},
    {"sp_sby1", "司磅员1：", "spt_sby1", "db_sby1", "spb_sby1", "select OpName from Operator order by OpNo", "Operator", "OpNo", "OpName", ""},
    {"sp_sby2", "司磅员2：", "spt_sby2", "db_sby2", "spb_sby2", "select OpName from Operator order by OpNo", "Operator", "OpNo", "OpName", ""},
    {"sp_jsy", "驾驶员：", "spt_jsy", "db_jsy", "spb_jsy", "select 执行标准 from Dict_Car order by 车号", "Dict_Car", "车号", "执行标准", "助记符"},
    {"SpeedButton29", "磅单号:", "spt_bdh", "edt_bdh", nullptr, nullptr, "", "", "", ""},
};

QString u(const char* s)
{
    return QString::fromUtf8(s);
}

// An input that is switched off is painted silver.
void setOn(QWidget* w, bool on)
{
    w->setEnabled(on);
    QPalette p = w->palette();
    p.setColor(QPalette::Base, on ? w->style()->standardPalette().color(QPalette::Base) : QColor(192, 192, 192));
    w->setPalette(p);
}
}

Tfmzhacx_fz::Tfmzhacx_fz(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("fmzhacx_fz"));
    setWindowTitle(QStringLiteral("查询条件"));
    auto* lay = new QVBoxLayout(this);
    const QDate today = Clock::today();
    auto dateEdit = [&](const char* name) {
        auto* e = Ui::named<QDateEdit>(this, name);
        e->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        e->setCalendarPopup(true);
        e->setDate(today);
        return e;
    };
    auto timeEdit = [&](const char* name, const QTime& t) {
        auto* e = Ui::named<QTimeEdit>(this, name);
        e->setDisplayFormat(QStringLiteral("HH:mm:ss"));
        e->setTime(t);
        return e;
    };
    auto tool = [&](const char* name, const QString& caption) {
        auto* b = Ui::named<QToolButton>(this, name);
        b->setText(caption);
        return b;
    };
    const QTime start(0, 0, 0), stop(23, 59, 59);
    dtpDateFr = dateEdit("dtpDateFr");
    dtptimeFr = timeEdit("dtptimeFr", start);
    dtpDatestop = dateEdit("dtpDatestop");
    dtptimestop = timeEdit("dtptimestop", stop);
    dtpDateFr2 = dateEdit("dtpDateFr2");
    dtptimeFr2 = timeEdit("dtptimeFr2", start);
    dtpDatestop2 = dateEdit("dtpDatestop2");
    dtptimestop2 = timeEdit("dtptimestop2", stop);
    SpeedButton30 = tool("SpeedButton30", QStringLiteral("起止时间："));
    SpeedButton31 = tool("SpeedButton31", QStringLiteral("截止时间："));
    SpeedButton33 = tool("SpeedButton33", QStringLiteral("起止时间："));
    SpeedButton34 = tool("SpeedButton34", QStringLiteral("截止时间："));
    edt_qzdh = Ui::edit(this, "edt_qzdh");
    edt_zzdh = Ui::edit(this, "edt_zzdh");
    sp_qzdh = tool("sp_qzdh", QStringLiteral("起止单号："));
    sp_zzdh = tool("sp_zzdh", QStringLiteral("截止单号："));

    auto range = [&](const QString& title, QToolButton* b1, QDateEdit* d1, QTimeEdit* t1, QToolButton* b2,
                     QDateEdit* d2, QTimeEdit* t2) {
        auto* g = new QGroupBox(title, this);
        auto* l = new QGridLayout(g);
        l->addWidget(b1, 0, 0);
        l->addWidget(d1, 0, 1);
        l->addWidget(t1, 0, 2);
        l->addWidget(b2, 1, 0);
        l->addWidget(d2, 1, 1);
        l->addWidget(t2, 1, 2);
        lay->addWidget(g);
    };
    range(QStringLiteral("称重时间1"), SpeedButton30, dtpDateFr, dtptimeFr, SpeedButton31, dtpDatestop, dtptimestop);
    range(QStringLiteral("称重时间2"), SpeedButton33, dtpDateFr2, dtptimeFr2, SpeedButton34, dtpDatestop2, dtptimestop2);
    for (QWidget* w : {static_cast<QWidget*>(dtpDateFr2), static_cast<QWidget*>(dtptimeFr2),
                       static_cast<QWidget*>(dtpDatestop2), static_cast<QWidget*>(dtptimestop2)})
        setOn(w, false);
    auto* numbers = new QHBoxLayout;
    numbers->addWidget(sp_qzdh);
    numbers->addWidget(edt_qzdh);
    numbers->addWidget(sp_zzdh);
    numbers->addWidget(edt_zzdh);
    lay->addLayout(numbers);
    setOn(edt_qzdh, false);
    setOn(edt_zzdh, false);

    // A time switch: the from (or to) pickers off and the number edits on, or the reverse.
    auto timeSwitch = [this](QDateEdit* d, QTimeEdit* t) {
        const bool wasOn = d->isEnabled();
        setOn(d, !wasOn);
        setOn(t, !wasOn);
        setOn(edt_qzdh, wasOn);
        setOn(edt_zzdh, wasOn);
    };
    connect(SpeedButton30, &QToolButton::clicked, this, [=, this] { timeSwitch(dtpDateFr, dtptimeFr); });
    connect(SpeedButton31, &QToolButton::clicked, this, [=, this] { timeSwitch(dtpDatestop, dtptimestop); });
    connect(SpeedButton33, &QToolButton::clicked, this, [=, this] { timeSwitch(dtpDateFr2, dtptimeFr2); });
    connect(SpeedButton34, &QToolButton::clicked, this, [=, this] { timeSwitch(dtpDatestop2, dtptimestop2); });
    auto numberSwitch = [this](QLineEdit* e) {
        const bool wasOn = e->isEnabled();
        setOn(e, !wasOn);
        for (QWidget* w : QList<QWidget*>{dtpDateFr, dtptimeFr, dtpDatestop, dtptimestop, dtpDateFr2, dtptimeFr2,
                                          dtpDatestop2, dtptimestop2})
            setOn(w, wasOn);
    };
    connect(sp_qzdh, &QToolButton::clicked, this, [=, this] { numberSwitch(edt_qzdh); });
    connect(sp_zzdh, &QToolButton::clicked, this, [=, this] { numberSwitch(edt_zzdh); });

    auto* grid = new QGridLayout;
    for (int i = 0; i < int(std::size(kRows)); ++i)
        addRow(i, grid);
    lay->addLayout(grid);

    auto* scope = new QGroupBox(QStringLiteral("记录范围"), this);
    auto* scopeLay = new QHBoxLayout(scope);
    spt_wc = Ui::named<QRadioButton>(scope, "spt_wc", QStringLiteral("完成"));
    spt_mwc = Ui::named<QRadioButton>(scope, "spt_mwc", QStringLiteral("没完成"));
    spt_qbjl = Ui::named<QRadioButton>(scope, "spt_qbjl", QStringLiteral("全部记录"));
    scopeLay->addWidget(spt_wc);
    scopeLay->addWidget(spt_mwc);
    scopeLay->addWidget(spt_qbjl);
    spt_wc->setChecked(true);
    lay->addWidget(scope);
    lay->addWidget(new QLabel(QStringLiteral("注意：无条件则表示查询称重时间1设置的时间段内的所有记录。"), this));

    auto* buttons = new QHBoxLayout;
    BitBtn2 = Ui::button(this, "BitBtn2", QStringLiteral("确定"));
    BitBtn1 = Ui::button(this, "BitBtn1", QStringLiteral("取消"));
    buttons->addStretch();
    buttons->addWidget(BitBtn2);
    buttons->addWidget(BitBtn1);
    lay->addLayout(buttons);
    connect(BitBtn2, &QPushButton::clicked, this, [this] { Msg::guard([this] { run(); }); });
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::reject);
}

void Tfmzhacx_fz::addRow(int index, QGridLayout* grid)
{
    const RowControls& rc = kRows[index];
    const QString column = u(TicketQueryRows()[index].column);
    Row r;
    bool shown = true;
    QString caption = u(rc.caption);
    if (rc.list) { // the ticket-number row is always shown under its own caption
        const TicketColumnCaption dict = TicketColumnCaptionOf(DM->adqRead, column);
        caption = dict.caption;
        shown = dict.shown;
    }
    r.label = Ui::named<QToolButton>(this, rc.label);
    r.label->setText(caption);
    r.join = Ui::named<QToolButton>(this, rc.join);
    r.join->setText(QStringLiteral("且"));
    if (rc.list) {
        auto* box = Ui::named<QComboBox>(this, rc.input);
        box->setEditable(true);
        if (Dataset* d = SelectInfo(u(rc.list)))
            for (d->first(); !d->eof(); d->next())
                box->addItem(d->field(0).asString());
        box->setCurrentIndex(-1);
        box->setEditText(QString());
        r.input = box;
    } else {
        r.input = Ui::edit(this, rc.input);
    }
    // the plate and the ticket number are on at opening
    setOn(r.input, index == 0 || !rc.list);
    if (rc.picker) {
        r.picker = Ui::named<QToolButton>(this, rc.picker);
        r.picker->setText(QStringLiteral("---"));
        connect(r.picker, &QToolButton::clicked, this, [this, index] { Msg::guard([this, index] { pick(index); }); });
    }
    connect(r.label, &QToolButton::clicked, this, [w = r.input] { setOn(w, !w->isEnabled()); });
    connect(r.join, &QToolButton::clicked, this, [b = r.join] {
        b->setText(b->text() == QStringLiteral("且") ? QStringLiteral("或") : QStringLiteral("且"));
    });
    for (QWidget* w : {static_cast<QWidget*>(r.label), static_cast<QWidget*>(r.join), r.input,
                       static_cast<QWidget*>(r.picker)})
        if (w)
            w->setVisible(shown);
    // a row the dictionary hides takes no place
    if (shown) {
        const int place = m_shownRows++;
        const int row = place / 2, col = (place % 2) * 4;
        grid->addWidget(r.label, row, col);
        grid->addWidget(r.join, row, col + 1);
        grid->addWidget(r.input, row, col + 2);
        if (r.picker)
            grid->addWidget(r.picker, row, col + 3);
    }
    m_rows << r;
}

QString Tfmzhacx_fz::rowText(int row) const
{
    QWidget* w = m_rows[row].input;
    if (auto* box = qobject_cast<QComboBox*>(w))
        return box->currentText();
    return static_cast<QLineEdit*>(w)->text();
}

void Tfmzhacx_fz::setRowText(int row, const QString& text)
{
    QWidget* w = m_rows[row].input;
    if (auto* box = qobject_cast<QComboBox*>(w))
        box->setEditText(text);
    else
        static_cast<QLineEdit*>(w)->setText(text);
}

void Tfmzhacx_fz::pick(int row)
{
    const RowControls& rc = kRows[row];
    PickTable = u(rc.table);
    PickCodeField = u(rc.code);
    PickNameField = u(rc.name);
    PickMnemonicField = u(rc.mnemonic);
    TranslatePickerColumns();
    {
        Tfmunitcx picker(this);
        Modal::exec(picker);
    }
    QString v = PickResult.trimmed();
    if (TicketQueryRows()[row].cutAtSlash && v.contains('/'))
        v = v.left(v.indexOf('/')).trimmed();
    setRowText(row, v);
    PickResult.clear();
}

TicketQuery Tfmzhacx_fz::conditions() const
{
    TicketQuery q;
    q.table = QStringLiteral("DICT_CZJL");
    q.range1 = dtpDateFr->isEnabled();
    q.from1 = QDateTime(dtpDateFr->date(), dtptimeFr->time());
    q.to1 = QDateTime(dtpDatestop->date(), dtptimestop->time());
    q.range2 = dtpDateFr2->isEnabled();
    q.from2 = QDateTime(dtpDateFr2->date(), dtptimeFr2->time());
    q.to2 = QDateTime(dtpDatestop2->date(), dtptimestop2->time());
    q.startOn = edt_qzdh->isEnabled();
    q.start = edt_qzdh->text();
    q.endOn = edt_zzdh->isEnabled();
    q.end = edt_zzdh->text();
    for (int i = 0; i < m_rows.size(); ++i) {
        const Row& r = m_rows[i];
        TicketQuery::Row row;
        row.column = u(TicketQueryRows()[i].column);
        row.visible = !r.label->isHidden();
        row.on = r.input->isEnabled();
        row.text = rowText(i);
        row.orJoin = r.join->text() == QStringLiteral("或");
        q.rows << row;
    }
    q.finished = spt_wc->isChecked()    ? TicketQuery::Finished::Done
                 : spt_mwc->isChecked() ? TicketQuery::Finished::NotDone
                                        : TicketQuery::Finished::All;
    return q;
}

QString Tfmzhacx_fz::statement() const
{
    return SpliceReportCondition(ReportSql, TicketQueryConditions(conditions()));
}

void Tfmzhacx_fz::run()
{
    if (OpenQuery(DM->ADOQuery_cx, statement()))
        return;
    if (StatisticsReportView::show(ReportTemplateFile, DM->ADOQuery_cx, this))
        accept();
}
