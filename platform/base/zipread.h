#pragma once
#include <QByteArray>
#include <QMap>
#include <QString>

// Reading a zip archive (an .xlsx file is one): every member by name, inflated and checked
// against its stored checksum. Empty with `error` set when the archive is cut short or a member
// is damaged.
namespace ZipRead {
QMap<QString, QByteArray> members(const QByteArray& zip, QString* error);
}
