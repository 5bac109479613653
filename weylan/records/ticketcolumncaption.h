#pragma once
#include <QString>

class Dataset;

// How the field dictionary shows a ticket column (rows of "DICT_CZJL" in dict_sz): its caption
// (the column name when it has none) and whether it is shown. A failed look-up shows nothing.
struct TicketColumnCaption {
    QString caption;
    bool shown = false;
};
TicketColumnCaption TicketColumnCaptionOf(Dataset& read, const QString& column);
