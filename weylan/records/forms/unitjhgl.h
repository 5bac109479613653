#pragma once
#include <QMap>

#include "weylan/records/forms/listscreen.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// The plan screen: the plans in the grid, one plan in the panel; 添加 proposes the next plan
// number, 保存 stores the plan under the number the sequence gives at that moment.
class Tfmunitjhgl : public TListScreen {
    Q_OBJECT
public:
    explicit Tfmunitjhgl(QWidget* parent = nullptr);

    QLineEdit* suiEdit3; // 流水号 of the plan in the panel; empty for a new plan
    QComboBox* suiEdit4; // 是否完成
    // The input of a plan column (卡号 … 备注; 是否完成 is the combo box's line edit).
    QLineEdit* edit(const QString& column) const;
    QPushButton* pickButton(const QString& column) const;
    QString proposed() const { return m_proposed; }

    void add();
    bool save(); // true when the plan was stored
    void remove();
    void clickRow(int row);
    void pick(const QString& column);
    void findPlans();

protected:
    void rowClicked(int row) override { clickRow(row); }
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    bool allowed(const QString& right) const;
    QMap<QString, QString> typed() const;
    void fill(const QMap<QString, QString>& row);

    QMap<QString, QLineEdit*> m_edits;
    QMap<QString, QPushButton*> m_picks;
    QString m_proposed;
};

void OpenPlanScreen(QWidget* parent = nullptr);
