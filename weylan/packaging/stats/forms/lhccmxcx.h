#pragma once
#include "weylan/packaging/stats/forms/statsframe.h"

// 称重情况分析: the checks of the period (开始查询) with their pass and fail counts beside the
// list, printed with Tfmlhccmxcx_print.
class Tfmlhccmxcx : public TStatsFrame {
    Q_OBJECT
public:
    explicit Tfmlhccmxcx(QWidget* parent = nullptr);

protected:
    void refresh() override;
    void print() override;
    void listChanged() override;

private:
    void setWidths();
};
