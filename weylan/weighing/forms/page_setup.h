#pragma once
#include <QDialog>

#include "weylan/weighing/layout/pagesetup.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QSpinBox;

// The page setup (页面设置): which field groups the weighing screen shows, their font size and
// the names of the six spare ticket fields. It writes the layout stores and the field captions;
// the weighing screen shows the changes when it is opened next.
class Tfmpage_setup : public QDialog {
    Q_OBJECT
public:
    explicit Tfmpage_setup(QWidget* parent = nullptr);
    // 确认: saves what was changed since the page opened (or was last saved), and says whether
    // everything was saved; a blank or taken spare name is refused and nothing is saved. The
    // form stays open.
    void SaveClick();

private:
    void FormCreate();
    Layout::PageSetupChoice choice() const;
    Layout::PageSetupChoice m_before; // what the page showed when it opened or was last saved
    QList<QCheckBox*> m_show, m_key;
    QCheckBox* m_goods = nullptr;     // chk_wz: its caption is the goods field's
    QCheckBox* m_customer = nullptr;  // chk_kh: its caption is the customer field's
    QSpinBox* m_size = nullptr;
    QLabel* m_sizeNote = nullptr;     // lb_ztnote: the sizes in use when the field cannot show them
    QList<QLineEdit*> m_names;
};
