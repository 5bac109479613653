-- Plans: what a vehicle is to carry; the ticket save adds each finished ticket's net weight to
-- 完成数量 of the plan with the ticket's 任务号.
create table dict_jhgl (
  流水号 {AUTOID},
  卡号 varchar(30),
  车号 varchar(30),
  驾驶员 varchar(50),
  计划单号 varchar(50),
  任务号 varchar(50),
  是否完成 varchar(2),
  业务类别 varchar(100),
  计划数量 {FLOAT},
  完成数量 {FLOAT},
  货物名称 varchar(100),
  货主名称 varchar(100),
  规格 varchar(100),
  计划价格 {MONEY},
  供货单位 varchar(100),
  收货单位 varchar(100),
  备注 varchar(255)
);
create index ix_jhgl_task on dict_jhgl(任务号);
create index ix_jhgl_card on dict_jhgl(卡号);
