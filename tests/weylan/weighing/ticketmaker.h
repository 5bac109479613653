#pragma once
#include "weylan/weighing/ticketsave.h"

#include <QColor>
#include <QList>
#include <QString>

class DbConnection;

// Real tickets for the print and delete tests, made through the ticket save.
namespace TicketMaker {
// The colours of the four photographs written into 图片1..图片4 (one colour per picture).
const QList<QColor>& photoColours();
// A JPEG picture of one colour.
QByteArray jpeg(const QColor& colour);

// The save request of a weighing of `plate` (phase "1").
TicketSave::Request request(const QString& plate, const QString& gross, const QString& tare);
// Weighs `plate` once (gross only): an open ticket. The outcome of the save.
TicketSave::Outcome firstWeighing(DbConnection& main, const QString& plate, const QString& gross);
// Weighs `plate` a second time with `tare`, finishing its open ticket.
TicketSave::Outcome secondWeighing(DbConnection& main, const QString& plate, const QString& gross, const QString& tare);
// Writes the four photographs into the ticket's 图片1..图片4. False when the row is missing.
bool addPhotos(DbConnection& main, const QString& ticketNo);

// The text of a PDF file as pdftotext gives it ("" when it cannot be read).
QString pdfText(const QString& pdf);
}
