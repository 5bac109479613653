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
    // Prints into a new PDF file in `folder` (made when missing), named after the report's title
    // and a running number ("1001-1.pdf", "1001-2.pdf" ...): a file printed earlier is never
    // overwritten. Returns the file, or "" with `error` set. A station without a printer (the
    // demo station) prints this way when the environment variable WEYLAN_PRINT_TO names the
    // folder.
    static QString printToPdfFolder(const Report::PreparedReport& report, const QString& folder, QString* error = nullptr);
};
