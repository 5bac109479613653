#pragma once
#include <QObject>
#include <QString>
#include <QStringList>

class QComboBox;
class QWidget;

// The plate keypad: the panel p_sscx under 车号 with the province abbreviations and the ten
// signs (spt_1 .. spt_41, each replacing the plate), the letters, digits and "-" (spt_42 ..
// spt_78, each appended) and "OK" (SpeedButton1). Its keys take no focus, so the plate field
// keeps it while the keypad is used.
class PlateKeypad : public QObject {
    Q_OBJECT
public:
    PlateKeypad(QWidget& panel, QComboBox& plate);

    // The captions of spt_1 .. spt_78 in order.
    static const QStringList& captions();
    // Keys up to this number replace the plate; the others append to it.
    static constexpr int kReplacingKeys = 41;

    // bt_ch: shows the keypad just below the plate field with 车号 emptied, or hides it.
    void toggle();
    // OK: hides the keypad and gives 车号 the focus when it is visible.
    void ok();

private:
    void press(int key);

    QWidget& m_panel;
    QComboBox& m_plate;
};
