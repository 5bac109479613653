/*
 * Base dialog of the statistics screens. It builds the tool row (fixed buttons plus the screen's
 * own), the date window, an optional picker range, and a grid over the shared DM->qryOpenDs. Every
 * list goes through openList, which stores the table, order and filter in the shared Cur* state,
 * reopens the dataset, reloads the model and calls the listChanged hook. Subclasses supply refresh
 * and print. computeAndShow refreshes after a computation even when it throws. 查找 gets SQL from
 * the provider set by SetStatsQueryProvider and opens it on the same dataset.
 */
#include "weylan/packaging/stats/forms/statsframe.h"

#include "platform/base/apppaths.h"
#include "platform/base/clock.h"
#include "platform/base/msg.h"
#include "platform/db/datasetmodel.h"
#include "platform/report/forms/previewwindow.h"
#include "platform/report/reportengine.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/entertotab.h"
#include "platform/ui/toolrow.h"
#include "weylan/core/mdpublic.h"
#include "weylan/core/unitdm.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Empty until SetStatsQueryProvider. Screens read it when built, so a provider set later does not
// enable 查找 on a screen already open.
StatsQueryProvider& provider()
{
    static StatsQueryProvider p;
    return p;
}

template <class W>
W* named(QWidget* parent, const char* name)
{
    auto* w = new W(parent);
    w->setObjectName(QString::fromUtf8(name));
    return w;
}

// Starts at today, in the same yyyy-MM-dd form that request() sends.
QDateEdit* datePicker(QWidget* parent, const char* name)
{
    auto* d = named<QDateEdit>(parent, name);
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    d->setDate(Clock::today());
    return d;
}
}

void SetStatsQueryProvider(StatsQueryProvider p)
{
    provider() = std::move(p);
}

TStatsFrame::TStatsFrame(const Description& d, QWidget* parent)
    : QDialog(parent), m_model(new DatasetModel(&DM->qryOpenDs, this)), m_focusPicker(d.pickerRange)
{
    setObjectName(QString::fromUtf8(d.formName));
    setWindowTitle(QString::fromUtf8(d.caption));
    resize(960, 600);
    auto* lay = new QVBoxLayout(this);
    QList<Ui::Tool> tools;
    // Each tool uses its caption as both text and name; button() looks it up by that name.
    for (const char* caption : {"退出", "打印", "刷新", "首项", "前项", "后项", "末项", "查找", "刷选"})
        tools.append(Ui::Tool{caption, caption});
    for (const char* caption : d.buttons)
        tools.append(Ui::Tool{caption, caption});
    auto* bar = Ui::toolRow(this, tools);
    lay->addLayout(bar);

    auto* choice = new QHBoxLayout;
    auto* dates = named<QGroupBox>(this, "验货日期");
    dates->setTitle(QStringLiteral("验货日期"));
    auto* dl = new QHBoxLayout(dates);
    startDate = datePicker(dates, "起始时间");
    endDate = datePicker(dates, "截止时间");
    dl->addWidget(new QLabel(QStringLiteral("起始时间"), dates));
    dl->addWidget(startDate);
    dl->addWidget(new QLabel(QStringLiteral("截止时间"), dates));
    dl->addWidget(endDate);
    choice->addWidget(dates);
    auto* pickers = named<QGroupBox>(this, "拣货人员");
    pickers->setTitle(QStringLiteral("拣货人员"));
    auto* pl = new QHBoxLayout(pickers);
    firstPicker = named<QLineEdit>(pickers, "起始工号");
    lastPicker = named<QLineEdit>(pickers, "截止工号");
    pl->addWidget(new QLabel(QStringLiteral("起始工号"), pickers));
    pl->addWidget(firstPicker);
    pl->addWidget(new QLabel(QStringLiteral("截止工号"), pickers));
    pl->addWidget(lastPicker);
    pickers->setVisible(d.pickerRange);
    choice->addWidget(pickers);
    choice->addStretch(1);
    lay->addLayout(choice);

    auto* body = new QHBoxLayout;
    DBGrid1 = named<DataGrid>(this, "DBGrid1");
    DBGrid1->setModel(m_model);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    body->addWidget(DBGrid1, 1);
    sideLabel = named<QLabel>(this, "lblCount");
    body->addWidget(sideLabel);
    lay->addLayout(body, 1);

    button(QStringLiteral("刷选"))->setVisible(false);
    onButton(QStringLiteral("退出"), [this] { close(); });
    onButton(QStringLiteral("打印"), [this] { print(); });
    onButton(QStringLiteral("刷新"), [this] { refresh(); });
    onButton(QStringLiteral("首项"), [this] { moveTo(0); });
    onButton(QStringLiteral("前项"), [this] { moveTo(1); });
    onButton(QStringLiteral("后项"), [this] { moveTo(2); });
    onButton(QStringLiteral("末项"), [this] { moveTo(3); });
    onButton(QStringLiteral("查找"), [this] { find(); });
    // Enabled only when a provider exists at construction.
    button(QStringLiteral("查找"))->setEnabled(bool(provider()));
    InstallEnterToTab(this);

    CurWhere.clear();
    // Without periodAtStart, "where 1=2" opens the list with no rows.
    openList(d.table, d.orderField, d.periodAtStart ? periodWhere() : QStringLiteral("where 1=2"));
}

PackStats::Request TStatsFrame::request() const
{
    // Dates as yyyy-MM-dd texts, picker numbers trimmed.
    return {startDate->date().toString(QStringLiteral("yyyy-MM-dd")), endDate->date().toString(QStringLiteral("yyyy-MM-dd")),
            firstPicker->text().trimmed(), lastPicker->text().trimmed()};
}

QToolButton* TStatsFrame::button(const QString& caption) const
{
    return findChild<QToolButton*>(caption);
}

void TStatsFrame::onButton(const QString& caption, std::function<void()> f)
{
    // An unknown caption connects nothing. The handler runs inside Msg::guard.
    if (QToolButton* b = button(caption))
        connect(b, &QToolButton::clicked, this, [f] { Msg::guard(f); });
}

QString TStatsFrame::periodWhere() const
{
    const PackStats::Request r = request();
    // the dates come from the pickers: always "yyyy-MM-dd"
    return QStringLiteral("where 验货日期>='") + r.from + QStringLiteral("' and 验货日期<='") + r.to + QLatin1Char('\'');
}

void TStatsFrame::openList(const QString& table, const QString& orderField, const QString& where)
{
    // the result tables belong to this station's connection (made again after a reconnection)
    PackStats::EnsureResultTables(DM->mainConnect);
    // The Cur* state is set before the open, which reads it.
    CurTable = table;
    CurOrderField = orderField;
    CurOrderSuffix.clear();
    CurWhere = where;
    LoadFieldCaptions(table);
    OpenCaptionedTableWhere(DM->qryOpenDs);
    m_model->reload();
    listChanged();
}

int TStatsFrame::listRows() const
{
    // 0 when the dataset is not open.
    return DM->qryOpenDs.active() ? DM->qryOpenDs.recordCount() : 0;
}

void TStatsFrame::computeAndShow(const std::function<void(DbConnection&, const PackStats::Request&)>& compute)
{
    try {
        compute(DM->mainConnect, request());
    } catch (...) {
        // the list shows what is left: nothing, never an earlier period's result
        try {
            refresh();
        } catch (...) {
        }
        throw;
    }
    refresh();
}

void TStatsFrame::printWithTemplate(const QString& relativeFile, const QVariantMap& variables)
{
    const QString file = AppPaths::file(relativeFile);
    Report::Template t;
    QString error;
    // If the template cannot be loaded, Cancel skips the preview and OK previews an empty layout
    // for that file.
    if (!ReportEngine::loadTemplate(file, &t, &error)) {
        if (Msg::box(QStringLiteral("信息提示"), QStringLiteral("打印文件未找到或已被损坏 ！\r是否重新创建?"),
                     Msg::Ok | Msg::Cancel, Msg::Icon::Question)
            != Msg::Ok)
            return;
        t = Report::Template::emptyLayout(file);
    }
    PreviewWindow::preview(t, DM->qryOpenDs, variables, this);
}

void TStatsFrame::printWithForm(const Report::Template& form)
{
    // the print forms also export the rows as text and CSV
    PreviewWindow::preview(form, DM->qryOpenDs, {}, this, PreviewWindow::RowExports::TextAndCsv);
}

void TStatsFrame::find()
{
    // Does nothing when there is no provider or it returns no SQL.
    const std::optional<QString> sql = provider() ? provider()(this) : std::nullopt;
    if (!sql)
        return;
    // The query is recorded only when it opens, but the model and listChanged are refreshed either
    // way.
    if (QueryOpened(DM->qryOpenDs, *sql)) {
        LastQuerySql = *sql;
        QueryActive = QStringLiteral("1");
    }
    m_model->reload();
    listChanged();
}

void TStatsFrame::moveTo(int how)
{
    const int rows = m_model->rowCount();
    if (rows == 0)
        return;
    const int cur = DBGrid1->currentIndex().isValid() ? DBGrid1->currentIndex().row() : 0;
    // how: 0 first, 1 previous, 2 next, 3 last, clamped to the rows. For example, with 10 rows and
    // row 9 current, next stays at 9; with no current row, moves start from 0.
    const int to = how == 0 ? 0 : how == 1 ? qMax(0, cur - 1) : how == 2 ? qMin(rows - 1, cur + 1) : rows - 1;
    DBGrid1->selectRow(to);
}

void TStatsFrame::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    // Recentres on each resize, over the parent's window or else the available screen area.
    const QRect area = parentWidget() ? parentWidget()->window()->geometry()
                                      : (screen() ? screen()->availableGeometry() : QRect());
    if (area.isValid())
        move(area.center() - rect().center());
}

void TStatsFrame::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Focuses the start number only on screens that show the picker range.
    if (m_focusPicker)
        firstPicker->setFocus();
}
