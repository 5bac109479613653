/*
 * Builds the shared ticket-condition controls and turns their state into a TicketQuery. The
 * constructor makes the two date-time ranges and the ticket-number range and sets the 记录范围 radio.
 * Then buildRows pairs each TicketQueryRows spec with the kRows design at the same index,
 * FillConditionLists loads the drop-down lists, dict_sz sets captions and visibility, and layOut
 * places everything. layOut comes last because it skips hidden rows. Whether a condition counts is
 * carried by the enabled state of its input: the switch buttons toggle it and conditions() reads
 * it back. The picker exchanges its table, its fields and its result through the shared Pick*
 * values and PickResult.
 */
#include "weylan/core/forms/conditiondialogbase.h"

#include "platform/base/clock.h"
#include "platform/base/msg.h"
#include "platform/db/dataset.h"
#include "platform/db/dberror.h"
#include "platform/ui/modal.h"
#include "platform/ui/named.h"
#include "weylan/core/forms/unitcx.h"
#include "weylan/core/mdpublic.h"
#include "weylan/core/unitdm.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {
// The controls of one condition row and where its list and its picker come from.
struct RowDesign {
    // Object name of the row's label button, which switches the input on and off.
    const char* label;
    const char* caption;
    // Object name of the 且/或 button.
    const char* join;
    // Object name of the input: a combo box when listSql is set, otherwise a line edit.
    const char* input;
    const char* listSql; // empty: no list
    const char* picker;  // empty: no picker
    // Table, code field, name field and mnemonic field handed to the picker through the Pick*
    // values; an empty mnemonic is passed on as empty.
    const char* pickTable;
    const char* pickCode;
    const char* pickName;
    const char* pickMnemonic;
};

// Entries are matched to TicketQueryRows by position, so their order must follow that list; rows
// beyond the shorter of the two are not built.
const RowDesign kRows[] = {
    {"sp_ch", "车   号：", "spt_ch", "db_biahao", "select 省市简称 from Dict_SSJC order by 省市名称", "", "", "", "", ""},
    {"sp_hydw", "供货单位:", "spt_ghdw", "db_ghdw", "select 供货单位 from Dict_DWName order by 编码", "spb_ghdw",
     "Dict_DWName", "编码", "供货单位", "助记符"},
    {"sp_hhmc", "货物名称：", "spt_hwmc", "db_pinming", "select 品名 from Dict_HWName order by 编码", "spb_hw",
     "Dict_HWName", "编码", "品名", "助记符"},
    {"sp_yhdw", "运货单位:", "spt_hydw", "db_yhdw", "select 运货单位 from Dict_WHName order by 编码", "spb_yhdw",
     "Dict_WHName", "编码", "运货单位", "助记符"},
    {"sp_gg", "货品规格：", "spt_pm", "db_gg", "select 规格 from dict_gg order by 品名", "spb_hm", "Dict_gg", "品名", "规格", ""},
    {"sp_dldw", "代理单位:", "spt_dldw", "db_dldw", "select 单位名称 from Dict_DLSName order by 单位编码", "spb_dldw",
     "Dict_DLSName", "单位编码", "单位名称", "助记符"},
    {"sp_hw", "货位名称：", "spt_hw", "db_hw", "select 货位 from Dict_CWName order by 编码", "spb_hwmc", "Dict_CWName",
     "编码", "货位", "助记符"},
    {"sp_shdw", "收货单位:", "spt_shdw", "db_thdw", "select 提货单位 from Dict_THName order by 单位编码 ", "spb_shdw",
     "Dict_THName", "单位编码", "提货单位", "助记符"},
    {"sp_bc", "班次：", "spt_bc", "db_bc", "select cBanCi from Dict_BanCi order by cID", "spb_bc", "Dict_BanCi", "cID",
     "cBanCi", ""},
    {"sp_ywlb", "业务类别:", "spt_ywlb", "db_yiewulaibi", "select 业务类别 from DICT_YWLX order by 编码", "spb_ywlb",
     "DICT_YWLX", "编码", "业务类别", "助记符"},
    {"sp_sby1", "司磅员1：", "spt_sby1", "db_sby1", "select OpName from Operator order by OpNo", "spb_sby1", "Operator",
     "OpNo", "OpName", ""},
    {"sp_sby2", "司磅员2：", "spt_sby2", "db_sby2", "select OpName from Operator order by OpNo", "spb_sby2", "Operator",
     "OpNo", "OpName", ""},
    {"sp_jsy", "驾驶员：", "spt_jsy", "db_jsy", "select 执行标准 from Dict_Car order by 车号", "spb_jsy", "Dict_Car", "车号",
     "执行标准", "助记符"},
    {"SpeedButton29", "磅单号:", "spt_bdh", "edt_bdh", "", "", "", "", "", ""},
};

// The join button's caption is its state; conditions() treats any caption other than kAnd as an
// or-join.
const QString kAnd = QStringLiteral("且");
const QString kOr = QStringLiteral("或");

// A switched-off input is silver, a switched-on one has the window colour.
void setOn(QWidget* w, bool on)
{
    // All three palette groups get the same Base colour, so the background shows the on or off
    // state whether or not the window is active.
    w->setEnabled(on);
    QPalette p = w->palette();
    const QColor colour = on ? p.color(QPalette::Active, QPalette::Window) : QColor(192, 192, 192);
    p.setColor(QPalette::Active, QPalette::Base, colour);
    p.setColor(QPalette::Inactive, QPalette::Base, colour);
    p.setColor(QPalette::Disabled, QPalette::Base, colour);
    w->setPalette(p);
}

QPushButton* switchButton(QWidget* parent, const char* name, const QString& caption)
{
    QPushButton* b = Ui::button(parent, name, caption);
    // Switch buttons are flat and never become the dialog's default button when they receive
    // focus.
    b->setAutoDefault(false);
    b->setFlat(true);
    return b;
}
}

QString TConditionDialogBase::ConditionRow::text() const
{
    // A list row reports its edit text, which may have been typed rather than chosen from the
    // list.
    return list ? list->currentText() : edit->text();
}

TConditionDialogBase::TConditionDialogBase(QWidget* parent, const char* formName,
                                           TicketQuery::Finished finishedAtOpening)
    : QDialog(parent)
{
    setObjectName(QString::fromLatin1(formName));
    setWindowTitle(QStringLiteral("查询条件"));
    // All four date edits open on the clock's current date, the from times at 00:00:00 and the
    // stop times at 23:59:59, so range 1 covers the whole of today.
    const QDate today = Clock::now().date();

    auto dateEdit = [this, today](const char* name) {
        auto* d = Ui::named<QDateEdit>(this, name);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
        d->setDate(today);
        return d;
    };
    auto timeEdit = [this](const char* name, QTime t) {
        auto* e = Ui::named<QTimeEdit>(this, name);
        e->setDisplayFormat(QStringLiteral("HH:mm:ss"));
        e->setTime(t);
        return e;
    };
    dtpDateFr = dateEdit("dtpDateFr");
    dtpDatestop = dateEdit("dtpDatestop");
    dtpDateFr2 = dateEdit("dtpDateFr2");
    dtpDatestop2 = dateEdit("dtpDatestop2");
    dtptimeFr = timeEdit("dtptimeFr", QTime(0, 0, 0));
    dtptimestop = timeEdit("dtptimestop", QTime(23, 59, 59));
    dtptimeFr2 = timeEdit("dtptimeFr2", QTime(0, 0, 0));
    dtptimestop2 = timeEdit("dtptimestop2", QTime(23, 59, 59));
    SpeedButton30 = switchButton(this, "SpeedButton30", QStringLiteral("起止时间："));
    SpeedButton31 = switchButton(this, "SpeedButton31", QStringLiteral("截止时间："));
    SpeedButton33 = switchButton(this, "SpeedButton33", QStringLiteral("起止时间："));
    SpeedButton34 = switchButton(this, "SpeedButton34", QStringLiteral("截止时间："));
    edt_qzdh = Ui::edit(this, "edt_qzdh");
    edt_zzdh = Ui::edit(this, "edt_zzdh");
    sp_qzdh = switchButton(this, "sp_qzdh", QStringLiteral("起止单号："));
    sp_zzdh = switchButton(this, "sp_zzdh", QStringLiteral("截止单号："));
    spt_wc = Ui::named<QRadioButton>(this, "spt_wc", QStringLiteral("完成"));
    spt_mwc = Ui::named<QRadioButton>(this, "spt_mwc", QStringLiteral("没完成"));
    spt_qbjl = Ui::named<QRadioButton>(this, "spt_qbjl", QStringLiteral("全部记录"));
    // Checks the radio button that matches finishedAtOpening.
    switch (finishedAtOpening) {
    case TicketQuery::Finished::Done:
        spt_wc->setChecked(true);
        break;
    case TicketQuery::Finished::NotDone:
        spt_mwc->setChecked(true);
        break;
    case TicketQuery::Finished::All:
        spt_qbjl->setChecked(true);
        break;
    }
    BitBtn2 = Ui::button(this, "BitBtn2", QStringLiteral("确定"));
    BitBtn1 = Ui::button(this, "BitBtn1", QStringLiteral("取消"));
    BitBtn1->setAutoDefault(false);

    // At opening, range 1 is on, and range 2 and both ticket-number edits are off.
    const QList<QWidget*> range1{dtpDateFr, dtpDatestop, dtptimeFr, dtptimestop};
    const QList<QWidget*> range2{dtpDateFr2, dtpDatestop2, dtptimeFr2, dtptimestop2};
    for (QWidget* w : range1)
        setOn(w, true);
    for (QWidget* w : range2 + QList<QWidget*>{edt_qzdh, edt_zzdh})
        setOn(w, false);

    // time switches: a range switched off turns the ticket-number edits on, and back
    auto timeSwitch = [this](QPushButton* b, QDateEdit* d, QTimeEdit* t) {
        connect(b, &QPushButton::clicked, this, [this, d, t] {
            // The date edit's state stands for the pair: the time edit follows it, and the number
            // edits take the range's old state. Example: with range 1 on, a click on SpeedButton30
            // turns dtpDateFr and dtptimeFr off and turns edt_qzdh and edt_zzdh on. Each switch
            // acts on its own half only, so the from and stop halves of a range can differ.
            const bool wasOn = d->isEnabled();
            setOn(d, !wasOn);
            setOn(t, !wasOn);
            setOn(edt_qzdh, wasOn);
            setOn(edt_zzdh, wasOn);
        });
    };
    timeSwitch(SpeedButton30, dtpDateFr, dtptimeFr);
    timeSwitch(SpeedButton31, dtpDatestop, dtptimestop);
    timeSwitch(SpeedButton33, dtpDateFr2, dtptimeFr2);
    timeSwitch(SpeedButton34, dtpDatestop2, dtptimestop2);
    auto numberSwitch = [this, pickers = range1 + range2](QPushButton* b, QLineEdit* e) {
        connect(b, &QPushButton::clicked, this, [e, pickers] {
            // Switching a number edit on switches all eight range editors off, and switching it
            // off switches them all on, whatever their earlier states.
            const bool wasOn = e->isEnabled();
            setOn(e, !wasOn);
            for (QWidget* w : pickers)
                setOn(w, wasOn);
        });
    };
    numberSwitch(sp_qzdh, edt_qzdh);
    numberSwitch(sp_zzdh, edt_zzdh);

    // buildRows must come before FillConditionLists and the caption loop, because both read
    // m_rows.
    buildRows();
    FillConditionLists();
    for (ConditionRow& r : m_rows) {
        if (r.edit)
            continue; // the ticket-number row keeps its own caption and is always shown
        // Caption and visibility come from dict_sz for each column, and a hidden row hides its
        // label, join, input and picker together.
        r.label->setText(TicketColumnCaption(r.column));
        const bool shown = TicketColumnShown(r.column);
        for (QWidget* w : {static_cast<QWidget*>(r.label), static_cast<QWidget*>(r.join), r.input,
                           static_cast<QWidget*>(r.picker)})
            if (w)
                w->setVisible(shown);
    }
    layOut();
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::reject);
}

void TConditionDialogBase::layOut()
{
    // Each range is a two-by-three grid of switch button, date and time, with the from half on top
    // and the stop half below.
    auto rangeBox = [this](const QString& title, QPushButton* fromB, QDateEdit* fromD, QTimeEdit* fromT,
                           QPushButton* toB, QDateEdit* toD, QTimeEdit* toT) {
        auto* g = new QGroupBox(title, this);
        auto* l = new QGridLayout(g);
        l->addWidget(fromB, 0, 0);
        l->addWidget(fromD, 0, 1);
        l->addWidget(fromT, 0, 2);
        l->addWidget(toB, 1, 0);
        l->addWidget(toD, 1, 1);
        l->addWidget(toT, 1, 2);
        return g;
    };
    auto* top = new QHBoxLayout;
    top->addWidget(rangeBox(QStringLiteral("称重时间1"), SpeedButton30, dtpDateFr, dtptimeFr, SpeedButton31, dtpDatestop, dtptimestop));
    top->addWidget(rangeBox(QStringLiteral("称重时间2"), SpeedButton33, dtpDateFr2, dtptimeFr2, SpeedButton34, dtpDatestop2, dtptimestop2));
    auto* numbers = new QHBoxLayout;
    numbers->addWidget(sp_qzdh);
    numbers->addWidget(edt_qzdh);
    numbers->addWidget(sp_zzdh);
    numbers->addWidget(edt_zzdh);
    // rows the dictionary hides take no place
    auto* grid = new QGridLayout;
    int place = 0;
    for (const ConditionRow& r : m_rows) {
        if (r.input->isHidden())
            continue;
        // Visible rows fill two side-by-side groups of four columns. Place 0 goes to grid row 0,
        // column 0; place 1 to row 0, column 4; place 2 to row 1, column 0. Hidden rows take no
        // place, so the grid has no gaps.
        const int row = place / 2, col = (place % 2) * 4;
        ++place;
        grid->addWidget(r.label, row, col);
        grid->addWidget(r.join, row, col + 1);
        grid->addWidget(r.input, row, col + 2);
        // Rows without a picker leave their fourth cell empty.
        if (r.picker)
            grid->addWidget(r.picker, row, col + 3);
    }
    auto* scope = new QGroupBox(QStringLiteral("记录范围"), this);
    auto* scopeLayout = new QHBoxLayout(scope);
    scopeLayout->addWidget(spt_wc);
    scopeLayout->addWidget(spt_mwc);
    scopeLayout->addWidget(spt_qbjl);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(new QLabel(QStringLiteral("注意：无条件则表示查询称重时间1设置的时间段内的所有记录。"), this), 1);
    buttons->addWidget(BitBtn2);
    buttons->addWidget(BitBtn1);
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(top);
    lay->addLayout(numbers);
    lay->addLayout(grid);
    lay->addWidget(scope);
    lay->addLayout(buttons);
}

void TConditionDialogBase::buildRows()
{
    const QList<TicketQueryRowSpec>& specs = TicketQueryRows();
    // Builds as many rows as the smaller of the spec list and kRows. Row i takes its column and
    // cut rule from specs[i] and its object names and SQL from kRows[i].
    for (int i = 0; i < specs.size() && i < int(std::size(kRows)); ++i) {
        const RowDesign& d = kRows[i];
        ConditionRow r;
        r.column = QString::fromUtf8(specs[i].column);
        r.cutAtSlash = specs[i].cutAtSlash;
        r.label = switchButton(this, d.label, QString::fromUtf8(d.caption));
        r.join = switchButton(this, d.join, kAnd);
        // An empty listSql makes a line edit instead of a combo box; in kRows only the last row
        // has one.
        if (*d.listSql) {
            r.list = Ui::named<QComboBox>(this, d.input);
            r.list->setEditable(true);
            r.list->setMinimumWidth(140);
            r.input = r.list;
        } else {
            r.edit = Ui::edit(this, d.input);
            r.input = r.edit;
        }
        if (*d.picker) {
            r.picker = Ui::button(this, d.picker, QStringLiteral("---"));
            r.picker->setAutoDefault(false);
            r.picker->setMaximumWidth(32);
        }
        // only the plate and the ticket number are on at opening
        setOn(r.input, i == 0 || r.edit);
        // The connects capture widget pointers and the index i rather than the local row, which
        // does not outlive this loop pass.
        m_rows.append(r);
        QWidget* input = r.input;
        connect(r.label, &QPushButton::clicked, this, [input] { setOn(input, !input->isEnabled()); });
        QPushButton* join = r.join;
        // The join button toggles its own caption between 且 and 或.
        connect(join, &QPushButton::clicked, this, [join] { join->setText(join->text() == kAnd ? kOr : kAnd); });
        if (r.picker)
            connect(r.picker, &QPushButton::clicked, this, [this, i] { Msg::guard([this, i] { pick(i); }); });
    }
}

void TConditionDialogBase::FillConditionLists()
{
    // Only combo-box rows are filled; the ticket-number row is skipped.
    for (int i = 0; i < m_rows.size() && i < int(std::size(kRows)); ++i) {
        ConditionRow& r = m_rows[i];
        if (!r.list)
            continue;
        r.list->clear();
        // the master tables may be missing or empty: the list then stays empty
        Dataset* d = SelectInfo(QString::fromUtf8(kRows[i].listSql));
        if (!d)
            continue;
        try {
            QStringList items;
            // Items are gathered first and added in one call, so a DbError part way through leaves
            // the list empty rather than half-filled.
            for (d->first(); !d->eof(); d->next())
                items << d->field(0).asString();
            r.list->addItems(items);
        } catch (const DbError&) {
        }
        // The list opens with nothing chosen and an empty edit text, so no value is preset even
        // when items were loaded.
        r.list->setCurrentIndex(-1);
        r.list->setEditText(QString());
    }
}

QString TConditionDialogBase::TicketColumnCaption(const QString& column) const
{
    // captions and visibility always follow the finished-ticket table's dictionary rows
    try {
        // Reads the first row of the shared DM->adqRead query; when there is no row, or a DbError
        // occurs, the column name itself is the caption.
        if (QueryOpened(DM->adqRead, QStringLiteral("select jdzwmc from dict_sz where jdywmc=? and  bm=? "),
                       {column, QStringLiteral("DICT_CZJL")})
            && !DM->adqRead.isEmpty())
            return DM->adqRead.fieldByName(QStringLiteral("jdzwmc")).asString().trimmed();
    } catch (const DbError&) {
    }
    return column;
}

bool TConditionDialogBase::TicketColumnShown(const QString& column) const
{
    try {
        // A column is shown only when its DICT_CZJL row has √ in bz; when there is no such row, or
        // a DbError occurs, the column is hidden.
        return QueryOpened(DM->adqRead, QStringLiteral("select jdzwmc from dict_sz where bz=? and jdywmc=? and  bm=? "),
                          {QStringLiteral("√"), column, QStringLiteral("DICT_CZJL")})
               && !DM->adqRead.isEmpty();
    } catch (const DbError&) {
        return false;
    }
}

TicketQuery TConditionDialogBase::conditions() const
{
    TicketQuery q;
    // Each range's on flag follows only its from-date edit; the stop half's state is not read,
    // while its date and time are always copied.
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
    // Every built row is reported, hidden and switched-off ones included, with visible and on
    // flags for the caller to filter on.
    for (const ConditionRow& r : m_rows) {
        TicketQuery::Row row;
        row.column = r.column;
        row.visible = !r.input->isHidden();
        row.on = r.input->isEnabled();
        row.text = r.text();
        row.orJoin = r.join->text() != kAnd;
        q.rows.append(row);
    }
    // When no radio button is checked, the result is All.
    q.finished = spt_wc->isChecked() ? TicketQuery::Finished::Done
                 : spt_mwc->isChecked() ? TicketQuery::Finished::NotDone
                                        : TicketQuery::Finished::All;
    return q;
}

void TConditionDialogBase::setRowText(int row, const QString& text)
{
    // A row index outside the built rows is ignored.
    if (row < 0 || row >= m_rows.size())
        return;
    const ConditionRow& r = m_rows[row];
    // A list row gets the text in its edit part, which need not be one of the items.
    if (r.list)
        r.list->setEditText(text);
    else
        r.edit->setText(text);
}

void TConditionDialogBase::pick(int row)
{
    // Rows without a picker button, which are the plate row and the ticket-number row, do nothing.
    if (row < 0 || row >= m_rows.size() || !m_rows[row].picker)
        return;
    const RowDesign& d = kRows[row];
    // The picker's table and fields go through shared values that are set, and then translated by
    // TranslatePickerColumns, before the picker is created.
    PickCodeField = QString::fromUtf8(d.pickCode);
    PickNameField = QString::fromUtf8(d.pickName);
    PickMnemonicField = QString::fromUtf8(d.pickMnemonic);
    PickTable = QString::fromUtf8(d.pickTable);
    TranslatePickerColumns();
    {
        // The picker lives only inside this block, so it is destroyed before PickResult is read.
        Tfmunitcx picker(this);
        Modal::exec(picker);
    }
    QString result = PickResult;
    // For a cutAtSlash row the result is trimmed and cut before its first slash: " A12 / x "
    // becomes "A12". Without a slash, only the trimming applies.
    if (m_rows[row].cutAtSlash) {
        result = result.trimmed();
        const int slash = int(result.indexOf('/'));
        if (slash >= 0)
            result = result.left(slash).trimmed();
    }
    setRowText(row, result);
    // PickResult is cleared after use, so it holds nothing from this pick when the next one
    // starts.
    PickResult.clear();
}
