#pragma once
#include <QString>
#include <QVariant>

class QAbstractItemModel;

// Export of a whole grid (every row of its model, the headers as the first line) to a file.
namespace GridExport {
enum class Format { Xlsx = 1, Txt, Csv, Htm, Rtf };

// The filters of the export dialog, in the order of Format.
QString dialogFilter();
// The dialog filter of one format ("文本文件 (*.txt)").
QString filter(Format f);
// The format of a chosen filter (1-based index, or the filter text); Xlsx when unknown.
Format formatOfFilter(const QString& filter);
QString extension(Format f);
// The file name with "." and the extension appended when its last characters are not the
// extension already (compared without case).
QString withExtension(const QString& fileName, Format f);

// A value as a csv field. Numbers are written as they are; a text that a spreadsheet program
// would run as a formula (starting with =, +, -, @, a tab or a carriage return) or read as a
// number or a date (leading zeros, long digit strings, "1/2") is written as a formula holding
// only that text as a string constant (="0012"), so it opens as the same text and nothing in it
// runs (a text over 255 characters gets a leading apostrophe instead); an empty value stays
// empty.
QString csvCell(const QVariant& v);
// What the csv export does to such texts, in the operator's words.
QString csvNote();

// What write() answers when the operator stopped a long export (the earlier file is kept).
inline QString cancelledText() { return QStringLiteral("导出已取消，原来的文件没有改变。"); }
// From how many rows an export shows how far it is, with a cancel button.
inline constexpr int kProgressFrom = 5000;

// Writes the file; an empty text on success, else the reason (nothing half-written stays in
// place of an older file).
QString write(const QAbstractItemModel& model, const QString& fileName, Format f);
}
