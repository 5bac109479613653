#pragma once
#include <QDateTime>
#include <QString>
#include <array>
#include <memory>

#include "weylan/weighing/ticketpictures.h"

class DbConnection;
class PhotoImport;
class QLabel;
class QObject;
class QPushButton;
class QStatusBar;
class QWidget;

// The weighing screen's photo panels: the pictures of the first weighing (suiPanel5, Image6 to
// Image9) and of the second (suiPanel6, Image10 to Image13), the page buttons "<" and ">"
// (Button111, Button112), and the import of the video companion's snapshots into the tickets.
class PhotoPanel {
public:
    explicit PhotoPanel(QWidget& form);
    ~PhotoPanel();

    // The eight pictures of a ticket; an empty one clears its image, data that is no picture
    // leaves its image as it was.
    void show(const TicketPictures::Pictures& p);
    // 图像浏览: the first page shown or hidden with the page buttons.
    void toggle();
    // "<" 1, ">" 2.
    void showPage(int page);
    void hidePageButtons();
    QPushButton* pageButton(int page) const { return page == 1 ? m_pageButtons[0] : m_pageButtons[1]; }

    // The pictures of the ticket of a list row: by its key (流水号) when that is a number, else
    // by its number (磅单号); nothing when it has neither.
    void showTicket(DbConnection& c, const QString& key, const QString& ticketNo);

    // One pass of the snapshot import on `c` (the importer lives with the panel: it remembers a
    // file it waits on). Shows the pictures of the ticket last photographed. Why the import
    // waits stays on `statusBar` (lb_photostatus) as long as it waits: a box would hold the
    // import (and the screen's timer) until someone closed it.
    void importSnapshots(DbConnection& c, const QDateTime& now, QStatusBar* statusBar);

private:
    std::array<QWidget*, 2> m_pages{};          // suiPanel5, suiPanel6
    std::array<QLabel*, 8> m_images{};          // Image6 .. Image13
    std::array<QPushButton*, 2> m_pageButtons{}; // Button111, Button112
    std::unique_ptr<PhotoImport> m_import;
    QLabel* m_status = nullptr;  // lb_photostatus, made when the import first waits
};
