#pragma once
#include "weylan/records/forms/masterdatascreen.h"

class QGroupBox;
class QPushButton;
class QTableWidget;

// The goods screen: the master-data screen of Dict_HWName with the 规格 grades of the goods
// in a panel of their own, opened by 规格---.
class Tfmunitywlx : public TMasterDataScreen {
    Q_OBJECT
public:
    explicit Tfmunitywlx(QWidget* parent = nullptr);

    QPushButton* Button1;     // 规格---
    QGroupBox* suiPanel5;     // 录入规格
    QLineEdit* suiEdit7;      // 规格
    QLineEdit* suiEdit8;      // 序号 of the clicked 规格 row (hidden)
    QPushButton* suiButton1;  // 添加
    QPushButton* suiButton2;  // 删除
    QPushButton* suiButton3;  // 保存
    QTableWidget* DBGrid1;    // 品名, 规格, 序号

    void toggleGrades();
    void clickGrade(int row);
    void addGrade();
    void deleteGrade();
    void saveGrade();

protected:
    void rowLoaded() override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void reloadGrades(const QString& goodsName);
};
