#pragma once
// The weighing screen's designed layout written out as the default layout stores: kjsz.ini with
// every control and every key, and the dict_sx table with its seed rows. Both are made from the
// screen itself (in design mode), so they hold exactly its controls and their designed values.
#include "weylan/weighing/weighingdevices.h"

#include <QString>

class QWidget;

namespace Layout {

// Devices that do nothing: the weighing screen in design mode reads no scale.
struct NoDevices final : WeighingDevices {
    void openScalePorts(Display) override {}
    void openDevicePorts() override {}
    void stopPorts() override {}
    QString scaleProblem(int) const override { return {}; }
    std::optional<double> scaleReading(int) const override { return std::nullopt; }
    Speaker* speaker() const override { return nullptr; }
};

// Lays out what stands in layouts (the tool bar) so that every control has its designed place.
void settleGeometry(QWidget* form);

// The default kjsz.ini text (UTF-8, CRLF lines) of a weighing screen in design mode.
QString defaultIniText(QWidget* form);
// The whole schema file of dict_sx: the table and its seed rows.
QString defaultTableScript(QWidget* form);
}
