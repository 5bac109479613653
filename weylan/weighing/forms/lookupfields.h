#pragma once
#include <QHash>
#include <QObject>
#include <QString>

#include "platform/db/dataset.h"
#include "weylan/weighing/fieldlookups.h"

class QComboBox;
class QWidget;
class Tfmweight_check_bf;

// The weighing screen's look-ups on its ticket fields: the drop-down lists, the "---" picker
// buttons, Enter by code or mnemonic and the jump to the next field. It binds the controls the
// screen built, by their names, once; the statements run on its own query on the main connection.
class LookupFields : public QObject {
    Q_OBJECT
public:
    explicit LookupFields(Tfmweight_check_bf& screen);

    // Fills every drop-down list; a list whose statement fails stays empty, the others are
    // filled. What a field shows stays.
    void fillLists();
    // Replaces the items of `box` by the `column` values of the rows of `sql` (logged and left
    // empty when the statement fails); the text the box shows stays.
    static void fillList(QComboBox* box, const QString& sql, const QString& column, bool trimmed);

    // The picker of a "---" button: the picked value into its field, then the jump. A closed
    // picker leaves the field as it was.
    void pick(const FieldLookups::PickerButton& b);
    // Enter in a look-up field; true when it acted.
    bool enterInLookup(const FieldLookups::EnterLookup& f);
    // The field that follows `column` (its jump name in the field dictionary) takes the focus
    // when it is visible; nothing happens without a single jump name.
    void FocusNextField(const QString& column);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* control(const QString& name) const;

    Tfmweight_check_bf& m_screen;
    Dataset m_query;
    QHash<QString, QWidget*> m_controls;  // by name, bound once
};
