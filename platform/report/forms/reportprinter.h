#pragma once
#include "platform/report/reportpage.h"

class QPrinter;
class QWidget;

// Sends prepared reports to a printer.
class ReportPrinter {
public:
    // Prints on the default printer, first showing the print dialog when `showDialog`
    // (printer, copies, page range). False when the dialog was cancelled or printing failed
    // (then `error` says why; it stays empty for a cancel). A report without pages prints
    // nothing and returns false.
    static bool printReport(const Report::PreparedReport& report, bool showDialog,
                            QWidget* parent = nullptr, QString* error = nullptr);
    // Paints the pages (the printer's page range when it has one) on a chosen printer, on
    // paper of the report's page size.
    static bool printTo(const Report::PreparedReport& report, QPrinter& printer, QString* error = nullptr);
};
