#pragma once
#include <QDialog>

class QComboBox;
class QPushButton;

// The find dialog of the list screens: reopens the shared browse dataset with the rows of the
// current list whose chosen column matches a text. The caller's list context is read, never
// changed.
class Tunit_find : public QDialog {
    Q_OBJECT
public:
    explicit Tunit_find(QWidget* parent = nullptr);

    QComboBox* sc_col;  // captions
    QComboBox* sc_colm; // real column names (hidden)
    QComboBox* sc_text;
    QComboBox* sc_con;
    QPushButton* suiButton1; // 查找
    QPushButton* suiButton2; // 关闭

    void find();
};
