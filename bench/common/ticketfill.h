#pragma once
#include <QString>

class DbConnection;

// Puts `n` finished tickets T0..T(n-1) into `table`, spread evenly over 2024 (a million: one
// every 31 seconds, about 2,740 a day and 83,000 a month), made by the database itself; on a
// server in slices, each ending within the connection's answer time, then analysed.
void FillTickets(DbConnection& c, const QString& table, int n);
