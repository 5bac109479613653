#pragma once
#include <QString>
#include <array>
#include <optional>

#include "weylan/weighing/weighingstate.h"

class QLabel;
class QLineEdit;
class QObject;
class QWidget;
class WeighingDevices;

// The weighing screen's two scale displays (suiPanel7 with Edit14, suiPanel13 with Edit17),
// bound to the scale readers of the station's devices: every reading a reader accepts is shown
// on its scale's display, and a take asks the reader for its current reading (never the text
// on display, which may be older). The take marks Image4/Image5 show which scale was taken.
class ScaleDisplays {
public:
    // What an empty display shows while the load on its scale moves.
    static inline const QString kMoving = QStringLiteral("重量变化中");

    ScaleDisplays(QWidget& form, WeighingDevices& devices);

    // Opens the scale ports; each reading goes to its display (a display already gone is
    // skipped). May throw what the devices throw.
    void open();

    // The reading of `scale` for a take, or why there is none (the text for the operator). What
    // the devices throw while asked comes back as the refusal: a take never throws.
    struct Reading {
        std::optional<double> weight;
        QString refusal;
    };
    [[nodiscard]] Reading forTake(ScaleNo scale) const;

    // The take mark of `scale` red, the other neutral (ScaleNo::None: both neutral).
    void markTaken(ScaleNo scale);

    QLineEdit* display(ScaleNo scale) const;
    // 大屏: the displays shown or hidden (the second only in two-scale mode).
    void toggle(bool twoScales);
    void hideSecond();

private:
    WeighingDevices& m_devices;
    QWidget& m_form;
    std::array<QWidget*, 2> m_panels{};   // suiPanel7, suiPanel13
    std::array<QLineEdit*, 2> m_displays{}; // Edit14, Edit17
    std::array<QLabel*, 2> m_marks{};     // Image4, Image5
};
