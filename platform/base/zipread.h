#pragma once
#include <QByteArray>
#include <QMap>
#include <QString>

// Reading a zip archive (an .xlsx file is one): every member by name, inflated and checked
// against its stored checksum. Empty with `error` set when the archive is cut short or a member
// is damaged.
namespace ZipRead {
QMap<QString, QByteArray> members(const QByteArray& zip, QString* error);
// A finished .xlsx workbook read back: every member whole, every XML part ending where it
// should and, unless `sheetRows` is -1, that many rows in the first sheet. Empty when sound,
// else what is wrong. (The spreadsheet library does not report every failed write of its
// scratch files, so a full disk can give a short workbook that it calls written.)
QString checkWorkbook(const QByteArray& zip, int sheetRows = -1);
}
