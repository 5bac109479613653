#pragma once
#include <QDialog>

class QCheckBox;
class QLineEdit;
class QSpinBox;

// The page setup (页面设置): which field groups the weighing screen shows, their font size and
// the names of the six spare ticket fields. It writes the layout stores and the field captions;
// the weighing screen shows the changes when it is opened next.
class Tfmpage_setup : public QDialog {
    Q_OBJECT
public:
    explicit Tfmpage_setup(QWidget* parent = nullptr);
    // 确认: saves, and says whether everything was saved. The form stays open.
    void SaveClick();

private:
    void FormCreate();
    QList<QCheckBox*> m_show, m_key;
    QCheckBox* m_goods = nullptr;     // chk_wz: its caption is the goods field's
    QCheckBox* m_customer = nullptr;  // chk_kh: its caption is the customer field's
    QSpinBox* m_size = nullptr;
    QList<QLineEdit*> m_names;
};
