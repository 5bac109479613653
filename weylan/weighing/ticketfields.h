#pragma once
#include <QString>
#include <array>

// The texts of one ticket as the weighing screen shows them (the screen field each member
// mirrors is named on its right). The weight and amount rules work on these texts, the save
// writes them, the identification fills them from an open ticket.
struct TicketFields {
    // ---- weights and amounts
    QString gross;        // 毛重 db_maozhong
    QString tare;         // 皮重 db_pizhong
    QString net;          // 净重 db_jinzhong
    QString packaging;    // 包装物重量 db_baozhuang
    QString deduction;    // 另扣量 db_lingkou
    QString settlement;   // 结算重量 db_jgzl
    QString pieces;       // 件数 db_jieshu
    QString unitPrice;    // 单价 db_danjia
    QString amount;       // 金额 db_jine
    QString sampleWeight; // 样本重量 db_yangben
    QString sampleCount;  // 样本数量 db_ybsl
    QString pieceWeight;  // 单件重量 db_djzl
    QString goodsWeight;  // 货物重量 db_hwzl
    QString goodsQty;     // 货物数量 db_hwsl
    QString moisture;     // 水份 db_suifen
    QString oil;          // 含油 db_hanyu
    QString impurity;     // 杂质 db_zaze
    QString addition;     // 另增 db_ninzen
    // ---- plan
    QString planNo;       // 计划单号 db_jhdh
    QString taskNo;       // 任务号 db_ranwuhao (ed_rwh on the plan panel)
    QString planQty;      // 计划数量 ed_jhsl
    QString planDone;     // 已完成 ed_ywc
    QString planWillDone; // 将完成 ed_jwc
    QString planRemain;   // 剩余 ed_sy
    // ---- texts
    QString plate;        // 车号 db_biahao
    QString businessType; // 业务类别 db_yiewulaibi
    QString goodsName;    // 品名 db_pinming
    QString spec;         // 规格 db_guige
    QString supplier;     // 供货单位 db_ghdw
    QString batch;        // 运货单位 and 批号: db_pihao
    QString receiver;     // 提货单位 db_thdw
    QString remark;       // 备注 db_beizu
    QString standard;     // 执行标准 db_zxbz
    QString location;     // 货位 db_howei
    QString shift;        // 班次 db_banchi
    QString steelNo;      // 钢号 db_ganghao
    QString supervisor;   // 监督人 db_jiandu
    QString receivingClerk; // 收货员 db_sohuyuan
    QString driver;       // 驾驶员 db_jiashiyuan
    QString shippingClerk;  // 发货员 db_fahoyuan
    std::array<QString, 10> spare; // 备用字段1..10 db_by1..db_by10 (spare[6]: settlement in capitals, spare[9]: ticket number)
    bool operator==(const TicketFields&) const = default;
};
