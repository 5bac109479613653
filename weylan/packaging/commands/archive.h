#pragma once
#include <QList>
#include <QString>

class DbConnection;

// The packaging line's archive and clear commands. An archive copies every row of a working
// table into its history twin and deletes exactly the rows it copied, in one transaction: a
// failed copy deletes nothing, and a row another station adds meanwhile stays where it is.
// Deleting asks first, says how many rows it concerns, and reports how many went.
namespace PackArchive {

enum class Table {
    DeliveryNotes, // t_pd_packing_check_t
    Products,      // t_base_pd_t
    Boxes,         // t_box_fbzx_t
    BoxScans,      // t_boxsweep_t
};

struct Archive {
    Table table;
    QString command; // the main window's command
    QString source;
    QString history;
    QString what;    // the rows as the operator calls them
};
const QList<Archive>& archives();
const Archive& archive(Table t);

// Moves every row of the table into its history twin; the number of rows moved. Raises DbError
// when the database fails (nothing moved then).
int Move(DbConnection& c, Table t);

// What a delete concerns.
enum class Deletion {
    Marked, // the delivery-note lines whose 标志 is '1'
    All,    // every delivery-note line
};
// The number of delivery-note lines a deletion would remove.
int Count(DbConnection& c, Deletion d);
// Removes them in one transaction; the number removed. Raises DbError (nothing removed then).
int Delete(DbConnection& c, Deletion d);

// The commands with their boxes: the result (moved or removed), or -1 when declined or failed
// (the failure shown with the database's message).
int RunMove(DbConnection& c, Table t);
int RunDelete(DbConnection& c, Deletion d);
}
