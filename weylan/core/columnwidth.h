#pragma once
#include <QString>

// The width in characters of a text column of the main database, for limiting the edit that
// writes it: what the database reports for the column, else `known` (the width the schema
// declares, for drivers that report none and for a station that is not connected).
int ColumnWidth(const QString& table, const QString& column, int known);
