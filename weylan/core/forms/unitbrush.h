#pragma once
#include <QDialog>

class QLabel;
class QPushButton;
class QTableWidget;

// The column chooser of the list screens: shows and hides the columns of the current table and
// changes their order in the field dictionary; 确定 reloads the caller's column set.
class Tfmbrush : public QDialog {
    Q_OBJECT
public:
    explicit Tfmbrush(QWidget* parent = nullptr);

    QTableWidget* grid;
    QLabel* panelCount;
    QPushButton* btnUp;    // 上移
    QPushButton* btnDown;  // 下移
    QPushButton* btnOk;    // 确定
    QPushButton* btnCancel; // 取消

    void reload(const QString& currentColumn = QString());
    void toggleCurrent();
    void move(bool up);
    void confirm();

private:
    QString currentColumn() const;
};
