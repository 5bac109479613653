#pragma once
#include <QString>
#include <QVariantMap>

class DbConnection;
class TestDatabase;

// Puts a ticket into a ticket table with bound values (column -> value); its 流水号 back,
// 0 when the insert failed (`error` says why).
qlonglong InsertTicket(DbConnection& c, const QString& table, const QVariantMap& values, QString* error = nullptr);
// A finished or open ticket of plate `plate` weighed at `time` ("yyyy-MM-dd HH:mm:ss").
QVariantMap Ticket(const QString& number, const QString& plate, const QString& time, double gross, double tare);
// Makes the database refuse to delete ticket `number` from `table` (a trigger, on either
// backend): a write that fails after the statements before it succeeded.
bool RefuseDeletingTicket(TestDatabase& db, const QString& table, const QString& number);
