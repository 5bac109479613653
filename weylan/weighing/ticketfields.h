#pragma once
#include <QString>
#include <array>

// The texts of one ticket as the weighing screen shows them (each member's caption on its right;
// ticketfieldtable.h says which screen field shows it). The weight and amount rules work on
// these texts, the save writes them, the identification fills them from an open ticket.
struct TicketFields {
    // ---- weights and amounts
    QString gross;        // 毛重
    QString tare;         // 皮重
    QString net;          // 净重
    QString packaging;    // 包装物重量
    QString deduction;    // 另扣量
    QString settlement;   // 结算重量
    QString pieces;       // 件数
    QString unitPrice;    // 单价
    QString amount;       // 金额
    QString sampleWeight; // 样本重量
    QString sampleCount;  // 样本数量
    QString pieceWeight;  // 单件重量
    QString goodsWeight;  // 货物重量
    QString goodsQty;     // 货物数量
    QString moisture;     // 水份
    QString oil;          // 含油
    QString impurity;     // 杂质
    QString addition;     // 另增
    // ---- plan
    QString planNo;       // 计划单号
    QString taskNo;       // 任务号 (shown on the plan panel too)
    QString planQty;      // 计划数量
    QString planDone;     // 已完成
    QString planWillDone; // 将完成
    QString planRemain;   // 剩余
    // ---- texts
    QString plate;        // 车号
    QString businessType; // 业务类别
    QString goodsName;    // 品名
    QString spec;         // 规格
    QString supplier;     // 供货单位
    QString batch;        // 运货单位 and 批号
    QString receiver;     // 提货单位
    QString remark;       // 备注
    QString standard;     // 执行标准
    QString location;     // 货位
    QString shift;        // 班次
    QString steelNo;      // 钢号
    QString supervisor;   // 监督人
    QString receivingClerk; // 收货员
    QString driver;       // 驾驶员
    QString shippingClerk;  // 发货员
    std::array<QString, 10> spare; // 备用字段1..10 (spare[6]: settlement in capitals, spare[9]: ticket number)
    bool operator==(const TicketFields&) const = default;
};
