#pragma once
#include "platform/report/reporttemplate.h"

#include <QList>

// The band report of the list print forms: a title in the page header, a caption row ruled
// below, one detail line per list row (running number, then the fields), a summary with
// "合计数" and the sum label, and a page footer with the print time and the page number.
namespace ListPrintLayout {
struct Column {
    QString caption;
    QString field;   // empty: the running row number
    int width;       // units
};
// `sumText` is the text of the sum label `qlblSum`.
Report::Template build(const QList<Column>& columns, int pageWidth, int pageHeight, const QString& sumText);
// The title label `qlblTitle` of a layout made by build().
Report::Object* title(Report::Template& t);
Report::Object* sumLabel(Report::Template& t);
}
