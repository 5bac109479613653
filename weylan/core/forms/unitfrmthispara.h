#pragma once
#include <QDialog>

class QComboBox;
class QLineEdit;

// The station dialog: lists the free registered stations and shows which one this computer
// is. It has no control that saves; Save() holds the save operation.
class TFrmThisPara : public QDialog {
    Q_OBJECT
public:
    explicit TFrmThisPara(QWidget* parent = nullptr);

    QComboBox* cmbSoft;   // 系统名称：
    QComboBox* cmb1;      // hidden: "SoftNo,UnitNo,TypeNo,UnitName,TypeName" per station
    QComboBox* cmbComm;   // 端 口 号：
    QLineEdit* edtType;   // 系统类型： (disabled)
    QLineEdit* edtUnit;   // hidden

    // The station chosen in the list (empty when none).
    QString chosenSoftNo() const { return m_softNo; }
    QString chosenUnitNo() const { return m_unitNo; }
    QString chosenTypeNo() const { return m_typeNo; }

    void SoftChosen(int index);
    // Registers this computer as the chosen station; true when saved (the dialog closes).
    bool Save();

private:
    void fill();
    QString m_softNo, m_unitNo, m_typeNo;
};
