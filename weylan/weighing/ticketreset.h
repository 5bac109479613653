#pragma once
#include <QString>
#include <QStringList>

// What the reset for a new ticket clears, by the keep option ("1" keep the ticket information,
// "2" clear it too; any other value clears nothing). Names are the screen's field names.
namespace TicketReset {
// Fields emptied.
QStringList clearedFields(const QString& keepOption);
// Fields set to "0" (goods weight and piece weight) after the clearing.
QStringList zeroedFields(const QString& keepOption);
}
