#pragma once
#include <QString>
#include <QVector>

// Reads the first sheet of an .xlsx file back as rows of cell texts (tests only): enough of the
// zip container and the sheet XML to check what an export wrote. Empty with `error` set when the
// file cannot be read.
QVector<QStringList> ReadXlsxSheet(const QString& file, QString* error = nullptr);
