#pragma once
#include "platform/report/reporttemplate.h"

#include <QString>
#include <QVariantMap>

class Dataset;
class QWidget;

// Shows a statistics report: the template file over the rows of an open dataset, in the
// preview. A template that cannot be loaded asks whether to start a new empty layout with that
// file name; an empty result is said in a message instead of an empty preview.
class StatisticsReportView {
public:
    // True when the preview was shown; false when the operator declined the new layout or the
    // result was empty (the calling dialog then stays open).
    // `variables` are the report's variables (the period of a period report).
    static bool show(const QString& templateFile, Dataset& rows, QWidget* parent, const QVariantMap& variables = {});
    // The template, or a new empty layout with that file name after the operator's OK. False on
    // Cancel.
    static bool loadOrCreate(const QString& templateFile, Report::Template* out);
    static QString emptyResultText();
    static QString missingTemplateText();
};
