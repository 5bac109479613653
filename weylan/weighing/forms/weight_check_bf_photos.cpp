// The weighing screen's photos: the import of the companion's snapshots, the pictures of a
// ticket, the photo panels and starting the companion.
#include "weylan/weighing/forms/weight_check_bf.h"

#include "platform/base/apppaths.h"
#include "platform/base/clock.h"
#include "platform/base/msg.h"
#include "platform/db/datasetmodel.h"
#include "weylan/core/unitdm.h"
#include "weylan/weighing/forms/photopanel.h"
#include "weylan/weighing/forms/ticketlistpanel.h"

#include <QPushButton>
#include <QTableView>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>

void Tfmweight_check_bf::wirePhotoCommands()
{
    onClick("ToolButton20", [this] { ToolButton20Click(); });
    onClick("ToolButton22", [this] { ToolButton22Click(); });
    connect(m_photos->pageButton(1), &QAbstractButton::clicked, this, [this] { showPhotoPage(1); });
    connect(m_photos->pageButton(2), &QAbstractButton::clicked, this, [this] { showPhotoPage(2); });
    connect(m_list->grid(), &QAbstractItemView::clicked, this,
            [this](const QModelIndex& i) { Msg::guard([&] { gridCellClicked(i.row()); }); });
    connect(m_timer3, &QTimer::timeout, this, [this] { Msg::guard([this] { ImportPhotos(); }); });
}

void Tfmweight_check_bf::ImportPhotos()
{
    if (!DM || !DM->mainConnect.connected())
        return;
    m_photos->importSnapshots(DM->mainConnect, Clock::now(), m_announceBar);
}

void Tfmweight_check_bf::gridCellClicked(int row)
{
    if (row < 0 || row >= m_list->model()->rowCount())
        return;
    m_state.LastTicketNo = m_list->value(row, QStringLiteral("磅单号"));
    m_photos->showTicket(DM->mainConnect, m_list->value(row, QStringLiteral("流水号")), m_state.LastTicketNo);
}

void Tfmweight_check_bf::ToolButton20Click()
{
    // The companion opens its own window; the weight displays stay where the layout put them
    // (moved onto the ticket panel they would cover the ticket's fields).
    const QString program = AppPaths::file(QStringLiteral("Vistrel"));
    if (!QFileInfo(program).isExecutable()) {
        Msg::box(QStringLiteral("提示"), QStringLiteral("找不到视频程序：") + program, Msg::Ok, Msg::Icon::Warning);
        return;
    }
    if (!QProcess::startDetached(program, {}, AppPaths::programDir()))
        Msg::box(QStringLiteral("提示"), QStringLiteral("视频程序无法启动：") + program, Msg::Ok, Msg::Icon::Warning);
}

void Tfmweight_check_bf::ToolButton22Click()
{
    m_photos->toggle();
}

void Tfmweight_check_bf::showPhotoPage(int page)
{
    m_photos->showPage(page);
}
