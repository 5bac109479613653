#pragma once
#include "weylan/packaging/stats/forms/statsframe.h"

// 拣货工作量分析报表: the pickers' workload per check day (按日统计, mode 1) or over the period
// (汇总统计, mode 2) in t_lhrybb_t, printed with the day or the summary template.
class Tfmlhgzl : public TStatsFrame {
    Q_OBJECT
public:
    explicit Tfmlhgzl(QWidget* parent = nullptr);
    int mode() const { return m_mode; }

protected:
    void refresh() override;
    void print() override;

private:
    int m_mode = 1;
};
