// The weighing screen's photos: the import of the companion's snapshots, the pictures of a
// ticket, the photo panels and starting the companion.
#include "weylan/weighing/forms/weight_check_bf.h"

#include "platform/base/apppaths.h"
#include "platform/base/msg.h"
#include "platform/db/datasetmodel.h"
#include "platform/db/dberror.h"
#include "weylan/core/unitdm.h"
#include "weylan/weighing/photoimport.h"

#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QProcess>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>
#include <QToolButton>

void Tfmweight_check_bf::ImportPhotos()
{
    if (!DM || !DM->mainConnect.connected())
        return;
    if (!m_photoImport)
        m_photoImport = std::make_unique<PhotoImport>(DM->mainConnect);
    const PhotoImport::Tick t = m_photoImport->tick();
    if (!t.imported.isEmpty()) {
        // the operator sees the pictures of the ticket just photographed
        const std::optional<PhotoImport::SnapshotName> last = PhotoImport::parse(t.imported.constLast());
        if (last)
            showPictures(TicketPictures::ofTicket(DM->mainConnect, last->ticketNo, t.lastTable));
    }
    // photos stop reaching their tickets until the folder can be written: said once
    if (!t.notice.isEmpty())
        Msg::box(QStringLiteral("提示"), t.notice, Msg::Ok, Msg::Icon::Warning);
}

void Tfmweight_check_bf::showPictures(const TicketPictures::Pictures& p)
{
    for (int i = 0; i < 8; ++i) {
        QLabel* image = m_ui.photos[size_t(i)];
        const QByteArray& bytes = p[size_t(i)];
        if (bytes.isEmpty()) {
            image->clear();
            continue;
        }
        QImage picture;
        if (picture.loadFromData(bytes, "JPEG") || picture.loadFromData(bytes))
            image->setPixmap(QPixmap::fromImage(picture));
        // data that is no picture leaves the image as it was
    }
}

void Tfmweight_check_bf::gridCellClicked(int row)
{
    if (row < 0 || row >= m_gridModel->rowCount())
        return;
    m_state.LastTicketNo = gridValue(row, QStringLiteral("磅单号"));
    bool ok = false;
    const qlonglong key = gridValue(row, QStringLiteral("流水号")).trimmed().toLongLong(&ok);
    if (ok)
        showPictures(TicketPictures::ofKey(DM->mainConnect, key));
    else if (!m_state.LastTicketNo.isEmpty())
        showPictures(TicketPictures::ofTicket(DM->mainConnect, m_state.LastTicketNo));
}

QString Tfmweight_check_bf::gridValue(int row, const QString& caption) const
{
    for (int c = 0; c < m_gridModel->columnCount(); ++c)
        if (m_gridModel->headerData(c, Qt::Horizontal).toString().compare(caption, Qt::CaseInsensitive) == 0)
            return m_gridModel->data(m_gridModel->index(row, c)).toString();
    return {};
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
    QWidget* first = m_ui.suiPanel5;
    QWidget* second = m_ui.suiPanel6;
    second->hide();
    const bool showing = first->isVisible();
    first->setVisible(!showing);
    m_ui.Button111->setVisible(!showing);
    m_ui.Button112->setVisible(!showing);
    if (!showing)
        for (QLabel* image : m_ui.photos)
            image->show();
}

void Tfmweight_check_bf::showPhotoPage(int page)
{
    m_ui.suiPanel5->setVisible(page == 1);
    m_ui.suiPanel6->setVisible(page == 2);
}
