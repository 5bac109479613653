#pragma once
#include "weylan/packaging/stats/forms/statsframe.h"

// 产品出错机率分析: the error rate per product (开始统计, into t_lhcpccl_t), printed with the
// product error-rate template.
class Tfmlhcpccl : public TStatsFrame {
    Q_OBJECT
public:
    explicit Tfmlhcpccl(QWidget* parent = nullptr);

protected:
    void refresh() override;
    void print() override;

private:
    void setWidths();
};
