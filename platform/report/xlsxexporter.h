#pragma once
#include "platform/report/reportpage.h"

// Writes a prepared report to an .xlsx workbook (one sheet). The texts of every page are laid
// on one grid, page after page: the columns come from the left and right edges of the texts,
// the rows from their tops; a text wider than one column spans its columns as a merged cell.
// A text that is a plain number ("12.50", not "007") is written as a number with as many
// decimals as it shows. Ruled cells keep their borders; lines and pictures are not exported.
namespace Report::XlsxExporter {
// Writes the whole file or nothing; false with a message.
bool write(const PreparedReport& report, const QString& path, QString* error);
}
