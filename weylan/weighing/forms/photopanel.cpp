/*
 * Binds the photo controls of the weighing form and fills the eight image labels from a ticket's
 * pictures, looked up by key, by ticket number, or by the snapshot import. The two pages and their
 * page buttons are switched by toggle and showPage. importSnapshots makes one PhotoImport on its
 * first call and reuses it on every later call. When the import reports a problem, that text is
 * kept in a status-bar label made only once.
 */
#include "weylan/weighing/forms/photopanel.h"

#include "weylan/weighing/forms/boundcontrol.h"
#include "weylan/weighing/photoimport.h"

#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QStatusBar>

PhotoPanel::PhotoPanel(QWidget& form)
{
    m_pages = {boundControl<QWidget>(form, "suiPanel5"), boundControl<QWidget>(form, "suiPanel6")};
    // Index i from 0 to 7 gives the names Image6 to Image13, so m_images[i] matches picture p[i]
    // in show.
    for (size_t i = 0; i < m_images.size(); ++i)
        m_images[i] = boundControl<QLabel>(form, QStringLiteral("Image%1").arg(6 + i));
    m_pageButtons = {boundControl<QPushButton>(form, "Button111"), boundControl<QPushButton>(form, "Button112")};
}

PhotoPanel::~PhotoPanel() = default;

void PhotoPanel::show(const TicketPictures::Pictures& p)
{
    for (size_t i = 0; i < m_images.size(); ++i) {
        QLabel* image = m_images[i];
        const QByteArray& bytes = p[i];
        if (bytes.isEmpty()) {
            image->clear();
            continue;
        }
        QImage picture;
        // JPEG is tried first and then any format Qt can detect; if both fail, the label keeps its
        // old picture.
        if (picture.loadFromData(bytes, "JPEG") || picture.loadFromData(bytes))
            image->setPixmap(QPixmap::fromImage(picture));
    }
}

void PhotoPanel::toggle()
{
    // The second page is hidden on every toggle, so only the first page and the page buttons flip
    // between shown and hidden.
    m_pages[1]->hide();
    const bool showing = m_pages[0]->isVisible();
    m_pages[0]->setVisible(!showing);
    for (QPushButton* b : m_pageButtons)
        b->setVisible(!showing);
    // When the first page is shown again, every image label is shown as well, including any hidden
    // on their own.
    if (!showing)
        for (QLabel* image : m_images)
            image->show();
}

void PhotoPanel::showPage(int page)
{
    // Any page other than 1 or 2 hides both pages.
    m_pages[0]->setVisible(page == 1);
    m_pages[1]->setVisible(page == 2);
}

void PhotoPanel::hidePageButtons()
{
    for (QPushButton* b : m_pageButtons)
        b->hide();
}

void PhotoPanel::showTicket(DbConnection& c, const QString& key, const QString& ticketNo)
{
    bool ok = false;
    // Surrounding spaces are dropped before parsing, so " 42 " looks up key 42, while "A1" fails
    // and falls back to the ticket number.
    const qlonglong k = key.trimmed().toLongLong(&ok);
    if (ok)
        show(TicketPictures::ofKey(c, k));
    else if (!ticketNo.isEmpty())
        show(TicketPictures::ofTicket(c, ticketNo));
}

void PhotoPanel::importSnapshots(DbConnection& c, const QDateTime& now, QStatusBar* statusBar)
{
    // The importer is made on the first call, with that call's connection, and kept for the
    // panel's lifetime.
    if (!m_import)
        m_import = std::make_unique<PhotoImport>(c);
    const PhotoImport::Tick t = m_import->tick(now.toUTC());
    if (!t.imported.isEmpty()) {
        // the operator sees the pictures of the ticket just photographed
        if (const std::optional<PhotoImport::SnapshotName> last = PhotoImport::parse(t.imported.constLast()))
            show(TicketPictures::ofTicket(c, last->ticketNo, t.lastTable));
    }
    // photos stop reaching their tickets until the folder can be written
    const QString problem = m_import->problem();
    if (!m_status && !problem.isEmpty() && statusBar) {
        m_status = new QLabel(statusBar);
        m_status->setObjectName(QStringLiteral("lb_photostatus"));
        m_status->setWordWrap(true);
        statusBar->addPermanentWidget(m_status, 1);
    }
    // Updated only when the text differs; once the problem clears, the label is emptied but stays
    // in the bar.
    if (m_status && m_status->text() != problem)
        m_status->setText(problem);
}
