#pragma once
#include "platform/report/reporttemplate.h"

#include <QList>

// The default ticket templates a station starts with, one per ticket type offered by the
// system parameters (option 0401): name (the file name without ".rmf") and layout.
namespace TicketLayouts {
struct Layout {
    QString name;
    Report::Template layout;
};
QList<Layout> all();
}
