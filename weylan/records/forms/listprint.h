#pragma once
#include <QString>

class QWidget;

// The 打印 command of the list screens: prints the list the screen shows (the shared browse
// dataset DM->qryOpenDs) with its list print form: Tfmghdw_print for the supplier and
// freight-firm tables (Dict_DWName, Dict_WHName), Tfmssjc_print for every other table. The
// form gets its title, the report is prepared and shown in the modal preview (which prints
// and exports); the form lives only for this command. `summary` is the calling screen's
// summary text for the supplier form's sum label (empty: the number of rows).
void OpenListPrint(const QString& table, QWidget* parent, const QString& summary = QString());
