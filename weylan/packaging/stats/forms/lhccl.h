#pragma once
#include "weylan/packaging/stats/forms/statsframe.h"

// 拣货出错率分析报表: the picking error rates per picker and check day (按人员统计, mode 1, into
// t_lhccbb_t) or per day over the checked boxes (按箱统计, mode 2, into t_lhcc_zxd_t), printed
// with Tfmlhccl_print or Tfmlhccl_axtj_print.
class Tfmlhccl : public TStatsFrame {
    Q_OBJECT
public:
    explicit Tfmlhccl(QWidget* parent = nullptr);
    int mode() const { return m_mode; }

protected:
    void refresh() override;
    void print() override;

private:
    int m_mode = 1;
};
