#pragma once
#include <QDialog>

class CaptionedTableModel;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

// The lookup picker: the rows of PickTable under their captions; the operator jumps to a row by
// code, name or mnemonic, chooses it (PickResult, PickAmount), or adds, changes and deletes
// rows in place. The caller sets the Pick… values, translates the column names and reads the
// result after the picker closed.
class Tfmunitcx : public QDialog {
    Q_OBJECT
public:
    explicit Tfmunitcx(QWidget* parent = nullptr);

    QTableView* suiDBGrid1;
    QLineEdit* suiEdit1; // code
    QLineEdit* suiEdit4; // name
    QLineEdit* suiEdit2; // mnemonic
    QPushButton* suiButton1; // 确定
    QPushButton* suiButton2; // 关闭
    QPushButton* suiButton3; // 查找 (hidden)
    QPushButton* suiButton4; // 清除
    QPushButton* suiButton5; // 插入
    QPushButton* suiButton6; // 保存
    QPushButton* suiButton7; // 删除
    CaptionedTableModel* model() const { return m_model; }

    void search(QLineEdit* edit);
    void choose();
    void insertRow();
    void saveRow();
    void deleteRow();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void open();
    int currentRow() const;
    void setRowSelection(bool editing);

    CaptionedTableModel* m_model;
    QLabel* m_codeLabel;
    QLabel* m_nameLabel;
    QLabel* m_mnemonicLabel;
};
