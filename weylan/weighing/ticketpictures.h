#pragma once
#include <QByteArray>
#include <QString>
#include <array>

class DbConnection;

// The eight pictures of a ticket (图片1 to 图片8: four cameras at the first weighing, four at the
// second), as stored: JPEG bytes, empty where a camera took none. Database errors pass up as
// DbError.
namespace TicketPictures {
using Pictures = std::array<QByteArray, 8>;
// By the ticket's 流水号.
Pictures ofKey(DbConnection& c, qlonglong key, const QString& table = QStringLiteral("DICT_CZJL_first"));
// By its 磅单号 (the newest row of that number).
Pictures ofTicket(DbConnection& c, const QString& ticketNo, const QString& table = QStringLiteral("DICT_CZJL_first"));
}
