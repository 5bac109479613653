#pragma once
#include "platform/report/reportcursor.h"
#include "platform/report/reportpage.h"
#include "platform/report/reporttemplate.h"

#include <QVariantMap>
#include <functional>

// The report engine's entry points for the programs:
//   Report::Template t;
//   if (!ReportEngine::loadTemplate(path, &t, &error)) ...       // or Template::emptyLayout(path)
//   Report::DatasetCursor rows(*DM->adqreport);
//   Report::PreparedReport r = ReportEngine::prepare(t, rows, {{"dwmc", customer}});
//   ReportEngine::writePdf(r, file, &error);  ReportEngine::exportXlsx(r, file, &error);
// Screen preview, printing and the designer are in platform/report/forms (PreviewWindow,
// ReportPrinter, Designer).
class ReportEngine {
public:
    // False with a message when the file is missing or damaged (`out` is left unchanged).
    static bool loadTemplate(const QString& path, Report::Template* out, QString* error);
    // Saves to `path` (the template's own file name when empty).
    static bool saveTemplate(const Report::Template& t, const QString& path, QString* error);
    // Receives the report's error-log entries (the routine and the message); the program installs
    // one that writes its error log. Without it they go to the debug output.
    using LogHook = std::function<void(const QString& routine, const QString& message)>;
    static void setLogHook(LogHook hook);
    // Builds the pages from the cursor's rows (it starts at the first row; the cursor is left at
    // its end) and the variables the caller sets (names ignore case). Each object that prints as
    // a marked box is named once in the result's `problems` and in the error log.
    static Report::PreparedReport prepare(const Report::Template& t, Report::Cursor& cursor,
                                          const QVariantMap& variables = {});
    // A PDF file with the fonts embedded; the whole file or nothing.
    static bool writePdf(const Report::PreparedReport& report, const QString& path, QString* error);
    static bool exportXlsx(const Report::PreparedReport& report, const QString& path, QString* error);
};
